/*
 * Edits the central stations of table Station through StationRecords: a list of station names, one
 * line box per column, three phone boxes and a notes box. Choosing a station in the list loads its
 * values into the boxes, and each edit is written straight into the current row of the model;
 * nothing is stored until "Αποθήκευση" calls save. Without a session the page is built but has no
 * records, so the list stays empty and the buttons are not connected.
 */
#include "ui/admin/stations_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/database/data_module.h"
#include "core/database/table_model.h"
#include "core/database/user_records.h"
#include "core/base/front.h"
#include "ui/shell/input_name_dialog.h"
#include "ui/shell/main_window.h"
#include "core/session/session.h"
#include "core/base/text.h"
#include "ui/widgets/hint_label.h"

namespace delvo {

namespace {


// Caption and model column of each box in the station group; the column name also names the box
// ("edt" plus the column) and keys it in m_edits.
const QList<QPair<const char *, const char *>> kStationFields = {
    {"Κωδικός σταθμού", "CODE"},
    {"Επωνυμία σταθμού", "STATION_NAME"},
    {"Επώνυμο υπεύθυνου", "LASTNAME"},
    {"Όνομα υπεύθυνου", "FIRSTNAME"},
    {"Διεύθυνση", "ADDRESS"},
    {"Πόλη", "TOWN"},
    {"Ταχ. κώδικας", "ZIPCODE"},
    {"Τηλέφωνο επικοινωνίας", "CONTACT_PHONE"},
    {"Fax", "FAX"},
};

const QList<QPair<const char *, const char *>> kStationPhones = {
    {"1ο Τηλέφωνο", "PHONE1"},
    {"2ο Τηλέφωνο", "PHONE2"},
    {"3ο Τηλέφωνο", "PHONE3"},
};

}  // namespace

TfrmStations::TfrmStations(TFMain &main) : Page(main)
{
    setObjectName(QStringLiteral("frmStations"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeTitleLabel(u("Κεντρικοί σταθμοί"), this));
    lblNoStations = makeHintLabel(u("Δεν υπάρχει ακόμη κεντρικός σταθμός. Πατήστε «Νέος σταθμός» για να "
                                    "προσθέσετε τον πρώτο, συμπληρώστε τα στοιχεία του και πατήστε «Αποθήκευση»."),
                                  "lblNoStations", this);
    layout->addWidget(lblNoStations);

    // Adds a caption and a line box per pair, starting at grid row firstRow in columns 1 and 2,
    // each box limited to 64 characters.
    auto addFields = [this](QGroupBox *group, QGridLayout *grid, int firstRow,
                            const QList<QPair<const char *, const char *>> &fields) {
        int row = firstRow;
        for (const auto &[caption, column] : fields) {
            auto *label = new QLabel(u(caption), group);
            auto *edit = new QLineEdit(group);
            const QString name = QString::fromLatin1(column);
            edit->setObjectName(QStringLiteral("edt") + name);
            edit->setMaxLength(64);
            label->setBuddy(edit);
            grid->addWidget(label, row, 1);
            grid->addWidget(edit, row++, 2);
            m_edits.insert(name, edit);
            // textEdited fires only for typing, so loadFields filling the boxes does not write
            // back; typing goes into the current row's column and is ignored when there is no
            // current row.
            connect(edit, &QLineEdit::textEdited, this, [this, name](const QString &text) {
                if (m_records && currentRow() >= 0)
                    m_records->model()->setValue(currentRow(), name, text);
            });
        }
    };

    auto *available = new QGroupBox(u("Διαθέσιμοι σταθμοί"), this);
    available->setObjectName(QStringLiteral("grbStations"));
    auto *availableGrid = new QGridLayout(available);
    lstStations = new QListView(available);
    lstStations->setObjectName(QStringLiteral("lstStations"));
    lstStations->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list fills column 0 and spans as many grid rows as there are station fields, beside
    // their boxes.
    availableGrid->addWidget(lstStations, 0, 0, int(kStationFields.size()), 1);
    addFields(available, availableGrid, 0, kStationFields);
    availableGrid->setColumnStretch(2, 1);
    layout->addWidget(available);

    auto *lower = new QHBoxLayout;
    auto *phones = new QGroupBox(u("Τηλέφωνα"), this);
    phones->setObjectName(QStringLiteral("grbStationPhones"));
    auto *phoneGrid = new QGridLayout(phones);
    addFields(phones, phoneGrid, 0, kStationPhones);
    lower->addWidget(phones, 1);
    auto *notes = new QGroupBox(u("Σημειώσεις"), this);
    notes->setObjectName(QStringLiteral("grbStationNotes"));
    auto *notesLayout = new QVBoxLayout(notes);
    m_notes = new QPlainTextEdit(notes);
    m_notes->setObjectName(QStringLiteral("edtNOTES"));
    notesLayout->addWidget(m_notes);
    lower->addWidget(notes, 1);
    layout->addLayout(lower, 1);
    // The groups whose children enableControls turns on and off, which includes the station list
    // itself.
    m_groups = {available, phones, notes};

    const QList<QPushButton *> buttons = addButtonRow(
        this, layout,
        {{"btnNewStation", "Νέος σταθμός"}, {"btnSaveStations", "Αποθήκευση"}, {"btnDeleteStation", "Διαγραφή"}});
    btnNewStation = buttons[0];
    btnSaveStations = buttons[1];
    btnDeleteStation = buttons[2];

    if (Session *session = mainWindow().session()) {
        m_records = std::make_unique<StationRecords>(session->data());
        SchemaTableModel *model = m_records->model();
        lstStations->setModel(model);
        lstStations->setModelColumn(model->fieldIndex(QStringLiteral("STATION_NAME")));
        // Moving through the list reloads every box from the new current station.
        connect(lstStations->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmStations::loadFields);
        // After the model is reset the first station is selected again if the list lost its
        // current index.
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            if (lstStations->selectionModel() && !lstStations->currentIndex().isValid())
                setCurrentRow(0);
        });
        // textChanged also fires for setPlainText, so m_loading keeps loadFields from writing the
        // shown notes back into the model.
        connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
            if (!m_loading && currentRow() >= 0)
                m_records->model()->setValue(currentRow(), QStringLiteral("NOTES"), m_notes->toPlainText());
        });
        connect(btnNewStation, &QPushButton::clicked, this, &TfrmStations::btnNewStationClick);
        connect(btnDeleteStation, &QPushButton::clicked, this, &TfrmStations::btnDeleteStationClick);
        connect(btnSaveStations, &QPushButton::clicked, this, &TfrmStations::btnSaveStationsClick);
        // Starts on the first station, if there is one.
        setCurrentRow(0);
    }
    enableControls();
}

