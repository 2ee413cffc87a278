// The encoder page as a user works with it: what is enabled, the leave rules of the customer-code
// and test-code boxes, the report-code grid, a Send refused on the box at fault, and the Get and
// Send buttons against the simulated panel.

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>

#include "core/base/text.h"
#include "core/database/table_model.h"
#include "panelsim/sim_panel.h"
#include "support/page_panel_rig.h"
#include "ui/pages/encoder_page.h"

using namespace delvo;
using namespace delvo::test;

namespace {

using Rig = AreaPageRig<TfrmEncoder>;

// Replays a user leaving the box: focus in, select all so the typed text replaces the old, then a
// focus-out event and editingFinished, so both leave notifications reach the page; an empty typed
// string just deletes the selection and empties the box.
void Leave(QLineEdit *box, const QString &typed)
{
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(box, &in);
    box->selectAll();
    box->insert(typed);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(box, &out);
    Q_EMIT box->editingFinished();
}

// Reads the first row of the stored EncoderParameters table rather than the widgets, so a check
// passes only once the page has posted the value.
Row Parameters(Rig &rig)
{
    return rig.stored().value("EncoderParameters").value(0);
}

}  // namespace

// Qt Test runs each private slot as a test; a slot with a _data twin runs once per row that twin
// adds, and QFETCH or QTEST read that row's columns.
class TestEncoderPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void enabling_data();
    void enabling();
    void leaveRules_data();
    void leaveRules();
    void reportCodeGrid_data();
    void reportCodeGrid();
    void unsendableValueShowsItsBox_data();
    void unsendableValueShowsItsBox();
    void getAndSendFromTheButtons();
};

void TestEncoderPage::enabling_data()
{
    QTest::addColumn<int>("stations");
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("formatB");
    QTest::addColumn<bool>("time");
    // The two rows flip every control at once: one station disables format B, and test days above
    // zero enable the test time while disabling the per-hours box.
    QTest::newRow("one station, test days") << 1 << 3 << false << true;
    QTest::newRow("two stations, test hours") << 2 << 0 << true << false;
}

void TestEncoderPage::enabling()
{
    QFETCH(int, stations);
    QFETCH(int, days);
    Rig rig;
    QVERIFY(rig.open("tabEncoder"));
    TfrmEncoder *page = rig.page;
    page->spnCentralStations->setValue(stations);
    page->spnTestDays->setValue(days);
    QTEST(page->cmbFormatB->isEnabled(), "formatB");
    QTEST(page->lblFormatB->isEnabled(), "formatB");
    QTEST(page->tmeTestTime->isEnabled(), "time");
    QTEST(page->lblTestTime->isEnabled(), "time");
    // The per-hours pair has no column of its own and is checked against days == 0, so 3 days
    // expects it disabled and 0 days enabled.
    QCOMPARE(page->spnPerHours->isEnabled(), days == 0);
    QCOMPARE(page->lblPerHours->isEnabled(), days == 0);
    // Posted at once.
    QCOMPARE(Parameters(rig).value("CENTRAL_STATIONS").toInt(), stations);
    QCOMPARE(Parameters(rig).value("TEST_DAYS").toInt(), days);
}

void TestEncoderPage::leaveRules_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("message");
    const QString length = u("Το πλήθος των ψηφίων του κωδικού πελάτη πρέπει να είναι 4.");
    const QString test = u("Λάθος κωδικός 24ώρου test (0-999).");
    // Each customer-code row starts from A1 set to BEEF; in this row the two-character 1A is
    // refused with the length message and A1 keeps BEEF.
    QTest::newRow("customer code of 2") << "edtCustomerCodeA1" << "CUSTOMER_CODE_A1" << "1A" << "BEEF" << length;
    QTest::newRow("customer code of 4") << "edtCustomerCodeB2" << "CUSTOMER_CODE_B2" << "12AB" << "12AB" << "";
    // Emptying a customer code is accepted without a message, unlike the emptied test code below,
    // which is refused and left at 602.
    QTest::newRow("customer code emptied") << "edtCustomerCodeA2" << "CUSTOMER_CODE_A2" << "" << "" << "";
    // Lower-case hex is accepted but upper-cased, both in the box and in the stored column.
    QTest::newRow("customer code in upper case") << "edtCustomerCodeB1" << "CUSTOMER_CODE_B1" << "abcd" << "ABCD" << "";
    QTest::newRow("test code emptied") << "edtTestCodeA" << "TEST_CODE_CONTACT_ID_A" << "" << "602" << test;
    QTest::newRow("test code 7") << "edtTestCodeB" << "TEST_CODE_CONTACT_ID_B" << "7" << "7" << "";
}

