/*
 * Checks how a folder's file system is classed as network or local: NetworkFileSystemName maps a
 * file-system magic number and mount type to a network name, or to an empty string for local, and
 * NetworkFileSystemType is tried on a real folder.
 */
#include <QTemporaryDir>
#include <QTest>

#include "core/base/data_root.h"

using namespace delvo;

class TestDataRoot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void networkFileSystem_data();
    void networkFileSystem();
    void localFolderIsNotNetwork();
};

void TestDataRoot::networkFileSystem_data()
{
    QTest::addColumn<quint64>("magic");
    QTest::addColumn<QString>("mountType");
    QTest::addColumn<QString>("network");
    QTest::newRow("nfs") << quint64(0x6969) << QStringLiteral("nfs4") << QStringLiteral("nfs");
    QTest::newRow("cifs") << quint64(0xFF534D42) << QStringLiteral("cifs") << QStringLiteral("cifs");
    // An empty mount type still gives smb2 from the magic alone.
    QTest::newRow("smb2") << quint64(0xFE534D42) << QString() << QStringLiteral("smb2");
    QTest::newRow("9p") << quint64(0x01021997) << QStringLiteral("9p") << QStringLiteral("9p");
    // The two fuse rows share one magic, so the mount type decides: fuse.sshfs counts as network,
    // fuseblk does not.
    QTest::newRow("sshfs over fuse") << quint64(0x65735546) << QStringLiteral("fuse.sshfs") << QStringLiteral("fuse.sshfs");
    QTest::newRow("ntfs over fuse") << quint64(0x65735546) << QStringLiteral("fuseblk") << QString();
    QTest::newRow("ext4") << quint64(0xEF53) << QStringLiteral("ext4") << QString();
    QTest::newRow("tmpfs") << quint64(0x01021994) << QStringLiteral("tmpfs") << QString();
    QTest::newRow("overlay") << quint64(0x794C7630) << QStringLiteral("overlay") << QString();
    // With magic 0 the mount type decides, and upper-case NFS still yields lower-case nfs.
    QTest::newRow("unknown magic, nfs mount") << quint64(0) << QStringLiteral("NFS") << QStringLiteral("nfs");
}

void TestDataRoot::networkFileSystem()
{
    QFETCH(quint64, magic);
    QFETCH(QString, mountType);
    QFETCH(QString, network);
    QCOMPARE(NetworkFileSystemName(magic, mountType), network);
}

void TestDataRoot::localFolderIsNotNetwork()
{
    QTemporaryDir dir;
    // A fresh temporary directory is expected to be local, giving an empty string.
    QCOMPARE(NetworkFileSystemType(dir.path()), QString());
}

QTEST_GUILESS_MAIN(TestDataRoot)
#include "tst_data_root.moc"
