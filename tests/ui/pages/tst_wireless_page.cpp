// The wireless page as a user works with it: which grid shows which peripheral, the model limits
// and terminal rule of the grids, the delete marks, the receiver's boxes and the times they refuse,
// the question before a Get or Send, and the four commands against the simulated panel over a
// pseudo-terminal.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "core/areas/wireless.h"
#include "core/base/text.h"
#include "core/database/table_model.h"
#include "core/link/connection.h"
#include "panelsim/sim_panel.h"
#include "support/page_panel_rig.h"
#include "ui/pages/wireless_page.h"

using namespace delvo;
using namespace delvo::test;
using Kind = WirelessGridModel::Kind;

namespace {

const QString kPeripherals = QStringLiteral("WirelessPeripherals1");
const QString kReceiver = QStringLiteral("WirelessReceiver1");

// A program with one customer, its main window and the simulated panel on the link.
struct PageRig : AreaPageRig<TfrmWireless> {
    bool open() { return AreaPageRig::open("tabWireless"); }
    // Writes the customer's rows as a Get would have left them and reads the page's tables again.
    void store(const std::function<void(Rows &peripherals, Row &receiver)> &change)
    {
        TableSet rows = stored();
        change(rows[kPeripherals], rows[kReceiver][0]);
        fx.data().writeCustomerRows(customer(), rows);
        for (const QString &name : {kPeripherals, kReceiver})
            page->table(name)->open();
    }
    WirelessGridModel *grid(Kind kind) const { return page->gridModel(kind); }
    QModelIndex cell(Kind kind, int row, const QString &column) const
    {
        return grid(kind)->index(row, grid(kind)->columnOf(column));
    }
    bool edit(Kind kind, int row, const QString &column, const QVariant &value)
    {
        return grid(kind)->setData(cell(kind, row, column), value, Qt::EditRole);
    }
    QVariant value(int row, const QString &column) const { return grid(Kind::Remotes)->value(row, column); }
};

// Peripherals 1..7 enrolled with the types of the list below, 8 of every type but not enrolled.
void enrolSome(Rows &peripherals, Row &receiver)
{
    const int types[] = {1, 7, 9, 8, 2, 10, 4};
    for (int i = 0; i < 7; ++i)
        peripherals[i]["TYPE"] = WirelessTypeTexts()[types[i] - 1];
    peripherals[7]["TYPE"] = WirelessTypeTexts()[0];
    // Peripherals 17 and 40 are enrolled remotes: a Lumen has no such positions.
    peripherals[16]["TYPE"] = WirelessTypeTexts()[0];
    peripherals[39]["TYPE"] = WirelessTypeTexts()[0];
    receiver["REGISTERED_0_31"] = 0x7F | (1 << 16);
    receiver["REGISTERED_32_47"] = 1 << 7;
}

QList<int> numbers(BandedGrid *grid)
{
    QList<int> shown;
    for (int row : grid->shownRows())
        shown.append(row + 1);
    return shown;
}

}  // namespace

class TestWirelessPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gridsShowTheirEnrolledPeripherals_data();
    void gridsShowTheirEnrolledPeripherals();
    void sirenBandsAndLists();
    void modelLimits_data();
    void modelLimits();
    void terminalRule_data();
    void terminalRule();
    void remotePanicPgmFollowsTheMode();
    void deleteMarksForEveryRow();
    void receiverEnabling_data();
    void receiverEnabling();
    void lossTimeBox_data();
    void lossTimeBox();
    void sendTakesAStoredLossTimeAsItIs_data();
    void sendTakesAStoredLossTimeAsItIs();
    void questionBeforeGetAndSend();
    void getFillsTheGridsAndDeleteSendsTheMarks();
    void factoryResetAsksTwice();
    void wirelessItemFollowsTheReceiver();
};