void TestEncoderPage::leaveRules()
{
    QFETCH(QString, box);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, message);
    Rig rig;
    QVERIFY(rig.open("tabEncoder"));
    auto *edit = rig.page->findChild<QLineEdit *>(box);
    QVERIFY(edit);
    // The comma joins two calls under the if: A1 is given BEEF and left, so every customer row
    // begins with a valid A1 whatever box it then edits.
    if (column.startsWith(QLatin1String("CUSTOMER")))
        rig.page->edtCustomerCodeA1->setText(QStringLiteral("BEEF")), Leave(rig.page->edtCustomerCodeA1, "BEEF");
    Leave(edit, typed);
    QCOMPARE(edit->text(), kept);
    QCOMPARE(Parameters(rig).value(column).toString(), kept);
    // A message is expected only on refused rows; accepted ones must leave the list empty.
    QCOMPARE(rig.front.messages.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(rig.front.messages[0].caption, u("Σφάλμα κωδικού"));
        QCOMPARE(rig.front.messages[0].text, message);
    }
}

void TestEncoderPage::reportCodeGrid_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // A single digit is padded on the right: 3 becomes 30, in the grid and in the stored Encoder
    // row.
    QTest::newRow("single digit") << "3" << "30";
    QTest::newRow("lower case") << "e1" << "E1";
    QTest::newRow("two digits") << "99" << "99";
    QTest::newRow("emptied") << "" << "";
}

// Row 20 of the 41-row grid is used throughout; its description cell must stay read-only while the
// code cell takes the typed text.
void TestEncoderPage::reportCodeGrid()
{
    QFETCH(QString, typed);
    Rig rig;
    QVERIFY(rig.open("tabEncoder"));
    ReportCodesGridModel *grid = rig.page->gridModel();
    QCOMPARE(grid->rowCount(), 41);
    QCOMPARE(grid->value(20, QStringLiteral("DESCRIPTION")).toString(), u("ΛΗΣΤΕΙΑ [7 - 9]"));
    const QModelIndex code = grid->index(20, grid->columnOf(QStringLiteral("CODE")));
    QVERIFY(!(grid->index(20, grid->columnOf(QStringLiteral("DESCRIPTION"))).flags() & Qt::ItemIsEditable));
    // setData returns true for every row here, the padded, upper-cased and emptied ones alike.
    QVERIFY(grid->setData(code, typed));
    QTEST(grid->value(20, QStringLiteral("CODE")).toString(), "shown");
    QTEST(rig.stored().value("Encoder").at(20).value("CODE").toString(), "shown");
}

// A value the panel cannot take: nothing is sent, the message is shown on the box at fault.
void TestEncoderPage::unsendableValueShowsItsBox_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::newRow("customer code of 2") << "EncoderParameters" << 0 << "CUSTOMER_CODE_B2" << "12" << "edtCustomerCodeB2"
                                        << u("Το πλήθος των ψηφίων του κωδικού πελάτη πρέπει να είναι 4.");
    QTest::newRow("report code") << "Encoder" << 20 << "CODE" << "G1" << "grdReportCodes"
                                 << u("Ο κωδικός αναφοράς είναι ένα ή δύο ψηφία 0 έως 9 και A έως F.");
}

