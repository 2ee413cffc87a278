// The panel's history as the transfer runner records it, end to end against the simulated panel
// over a pseudo-terminal: a snapshot after every Get, Send and read-back of every area, none after
// a failed or cancelled one, equal images kept once, secret images unreadable in the file, the
// snapshots of an open transaction kept whatever becomes of it, and the tables added to an older
// database by the upgrade.

#include <QFile>
#include <QHostInfo>
#include <QSqlQuery>
#include <QProcess>
#include <QTest>

#include "core/areas/codes.h"
#include "core/areas/phones.h"
#include "core/areas/registry.h"
#include "core/database/connection.h"
#include "core/history/snapshot_store.h"
#include "core/link/exchange.h"
#include "core/programming/area.h"
#include "core/transfer/get_all.h"
#include "panelsim/sim_panel.h"
#include "support/area_contract.h"
#include "support/database_fixture.h"

using namespace delvo;
using namespace delvo::test;

namespace {

QStringList whats(const QList<Snapshot> &list, SnapshotDirection direction)
{
    QStringList out;
    for (const Snapshot &s : list)
        if (s.direction == direction)
            out << s.what();
    return out;
}

AllOutcome runAll(TransferRig &t, AllDirection direction)
{
    AllSequence sequence(t.link());
    sequence.transfer = [&t, direction](const AreaDescription &area, const QString &part) {
        return direction == AllDirection::Get ? t.runner.get(area, t.customer, part) : t.runner.send(area, t.customer, part);
    };
    return sequence.run(AllRequest{direction, Kestra32Model, {}, {}});
}

struct WayOrigin {
    explicit WayOrigin(const QString &way)
    {
        SetSnapshotOrigin([way] { return SnapshotOrigin{QStringLiteral("anna"), QString(), way, QStringLiteral("visit-1")}; });
    }
    ~WayOrigin() { SetSnapshotOrigin({}); }
};

}  // namespace

class TestHistoryStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyAreaRecordsAfterGetSendAndReadBack();
    void failedOrCancelledTransferRecordsNothing();
    void secretImagesAreNotReadableInTheFile();
    void snapshotsOfAnOpenTransactionOutliveItsEnd();
    void pruneKeepsTheLastAndThePinned();
    void olderDatabaseGainsTheTables();
    void withoutASessionTheAccountIsNamed();
};