void TestWirelessPage::gridsShowTheirEnrolledPeripherals_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("remotes") << int(Kestra32Model) << int(Kind::Remotes) << QList<int>{1, 17, 40};
    QTest::newRow("remotes, Lumen") << int(LumenModel) << int(Kind::Remotes) << QList<int>{1};
    QTest::newRow("sirens") << int(Kestra32Model) << int(Kind::Sirens) << QList<int>{2};
    QTest::newRow("WPS terminals") << int(Kestra32Model) << int(Kind::Terminals) << QList<int>{3};
    QTest::newRow("panic buttons") << int(Kestra32Model) << int(Kind::PanicButtons) << QList<int>{4};
    QTest::newRow("detectors") << int(Kestra32Model) << int(Kind::Detectors) << QList<int>{5, 6, 7};
}

void TestWirelessPage::gridsShowTheirEnrolledPeripherals()
{
    QFETCH(int, model);
    QFETCH(int, kind);
    QFETCH(QList<int>, shown);
    PageRig rig;
    QVERIFY(rig.open());
    // A customer never read shows no peripheral at all.
    for (Kind k : {Kind::Remotes, Kind::Sirens, Kind::Terminals, Kind::PanicButtons, Kind::Detectors})
        QVERIFY(rig.page->grid(k)->shownRows().isEmpty());
    rig.store(enrolSome);
    rig.identify(model);
    QCOMPARE(numbers(rig.page->grid(Kind(kind))), shown);
    // The WPS terminals' tab is not offered; the receiver's tab is last.
    QVERIFY(!rig.page->pgcWireless->isTabVisible(2));
    QCOMPARE(rig.page->pgcWireless->tabText(5), u("Δέκτης"));
}

void TestWirelessPage::sirenBandsAndLists()
{
    PageRig rig;
    QVERIFY(rig.open());
    BandedGrid *grid = rig.page->grdSirens;
    WirelessGridModel *m = rig.grid(Kind::Sirens);
    const QList<QPair<const char *, const char *>> bands = {
        {"PERIPHERAL_NUMBER", "Αριθμός περιφερειακού"},
        {"DESCRIPTION", "Περιγραφή"},
        {"SIREN_PART1", "Τμήματα που ελέγχουν τη σειρήνα"},
        {"SIREN_PART2", "Τμήματα που ελέγχουν τη σειρήνα"},
        {"SIREN_SIGNAL1", "Ηχητική - οπτική σηματοδότηση από τμήματα"},
        {"SIREN_SIGNAL2", "Ηχητική - οπτική σηματοδότηση από τμήματα"},
        {"SIREN_FIRE1", "Τμήματα που ελέγχουν τη σειρήνα σε περίπτωση φωτιάς"},
        {"SIREN_FIRE2", "Τμήματα που ελέγχουν τη σειρήνα σε περίπτωση φωτιάς"},
        {"SOUND_TYPE_PART_1", "Τύπος ήχου ανά τμήμα"},
        {"SOUND_TYPE_PART_2", "Τύπος ήχου ανά τμήμα"},
        {"SOUND_LEVEL", "Ένταση ήχου"},
        {"TAMPER", "Tamper"},
        {"ZONE_PART", "Αντιστοίχηση tamper σε ζώνη"},
        {"SIREN_FLASH", "Flash σειρήνας σε κατάσταση ηρεμίας"},
        {"LOSS_INTERVAL", "Χρόνος απώλειας (0-99 ώρες)"},
        {"ON_OFF", "Παράκαμψη"},
        {"DELETE", "Διαγραφή"},
    };
    int visible = 0;
    for (int column = 0; column < m->columnCount(); ++column)
        visible += grid->isColumnHidden(column) ? 0 : 1;
    QCOMPARE(visible, bands.size());
    for (int i = 0; i < bands.size(); ++i) {
        const int column = m->columnOf(QLatin1String(bands[i].first));
        QCOMPARE(grid->horizontalHeader()->visualIndex(column), i);
        QCOMPARE(grid->bandHeader()->captionOf(column), u(bands[i].second));
    }
    QCOMPARE(grid->bandHeader()->columnCaptionOf(m->columnOf("SIREN_FIRE2")), QStringLiteral("2"));
    std::unique_ptr<QWidget> editor(
        grid->itemDelegate()->createEditor(grid->viewport(), QStyleOptionViewItem(), rig.cell(Kind::Sirens, 1, "SOUND_TYPE_PART_1")));
    auto *sounds = qobject_cast<QComboBox *>(editor.get());
    QVERIFY(sounds);
    QCOMPARE(sounds->count(), 5);
    QCOMPARE(sounds->itemText(4), u("ΗΧΟΣ 5"));
    // The remotes' panic list offers three modes: driving a PGM only comes from the panel.
    std::unique_ptr<QWidget> panic(rig.page->grdRemotes->itemDelegate()->createEditor(
        rig.page->grdRemotes->viewport(), QStyleOptionViewItem(), rig.cell(Kind::Remotes, 0, "PANIC_BUTTON_TYPE")));
    QCOMPARE(qobject_cast<QComboBox *>(panic.get())->count(), 3);
    QCOMPARE(rig.page->grdVariousDetectors->bandHeader()->captionOf(rig.grid(Kind::Detectors)->columnOf("MAGNETIC_IO_2_ZONE_PGM")),
             u("Αντιστοίχιση Ι/Ο 2"));
}