void TestEncoderPage::unsendableValueShowsItsBox()
{
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, box);
    Rig rig;
    QVERIFY(rig.open("tabEncoder"));
    // Writing straight into the table skips the boxes' leave rules, so only the Send check can
    // catch the value.
    rig.fx.data().table(table)->setValue(row, column, value);
    rig.page->btnSendEncoder->click();
    // The refusal happens before any request reaches the simulated panel.
    QCOMPARE(rig.sim().counters().requests, 0);
    QCOMPARE(rig.front.aboutBoxes.size(), 1);
    // aboutBoxes records the widget the message was attached to; its object name must match the
    // row's box column, grdReportCodes for the report code.
    QCOMPARE(rig.front.aboutBoxes[0]->objectName(), box);
    QCOMPARE(rig.front.messages[0].caption, u("Σφάλμα κωδικού"));
    // Only the first line of the message is compared, the text up to the first newline.
    QTEST(rig.front.messages[0].text.section(QLatin1Char('\n'), 0, 0), "text");
    if (table == QLatin1String("Encoder"))
        QCOMPARE(rig.page->grdReportCodes->currentIndex().row(), row);
    // Send is enabled again after the refusal.
    QVERIFY(rig.page->btnSendEncoder->isEnabled());
}

void TestEncoderPage::getAndSendFromTheButtons()
{
    Rig rig;
    QVERIFY(rig.open("tabEncoder"));
    // The area image and the six bytes at 0x20F0 are what Get reads; the control values checked
    // below are the page's reading of them.
    const QByteArray image = QByteArray::fromHex("020501080301" "0E1E" "00000000" "1A2F00" "FFFFFF" "000000" "BEEF00" "3000")
                             + QByteArray(80, char(0xFF)) + QByteArray(4, '\0');
    rig.sim().setArea(0x07, image);
    rig.sim().setMemory(0x20F0, QByteArray::fromHex("000007060002"));
    rig.page->btnGetEncoder->click();
    QVERIFY(rig.front.messages.isEmpty());
    TfrmEncoder *page = rig.page;
    QCOMPARE(page->spnCentralStations->value(), 2);
    QCOMPARE(page->spnAttempts->value(), 5);
    QCOMPARE(page->cmbFormatA->currentText(), QStringLiteral("1. ADEMCO Contact ID"));
    QCOMPARE(page->cmbFormatB->currentText(), QStringLiteral("8. RADIONICS 4+2 Fast"));
    // Format B is enabled here because two stations were read, matching the enabling rows above.
    QVERIFY(page->cmbFormatB->isEnabled());
    QCOMPARE(page->spnTestDays->value(), 3);
    QCOMPARE(page->tmeTestTime->time(), QTime(14, 30));
    QCOMPARE(page->edtCustomerCodeA1->text(), QStringLiteral("1A2F"));
    QCOMPARE(page->edtCustomerCodeA2->text(), QString());
    QCOMPARE(page->edtCustomerCodeB2->text(), QStringLiteral("BEEF"));
    QCOMPARE(page->edtTestCodeA->text(), QStringLiteral("7"));
    QCOMPARE(page->edtTestCodeB->text(), QStringLiteral("602"));
    QCOMPARE(page->gridModel()->value(0, QStringLiteral("CODE")).toString(), QStringLiteral("30"));

    // Controls as shown: one station (format B still sent), hours instead of days, a new time.
    page->spnCentralStations->setValue(1);
    page->spnTestDays->setValue(0);
    page->spnPerHours->setValue(6);
    page->edtTestCodeB->setText(QStringLiteral("999"));
    page->btnSendEncoder->click();
    QVERIFY(rig.front.messages.isEmpty());
    // The expected area is the read image with only its first eight bytes replaced; every later
    // byte must go back unchanged.
    QByteArray sent = image;
    sent.replace(0, 8, QByteArray::fromHex("0105010800" "06FFFF"));
    // Comparing space-separated hex makes a failure show the differing bytes.
    QCOMPARE(rig.sim().area(0x07).toHex(' '), sent.toHex(' '));
    // At 0x20F0 the first three bytes stay as read and only the last three change, after 602 in
    // edtTestCodeB became 999.
    QCOMPARE(rig.sim().memory(0x20F0, 6).toHex(' '), QByteArray::fromHex("000007090909").toHex(' '));
}

QTEST_MAIN(TestEncoderPage)
#include "tst_encoder_page.moc"
