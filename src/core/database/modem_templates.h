#pragma once
// The modem templates of table Modem (modems database) as the modem settings dialog edits them:
// the dialog keeps a transaction open while it is shown; adding, deleting and saving commit it and
// start the next one; closing without OK rolls it back.

#include <optional>

#include "core/link/modem.h"

namespace delvo {

class DataModule;
class SchemaTableModel;

class ModemTemplates {
public:
    explicit ModemTemplates(DataModule &data);  // opens Modem when it is not open
    SchemaTableModel *model() const;
    int count() const;

    // Starts the dialog's transaction (when none is open).
    void begin();
    // "Νέο πρότυπο": a record with the name, committed; a new transaction starts. Its row, -1 on failure.
    int add(const QString &name);
    // "Διαγραφή": the record at row removed and committed; a new transaction starts.
    bool remove(int row);
    // "Αποθήκευση": commit, reopen, a new transaction; the row to make current again.
    int save(int row);
    // Closing the dialog: commit (OK, or run for a connection) or roll back; the table is reopened.
    void finish(bool keep);

    // The template at row (0-based); none when there is no such row.
    std::optional<ModemTemplate> at(int row) const;

private:
    void reopen();
    DataModule &m_data;
};

}  // namespace delvo