// A value typed into a grid and what the row holds then, by the panel's model.
void TestWirelessPage::modelLimits_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("stored");
    const int detectors = int(Kind::Detectors), sirens = int(Kind::Sirens), remotes = int(Kind::Remotes);
    QTest::newRow("Lumen detector zone 3") << int(LumenModel) << detectors << "ZONE_PART" << 3 << 9;
    QTest::newRow("Lumen detector zone 20") << int(LumenModel) << detectors << "ZONE_PART" << 20 << 16;
    QTest::newRow("Kestra16 detector zone 20") << int(Kestra16Model) << detectors << "ZONE_PART" << 20 << 16;
    QTest::newRow("Kestra32 detector zone 20") << int(Kestra32Model) << detectors << "ZONE_PART" << 20 << 20;
    QTest::newRow("Lumen siren tamper zone 2") << int(LumenModel) << sirens << "ZONE_PART" << 2 << 9;
    QTest::newRow("Kestra16 siren tamper zone 17") << int(Kestra16Model) << sirens << "ZONE_PART" << 17 << 16;
    QTest::newRow("Kestra32 key 1 PGM 7") << int(Kestra32Model) << remotes << "PGM1" << 7 << 7;
    QTest::newRow("Kestra16 key 1 PGM 7") << int(Kestra16Model) << remotes << "PGM1" << 7 << 2;
    QTest::newRow("Lumen key 2 PGM 7") << int(LumenModel) << remotes << "PGM2" << 7 << 2;
    QTest::newRow("Lumen remote partition stays") << int(LumenModel) << remotes << "ZONE_PART" << 2 << 2;
}

void TestWirelessPage::modelLimits()
{
    QFETCH(int, model);
    QFETCH(int, kind);
    QFETCH(QString, column);
    QFETCH(int, typed);
    QFETCH(int, stored);
    PageRig rig;
    QVERIFY(rig.open());
    rig.identify(model);
    QVERIFY(rig.edit(Kind(kind), 4, column, typed));
    QCOMPARE(rig.value(4, column).toInt(), stored);
    QCOMPARE(rig.stored()[kPeripherals][4].value(column).toInt(), stored);
}

// The terminals of a contact with I/O: what a change of terminal 2 leaves, on a Lumen panel.
void TestWirelessPage::terminalRule_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("correspondence");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("numberLocked");
    QTest::newRow("zone input") << "MAGNETIC_IO_2_TYPE" << QVariant(u("ΕΙΣΟΔΟΣ ΖΩΝΗΣ")) << u("ΖΩΝΗ") << 9 << false;
    QTest::newRow("not in use") << "MAGNETIC_IO_2_TYPE" << QVariant(u("ΑΠΕΝΕΡΓΟΠΟΙΗΜΕΝΟ")) << QString() << 1 << true;
}

