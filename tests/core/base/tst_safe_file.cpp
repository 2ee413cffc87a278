// Writing a file whole or not at all: a full disk, a missing folder or a folder that takes no
// writes leave the earlier file as it was, leave no temporary file behind and say what happened.
// What a writer killed at the rename left is removed at the next write; a link is followed.

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/ini_file.h"
#include "core/base/safe_file.h"
#include "support/full_disk.h"

using namespace delvo;
using namespace delvo::test;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// A folder whose disk is full: a real one where a tiny disk can be mounted, else the write fault.
struct FullFolder {
    QTemporaryDir temp;
    FullDisk disk;
    QString dir;

    FullFolder()
    {
        dir = temp.filePath(QStringLiteral("disk"));
        QDir().mkpath(dir);
        disk.mount(dir);
    }
    // The disk fills up now (the files written before stay).
    void fill()
    {
        if (disk.mounted())
            disk.fill();
        else
            SetFileWriteFaultForTesting(ENOSPC, 10);
    }
    ~FullFolder() { SetFileWriteFaultForTesting(0); }
};

}  // namespace

class TestSafeFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesWholeFile();
    void fullDiskKeepsEarlierFile_data();
    void fullDiskKeepsEarlierFile();
    void failuresSayWhatHappened_data();
    void failuresSayWhatHappened();
    void settingsSaveOnFullDiskKeepsTheFile();
    void leftoversOfAKilledWriteAreRemoved();
    void linkIsFollowed();
};

void TestSafeFile::writesWholeFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.json"));
    QString error;
    QVERIFY(WriteFileSafely(path, "first", &error));
    QVERIFY(WriteFileSafely(path, "second, longer", &error));
    QCOMPARE(readAll(path), QByteArray("second, longer"));
    QVERIFY(error.isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"export.json"});
    QVERIFY(WriteFileSafely(dir.filePath(QStringLiteral("secret.json")), "x", &error, FileAccess::OwnerOnly));
    QCOMPARE(QFile::permissions(dir.filePath(QStringLiteral("secret.json"))),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

void TestSafeFile::fullDiskKeepsEarlierFile_data()
{
    QTest::addColumn<bool>("earlier");
    QTest::newRow("over an earlier file") << true;
    QTest::newRow("new file") << false;
}

void TestSafeFile::fullDiskKeepsEarlierFile()
{
    QFETCH(bool, earlier);
    FullFolder folder;
    qInfo("%s", folder.disk.mounted() ? "a real full disk" : "the write fault");
    const QString path = folder.dir + QStringLiteral("/export.json");
    if (earlier)
        QVERIFY(WriteFileSafely(path, "the earlier export", nullptr));
    folder.fill();
    QString error;
    QVERIFY(!WriteFileSafely(path, QByteArray(16384, 'n'), &error));
    QCOMPARE(readAll(path), earlier ? QByteArray("the earlier export") : QByteArray("(missing)"));
    QVERIFY2(error.startsWith(QStringLiteral("Ο δίσκος είναι γεμάτος")), qPrintable(error));
    QVERIFY2(error.contains(path), qPrintable(error));
    const QStringList left = QDir(folder.dir).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("export"));
    QCOMPARE(left, earlier ? QStringList {"export.json"} : QStringList());
}

void TestSafeFile::failuresSayWhatHappened_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("begins");
    QTest::newRow("full") << ENOSPC << QStringLiteral("Ο δίσκος είναι γεμάτος: το αρχείο «");
    QTest::newRow("quota") << EDQUOT << QStringLiteral("Ο δίσκος είναι γεμάτος: το αρχείο «");
    QTest::newRow("read-only disk") << EROFS << QStringLiteral("Ο δίσκος του αρχείου «");
    QTest::newRow("no right") << EACCES << QStringLiteral("Δεν επιτρέπεται η εγγραφή στον φάκελο του αρχείου «");
    QTest::newRow("disk error") << EIO << QStringLiteral("Το αρχείο «");
}

void TestSafeFile::failuresSayWhatHappened()
{
    QFETCH(int, error);
    QFETCH(QString, begins);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("events.txt"));
    QVERIFY(WriteFileSafely(path, "earlier", nullptr));
    SetFileWriteFaultForTesting(error, 0);
    QString text;
    const bool written = WriteFileSafely(path, "later", &text);
    SetFileWriteFaultForTesting(0);
    QVERIFY(!written);
    QVERIFY2(text.startsWith(begins), qPrintable(text));
    QVERIFY(text.contains(path));
    QCOMPARE(readAll(path), QByteArray("earlier"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"events.txt"});

    // A folder that is not there is told as such, with no fault at all.
    QVERIFY(!WriteFileSafely(dir.filePath(QStringLiteral("gone/events.txt")), "x", &text));
    QVERIFY2(text.startsWith(QStringLiteral("Ο φάκελος του αρχείου «")), qPrintable(text));
}

