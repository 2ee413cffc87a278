// The TCP/IP modules' transport key and vector at rest: stored enciphered in the settings file under
// the installation key, read back at the next start and installed for the transfers; a value typed
// into the file by hand is still read; one the file cannot give back reads as unset.

#include <QFile>
#include <QTest>

#include "core/base/data_root.h"
#include "core/base/ini_file.h"
#include "core/database/data_module.h"
#include "core/database/transport_settings.h"
#include "core/programming/station_key.h"
#include "support/database_fixture.h"
#include "support/recording_front.h"

using namespace delvo;
using namespace delvo::test;

namespace {

const QString kKey = QStringLiteral("00112233445566778899AABBCCDDEEFF");
const QString kIv = QStringLiteral("A1B2C3");

QString settingsText(const DatabaseFixture &db)
{
    QFile file(SettingsFilePath(db.root()));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString stored(const DatabaseFixture &db, const char *key)
{
    IniFile ini(SettingsFilePath(db.root()));
    return ini.value(QString::fromLatin1(ini::kDatabasesSection), QString::fromLatin1(key));
}

}  // namespace

class TestTransportSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storedEncipheredAndReadAtTheNextStart()
    {
        RecordingFront front;
        DatabaseFixture db;
        DataModule &m = db.start();
        // The prepared root holds the test values as plain text, written by hand: they serve.
        QCOMPARE(InstalledStationKeySettings().transportKey, QString::fromLatin1(kTestTransportKey));
        QCOMPARE(StoredTransportSettings(m).initVector, QString::fromLatin1(kTestTransportIv));

        QString error;
        QVERIFY2(SaveTransportSettings(m, {kKey, kIv}, &error), qPrintable(error));
        // Installed at once, and in the file at once, enciphered: neither value is readable there.
        QCOMPARE(InstalledStationKeySettings().transportKey, kKey);
        QCOMPARE(InstalledStationKeySettings().initVector, kIv);
        const QString text = settingsText(db);
        QVERIFY(!text.contains(kKey, Qt::CaseInsensitive));
        QVERIFY(!text.contains(QStringLiteral("TransportIV=") + kIv, Qt::CaseInsensitive));
        QVERIFY(stored(db, "TransportKey").startsWith(QStringLiteral("$E1$")));
        QVERIFY(stored(db, "TransportIV").startsWith(QStringLiteral("$E1$")));

        db.stop();
        InstallStationKeySettings({});
        DataModule &again = db.start();
        QCOMPARE(InstalledStationKeySettings().transportKey, kKey);
        QCOMPARE(InstalledStationKeySettings().initVector, kIv);
        QCOMPARE(StationKeyCheckValue(StoredTransportSettings(again)), StationKeyCheckValue({kKey, kIv}));
        QVERIFY(front.messages.isEmpty());
    }

    void aValueTheFileCannotGiveBackIsUnset()
    {
        RecordingFront front;
        DatabaseFixture db;
        DataModule &m = db.start();
        QVERIFY(SaveTransportSettings(m, {kKey, kIv}));
        db.stop();
        // The key's stored form moved to the vector's place: bound to its own name, it does not
        // decipher there, and is not taken for a vector.
        IniFile ini(SettingsFilePath(db.root()));
        const QString section = QString::fromLatin1(ini::kDatabasesSection);
        ini.setValue(section, QStringLiteral("TransportIV"), ini.value(section, QStringLiteral("TransportKey")));
        QVERIFY(ini.save());
        DataModule &again = db.start();
        bool unreadable = false;
        const StationKeySettings read = ReadTransportSettings(again.settings(), again.cipher(), &unreadable);
        QVERIFY(unreadable);
        QCOMPARE(read.transportKey, kKey);
        QCOMPARE(read.initVector, QString());
        QCOMPARE(StationKeySettingsProblem(InstalledStationKeySettings()), QStringLiteral("TransportIV"));
    }
};

QTEST_GUILESS_MAIN(TestTransportSettings)
#include "tst_transport_settings.moc"