void TestWirelessPage::terminalRule()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, correspondence);
    QFETCH(int, number);
    QFETCH(bool, numberLocked);
    PageRig rig;
    QVERIFY(rig.open());
    rig.identify(LumenModel);
    rig.store([](Rows &p, Row &) {
        p[5]["TYPE"] = u("ΜΑΓΝΗΤΙΚΗ ΕΠΑΦΗ ΜΕ I/O");
        p[5]["MAGNETIC_IO_2_TYPE"] = u("ΕΙΣΟΔΟΣ ΖΩΝΗΣ");
        p[5]["MAGNETIC_IO_2_ZONE_PGM"] = 4;
        p[6]["TYPE"] = u("ΜΑΓΝΗΤΙΚΗ ΕΠΑΦΗ");
    });
    QVERIFY(rig.edit(Kind::Detectors, 5, column, value));
    WirelessGridModel *m = rig.grid(Kind::Detectors);
    QCOMPARE(m->value(5, "MAGNETIC_IO_2_CORRESPONDENCE_TYPE").toString(), correspondence);
    QCOMPARE(m->value(5, "MAGNETIC_IO_2_ZONE_PGM").toInt(), number);
    const QModelIndex numberCell = rig.cell(Kind::Detectors, 5, "MAGNETIC_IO_2_ZONE_PGM");
    QCOMPARE(!(m->flags(numberCell) & Qt::ItemIsEditable), numberLocked);
    QCOMPARE(numberCell.data(Qt::BackgroundRole).value<QColor>() == stlMasterFieldDisabled().background, numberLocked);
    // A contact without I/O: none of its terminal columns can be changed.
    for (const char *locked : {"MAGNETIC_IO_1_TYPE", "MAGNETIC_IO_1_ZONE_PGM", "MAGNETIC_IO_2_TYPE"}) {
        QVERIFY(!(m->flags(rig.cell(Kind::Detectors, 6, locked)) & Qt::ItemIsEditable));
        QVERIFY(!rig.edit(Kind::Detectors, 6, locked, u("ΕΙΣΟΔΟΣ ΖΩΝΗΣ")));
    }
    QCOMPARE(rig.cell(Kind::Detectors, 6, "MAGNETIC_IO_1_TYPE").data(Qt::BackgroundRole).value<QColor>(),
             stlMasterFieldDisabled().background);
}

void TestWirelessPage::remotePanicPgmFollowsTheMode()
{
    PageRig rig;
    QVERIFY(rig.open());
    rig.store([](Rows &p, Row &) {
        p[0]["PANIC_BUTTON_TYPE"] = u("ΕΝΕΡΓΟΠΟΙΗΣΗ PGM");
        p[1]["PANIC_BUTTON_TYPE"] = u("ΗΧΗΡΟΣ ΣΥΝΑΓΕΡΜΟΣ");
    });
    WirelessGridModel *m = rig.grid(Kind::Remotes);
    QVERIFY(m->flags(rig.cell(Kind::Remotes, 0, "REMOTE_PANIC_BUTTON_PGM")) & Qt::ItemIsEditable);
    QVERIFY(!(m->flags(rig.cell(Kind::Remotes, 1, "REMOTE_PANIC_BUTTON_PGM")) & Qt::ItemIsEditable));
}

// "Επιλογή όλων" marks every peripheral of the customer, those no grid shows included;
// "Καθαρισμός όλων" clears them all.
void TestWirelessPage::deleteMarksForEveryRow()
{
    PageRig rig;
    QVERIFY(rig.open());
    rig.store(enrolSome);
    rig.page->mnuSelectAll->trigger();
    for (const Row &row : rig.stored().value(kPeripherals))
        QCOMPARE(row.value("DELETE").toBool(), true);
    rig.page->mnuDeselectAll->trigger();
    for (const Row &row : rig.stored().value(kPeripherals))
        QCOMPARE(row.value("DELETE").toBool(), false);
}

void TestWirelessPage::receiverEnabling_data()
{
    QTest::addColumn<QString>("jamming");
    QTest::addColumn<QString>("loss");
    QTest::addColumn<bool>("jammingTime");
    QTest::addColumn<bool>("lossTime");
    QTest::newRow("no action, buzzer") << u("ΚΑΜΜΙΑ ΕΝΕΡΓΕΙΑ") << u("ΒΟΜΒΗΤΗΣ ΚΑΙ DISPLAY") << false << false;
    QTest::newRow("buzzer, central station") << u("ΒΟΜΒΗΤΗΣ ΚΑΙ DISPLAY") << u("ΚΕΝΤΡΟ ΛΗΨΗΣ ΣΗΜΑΤΩΝ") << true << true;
    QTest::newRow("alarm, alarm") << u("ΣΥΝΑΓΕΡΜΟΣ + Κ.Λ.Σ.") << u("ΣΥΝΑΓΕΡΜΟΣ + Κ.Λ.Σ.") << true << true;
}

