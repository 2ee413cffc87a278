#pragma once
// New-customer defaults: the complete set of rows a factory-fresh panel holds, written at once in
// one transaction when a customer is added, and the panel's event names.

#include <QList>
#include <QString>
#include <QStringList>

#include "core/base/rows.h"

namespace delvo {

class Connection;
class IniFile;
class SecretCipher;

// Names of the panel's event codes 0..76 (EventsPhones rows: EVENT_NUMBER = code + 1; event log).
const QStringList &PanelEventNames();
// Names of the encoder's reporting events (Encoder rows, SERIAL 1..41): the encoder's own list.
const QStringList &EncoderEventNames();

// Values that are settings rather than literals, with their documented defaults. They live in
// section "[Databases Settings]" of DelvoLite.ini under the key names below; a missing or empty
// key means the default. The transport key and its initialisation vector (hexadecimal text) are
// those of the TCP/IP module's station-key cipher and must equal the values the modules use; no
// value is shipped, so both stay empty until the installer fills them in (until then the module
// area's Send refuses to run).
struct DefaultValues {
    QString masterCode = QStringLiteral("1234");          // DefaultMasterCode
    QString technicianCode = QStringLiteral("1111");      // DefaultTechnicianCode
    QString downloadDeviceCode = QStringLiteral("0000");  // DefaultDownloadDeviceCode
    QString downloadAccessCode = QStringLiteral("0000");  // DefaultDownloadAccessCode
    QString encryptionKey = QStringLiteral("00000000000000000000000000000000");  // DefaultEncryptionKey
    QString transportKey;  // TransportKey
    QString transportIv;   // TransportIV

    static DefaultValues fromSettings(const IniFile &ini);
};

// Zone type of zone z (1..16) on a Kestra main board, as the defaults write it.
QString KestraZoneType(int zone);
// One zone row as the defaults write it (FOLLOWING false, the other flags and texts fixed).
Row ZoneDefaultRow(int number, const QString &type, int delay, bool affectArming);
// The rows of the event-notification tables for event numbers 1..count.
Rows EventsPhonesRows(int count);

// One step of CreateCustomerDefaults: the progress and status text shown before it and the rows
// it writes, table by table.
struct DefaultsStep {
    int progress;
    QString statusText;
    QList<QPair<QString, Rows>> tables;
};
QList<DefaultsStep> CustomerDefaultSteps(const DefaultValues &values);

// Writes every default row for customer `customerId` inside one transaction (started when none
// is active and committed at the end), with progress and status text through the front. On an
// engine or cipher error the transaction is rolled back and false is returned; nothing is shown.
bool WriteCustomerDefaults(Connection &connection, const SecretCipher &cipher, const DefaultValues &values,
                           int customerId, QString *error = nullptr);

}  // namespace delvo
