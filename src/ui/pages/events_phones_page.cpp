/*
 * Edits, per partition, which SMS events go to which of the telephones in a banded check grid, and
 * the SMS language of each telephone in a hidden group, with Get and Send for the partition of the
 * selected tab. One DetailGridModel serves both partitions: on each tab change postEdits() stores
 * pending edits and showPartition() rebinds the model to the other partition's table. A
 * right-click on a telephone column remembers it in m_column and opens the column menu; copy fills
 * m_columnBuffer and paste writes it back, so a column can be carried from one partition to the
 * other. sendRows adds the language row, as the lists show it, to what is sent.
 */
#include "ui/pages/events_phones_page.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/areas/events_phones.h"
#include "core/base/text.h"
#include "core/database/table_model.h"
#include "core/programming/block_loops.h"
#include "ui/widgets/row_binding.h"

namespace delvo {

namespace {

const char *const kPhoneCaptions[] = {"1ο Τηλέφωνο", "2ο Τηλέφωνο", "3ο Τηλέφωνο"};

// Two fixed bands, then one per telephone column; index i gives channel i/3+1 and telephone i%3,
// so i=4 is channel 2, second telephone.
QList<Band> eventBands()
{
    QList<Band> bands{{u("Αριθμός συμβάντος"), {QLatin1String(EventsPhonesColumn::EventNumber)}},
                      {u("Συμβάν"), {QLatin1String(EventsPhonesColumn::Event)}}};
    for (int i = 0; i < SmsEventPhoneColumns().size(); ++i)
        bands.append({u("Κανάλι %1").arg(i / 3 + 1) + QLatin1Char('\n') + u(kPhoneCaptions[i % 3]),
                      {SmsEventPhoneColumns().at(i)}});
    return bands;
}

}  // namespace

// The copy buffer holds one flag per event, all false, so a paste before any copy clears the
// column.
TfrmEventsPhones::TfrmEventsPhones(TFMain &main) : AreaPage(main, SmsArea()), m_columnBuffer(kSmsEventCount, false)
{
    setObjectName(QStringLiteral("frmEventsPhones"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeTitleLabel(u("Ενημέρωση"), this));

    tabEventsPhones = new QTabBar(this);
    // Its own object name: "tabEventsPhones" is the sheet's that hosts the page.
    tabEventsPhones->setObjectName(QStringLiteral("tabEventsPhonesPartition"));
    tabEventsPhones->addTab(u("Τμήμα 1"));
    tabEventsPhones->addTab(u("Τμήμα 2"));
    layout->addWidget(tabEventsPhones);

    grbEventsPhones = new QGroupBox(u("Συμβάντα && τηλέφωνα"), this);
    grbEventsPhones->setObjectName(QStringLiteral("grbEventsPhones"));
    auto *gridLayout = new QVBoxLayout(grbEventsPhones);
    grdEventsPhones = new BandedGrid(grbEventsPhones);
    grdEventsPhones->setObjectName(QStringLiteral("grdEventsPhones"));
    grdEventsPhones->setSortingEnabled(false);
    grdEventsPhones->setContextMenuPolicy(Qt::CustomContextMenu);
    gridLayout->addWidget(grdEventsPhones);
    layout->addWidget(grbEventsPhones, 1);
    registerCustomerEditing(grbEventsPhones);

    // The SMS language of each telephone, common to both partitions; the group is not shown.
    grbSMSLanguage = new QGroupBox(u("Επιλογή γλώσσας SMS (κοινός προγραμματισμός για όλα τα τμήματα)"), this);
    grbSMSLanguage->setObjectName(QStringLiteral("grbSMSLanguage"));
    auto *languageLayout = new QHBoxLayout(grbSMSLanguage);
    auto *languageForm = new QFormLayout;
    // Each list is bound to its column of the single language row and filled once, by load()
    // below.
    m_languages = new RowBinding(table(QLatin1String(kSmsLanguageTable)), this);
    for (int i = 0; i < kSmsLanguageCount; ++i) {
        cmbLanguage[i] = new QComboBox(grbSMSLanguage);
        cmbLanguage[i]->setObjectName(QStringLiteral("cmbLanguage%1").arg(i + 1));
        languageForm->addRow(u("Κανάλι %1 - %2").arg(i / 3 + 1).arg(u(kPhoneCaptions[i % 3])), cmbLanguage[i]);
        m_languages->bind(cmbLanguage[i], SmsLanguageColumns().at(i), SmsLanguageTexts());
    }
    languageLayout->addStretch();
    languageLayout->addLayout(languageForm);
    languageLayout->addStretch();
    grbSMSLanguage->setVisible(false);
    layout->addWidget(grbSMSLanguage);
    m_languages->load();

    std::tie(btnGetEventsPhones, btnSendEventsPhones) =
        addGetSendButtons(layout, "btnGetEventsPhones", "btnSendEventsPhones");

    popColumn = new QMenu(this);
    popColumn->setObjectName(QStringLiteral("popColumn"));
    actCopyColumn = popColumn->addAction(u("Αντιγραφή στήλης"), this, &TfrmEventsPhones::copyColumn);
    actPasteColumn = popColumn->addAction(u("Επικόλληση στήλης"), this, &TfrmEventsPhones::pasteColumn);
    popColumn->addSeparator();
    actClearColumn = popColumn->addAction(u("Καθαρισμός στήλης"), this, [this] { setColumn(false); });
    actSelectColumn = popColumn->addAction(u("Επιλογή στήλης"), this, [this] { setColumn(true); });
    popColumn->addSeparator();
    actClearAllColumns = popColumn->addAction(u("Καθαρισμός όλων των στηλών"), this, &TfrmEventsPhones::clearAllColumns);
    connect(grdEventsPhones, &QWidget::customContextMenuRequested, this, &TfrmEventsPhones::showColumnMenu);

    m_grid = new DetailGridModel(this);
    // The telephone columns are check boxes; the event number and event text cannot be edited.
    m_grid->setCheckColumns(SmsEventPhoneColumns());
    m_grid->setReadOnlyColumns(
        {QLatin1String(EventsPhonesColumn::EventNumber), QLatin1String(EventsPhonesColumn::Event)});
    // Edits are posted before switching, so a change in the old partition's table is stored before
    // the grid moves to the other one.
    connect(tabEventsPhones, &QTabBar::currentChanged, this, [this] {
        postEdits();
        showPartition();
    });
    showPartition();
}

int TfrmEventsPhones::partition() const
{
    // Tab index 1 is partition 2; any other index, including -1 with no tab selected, is partition
    // 1.
    return tabEventsPhones->currentIndex() == 1 ? 2 : 1;
}

void TfrmEventsPhones::showPartition()
{
    SchemaTableModel *events = table(EventsPhonesTable(partition()));
    // With no table for the partition, the grid keeps what it showed.
    if (!events)
        return;
    m_grid->setTable(events);
    grdEventsPhones->setModel(m_grid);
    // The bands are set again each time the model is set.
    grdEventsPhones->setBands(eventBands());
}

void TfrmEventsPhones::btnGetEventsPhonesClick()
{
    runGet(QString::number(partition()));
}

void TfrmEventsPhones::btnSendEventsPhonesClick()
{
    runSend(QString::number(partition()));
}

void TfrmEventsPhones::showPart(const QString &part)
{
    // Part "2" selects the second tab; any other part the first.
    tabEventsPhones->setCurrentIndex(part == QLatin1String("2") ? 1 : 0);
}

bool TfrmEventsPhones::runInSequence(const AreaDescription &area, const QString &part, bool send)
{
    const bool done = AreaPage::runInSequence(area, part, send);
    // After a Get of part 2 the first partition is shown again; a Send leaves the second one
    // shown.
    if (!send && part == QLatin1String("2"))
        showPart(QStringLiteral("1"));
    return done;
}

void TfrmEventsPhones::showColumnMenu(const QPoint &position)
{
    const QModelIndex index = grdEventsPhones->indexAt(position);
    // Checked by column name, so any other column opens no menu and m_column is kept.
    if (!index.isValid() || !SmsEventPhoneColumns().contains(m_grid->columnName(index.column())))
        return;  // only the telephone columns have commands
    rememberColumn(m_grid->columnName(index.column()));
    popColumn->popup(grdEventsPhones->viewport()->mapToGlobal(position));
}

void TfrmEventsPhones::copyColumn()
{
    // Posted first, so a check being edited is copied too.
    postEdits();
    m_columnBuffer.fill(false);
    // Bounded by both the grid's rows and the buffer's size; buffer entries past the grid's rows
    // stay false.
    for (int row = 0; row < m_grid->rowCount() && row < kSmsEventCount; ++row)
        m_columnBuffer[row] = m_grid->value(row, m_column).toBool();
}

void TfrmEventsPhones::pasteColumn()
{
    // Rows past kSmsEventCount are left as they are.
    for (int row = 0; row < m_grid->rowCount() && row < kSmsEventCount; ++row)
        m_grid->setValue(row, m_column, m_columnBuffer.at(row));
}

void TfrmEventsPhones::setColumn(bool on)
{
    // Unlike paste, this sets every row of the grid.
    for (int row = 0; row < m_grid->rowCount(); ++row)
        m_grid->setValue(row, m_column, on);
}

void TfrmEventsPhones::clearAllColumns()
{
    // Clears every telephone column of the partition shown only; the other partition's table is
    // untouched.
    for (int row = 0; row < m_grid->rowCount(); ++row)
        for (const QString &column : SmsEventPhoneColumns())
            m_grid->setValue(row, column, false);
}

void TfrmEventsPhones::sendRows(TableSet &tables)
{
    // The languages as the lists show them; the grid's rows were posted before the Send.
    m_languages->putInto(SingleRow(tables, QLatin1String(kSmsLanguageTable)));
}

}  // namespace delvo