void TestWirelessPage::receiverEnabling()
{
    QFETCH(QString, jamming);
    QFETCH(QString, loss);
    QFETCH(bool, jammingTime);
    QFETCH(bool, lossTime);
    PageRig rig;
    QVERIFY(rig.open());
    TfrmWireless *p = rig.page;
    p->cmbJammingOptions->setCurrentText(jamming);
    Q_EMIT p->cmbJammingOptions->activated(p->cmbJammingOptions->currentIndex());
    p->cmbPeripheralLossOptions->setCurrentText(loss);
    Q_EMIT p->cmbPeripheralLossOptions->activated(p->cmbPeripheralLossOptions->currentIndex());
    QCOMPARE(p->spnJammingInterval->isEnabled(), jammingTime);
    QCOMPARE(p->lblJammingInterval->isEnabled(), jammingTime);
    QCOMPARE(p->spnPeripheralLossInterval->isEnabled(), lossTime);
    QCOMPARE(p->lblPeripheralLossInterval->isEnabled(), lossTime);
    const Row receiver = rig.stored()[kReceiver][0];
    QCOMPARE(receiver.value("JAMMING_OPTIONS").toString(), jamming);
    QCOMPARE(receiver.value("PERIPHERAL_LOSS_OPTIONS").toString(), loss);
    // The lists offer four and three texts; the tamper box is not offered.
    QCOMPARE(p->cmbJammingOptions->count(), 4);
    QCOMPARE(p->cmbPeripheralLossOptions->count(), 3);
    QVERIFY(p->chkWirelessTamper->isHidden());
}

// The loss time box shows a new customer's 5 hours as they are; leaving it with a new value out of
// 6..24 puts back what it held, with the box's message; a value in range is stored.
void TestWirelessPage::lossTimeBox_data()
{
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("message");
    QTest::newRow("unchanged 5") << 5 << 5 << false;
    QTest::newRow("4") << 4 << 5 << true;
    QTest::newRow("25") << 25 << 5 << true;
    QTest::newRow("6") << 6 << 6 << false;
    QTest::newRow("24") << 24 << 24 << false;
}

void TestWirelessPage::lossTimeBox()
{
    QFETCH(int, typed);
    QFETCH(int, stored);
    QFETCH(bool, message);
    PageRig rig;
    QVERIFY(rig.open());
    QSpinBox *box = rig.page->spnPeripheralLossInterval;
    QCOMPARE(box->value(), 5);
    box->setValue(typed);
    Q_EMIT box->editingFinished();
    QCOMPARE(box->value(), stored);
    QCOMPARE(rig.stored()[kReceiver][0].value("PERIPHERAL_LOSS_INTERVAL").toInt(), stored);
    QCOMPARE(rig.front.captions(), message ? QStringList{u("Σφάλμα χρόνου απώλειας")} : QStringList());
    QCOMPARE(rig.front.aboutBoxes, message ? QList<QObject *>{box} : QList<QObject *>());
}

// A stored loss time outside the box's 6..24 (a new customer's 5 h) neither stops the Send nor is
// changed: the box still shows it, the row keeps it, the panel gets it when its list sends a time.
void TestWirelessPage::sendTakesAStoredLossTimeAsItIs_data()
{
    QTest::addColumn<QString>("loss");
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("sentHours");  // the fourth receiver byte, 0x3803
    QTest::newRow("5 h with buzzer: no time travels") << u("ΒΟΜΒΗΤΗΣ ΚΑΙ DISPLAY") << 5 << 0;
    QTest::newRow("5 h to the central station") << u("ΚΕΝΤΡΟ ΛΗΨΗΣ ΣΗΜΑΤΩΝ") << 5 << 5;
    QTest::newRow("3 h from an older file") << u("ΣΥΝΑΓΕΡΜΟΣ + Κ.Λ.Σ.") << 3 << 3;
    QTest::newRow("8 h") << u("ΚΕΝΤΡΟ ΛΗΨΗΣ ΣΗΜΑΤΩΝ") << 8 << 8;
}