TfrmStations::~TfrmStations() = default;

int TfrmStations::currentRow() const
{
    return lstStations->currentIndex().isValid() ? lstStations->currentIndex().row() : -1;
}

void TfrmStations::setCurrentRow(int row)
{
    // Without records there is no model to select in, and the boxes are left as they are.
    if (!m_records)
        return;
    SchemaTableModel *model = m_records->model();
    // A row outside the model keeps the current index; the boxes are still reloaded from whatever
    // is current.
    if (row >= 0 && row < model->rowCount())
        lstStations->setCurrentIndex(model->index(row, model->fieldIndex(QStringLiteral("STATION_NAME"))));
    loadFields();
}

void TfrmStations::loadFields()
{
    m_loading = true;
    const int row = currentRow();
    SchemaTableModel *model = m_records ? m_records->model() : nullptr;
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        it.value()->setText(model && row >= 0 ? model->value(row, it.key()).toString() : QString());
    m_notes->setPlainText(model && row >= 0 ? model->value(row, QStringLiteral("NOTES")).toString() : QString());
    m_loading = false;
}

void TfrmStations::enableControls()
{
    // With no station the data controls are disabled; the three buttons stay enabled.
    const bool any = m_records && m_records->model()->rowCount() > 0;
    lblNoStations->setVisible(!any);
    // findChildren reaches every widget inside each group, so with no station the list, labels and
    // boxes are disabled and the hint is shown; with at least one they are all enabled again.
    for (QGroupBox *group : m_groups)
        for (QWidget *child : group->findChildren<QWidget *>())
            child->setEnabled(any);
}

void TfrmStations::addStation(const QString &name)
{
    if (name.isEmpty()) {
        Front::instance().showMessage(u("Σφάλμα ονομασίας"), u("Λανθασμένη ονομασία!"), MessageIcon::Error);
        return;
    }
    // enableControls runs before the new row is selected, so adding the first station enables the
    // boxes it is about to fill.
    const int row = m_records->addStation(name);
    enableControls();
    setCurrentRow(row);
    lstStations->setFocus();
}

void TfrmStations::btnNewStationClick()
{
    TFInputName input(this);
    if (input.exec() != QDialog::Accepted)
        return;
    addStation(input.name());
}

void TfrmStations::btnDeleteStationClick()
{
    if (!m_records || m_records->model()->rowCount() == 0)
        return;
    const Answer answer = Front::instance().ask(u("Επιβεβαίωση διαγραφής"),
                                                u("Είστε βέβαιοι ότι θέλετε να διαγράψετε τον επιλεγμένο σταθμό;"),
                                                Buttons::YesNo, MessageIcon::Warning);
    if (answer == Answer::Yes) {
        // After deleting, the first station becomes current, not the neighbour; enableControls
        // then disables the boxes if it was the last one.
        m_records->removeStation(currentRow());
        setCurrentRow(0);
    }
    lstStations->setFocus();
    enableControls();
}

void TfrmStations::btnSaveStationsClick()
{
    // save gets the current row and returns the row to reselect; the status bar then reports the
    // save.
    setCurrentRow(m_records->save(currentRow()));
    Front::instance().showStatusText(u("Οι αλλαγές των σταθμών αποθηκεύτηκαν."));
}

void TfrmStations::leaveSheet()
{
    if (!m_records)
        return;
    // After leave the page goes back to the first station and redoes the enabling for the current
    // row count.
    m_records->leave();
    setCurrentRow(0);
    enableControls();
}

}  // namespace delvo