void TestHistoryStore::everyAreaRecordsAfterGetSendAndReadBack()
{
    TransferRig t;
    QVERIFY(t.open());
    t.panel().setMemory(0x0D70, QByteArray(49, '\0'));
    t.link().panel.identified(Kestra32Model, 0x72);
    const WayOrigin origin(QStringLiteral("serial /dev/pts/9"));
    PanelHistory &history = PanelHistory::of(t.data);
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

    const AllOutcome got = runAll(t, AllDirection::Get);
    QVERIFY(got.ok());
    QCOMPARE(got.done.size(), 16);
    const QList<Snapshot> afterGet = history.snapshots(t.customer);
    // One snapshot a transfer, in the order they ran, each with what the panel sent.
    QCOMPARE(whats(afterGet, SnapshotDirection::Read), got.done);
    QCOMPARE(afterGet.size(), got.done.size());
    for (const Snapshot &s : afterGet) {
        QCOMPARE(s.origin.user, QStringLiteral("anna"));
        QCOMPARE(s.origin.host, QHostInfo::localHostName());
        QCOMPARE(s.origin.way, QStringLiteral("serial /dev/pts/9"));
        QCOMPARE(s.origin.visit, QStringLiteral("visit-1"));
        QCOMPARE(s.panelModel, int(Kestra32Model));
        QCOMPARE(s.firmware, QStringLiteral("7.2"));
        QCOMPARE(s.takenAt.timeSpec(), Qt::UTC);
        QVERIFY(s.takenAt >= before && s.takenAt <= QDateTime::currentDateTimeUtc().addSecs(1));
        QVERIFY(!s.pinned);
        QVERIFY2(!history.image(s).isEmpty(), qPrintable(s.what()));
    }
    // The codes snapshot holds the 490 bytes of area 0x04 exactly as the panel holds them.
    const Snapshot codes = history.snapshots(t.customer, QStringLiteral("codes")).constFirst();
    const PanelImage codesImage = history.image(codes);
    QCOMPARE(codesImage.runs.size(), 1);
    QCOMPARE(codesImage.runs.first().start, (PanelPlace{0x04, 0}));
    QCOMPARE(codesImage.runs.first().bytes, t.panel().area(0x04));

    // A second Get all of the unchanged panel keeps no new image.
    const int images = history.imageCount(t.customer);
    QVERIFY(runAll(t, AllDirection::Get).ok());
    QCOMPARE(history.snapshots(t.customer).size(), 2 * got.done.size());
    QCOMPARE(history.imageCount(t.customer), images);
    for (const QString &what : got.done) {
        QList<int> ids;
        for (const Snapshot &s : history.snapshots(t.customer))
            if (s.what() == what)
                ids << s.imageId;
        QCOMPARE(ids.size(), 2);
        QCOMPARE(ids.first(), ids.last());
    }

    // Send all: one write snapshot a transfer, with what the panel acknowledged.
    const AllOutcome sent = runAll(t, AllDirection::Send);
    QVERIFY(sent.ok());
    const QList<Snapshot> afterSend = history.snapshots(t.customer).mid(2 * got.done.size());
    QCOMPARE(whats(afterSend, SnapshotDirection::Write), sent.done);
    QCOMPARE(afterSend.size(), sent.done.size());
    const Snapshot sentCodes = history.snapshots(t.customer, QStringLiteral("codes")).constLast();
    QCOMPARE(sentCodes.direction, SnapshotDirection::Write);
    QCOMPARE(history.image(sentCodes).runs.first().bytes, t.panel().area(0x04));

    // A read-back records what it read, and changes none of the customer's rows.
    const TableSet rows = t.data.readCustomerRows(t.customer);
    QVERIFY(t.runner.readBack(*FindArea(QStringLiteral("phones")), t.customer));
    const Snapshot readBack = history.snapshots(t.customer).constLast();
    QCOMPARE(readBack.what(), QStringLiteral("phones"));
    QCOMPARE(readBack.direction, SnapshotDirection::Read);
    QCOMPARE(t.data.readCustomerRows(t.customer), rows);
    QVERIFY(t.front.messages.isEmpty());
}

void TestHistoryStore::failedOrCancelledTransferRecordsNothing()
{
    TransferRig t;
    QVERIFY(t.open());
    PanelHistory &history = PanelHistory::of(t.data);
    const AreaDescription &codes = CodesArea();

    // The third block of a Get never comes; then a Send whose second block is never acknowledged.
    t.panel().addFault({sim::SimFault::Drop, 3, 0});
    QVERIFY(!t.runner.get(codes, t.customer));
    t.panel().clearFaults();
    t.panel().resetCounters();
    t.panel().addFault({sim::SimFault::Drop, 2, 0});
    QVERIFY(!t.runner.send(codes, t.customer));
    t.panel().clearFaults();
    QCOMPARE(history.snapshots(t.customer).size(), 0);

    // The user cancels while the panel is answering the second block.
    t.panel().resetCounters();
    sim::SimFaultTiming slow = t.panel().faultTiming();
    slow.delayMs = 1000;
    t.panel().setFaultTiming(slow);
    t.panel().addFault({sim::SimFault::Delay, 2, 2});
    QObject::connect(&t.panel(), &sim::SimPanel::logged, &t.link(), [&t](const QString &line) {
        if (line.startsWith(QLatin1String("#2 <-")))
            t.link().requestCancel();
    });
    QVERIFY(!t.runner.get(codes, t.customer));
    t.panel().clearFaults();
    QCOMPARE(history.snapshots(t.customer).size(), 0);
    QCOMPARE(history.imageCount(t.customer), 0);
}