void TestWirelessPage::sendTakesAStoredLossTimeAsItIs()
{
    QFETCH(QString, loss);
    QFETCH(int, hours);
    QFETCH(int, sentHours);
    PageRig rig;
    QVERIFY(rig.open());
    rig.store([&](Rows &, Row &receiver) {
        receiver["PERIPHERAL_LOSS_OPTIONS"] = loss;
        receiver["PERIPHERAL_LOSS_INTERVAL"] = hours;
    });
    QCOMPARE(rig.page->spnPeripheralLossInterval->value(), hours);
    rig.front.answers = {Answer::Yes};
    QVERIFY(rig.page->btnSendWirelessClick());
    QCOMPARE(rig.panel.panel().counters().requests, 17);
    QVERIFY(rig.front.messages.isEmpty());
    QCOMPARE(rig.page->spnPeripheralLossInterval->value(), hours);
    QCOMPARE(rig.stored()[kReceiver][0].value("PERIPHERAL_LOSS_INTERVAL").toInt(), hours);
    // A fresh panel holds 12 h; the Send wrote the stored hours, or 0 with the buzzer.
    QCOMPARE(int(rig.panel.panel().memory(0x3803, 1).at(0)), sentHours);
}

// The task dialog before a Get or Send: No ends it; ticking "Να μην ερωτηθώ ξανά" (even with No)
// stops that question for the rest of the run, each of the two on its own.
void TestWirelessPage::questionBeforeGetAndSend()
{
    PageRig rig;
    QVERIFY(rig.open());
    const QString getQuestion = QStringLiteral("Delvo|") + u("Προειδοποίηση") + QLatin1Char('|') +
        u("Προσοχή! Η λήψη αφορά όλα τα ασύρματα περιφερειακά (λήψη όλων των καρτελών).") + QStringLiteral("\r\n") +
        u("Συνέχεια;");
    rig.front.answers = {Answer::No};
    rig.front.verifications = {true};
    QVERIFY(!rig.page->btnGetWirelessClick());
    QCOMPARE(rig.front.questions, QStringList{getQuestion});
    QCOMPARE(rig.panel.panel().counters().requests, 0);

    QVERIFY(rig.page->btnGetWirelessClick());  // not asked again
    QCOMPARE(rig.front.questions.size(), 1);
    QCOMPARE(rig.panel.panel().counters().requests, 17);

    rig.front.answers = {Answer::Yes};
    QVERIFY(rig.page->btnSendWirelessClick());  // the Send still asks
    QCOMPARE(rig.front.questions.size(), 2);
    QVERIFY(rig.front.questions[1].contains(u("Η αποστολή αφορά όλα τα ασύρματα περιφερειακά")));
    QVERIFY(!rig.page->btnSendWirelessClick());  // asked again, answered No
    QCOMPARE(rig.front.questions.size(), 3);
}