// A save of the settings on a full disk must not empty them: the custom keys stay.
void TestSafeFile::settingsSaveOnFullDiskKeepsTheFile()
{
    FullFolder folder;
    const QString path = folder.dir + QStringLiteral("/DelvoLite.ini");
    const QByteArray original = "[Databases Settings]\nCustomerCurrentRecord=4\n\n[Tcp]\nDefaultKey=00112233\n";
    QVERIFY(WriteFileSafely(path, original, nullptr));
    folder.fill();
    IniFile ini(path);
    ini.setValue(QStringLiteral("Databases Settings"), QStringLiteral("CustomerCurrentRecord"), 5);
    ini.setValue(QStringLiteral("Form"), QStringLiteral("Notes"), QString(8192, QLatin1Char('x')));
    QVERIFY(!ini.save());
    QCOMPARE(readAll(path), original);
    QVERIFY2(ini.saveError().startsWith(QStringLiteral("Ο δίσκος είναι γεμάτος")), qPrintable(ini.saveError()));
    QVERIFY(ini.saveError().contains(QStringLiteral("DelvoLite.ini")));
}

// Hidden files of the writer's own form beside the target, as a process killed between naming its
// temporary file and the rename leaves them: removed by the next write of that file, unless a
// writer still holds one; other files of similar names stay.
void TestSafeFile::leftoversOfAKilledWriteAreRemoved()
{
    QTemporaryDir dir;
    const auto make = [&dir](const QString &name) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write("CODE 1234") == 9;
    };
    const QStringList left{".export.json.aB3dE9", ".export.json.XXXXXX"};
    const QStringList kept{".export.json.backup1", ".export.json.bak", ".other.json.aB3dE9", "export.json.aB3dE9",
                           ".export.json.Held99"};
    for (const QString &name : left + kept)
        QVERIFY(make(name));
    // A writer at work in another process: its lock is held.
    const int held = ::open(QFile::encodeName(dir.filePath(".export.json.Held99")).constData(), O_RDONLY);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX), 0);

    QVERIFY(WriteFileSafely(dir.filePath(QStringLiteral("export.json")), "new", nullptr, FileAccess::OwnerOnly));
    ::close(held);
    QStringList expected = kept;
    expected << "export.json";
    expected.sort();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);

    // Without a write: the settings file's leftover, as the start removes it.
    QVERIFY(make(QStringLiteral(".DelvoLite.ini.Q1w2E3")));
    QCOMPARE(RemoveWriteLeftovers(dir.filePath(QStringLiteral("DelvoLite.ini"))), 1);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral(".DelvoLite.ini.Q1w2E3"))));
}

// A target that is a symbolic link: the file it names is written and the link stays; a link to
// nothing is refused and creates nothing.
void TestSafeFile::linkIsFollowed()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("exports")));
    const QString real = dir.filePath(QStringLiteral("exports/customer-2026.json"));
    const QString link = dir.filePath(QStringLiteral("customer.json"));
    QVERIFY(WriteFileSafely(real, "earlier", nullptr));
    QVERIFY(QFile::link(real, link));
    QString error;
    QVERIFY2(WriteFileSafely(link, "later", &error, FileAccess::OwnerOnly), qPrintable(error));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(real), QByteArray("later"));
    QCOMPARE(QFile::permissions(real),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"customer.json"});
    QCOMPARE(QDir(dir.filePath(QStringLiteral("exports"))).entryList(QDir::Files | QDir::Hidden),
             QStringList {"customer-2026.json"});

    const QString dangling = dir.filePath(QStringLiteral("gone.json"));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("exports/nothing.json")), dangling));
    QVERIFY(!WriteFileSafely(dangling, "x", &error));
    QVERIFY2(error.startsWith(QStringLiteral("Το «%1» είναι σύνδεσμος προς αρχείο που δεν υπάρχει").arg(dangling)),
             qPrintable(error));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("exports/nothing.json"))));
    QVERIFY(QFileInfo(dangling).isSymLink());
}

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safe_file.moc"
