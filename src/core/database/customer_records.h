#pragma once
// Customer records: the current customer of table Customers with its fields, moving between
// customers with the save question, the ways a transaction ends, adding a customer with its
// default programming, deleting one with all its rows, the record counter, and the find dialog's
// prefix search. Pages bind their boxes to this; it never shows a widget.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

#include "core/base/rows.h"

namespace delvo {

class DataModule;

// How the program names a customer to a person: last name and first name ("Παπαδόπουλος Γιάννης"),
// or the record's number when the record has neither ("αρ. 3"); the label adds the customer's
// code in brackets when there is one ("Παπαδόπουλος Γιάννης (1234)").
QString CustomerName(const Row &customer);
QString CustomerLabel(const Row &customer);

class CustomerRecords : public QObject {
    Q_OBJECT
public:
    explicit CustomerRecords(DataModule &data, QObject *parent = nullptr);

    DataModule &data() const { return m_data; }

    int count() const;
    int position() const;  // 1-based; 0 when there is no customer
    int currentId() const;
    // The Customers row of a customer (none when there is no such customer or it cannot be read).
    Row recordOf(int customerId) const;

    // A column of the current customer (plain value), and writing one: the first write starts the
    // customer-database transaction.
    QVariant field(const QString &column) const;
    bool setField(const QString &column, const QVariant &value);

    // Asked before another customer is made current, a customer is added or one is deleted; false
    // leaves everything as it is (the session asks whether to end a connection to a panel first).
    std::function<bool()> mayChangeCustomer;
    bool mayChange() const { return !mayChangeCustomer || mayChangeCustomer(); }

    // Moving to another customer: when a transaction is active the save question is asked first
    // (Yes commits, No rolls back, then the detail tables are reopened).
    bool moveToRow(int row);  // 0-based
    bool moveToId(int customerId);
    void first();
    void prior();
    void next();
    void last();

    // The ways a transaction ends.
    bool transactionActive() const;
    void askSaveQuestion();  // Yes/No, before a move
    // The navigator's store button and the main window's Save command: commit, and a short
    // status text either way.
    void store();
    void save();
    void discard();          // No at the close question

    // Navigator insert: a new customer with CREATE_DATE and the default programming, made current.
    // The whole addition is one write: on a failure nothing of it stays. Returns the new CUST_ID
    // (-1 on failure, with the engine's reason in *error). fields (checked by the caller) are
    // written in the same write, so a customer never exists without them.
    int add(const Row &fields = {}, QString *error = nullptr);
    // Navigator delete: asks first (OK/Cancel); then removes the customer's rows from every
    // per-customer table and the customer itself in one write. False when cancelled or failed
    // (a failure leaves every row in place).
    bool remove();
    // The question remove() asks: the customer's name, and that its programming goes with it.
    QString deleteQuestion() const;

    // ShowCustomerCounter: with no customer left it empties the customer database. Emits
    // counterChanged(position, count).
    void ShowCustomerCounter();
    static QString counterText(int position, int count);

    // The find dialog: the searchable columns in radio-button order, and the customers whose
    // column holds `text` anywhere, regardless of letter case and accents (Greek included), in the
    // order they were created.
    struct Match {
        int id;
        QString lastName;
        QString firstName;
    };
    static const QStringList &searchColumns();
    // CREATE_DATE of a new customer: day/month/year and 24-hour local time ("16/12/2026 14:52:57").
    static QString CreateDateFormat();
    // The matches after the customer `afterId` (0: from the first), at most `limit` of them (0: all),
    // so that a list reads a page at a time, each page continuing from the last id of the one
    // before; a page shorter than `limit` is the last. A page reads only as far as it needs: a
    // frequent text stops at its limit, a rarer one is looked up in the index. A column not listed
    // finds nothing. Engine errors throw DatabaseError.
    QList<Match> search(const QString &column, const QString &text, int afterId = 0, int limit = 0) const;
    // A text of this many letters or more is found through the trigram index.
    static constexpr int kTrigramLetters = 3;

    // The per-customer tables a deletion empties, in order, with the progress after each (0: none).
    static const QList<QPair<QString, int>> &deletionOrder();

Q_SIGNALS:
    void counterChanged(int position, int count);
    void currentChanged();

private:
    void commitTransaction();
    void commitAndSay();
    void afterMove();

    DataModule &m_data;
};

}  // namespace delvo
