#pragma once
// TfrmUsers ("Χρήστες"): the users who may log in, one right per area, in table Access.

#include <QIdentityProxyModel>
#include <functional>
#include <memory>

#include "ui/widgets/page.h"

class QAbstractItemDelegate;
class QPushButton;
class QTableView;

namespace delvo {

class UserRecords;

// The users grid over Access: the credential cell shows a mask (never the stored value) and takes
// a new password; rights are check boxes; the administrator's rights cannot be edited.
class AccessGridModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    static inline const QString kMask = QStringLiteral("********");

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QString columnName(int column) const;
    bool isRight(int column) const;

    // Writes a password typed into the credential cell of a row; without one the cell refuses.
    void setPasswordWriter(std::function<bool(int row, const QString &password)> writer)
    {
        m_passwordWriter = std::move(writer);
    }

private:
    std::function<bool(int, const QString &)> m_passwordWriter;
};

class TfrmUsers : public Page {
    Q_OBJECT
public:
    explicit TfrmUsers(TFMain &main);
    ~TfrmUsers() override;

    QTableView *grdUsers = nullptr;
    QPushButton *btnNewUser = nullptr;
    QPushButton *btnSaveUsers = nullptr;
    QPushButton *btnDeleteUser = nullptr;
    AccessGridModel *gridModel() const { return m_grid; }
    int currentRow() const;

    void leaveSheet() override;
    // The view that keeps the user name column in sight over the grid's left edge.
    QTableView *nameColumn() const { return m_frozen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sizeColumns();
    void placeFrozenColumn();
    int columnOfName() const;
    void btnNewUserClick();
    void btnDeleteUserClick();
    void btnSaveUsersClick();
    void reattach();

    std::unique_ptr<UserRecords> m_records;
    AccessGridModel *m_grid = nullptr;
    QTableView *m_frozen = nullptr;
    QAbstractItemDelegate *m_passwordDelegate = nullptr;
};

}  // namespace delvo
