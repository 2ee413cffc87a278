#pragma once
// TfrmDownload ("Ρυθμίσεις πρόσβασης"): the codes with which the panel accepts a remote
// programming call, the answering-machine bypass and the rings, on the current customer's row of
// table Downloading; Get and Send of the access area; the place of Get all and Send all. The
// connection manager reads the three code boxes for its code exchange.

#include "core/link/connection.h"
#include "core/transfer/get_all.h"
#include "ui/widgets/area_page.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QSpinBox;

namespace delvo {

class SchemaTableModel;

class TfrmDownload : public AreaPage {
    Q_OBJECT
public:
    explicit TfrmDownload(TFMain &main);
    ~TfrmDownload() override;

    QGroupBox *grbDownloadOptions = nullptr;
    QGroupBox *grbSendGetAll = nullptr;
    QLineEdit *edtPanelCode = nullptr;
    QLineEdit *edtPanelAccessCode = nullptr;
    QLineEdit *edtCallbackBypassCode = nullptr;
    QCheckBox *chkAnswerMachineBypass = nullptr;
    QSpinBox *spnRingsNumber = nullptr;
    QPushButton *btnGetDownload = nullptr;
    QPushButton *btnSendDownload = nullptr;
    QPushButton *btnGetAll = nullptr;
    QPushButton *btnSendAll = nullptr;
    QPushButton *btnSendChanges = nullptr;
    QPushButton *btnCompareAll = nullptr;
    QProgressBar *prgSendGetAll = nullptr;
    QCheckBox *chkVerifyAfterSend = nullptr;
    // What the last Get all or Send all did, as its summary said it.
    QPlainTextEdit *memAllSummary = nullptr;

    // The three code boxes as shown.
    AccessCodes accessCodes() const;

    void btnGetDownloadClick();
    void btnSendDownloadClick();
    // Get all and Send all; askFirst: the page's own button asks for confirmation first (the main
    // window's menu entries ask it themselves).
    void btnGetAllClick(bool askFirst);
    void btnSendAllClick(bool askFirst);
    // Send changes: Send all's steps, each written only where it differs from what the panel holds
    // (read first when this connection has not seen it), then read back; the summary says what went.
    void btnSendChangesClick();
    // The question before Get all or Send all; true when the answer is OK.
    static bool confirmAll(AllDirection direction);

    // The leave rules of the boxes (run when the focus leaves them).
    void codeBoxExit(QLineEdit *box);
    void spnRingsNumberExit();

    // "Σύγκριση όλων με τον πίνακα": every area the user may read compared with the panel; its
    // Sends run as a Send all of those areas.
    void compareClicked() override;

    // The maker's settings page's "Εμφάνιση": the code boxes in clear (inClear) or masked.
    void ApplyCodeVisibility(bool inClear) override;

    // Reads the current customer's row into the boxes.
    void loadFields();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void sendRows(TableSet &tables) override;
    AreaPage *pageShowing(const AreaDescription &area) override { return pageOf(area); }
    void afterGet() override { loadFields(); }

private:
    SchemaTableModel *table() const;
    QVariant field(const QString &column) const;
    void writeField(const QString &column, const QVariant &value);
    QString columnOf(QLineEdit *box) const;
    // only: these areas alone (by name); empty: every one.
    void runAll(AllDirection direction, bool askFirst, const QStringList &only = {});
    // The sequence's progress on the page's bar, and each step through the page that shows it.
    void wire(AllSequence &sequence, bool send);
    AllRequest request(AllDirection direction, const QStringList &only = {}) const;
    // The part each page shows (a run shows each part it transfers), and showing them again.
    QList<QPair<AreaPage *, QString>> shownParts() const;
    static void showParts(const QList<QPair<AreaPage *, QString>> &shown);
    // After a Send all: every area sent read back and compared; the outcome told.
    void verifySent(AllSequence &sequence);
    AreaPage *pageOf(const AreaDescription &area) const;
    // A transfer of the sequence ("zones/panel") by the caption of the page that shows it.
    QString transferCaption(const QString &what) const;
    // The end of a run: its summary on the page, and told to the person (a notification when all
    // went well, a message otherwise).
    void tellSummary(const AllOutcome &outcome, AllDirection direction);

    QString m_rememberedCode;
    int m_rememberedRings = 0;
    bool m_loading = false;
    bool m_inExit = false;
    bool m_allRunning = false;
};

}  // namespace delvo