void TestHistoryStore::secretImagesAreNotReadableInTheFile()
{
    TransferRig t;
    QVERIFY(t.open());
    // Code 1 is 135790 (nibbles 1 3 5 7 9 0), the technician code 2468; the first phone 2109876543.
    QByteArray codes = t.panel().area(0x04);
    codes.replace(0, 3, QByteArray::fromHex("135790"));
    codes.replace(486, 2, QByteArray::fromHex("2468"));
    t.panel().setArea(0x04, codes);
    QVERIFY(t.runner.get(CodesArea(), t.customer));
    QVERIFY(t.runner.send(CodesArea(), t.customer));
    QVERIFY(t.runner.get(PhonesArea(), t.customer));
    PanelHistory &history = PanelHistory::of(t.data);
    const QList<Snapshot> list = history.snapshots(t.customer);
    QCOMPARE(list.size(), 3);
    // Deciphered on the way out, as read.
    QCOMPARE(history.image(list.at(0)).runs.first().bytes.left(3), QByteArray::fromHex("135790"));

    QSqlQuery q = t.data.connection(DatabaseId::Customer)
                      .exec(QStringLiteral("SELECT \"AREA\", \"IMAGE\", \"SECRET_IMAGE\", \"CONTENT_HASH\" FROM "
                                           "\"PanelImages\" ORDER BY \"IMAGE_ID\""));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("codes"));
    QVERIFY(q.value(1).toString().isEmpty());
    QVERIFY(q.value(2).toString().startsWith(QLatin1String("$E1$")));
    // The code as written (the same image sent back is kept once).
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("phones"));
    QVERIFY(q.value(2).toString().isEmpty());
    QVERIFY(!q.next());
    QCOMPARE(history.imageCount(t.customer), 2);

    t.db.stop();
    QByteArray bytes = t.db.dump(QStringLiteral("DelvoLite.ABS"));
    if (!t.db.onServer()) {
        QFile file(t.db.filePath(QStringLiteral("DelvoLite.ABS")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        bytes += file.readAll();
    }
    QVERIFY(!bytes.isEmpty());
    for (const char *secret : {"135790", "2468", "13579", "\x13\x57\x90"})
        QVERIFY2(!bytes.contains(secret), secret);
}

void TestHistoryStore::snapshotsOfAnOpenTransactionOutliveItsEnd()
{
    TransferRig t;
    QVERIFY(t.open());
    PanelHistory &history = PanelHistory::of(t.data);
    TransferRunner inProgram(t.data, t.link(), WriteBack::JoinTransaction);

    // An edit is open (the person changed something before the Get): the Get's rows join it, and
    // its snapshot waits for the edit to end.
    QVERIFY(t.data.beginIfNeeded(DatabaseId::Customer));
    QVERIFY(inProgram.get(PhonesArea(), t.customer));
    QVERIFY(t.data.inTransaction(DatabaseId::Customer));
    QCOMPARE(history.pending(), 1);
    // Listed meanwhile, and readable, but not in the file yet.
    QList<Snapshot> listed = history.snapshots(t.customer);
    QCOMPARE(listed.size(), 1);
    QVERIFY(listed.first().id < 0);
    QCOMPARE(history.image(listed.first()).runs.first().bytes, t.panel().area(0x06));
    QCOMPARE(history.imageCount(t.customer), 0);
    // The edit is discarded: the rows go, what the panel held stays known.
    t.data.rollback(DatabaseId::Customer);
    listed = history.snapshots(t.customer);
    QCOMPARE(history.pending(), 0);
    QCOMPARE(listed.size(), 1);
    QVERIFY(listed.first().id > 0);

    QVERIFY(t.data.beginIfNeeded(DatabaseId::Customer));
    QVERIFY(inProgram.get(PhonesArea(), t.customer));
    QCOMPARE(history.pending(), 1);
    QVERIFY(t.data.commit(DatabaseId::Customer));
    // Written within a second of the end, without anything else happening.
    QTRY_COMPARE_WITH_TIMEOUT(history.pending(), 0, 5000);
    QCOMPARE(history.snapshots(t.customer).size(), 2);
    QCOMPARE(history.imageCount(t.customer), 1);
}

void TestHistoryStore::pruneKeepsTheLastAndThePinned()
{
    TransferRig t;
    QVERIFY(t.open());
    PanelHistory &history = PanelHistory::of(t.data);
    QByteArray phones = t.panel().area(0x06);
    for (int i = 0; i < 4; ++i) {
        phones[0] = char(0x21 + i);  // four different images
        t.panel().setArea(0x06, phones);
        QVERIFY(t.runner.get(PhonesArea(), t.customer));
    }
    QVERIFY(t.runner.get(CodesArea(), t.customer));
    const QList<Snapshot> all = history.snapshots(t.customer);
    QCOMPARE(all.size(), 5);
    QCOMPARE(history.imageCount(t.customer), 5);
    history.setPinned(all.at(0).id, true);

    // The last two phones snapshots and the pinned first stay; so does the one codes snapshot.
    QCOMPARE(history.prune(t.customer, 2), 1);
    QList<int> left;
    for (const Snapshot &s : history.snapshots(t.customer))
        left << s.id;
    QCOMPARE(left, (QList<int>{all.at(0).id, all.at(2).id, all.at(3).id, all.at(4).id}));
    QVERIFY(history.snapshot(all.at(0).id)->pinned);
    QCOMPARE(history.imageCount(t.customer), 4);
    QVERIFY(!history.snapshot(all.at(1).id));
}

void TestHistoryStore::olderDatabaseGainsTheTables()
{
    DELVO_EMBEDDED_FILES_ONLY();
    DatabaseFixture db;
    QFile::remove(db.filePath(QStringLiteral("DelvoLite.ABS")));
    QFile::remove(QStringLiteral("%1/DelvoLite.key").arg(db.root()));
    db.loadFixture(QStringLiteral("customer_v1.sql"), QStringLiteral("DelvoLite.ABS"));
    QCOMPARE(db.queryValue(QStringLiteral("DelvoLite.ABS"),
                           QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE 'Panel%'"))
                 .toInt(),
             0);
    DataModule &m = db.start();
    Connection &c = m.connection(DatabaseId::Customer);
    for (const char *table : {"PanelSnapshots", "PanelImages"}) {
        QVERIFY2(c.hasTable(QLatin1String(table)), table);
        QSqlQuery q = c.exec(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(table)));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }
    QVERIFY(c.hasColumn(QStringLiteral("PanelSnapshots"), QStringLiteral("PINNED")));
    QVERIFY(c.hasColumn(QStringLiteral("PanelImages"), QStringLiteral("SECRET_IMAGE")));
    // The history is not part of a customer's programming.
    QVERIFY(!m.readCustomerRows(1).contains(QStringLiteral("PanelSnapshots")));
}

// A jobs run from a timer has no login session and none of its variables: the snapshots name the
// account the process runs as.
void TestHistoryStore::withoutASessionTheAccountIsNamed()
{
    QProcess id;
    id.start(QStringLiteral("id"), {QStringLiteral("-un")});
    QVERIFY(id.waitForFinished());
    const QString account = QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed();
    QVERIFY(!account.isEmpty());
    const char *const names[] = {"USER", "LOGNAME", "USERNAME"};
    QHash<QByteArray, QByteArray> saved;
    for (const char *name : names)
        if (qEnvironmentVariableIsSet(name))
            saved.insert(name, qgetenv(name));
    for (const char *name : names)
        qunsetenv(name);
    const QString user = CurrentSnapshotOrigin().user;
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        qputenv(it.key().constData(), it.value());
    QCOMPARE(user, account);
    // A session's own name comes first.
    qputenv("USER", "anna");
    const QString sessionUser = CurrentSnapshotOrigin().user;
    if (saved.contains("USER"))
        qputenv("USER", saved.value("USER"));
    else
        qunsetenv("USER");
    QCOMPARE(sessionUser, QStringLiteral("anna"));
}

QTEST_GUILESS_MAIN(TestHistoryStore)
#include "tst_history_store.moc"
