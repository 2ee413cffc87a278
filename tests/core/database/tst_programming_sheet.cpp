// The programming sheet's sections for each panel model, over a new customer's rows: the areas
// and zone groups the model has, the outputs it has, the rows that hold programming, and codes
// shown as the mask whatever they are.

#include <QTest>

#include "core/database/programming_sheet.h"
#include "core/link/connection.h"
#include "support/database_fixture.h"

using namespace delvo;
using namespace delvo::test;

namespace {

const SheetSection *section(const QList<SheetSection> &sheet, const QString &caption)
{
    for (const SheetSection &s : sheet)
        if (s.caption == caption)
            return &s;
    return nullptr;
}

QStringList captions(const QList<SheetSection> &sheet)
{
    QStringList list;
    for (const SheetSection &s : sheet)
        list << s.caption;
    return list;
}

QStringList tableCaptions(const SheetSection &s)
{
    QStringList list;
    for (const SheetTable &t : s.tables)
        list << t.caption;
    return list;
}

}  // namespace

class TestProgrammingSheet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_fx.start();
        const int id = m_fx.addCustomer(QStringLiteral("Ζαχαρίου"));
        QVERIFY(id >= 0);
        m_tables = m_fx.module().readCustomerRows(id);
        Rows &codes = m_tables[QStringLiteral("Codes")];
        QCOMPARE(codes.size(), 97);
        for (Row &row : codes)
            row.insert(QStringLiteral("CODE"), QString());
        codes[0].insert(QStringLiteral("CODE"), QStringLiteral("7391"));
        codes[9].insert(QStringLiteral("CODE"), QStringLiteral("826408"));
    }

    void areasAndGroupsOfTheModel_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QStringList>("zoneTables");
        QTest::addColumn<bool>("module");
        QTest::addColumn<int>("outputs");
        QTest::newRow("Kestra16") << int(Kestra16Model) << QStringList{"Ζώνες πίνακα Tamrin-Kestra"} << true << 2;
        QTest::newRow("Kestra32") << int(Kestra32Model)
                                  << QStringList{"Ζώνες πίνακα Tamrin-Kestra", "Επέκταση ζωνών"} << true << 12;
        QTest::newRow("Lumen") << int(LumenModel) << QStringList{"Ζώνες πίνακα Lumen"} << false << 2;
        QTest::newRow("not known") << -1
                                   << QStringList{"Ζώνες πίνακα Tamrin-Kestra", "Επέκταση ζωνών", "Ζώνες πίνακα Lumen"}
                                   << true << 12;
    }

    void areasAndGroupsOfTheModel()
    {
        QFETCH(int, model);
        QFETCH(QStringList, zoneTables);
        QFETCH(bool, module);
        QFETCH(int, outputs);
        const QList<SheetSection> sheet = BuildProgrammingSheet(m_tables, model);
        // Every page once, in the order of Get all; the zone descriptions are the zones' page.
        QStringList expected{"Παράμετροι πίνακα",         "Προγραμματισμός χρόνων",  "Προγραμματισμός ζωνών",
                             "Προγραμματισμός κωδικών",   "Προγραμματισμός PGM's",   "Προγραμματισμός τηλεφώνων",
                             "Παράμετροι κωδικοποιητή",   "Ρυθμίσεις πρόσβασης",     "Ασύρματα περιφερειακά",
                             "Τροφοδοτικά bus",           "Ρυθμίσεις TCP/IP",        "Ενημέρωση με SMS"};
        if (!module)
            expected.removeOne(QStringLiteral("Ρυθμίσεις TCP/IP"));
        QCOMPARE(captions(sheet), expected);

        const SheetSection *zones = section(sheet, QStringLiteral("Προγραμματισμός ζωνών"));
        QVERIFY(zones);
        QCOMPARE(tableCaptions(*zones), zoneTables);
        for (const SheetTable &t : zones->tables) {
            QCOMPARE(t.rows.size(), 16);
            QVERIFY(!t.card);
            QVERIFY(t.columns.contains(QStringLiteral("Περιγραφή ζώνης")));
        }
        const SheetSection *pgm = section(sheet, QStringLiteral("Προγραμματισμός PGM's"));
        QVERIFY(pgm);
        QCOMPARE(pgm->tables.value(0).rows.size(), outputs);
    }

    // The set codes only, counted; a code, a key or a password never as its text.
    void codesAreCountedAndMasked()
    {
        const QList<SheetSection> sheet = BuildProgrammingSheet(m_tables, Kestra32Model);
        const SheetSection *codes = section(sheet, QStringLiteral("Προγραμματισμός κωδικών"));
        QVERIFY(codes);
        const SheetTable &users = codes->tables.at(0);
        QCOMPARE(users.caption, QStringLiteral("Κωδικοί χρηστών"));
        QCOMPARE(users.note, QStringLiteral("Ορισμένοι κωδικοί: 2 από 97"));
        const int number = int(users.columns.indexOf(QStringLiteral("Αριθμός κωδικού")));
        const int code = int(users.columns.indexOf(QStringLiteral("Κωδικός")));
        QVERIFY(number >= 0 && code >= 0);
        QCOMPARE(users.rows.size(), 2);
        QCOMPARE(users.rows.at(0).at(number), QStringLiteral("1"));
        QCOMPARE(users.rows.at(1).at(number), QStringLiteral("10"));
        QCOMPARE(users.rows.at(0).at(code), QStringLiteral("••••"));
        QCOMPARE(users.rows.at(1).at(code), QStringLiteral("••••"));
        for (const SheetSection &s : sheet)
            for (const SheetTable &t : s.tables)
                for (const QStringList &row : t.rows)
                    for (const QString &cell : row)
                        QVERIFY2(!cell.contains(QStringLiteral("7391")) && !cell.contains(QStringLiteral("826408")),
                                 qPrintable(s.caption));
        // The access codes of a new customer are set: masked as well.
        const SheetSection *access = section(sheet, QStringLiteral("Ρυθμίσεις πρόσβασης"));
        QVERIFY(access);
        const SheetTable &downloading = access->tables.at(0);
        QVERIFY(downloading.card);
        QCOMPARE(downloading.rows.at(0).at(downloading.columns.indexOf(QStringLiteral("Κωδικός πρόσβασης"))),
                 QStringLiteral("••••"));
    }

private:
    DatabaseFixture m_fx;
    TableSet m_tables;
};

QTEST_MAIN(TestProgrammingSheet)
#include "tst_programming_sheet.moc"
