// A Get into a customer on a disk that is nearly full, as the program runs it (the rows join the
// customer's transaction): the write fails half way. The user is told that the disk is full, the
// customer's rows stay as they were, nothing is called damaged and no repair is offered, neither
// now nor at the next start on the same disk; once there is room again everything is there.

#include <QDir>
#include <QTest>

#include "core/areas/codes.h"
#include "core/base/text.h"
#include "core/database/data_module.h"
#include "core/transfer/transfer_runner.h"
#include "support/database_fixture.h"
#include "support/full_disk.h"
#include "support/panel_rig.h"
#include "support/recording_front.h"

using namespace delvo;
using namespace delvo::test;

namespace {

DataModuleOptions optionsFor(const QString &root)
{
    DataModuleOptions options;
    options.dataRoot = root;
    return options;
}

bool copyRoot(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to + QStringLiteral("/Databases")))
        return false;
    for (const QString &name : QDir(from).entryList(QDir::Files | QDir::Hidden))
        if (name != QLatin1String("DelvoLite.lock") && !QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name))
            return false;
    const QString databases = from + QStringLiteral("/Databases");
    for (const QString &name : QDir(databases).entryList(QDir::Files))
        if (!QFile::copy(databases + QLatin1Char('/') + name, to + QStringLiteral("/Databases/") + name))
            return false;
    return true;
}

QString allText(const RecordingFront &front)
{
    QStringList texts;
    for (const ShownMessage &m : front.messages)
        texts << m.caption + QLatin1Char('|') + m.text;
    return texts.join(QLatin1Char('\n'));
}

}  // namespace

class TestGetOnFullDisk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void getOnANearlyFullDisk_data()
    {
        QTest::addColumn<int>("leftBytes");
        QTest::newRow("full") << 0;
        QTest::newRow("one page left") << 4096;
    }

    void getOnANearlyFullDisk()
    {
        QFETCH(int, leftBytes);
        int customer = -1;
        DatabaseFixture prepared;
        {
            prepared.start();
            customer = prepared.addCustomer(QStringLiteral("Full"));
            prepared.stop();
        }
        QTemporaryDir temp;
        const QString root = temp.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(root));
        FullDisk disk;
        if (!disk.mount(root, 16 * 1024))
            QSKIP("no disk can be mounted here");
        QVERIFY(copyRoot(prepared.root(), root));

        RecordingFront front;
        TableSet before;
        {
            DataModule data;
            QVERIFY2(data.DataModuleCreate(optionsFor(root)), qPrintable(allText(front)));
            QVERIFY(data.setCurrentCustomerId(customer));
            before = data.readCustomerRows(customer);
            PanelRig panel;
            QVERIFY(panel.open());
            TransferRunner runner(data, panel.link, WriteBack::JoinTransaction);
            disk.fillLeaving(leftBytes);
            // The Get's rows wait in the customer's transaction for the Save, as any edit does:
            // the disk refuses them at one of the two.
            const bool saved = runner.get(CodesArea(), customer) && data.commit(DatabaseId::Customer);
            QVERIFY(!saved);
            QVERIFY2(front.messages.size() == 1, qPrintable(allText(front)));
            QVERIFY2(front.messages.first().text.contains(u("είναι γεμάτος")), qPrintable(allText(front)));
            QVERIFY2(!allText(front).contains(u("κατεστραμμένη")), qPrintable(allText(front)));
            // What was there stays there; letting the changes go says nothing more.
            data.rollback(DatabaseId::Customer);
            QVERIFY(!data.inTransaction(DatabaseId::Customer));
            QVERIFY(data.readCustomerRows(customer) == before);
            QCOMPARE(front.messages.size(), 1);
            data.DataModuleDestroy();
        }
        // The next start on the same full disk: no repair offered; it either starts or says why not.
        front.messages.clear();
        {
            DataModule data;
            const bool started = data.DataModuleCreate(optionsFor(root));
            QVERIFY2(front.questions.isEmpty(), qPrintable(front.questions.join(QLatin1Char('\n'))));
            QVERIFY2(!allText(front).contains(u("κατεστραμμένη")), qPrintable(allText(front)));
            // It starts, or it says the disk is full.
            QVERIFY2(started || allText(front).contains(u("γεμάτος")), qPrintable(allText(front)));
            data.DataModuleDestroy();
        }
        // Room again: the customer's rows are as they were before the Get.
        disk.release();
        front.messages.clear();
        DataModule data;
        QVERIFY2(data.DataModuleCreate(optionsFor(root)), qPrintable(allText(front)));
        QVERIFY(data.readCustomerRows(customer) == before);
        QVERIFY(front.questions.isEmpty());
        data.DataModuleDestroy();
    }
};

QTEST_GUILESS_MAIN(TestGetOnFullDisk)
#include "tst_get_on_full_disk.moc"