// From the page's buttons against the panel: a Get fills the grids and sets the time boxes from
// the panel's times; a delete of two marked peripherals sends its mask and reads the area again.
void TestWirelessPage::getFillsTheGridsAndDeleteSendsTheMarks()
{
    PageRig rig;
    QVERIFY(rig.open());
    sim::SimPanel &panel = rig.panel.panel();
    // Remotes at 1 and 9, a siren at 20, a gas detector at 33; jamming: buzzer with no time;
    // loss: central station, 10 h.
    panel.setMemory(0x3401, QByteArray::fromHex("0100000000000000 01"));
    panel.setMemory(0x3401 + 19, QByteArray::fromHex("07"));
    panel.setMemory(0x3401 + 32, QByteArray::fromHex("0B"));
    panel.setMemory(0x3800, QByteArray::fromHex("0100020A"));
    rig.front.answers = {Answer::Yes};
    rig.page->btnGetWireless->click();
    QCOMPARE(numbers(rig.page->grdRemotes), (QList<int>{1, 9}));
    QCOMPARE(numbers(rig.page->grdSirens), QList<int>{20});
    QCOMPARE(numbers(rig.page->grdVariousDetectors), QList<int>{33});
    QVERIFY(!rig.page->spnJammingInterval->isEnabled());  // the panel sent no jamming time
    QVERIFY(rig.page->spnPeripheralLossInterval->isEnabled());
    QCOMPARE(rig.page->spnPeripheralLossInterval->value(), 10);
    QCOMPARE(rig.page->cmbPeripheralLossOptions->currentText(), u("ΚΕΝΤΡΟ ΛΗΨΗΣ ΣΗΜΑΤΩΝ"));

    QVERIFY(rig.grid(Kind::Remotes)->setData(rig.cell(Kind::Remotes, 8, "DELETE"), int(Qt::Checked), Qt::CheckStateRole));
    QVERIFY(rig.grid(Kind::Detectors)->setData(rig.cell(Kind::Detectors, 32, "DELETE"), int(Qt::Checked), Qt::CheckStateRole));
    const int before = panel.counters().requests;
    rig.front.answers = {Answer::Yes, Answer::Yes};  // the delete's question, then the Get's
    rig.page->btnDeletePeripherals->click();
    QCOMPARE(rig.front.questions.at(1), u("Επιβεβαίωση διαγραφής") + QLatin1Char('|') +
                                            u("Είστε βέβαιοι ότι θέλετε διαγράψετε τα επιλεγμένα περιφερειακά;"));
    // 68 00, peripherals 41-48, 33-40 (33: bit 0), 25-32, 17-24, 9-16 (9: bit 0), 1-8.
    QCOMPARE(PanelRequests(panel).value(before), QStringLiteral("(68000001000001006A68)"));
    QCOMPARE(numbers(rig.page->grdRemotes), QList<int>{1});
    QVERIFY(numbers(rig.page->grdVariousDetectors).isEmpty());
    for (const Row &row : rig.stored().value(kPeripherals))
        QCOMPARE(row.value("DELETE").toBool(), false);
    QVERIFY(rig.page->btnDeletePeripherals->isEnabled());
}

void TestWirelessPage::factoryResetAsksTwice()
{
    PageRig rig;
    QVERIFY(rig.open());
    rig.front.answers = {Answer::No};
    QVERIFY(!rig.page->btnRestoreWirelessClick());
    QCOMPARE(rig.panel.panel().counters().requests, 0);
    QCOMPARE(rig.front.questions.value(0), u("Επιβεβαίωση επαναφοράς") + QLatin1Char('|') +
                                               u("Είστε βέβαιοι ότι θέλετε να επαναφέρετε τις αρχικές ρυθμίσεις;"));
    // Yes, then No to the Get that follows: the panel is reset and the rows keep what they held.
    rig.store(enrolSome);
    const TableSet before = rig.stored();
    rig.front.answers = {Answer::Yes, Answer::No};
    QVERIFY(!rig.page->btnRestoreWirelessClick());
    QCOMPARE(PanelRequests(rig.panel.panel()), QStringList{QStringLiteral("(696969)")});
    QVERIFY(rig.stored() == before);
    QVERIFY(!rig.panel.link.OperationInProgress);
}

void TestWirelessPage::wirelessItemFollowsTheReceiver()
{
    PageRig rig;
    QVERIFY(rig.open());
    const QString item = u("Ασύρματα περιφερειακά");
    QVERIFY(rig.main->isNavItemVisible(item));
    rig.main->setWirelessItemVisible(false);
    QVERIFY(!rig.main->isNavItemVisible(item));
    rig.main->setWirelessItemVisible(false);
    rig.main->setWirelessItemVisible(true);
    QVERIFY(rig.main->isNavItemVisible(item));

    // A user without the right: the receiver does not bring the item back.
    ShellFixture other;
    QVERIFY(other.isOpen());
    TFMain &limited = other.mainWindowFor(Row{{"USERNAME", "u"}, {"WIRELESS", false}}, false);
    QVERIFY(!limited.isNavItemVisible(item));
    limited.setWirelessItemVisible(false);
    limited.setWirelessItemVisible(true);
    QVERIFY(!limited.isNavItemVisible(item));
}

QTEST_MAIN(TestWirelessPage)
#include "tst_wireless_page.moc"
