#include "core/database/customer_find.h"

#include "core/database/schema.h"

namespace delvo {

QString CustomerFindTable()
{
    return QStringLiteral("CustomersFind");
}

QStringList CreateCustomerFindSql()
{
    QStringList columns, news;
    for (const QString &column : CustomerSearchColumns()) {
        columns << QuoteName(column);
        news << QStringLiteral("delvo_search_key(new.%1)").arg(QuoteName(column));
    }
    const QString table = QuoteName(CustomerFindTable());
    const QString insertNew = QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (new.\"CUST_ID\", %3);")
                                  .arg(table, columns.join(QStringLiteral(", ")), news.join(QStringLiteral(", ")));
    const QString deleteOld = QStringLiteral("DELETE FROM %1 WHERE rowid = old.\"CUST_ID\";").arg(table);
    const QString trigger = QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER %2 ON \"Customers\" BEGIN %3 END");
    return {
        QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING fts5(%2, tokenize = 'trigram')")
            .arg(table, columns.join(QStringLiteral(", "))),
        trigger.arg(QuoteName(CustomerFindTable() + QStringLiteral("_insert")), QStringLiteral("INSERT"), insertNew),
        trigger.arg(QuoteName(CustomerFindTable() + QStringLiteral("_update")),
                    QStringLiteral("UPDATE OF \"CUST_ID\", ") + columns.join(QStringLiteral(", ")),
                    deleteOld + QLatin1Char(' ') + insertNew),
        trigger.arg(QuoteName(CustomerFindTable() + QStringLiteral("_delete")), QStringLiteral("DELETE"), deleteOld),
    };
}

QString FillCustomerFindSql()
{
    QStringList columns, keys;
    for (const QString &column : CustomerSearchColumns()) {
        columns << QuoteName(column);
        keys << SearchKeyExpression(column);
    }
    return QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT \"CUST_ID\", %3 FROM \"Customers\"")
        .arg(QuoteName(CustomerFindTable()), columns.join(QStringLiteral(", ")), keys.join(QStringLiteral(", ")));
}

bool IsCustomerFindObject(const QString &name)
{
    return name.startsWith(CustomerFindTable(), Qt::CaseInsensitive);
}

QStringList DropPrefixSearchIndexesSql()
{
    QStringList statements;
    for (const QString &column : CustomerSearchColumns())
        statements << QStringLiteral("DROP INDEX IF EXISTS %1").arg(QuoteName(SearchIndexName(column)));
    return statements;
}

}  // namespace delvo
