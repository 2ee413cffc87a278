#include "core/database/customer_find.h"

#include "core/database/schema.h"

namespace delvo {

QString CustomerFindTable()
{
    return QStringLiteral("CustomersFind");
}

namespace {

// The server's form: the key function, the table, its indexes and the trigger that fills it.
QStringList serverFindSql()
{
    const QString table = QuoteName(CustomerFindTable());
    QStringList columns, keyed, news;
    for (const QString &column : CustomerSearchColumns()) {
        columns << QuoteName(column);
        keyed << QuoteName(column) + QStringLiteral(" TEXT");
        news << QStringLiteral("delvo_search_key(NEW.%1)").arg(QuoteName(column));
    }
    QStringList sql{
        // Trusted since PostgreSQL 13: the database's owner may install it.
        QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"),
        // SearchKey on the server: the decomposed form without its combining accents (U+0300 to
        // U+036F, every accent of Greek and Latin letters), lower case by the Unicode rules (ICU,
        // whatever the database's own locale), the final sigma as sigma.
        QString::fromUtf8("CREATE OR REPLACE FUNCTION delvo_search_key(t text) RETURNS text LANGUAGE sql IMMUTABLE "
                          "STRICT PARALLEL SAFE RETURN translate(lower(regexp_replace(normalize(t, NFD), "
                          "'[\\u0300-\\u036f]', '', 'g') COLLATE \"und-x-icu\"), 'ς', 'σ')"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"CUST_ID\" INTEGER PRIMARY KEY, %2)")
            .arg(table, keyed.join(QStringLiteral(", "))),
    };
    for (const QString &column : CustomerSearchColumns())
        sql << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 USING gin (%3 gin_trgm_ops)")
                   .arg(QuoteName(CustomerFindTable() + QLatin1Char('_') + column), table, QuoteName(column));
    const QString sync = QuoteName(CustomerFindTable() + QStringLiteral("_sync"));
    // The function keeps the schema it was made in, whichever connection writes Customers.
    sql << QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql SET search_path FROM "
                          "CURRENT AS $$ BEGIN IF TG_OP <> 'INSERT' THEN DELETE FROM %2 WHERE \"CUST_ID\" = "
                          "OLD.\"CUST_ID\"; END IF; IF TG_OP <> 'DELETE' THEN INSERT INTO %2 (\"CUST_ID\", %3) VALUES "
                          "(NEW.\"CUST_ID\", %4); END IF; RETURN NULL; END $$")
               .arg(sync, table, columns.join(QStringLiteral(", ")), news.join(QStringLiteral(", ")))
        << QStringLiteral("CREATE OR REPLACE TRIGGER %1 AFTER INSERT OR DELETE OR UPDATE OF \"CUST_ID\", %2 ON "
                          "\"Customers\" FOR EACH ROW EXECUTE FUNCTION %1()")
               .arg(sync, columns.join(QStringLiteral(", ")));
    return sql;
}

}  // namespace

QString CustomerFindKey(SqlDialect dialect)
{
    return dialect == SqlDialect::PostgreSql ? QStringLiteral("\"CUST_ID\"") : QStringLiteral("rowid");
}

CustomerFindScan CustomerFindScanOf(SqlDialect dialect, const QString &column)
{
    if (dialect == SqlDialect::PostgreSql)
        return {QuoteName(CustomerFindTable()), CustomerFindKey(dialect), QuoteName(column)};
    // The full-text table keeps its rows in its own content table (id, then c0, c1, ... in the
    // order of its columns). Read there, a row costs a quarter of what the full-text table's row
    // by row interface costs, which is what a text that finds nobody pays for every customer.
    return {QuoteName(CustomerFindTable() + QStringLiteral("_content")), QStringLiteral("id"),
            QStringLiteral("c%1").arg(CustomerSearchColumns().indexOf(column))};
}

QStringList CreateCustomerFindSql(SqlDialect dialect)
{
    if (dialect == SqlDialect::PostgreSql)
        return serverFindSql();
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

QString FillCustomerFindSql(SqlDialect dialect)
{
    QStringList columns, keys;
    for (const QString &column : CustomerSearchColumns()) {
        columns << QuoteName(column);
        keys << SearchKeyExpression(column);
    }
    return QStringLiteral("INSERT INTO %1 (%2, %3) SELECT \"CUST_ID\", %4 FROM \"Customers\"")
        .arg(QuoteName(CustomerFindTable()), CustomerFindKey(dialect), columns.join(QStringLiteral(", ")),
             keys.join(QStringLiteral(", ")));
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
