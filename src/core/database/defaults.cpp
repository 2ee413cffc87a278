/*
 * Builds the programming rows a new customer starts with and writes them to the database. Small
 * builders each return one Row; several of them read the column list from the schema and fill
 * every column whose name fits a pattern, so per-station and per-supply columns follow the schema.
 * CustomerDefaultSteps groups the builders' output into ordered steps, each with a progress value,
 * a status text and rows per table. WriteCustomerDefaults inserts those steps in order under a
 * savepoint and reports progress through the front. DefaultValues::fromSettings supplies the codes
 * and keys the builders read, and the event-name lists fill the event and encoder rows.
 */
#include "core/database/defaults.h"

#include <QSqlQuery>

#include <QRegularExpression>

#include <functional>

#include "core/database/connection.h"
#include "core/base/data_root.h"
#include "core/database/schema.h"
#include "core/database/table_io.h"
#include "core/areas/encoder.h"
#include "core/base/front.h"
#include "core/base/ini_file.h"
#include "core/base/text.h"

namespace delvo {

namespace {

// Entry i names panel event code i; EventsPhonesRows reads entry n - 1 for EVENT_NUMBER n. The
// size 77 must match the count passed to toList in PanelEventNames and to EventsPhonesRows in the
// defaults.
const char *const kPanelEventNames[77] = {
    "ΟΠΛΙΣΗ",
    "ΠΕΡΙΜΕΤΡΙΚΗ ΟΠΛΙΣΗ",
    "ΟΠΛΙΣΗ ΑΠΟ ΖΩΝΗ ΚΛΕΙΔΙ",
    "QUICK ARM",
    "ΑΠΟΜΑΚΡΥΣΜΕΝΗ ΟΠΛΙΣΗ",
    "ΑΦΟΠΛΙΣΗ",
    "ΑΦΟΠΛΙΣΗ ΑΠΟ ΖΩΝΗ ΚΛΕΙΔΙ",
    "ΑΦΟΠΛΙΣΗ ΥΠΟ ΑΠΕΙΛΗ",
    "ΑΠΟΜΑΚΡΥΣΜΕΝΗ ΑΦΟΠΛΙΣΗ",
    "ΚΑΘΥΣΤΕΡΗΣΗ ΟΠΛΙΣΗΣ",
    "ΠΡΟΩΡΗ ΑΦΟΠΛΙΣΗ",
    "ΑΥΤΟΜΑΤΗ ΟΠΛΙΣΗ",
    "ΑΥΤΟΜΑΤΗ ΑΦΟΠΛΙΣΗ",
    "BYPASS ΖΩΝΗΣ",
    "ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΖΩΝΗ ΠΥΡΑΝΙΧΝΕΥΣΗΣ",
    "ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΖΩΝΗ",
    "ΕΠΑΝΑΦΟΡΑ ΖΩΝΗΣ",
    "ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ TAMPER ΑΝΙΧΝΕΥΤΗ",
    "ΕΠΑΝΑΦΟΡΑ TAMPER ΑΝΙΧΝΕΥΤΗ",
    "ΒΛΑΒΗ ΖΩΝΗΣ ΠΥΡΑΝΙΧΝΕΥΣΗΣ",
    "ΛΗΣΤΕΙΑ [7 - 9]",
    "ΙΑΤΡΙΚΗ ΒΟΗΘΕΙΑ [1 - 3]",
    "ΦΩΤΙΑ [4 - 6]",
    "ΠΑΡΕΝΟΧΛΗΣΗ ΠΛΗΚΤΡΟΛΟΓΙΟΥ",
    "ΒΛΑΒΗ ΣΕΙΡΗΝΑΣ",
    "ΕΠΑΝΑΦΟΡΑ ΒΛΑΒΗΣ ΣΕΙΡΗΝΑΣ",
    "ΑΠΩΛΕΙΑ ΠΕΡΙΦΕΡΕΙΑΚΟΥ",
    "ΕΠΑΝΑΦΟΡΑ ΠΕΡΙΦΕΡΕΙΑΚΟΥ",
    "ΒΛΑΒΗ ΤΗΛΕΦΩΝΙΚΗΣ ΓΡΑΜΜΗΣ",
    "ΕΠΑΝΑΦΟΡΑ ΤΗΛΕΦΩΝΙΚΗΣ ΓΡΑΜΜΗΣ",
    "ΑΠΟΤΥΧΙΑ ΕΠΙΚΟΙΝΩΝΙΑΣ ΚΩΔΙΚΟΠΟΙΗΤΗ",
    "ΔΙΑΚΟΠΗ 220V",
    "ΕΠΑΝΑΦΟΡΑ 220V",
    "ΧΑΜΗΛΗ ΜΠΑΤΑΡΙΑ [L.B.]",
    "ΕΠΑΝΑΦΟΡΑ ΜΠΑΤΑΡΙΑΣ",
    "ΚΑΜΜΕΝΕΣ ΑΣΦΑΛΕΙΕΣ",
    "ΑΠΟΚΑΤΑΣΤΑΣΗ ΑΣΦΑΛΕΙΩΝ",
    "ΚΩΔΙΚΟΣ TEST",
    "ΠΡΟΓΡΑΜΜΑΤΙΣΜΟΣ ΜΕΣΩ D.L.",
    "ΕΝΑΡΞΗ ΠΡΟΓΡΑΜΜΑΤΙΣΜΟΥ ΠΙΝΑΚΑ",
    "ΛΗΞΗ ΠΡΟΓΡΑΜΜΑΤΙΣΜΟΥ ΠΙΝΑΚΑ",
    "ΔΙΑΓΡΑΦΗ ΣΥΜΒΑΝΤΩΝ",
    "ΕΠΑΝΑΦΟΡΑ BYPASS ΖΩΝΗΣ",
    "ΕΠΑΝΑΦΟΡΑ ΒΛΑΒΗΣ ΖΩΝΗΣ ΠΥΡΑΝΙΧΝΕΥΣΗΣ",
    "ΑΚΥΡΩΣΗ ΣΥΝΑΓΕΡΜΟΥ",
    "ΔΙΑΚΟΠΗ ΤΗΛΕΦΩΝΗΤΗ",
    "ΑΠΟΜΑΚΡΥΣΜΕΝΗ ΠΡΟΣΒΑΣΗ",
    "<ΔΕΣΜΕΥΜΕΝΟ>",
    "<ΔΕΣΜΕΥΜΕΝΟ>",
    "<ΔΕΣΜΕΥΜΕΝΟ>",
    "<ΔΕΣΜΕΥΜΕΝΟ>",
    "<ΔΕΣΜΕΥΜΕΝΟ>",
    "<ΔΕΣΜΕΥΜΕΝΟ>",
    "<ΔΕΣΜΕΥΜΕΝΟ>",
    "<ΔΕΣΜΕΥΜΕΝΟ>",
    "<ΔΕΣΜΕΥΜΕΝΟ>",
    "<ΔΕΣΜΕΥΜΕΝΟ>",
    "ΑΠΩΛΕΙΑ ΕΠΙΚΟΙΝΩΝΙΑΣ ΜΕΤΑΞΥ GPRS ΚΑΙ ΠΙΝΑΚΑ",
    "ΑΠΩΛΕΙΑ ΕΠΙΚΟΙΝΩΝΙΑΣ ΜΕΣΩ GPRS",
    "ΑΠΩΛΕΙΑ ΕΠΙΚΟΙΝΩΝΙΑΣ ΜΕΣΩ LAN",
    "ΑΠΟΚΑΤΑΣΤΑΣΗ ΕΠΙΚΟΙΝΩΝΙΑΣ ΜΕΣΩ GPRS",
    "ΑΠΟΚΑΤΑΣΤΑΣΗ ΕΠΙΚΟΙΝΩΝΙΑΣ ΜΕΣΩ LAN",
    "<ΔΕΣΜΕΥΜΕΝΟ>",
    "TAMPER ΑΣΥΡΜΑΤΟΥ ΔΕΚΤΗ",
    "ΕΠΑΝΑΦΟΡΑ TAMPER ΑΣΥΡΜΑΤΟΥ ΔΕΚΤΗ",
    "TAMPER ΑΣΥΡΜΑΤΟΥ ΠΕΡΙΦΕΡΕΙΑΚΟΥ",
    "ΕΠΑΝΑΦΟΡΑ TAMPER ΑΣΥΡΜΑΤΟΥ ΠΕΡΙΦΕΡΕΙΑΚΟΥ",
    "ΧΑΜΗΛΗ ΜΠΑΤΑΡΙΑ ΑΣΥΡΜΑΤΟΥ ΠΕΡΙΦΕΡΕΙΑΚΟΥ",
    "ΕΠΑΝΑΦΟΡΑ ΜΠΑΤΑΡΙΑΣ ΑΣΥΡΜΑΤΟΥ ΠΕΡΙΦΕΡΕΙΑΚΟΥ",
    "ΠΑΡΕΜΒΟΛΗ ΑΣΥΡΜΑΤΟΥ ΔΕΚΤΗ",
    "ΕΠΑΝΑΦΟΡΑ ΠΑΡΕΜΒΟΛΗΣ ΑΣΥΡΜΑΤΟΥ ΔΕΚΤΗ",
    "ΑΠΩΛΕΙΑ ΑΣΥΡΜΑΤΟΥ ΠΕΡΙΦΕΡΕΙΑΚΟΥ",
    "ΕΠΑΝΑΦΟΡΑ ΑΣΥΡΜΑΤΟΥ ΠΕΡΙΦΕΡΕΙΑΚΟΥ",
    "ΟΠΛΙΣΗ ΑΠΟ ΧΕΙΡΙΣΤΗΡΙΟ",
    "ΑΦΟΠΛΙΣΗ ΑΠΟ ΧΕΙΡΙΣΤΗΡΙΟ",
    "ΑΠΟΤΥΧΙΑ ΤΕΣΤ ΜΠΑΤΑΡΙΑΣ",
    "ΕΠΑΝΑΦΟΡΑ ΑΠΟΤΥΧΙΑΣ ΤΕΣΤ ΜΠΑΤΑΡΙΑΣ",
};

// The table holds UTF-8 literals, so each entry is decoded with fromUtf8 rather than fromLatin1. A
// count larger than the array reads past its end.
QStringList toList(const char *const *names, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QString::fromUtf8(names[i]);
    return list;
}


// Code 1 is the master code and takes the configured masterCode, the CODE_LEVEL text for the
// master code, part 0 and the master-only rights. Every other number (2..97 in the defaults) gets
// an empty code and part 1.
Row codesRow(int number, const DefaultValues &values)
{
    const bool master = number == 1;
    return {{QStringLiteral("CODE_NUMBER"), number},
            {QStringLiteral("CODE"), master ? values.masterCode : QStringLiteral("")},
            {QStringLiteral("CODE_LEVEL"), master ? u("ΚΥΡΙΟΣ ΚΩΔΙΚΟΣ") : u("2ος ΒΟΗΘΗΤΙΚΟΣ")},
            {QStringLiteral("TIME_DATE"), master},
            {QStringLiteral("CHANGE_CODE"), master},
            {QStringLiteral("CHANGE_PART"), true},
            {QStringLiteral("BYPASS_ZONES"), true},
            {QStringLiteral("BELONG_PART"), master ? 0 : 1},
            {QStringLiteral("CONTROL_PART1"), true},
            {QStringLiteral("CONTROL_PART2"), master}};
}

}  // namespace

// Every flag other than DELAY and AFFECT_ARMING is fixed here. The callers choose the type, the
// delay (10 only on zone 1 of the main and Lumen boards) and whether the zone affects arming.
Row ZoneDefaultRow(int number, const QString &type, int delay, bool affectArming)
{
    return {{QStringLiteral("ZONE_NUMBER"), number},
            {QStringLiteral("TYPE"), type},
            {QStringLiteral("DESCRIPTION"), QStringLiteral("")},
            {QStringLiteral("ON_OFF"), true},
            {QStringLiteral("FOLLOWING"), false},
            {QStringLiteral("DELAY"), delay},
            {QStringLiteral("BELL"), false},
            {QStringLiteral("TERMINATION"), QStringLiteral("EOL")},
            {QStringLiteral("DIALLER"), u("1ο ΚΑΝΑΛΙ ΤΗΛΕΦΩΝΗΤΗ")},
            {QStringLiteral("RESTORE"), u("ΣΤΗΝ ΗΡΕΜΙΑ ΤΗΣ ΕΙΣΟΔΟΥ")},
            {QStringLiteral("PART1"), true},
            {QStringLiteral("PART2"), false},
            {QStringLiteral("GROUP_BYPASS"), false},
            {QStringLiteral("AFFECT_ARMING"), affectArming},
            {QStringLiteral("CODE"), QStringLiteral("")}};
}

namespace {

// Zone 3 gets the type labelled 3, zone 4 the type labelled 4, and any other zone the type
// labelled 2.
QString lumenZoneType(int zone)
{
    if (zone == 3)
        return u("3. ΑΝΙΧΝΕΥΤΗΣ IR/MW - ΕΣΩΤΕΡΙΚΟΣ");
    if (zone == 4)
        return u("4. ΑΝΙΧΝΕΥΤΗΣ IR/MW - ΠΕΡΙΜΕΤΡΙΚΟΣ");
    return u("2. ΠΕΡΙΜΕΤΡΙΚΗ ΖΩΝΗ");
}

// The range is inclusive at both ends, so numbered(1, 16, f) makes 16 rows in order 1..16; first
// greater than last gives no rows.
Rows numbered(int first, int last, const std::function<Row(int)> &make)
{
    Rows rows;
    for (int i = first; i <= last; ++i)
        rows << make(i);
    return rows;
}

// Sets every declared column of `table` whose name matches `pattern` (# = any digits) to `value`.
void fillMatching(Row &row, const QString &table, const QString &pattern, const QVariant &value)
{
    // escape() turns '#' into "\#", which is then replaced by "\d+", and the anchors require the
    // whole name to match. For example, "STATION#_IP#_PORT" becomes ^STATION\d+_IP\d+_PORT$, which
    // matches STATION2_IP1_PORT. The shorter pattern "STATION#_IP#" does not match that column, so
    // each call fills only its own column family.
    const QRegularExpression re(QLatin1Char('^') + QRegularExpression::escape(pattern).replace(QStringLiteral("\\#"), QStringLiteral("\\d+")) + QLatin1Char('$'));
    for (const Column &c : TableNamed(table).columns)
        if (re.match(c.name).hasMatch())
            row.insert(c.name, value);
}

// The per-station columns come from the Tcp schema, so however many stations and addresses it
// declares, each gets a value. Every station takes the configured encryptionKey, the TCP/IP
// channel on, GPRS off, and a test every 5 minutes. The SIM fields are single columns, so they are
// set by name.
Row tcpRow(const DefaultValues &values)
{
    Row row;
    const QString t = QStringLiteral("Tcp");
    fillMatching(row, t, QStringLiteral("STATION#_IP#"), QStringLiteral(""));
    fillMatching(row, t, QStringLiteral("STATION#_IP#_PORT"), QStringLiteral(""));
    fillMatching(row, t, QStringLiteral("STATION#_IP#_ENCRYPTION"), false);
    fillMatching(row, t, QStringLiteral("STATION#_IP#_PROTOCOL"), 0);
    fillMatching(row, t, QStringLiteral("STATION#_IP#_CHANNEL_GPRS"), false);
    fillMatching(row, t, QStringLiteral("STATION#_IP#_CHANNEL_TCPIP"), true);
    fillMatching(row, t, QStringLiteral("STATION#_TEST_MINUTES"), 5);
    fillMatching(row, t, QStringLiteral("STATION#_TEST_HOURS"), 0);
    fillMatching(row, t, QStringLiteral("STATION#_ENCRYPTION_KEY"), values.encryptionKey);
    for (const char *name : {"SIM_PASSWORD", "SIM_USER_NAME", "SIM_APN"})
        row.insert(QString::fromLatin1(name), QStringLiteral(""));
    return row;
}

Row powerSuppliesRow()
{
    Row row;
    const QString t = QStringLiteral("PowerSupplies");
    fillMatching(row, t, QStringLiteral("PS_#_OUTPUT_#"), true);
    fillMatching(row, t, QStringLiteral("PS_#_MAX_CURRENT_#"), 700.0);
    fillMatching(row, t, QStringLiteral("PS_#_POWER_LOSS"), true);
    fillMatching(row, t, QStringLiteral("PS_#_POWER_LOSS_INTERVAL"), 30);
    fillMatching(row, t, QStringLiteral("PS_#_TAMPER"), true);
    return row;
}

// The fixed fields are the same for every peripheral. The siren flags and the per-part sound type
// are filled from the WirelessPeripherals1 schema, so each part column it declares is covered.
// `number` only sets PERIPHERAL_NUMBER.
Row peripheralRow(int number)
{
    Row row{{QStringLiteral("PERIPHERAL_NUMBER"), number},
            {QStringLiteral("TYPE"), u("ΑΝΙΧΝΕΥΤΗΣ ΚΙΝΗΣΗΣ")},
            {QStringLiteral("CORRESPONDENCE"), u("ΖΩΝΗ")},
            {QStringLiteral("ON_OFF"), false},
            {QStringLiteral("TAMPER"), true},
            {QStringLiteral("ZONE_PART"), 1},
            {QStringLiteral("DELETE"), false},
            {QStringLiteral("PGM1"), 0},
            {QStringLiteral("PGM2"), 0},
            {QStringLiteral("PANIC_BUTTON_TYPE"), u("ΣΙΩΠΗΡΟΣ ΣΥΝΑΓΕΡΜΟΣ")},
            {QStringLiteral("DESCRIPTION"), QStringLiteral("")},
            {QStringLiteral("LOSS_INTERVAL"), 3},
            {QStringLiteral("SOUND_LEVEL"), 3},
            {QStringLiteral("SHOCK_SENSOR_SENSITIVITY"), 5},
            {QStringLiteral("SIREN_FLASH"), u("ΕΝΕΡΓΟΠΟΙΗΜΕΝΟ")},
            {QStringLiteral("MAGNETIC_IO_1_TYPE"), u("ΑΠΕΝΕΡΓΟΠΟΙΗΜΕΝΟ")},
            {QStringLiteral("MAGNETIC_IO_2_TYPE"), u("ΑΠΕΝΕΡΓΟΠΟΙΗΜΕΝΟ")},
            {QStringLiteral("MAGNETIC_IO_1_ZONE_PGM"), 1},
            {QStringLiteral("MAGNETIC_IO_2_ZONE_PGM"), 1},
            {QStringLiteral("MAGNETIC_IO_1_CORRESPONDENCE_TYPE"), QStringLiteral("")},
            {QStringLiteral("MAGNETIC_IO_2_CORRESPONDENCE_TYPE"), QStringLiteral("")},
            {QStringLiteral("REMOTE_PANIC_BUTTON_PGM"), 1}};
    const QString t = QStringLiteral("WirelessPeripherals1");
    for (const char *flag : {"SIREN_PART#", "SIREN_SIGNAL#", "SIREN_FIRE#"})
        fillMatching(row, t, QString::fromLatin1(flag), true);
    fillMatching(row, t, QStringLiteral("SOUND_TYPE_PART_#"), u("ΗΧΟΣ 1"));
    return row;
}

// PGM 1 and 2 get their own type texts and the "+12V" output; PGM 3 and above get the type
// labelled 0 and "0V". All PGMs take reason number 1 and interval 0.
Row pgmRow(int number)
{
    QString type = u("0. ΕΞΟΔΟΣ ΑΝΕΝΕΡΓΗ");
    if (number == 1)
        type = u("25. ΟΤΑΝ Ο ΠΙΝΑΚΑΣ ΕΙΝΑΙ ΑΦΟΠΛΙΣΜΕΝΟΣ (TC)");
    else if (number == 2)
        type = u("33. ΓΙΑ ΤΟ RESET ΤΩΝ ΠΥΡΑΝΙΧΝΕΥΤΩΝ (+SENS)");
    return {{QStringLiteral("NUMBER"), number},
            {QStringLiteral("TYPE"), type},
            {QStringLiteral("OUTPUT"), number <= 2 ? QStringLiteral("+12V") : QStringLiteral("0V")},
            {QStringLiteral("REASON"), u("ΤΜΗΜΑ")},
            {QStringLiteral("REASON_NUMBER"), 1},
            {QStringLiteral("INTERVAL"), 0}};
}

// Both parts share the exit interval (20) and the auto arm and disarm fields, which start off at
// 00:00. The three alarm durations are written only to TimesPart1's row.
Row timesRow(bool part1)
{
    Row row{{QStringLiteral("EXIT_INTERVAL"), 20},
            {QStringLiteral("AUTO_ARM_ENABLE"), false},
            {QStringLiteral("AUTO_DISARM_ENABLE"), false},
            {QStringLiteral("AUTO_ARM_TIME"), QStringLiteral("00:00")},
            {QStringLiteral("AUTO_DISARM_TIME"), QStringLiteral("00:00")},
            {QStringLiteral("AUTO_DISARM_DAYS"), 0}};
    if (part1) {
        row.insert(QStringLiteral("GENERAL_ALARM_DURATION"), 3);
        row.insert(QStringLiteral("ZONES_24_ALARM_DURATION"), 30);
        row.insert(QStringLiteral("FIREZONES_ALARM_DURATION"), 0);
    }
    return row;
}

// The row is built from the Phones schema: string columns start empty and logical columns false.
// Columns of any other type are left out of the row.
Row phonesRow()
{
    Row row;
    for (const Column &c : TableNamed(QStringLiteral("Phones")).columns) {
        if (c.type == ColumnType::String)
            row.insert(c.name, QStringLiteral(""));
        else if (c.type == ColumnType::Logical)
            row.insert(c.name, false);
    }
    return row;
}

}  // namespace

// The list is built once, on the first call, and the same reference is returned afterwards.
const QStringList &PanelEventNames()
{
    static const QStringList names = toList(kPanelEventNames, 77);
    return names;
}

const QStringList &EncoderEventNames()
{
    return ReportEventTexts();
}

// A key that is missing or only whitespace keeps the member's initialiser; a value is trimmed
// before use, so " 5678 " becomes "5678".
DefaultValues DefaultValues::fromSettings(const IniFile &ini)
{
    DefaultValues v;
    const QString section = QString::fromLatin1(ini::kDatabasesSection);
    auto read = [&](const char *key, QString &target) {
        const QString value = ini.value(section, QString::fromLatin1(key)).trimmed();
        if (!value.isEmpty())
            target = value;
    };
    read("DefaultMasterCode", v.masterCode);
    read("DefaultTechnicianCode", v.technicianCode);
    read("DefaultDownloadDeviceCode", v.downloadDeviceCode);
    read("DefaultDownloadAccessCode", v.downloadAccessCode);
    read("DefaultEncryptionKey", v.encryptionKey);
    read("TransportKey", v.transportKey);
    read("TransportIV", v.transportIv);
    return v;
}

// Zones 5 to 7 get the type labelled 3, zone 8 the type labelled 4, and every other zone the type
// labelled 2. The Zones step uses this for zones 1..16.
QString KestraZoneType(int zone)
{
    if (zone >= 5 && zone <= 7)
        return u("3. ΑΝΙΧΝΕΥΤΗΣ IR/MW - ΕΣΩΤΕΡΙΚΟΣ");
    if (zone == 8)
        return u("4. ΑΝΙΧΝΕΥΤΗΣ IR/MW - ΠΕΡΙΜΕΤΡΙΚΟΣ");
    return u("2. ΠΕΡΙΜΕΤΡΙΚΗ ΖΩΝΗ");
}

// count must not exceed the 77 names of PanelEventNames, because at(n - 1) is indexed by each
// event number. All six phone-channel flags start false.
Rows EventsPhonesRows(int count)
{
    return numbered(1, count, [](int n) {
        Row row{{QStringLiteral("EVENT_NUMBER"), n}, {QStringLiteral("EVENT"), PanelEventNames().at(n - 1)}};
        for (const char *name : {"PHONE_CHANNEL_A_1", "PHONE_CHANNEL_A_2", "PHONE_CHANNEL_A_3", "PHONE_CHANNEL_B_1",
                                 "PHONE_CHANNEL_B_2", "PHONE_CHANNEL_B_3"})
            row.insert(QString::fromLatin1(name), false);
        return row;
    });
}

// The progress values rise from 8 to 95 in list order; WriteCustomerDefaults inserts steps in this
// order and then shows 100.
QList<DefaultsStep> CustomerDefaultSteps(const DefaultValues &values)
{
    const QString empty = QStringLiteral("");
    const Row downloading{{QStringLiteral("DEVICE_CODE"), values.downloadDeviceCode},
                          {QStringLiteral("ACCESS_CODE"), values.downloadAccessCode},
                          {QStringLiteral("CALLBACK_CODE"), empty},
                          {QStringLiteral("AUTOANSWER_BYPASS"), false},
                          {QStringLiteral("RINGS"), 8}};
    // Serials 1..41 take their descriptions from EncoderEventNames, which must hold at least 41
    // names for at(n - 1) to stay in range.
    const Rows encoder = numbered(1, 41, [&](int n) {
        return Row{{QStringLiteral("SERIAL"), n},
                   {QStringLiteral("DESCRIPTION"), EncoderEventNames().at(n - 1)},
                   {QStringLiteral("CODE"), empty}};
    });
    const Row encoderParameters{{QStringLiteral("CENTRAL_STATIONS"), 1},
                                {QStringLiteral("ATTEMPTS"), 10},
                                {QStringLiteral("FORMAT_A"), QStringLiteral("1. ADEMCO Contact ID")},
                                {QStringLiteral("FORMAT_B"), QStringLiteral("1. ADEMCO Contact ID")},
                                {QStringLiteral("TEST_DAYS"), 1},
                                {QStringLiteral("PER_HOURS"), 1},
                                {QStringLiteral("TEST_TIME"), QStringLiteral("00:05")},
                                {QStringLiteral("CUSTOMER_CODE_A1"), empty},
                                {QStringLiteral("CUSTOMER_CODE_B1"), empty},
                                {QStringLiteral("CUSTOMER_CODE_A2"), empty},
                                {QStringLiteral("CUSTOMER_CODE_B2"), empty},
                                {QStringLiteral("DELAY_ARM"), QStringLiteral("12:00")},
                                {QStringLiteral("EARLY_DISARM"), QStringLiteral("12:00")},
                                {QStringLiteral("ENABLE_DELAY_ARM"), false},
                                {QStringLiteral("ENABLE_EARLY_DISARM"), false},
                                {QStringLiteral("TEST_CODE_CONTACT_ID_A"), 602},
                                {QStringLiteral("TEST_CODE_CONTACT_ID_B"), 602}};
    const Row parameters{{QStringLiteral("DEVICE_TYPE"), u("ΣΕΙΡΗΝΑ + ΤΗΛΕΦΩΝΗΤΗΣ + ΚΩΔΙΚΟΠΟΙΗΤΗΣ")},
                         {QStringLiteral("ALARM_TYPE"), u("ΔΙΑΚΟΠΤΟΜΕΝΟΣ")},
                         {QStringLiteral("ARM_OPEN_ZONES_ACTION"), u("ΟΠΛΙΣΗ - ΣΥΝΑΓΕΡΜΟΣ")},
                         {QStringLiteral("ZONE_DEACTIVATE_NUMBER"), 0},
                         {QStringLiteral("AUTO_HOME"), false},
                         {QStringLiteral("DIAL_MODE"), u("ΤΟΝΙΚΟΣ")},
                         {QStringLiteral("WAIT_DIAL_TONE"), true},
                         {QStringLiteral("LINE_CHECK"), false},
                         {QStringLiteral("LINE_FAULT_DELAY"), 5},
                         {QStringLiteral("LINE_ALARM_TYPE"), u("ΒΟΜΒΗΤΗΣ + ΣΕΙΡΗΝΑ")},
                         {QStringLiteral("MAINS_CHECK"), false},
                         {QStringLiteral("MAINS_FAULT_DELAY"), 30},
                         {QStringLiteral("DISPLAY_MESSAGE"), QStringLiteral("NORVA TECHNOLOGY")},
                         {QStringLiteral("BELL_PART1"), false},
                         {QStringLiteral("BELL_PART2"), false}};
    const Row technician{{QStringLiteral("TECHNICIAN_CODE"), values.technicianCode},
                         {QStringLiteral("QUICK_ARM_DIGIT"), empty},
                         {QStringLiteral("DEFAULT_CODE"), values.technicianCode}};
    const Row receiver{{QStringLiteral("TAMPER"), false},
                       {QStringLiteral("PERIPHERAL_LOSS_OPTIONS"), u("ΒΟΜΒΗΤΗΣ ΚΑΙ DISPLAY")},
                       {QStringLiteral("PERIPHERAL_LOSS_INTERVAL"), 5},
                       {QStringLiteral("JAMMING_OPTIONS"), u("ΚΑΜΜΙΑ ΕΝΕΡΓΕΙΑ")},
                       {QStringLiteral("JAMMING_INTERVAL"), 3},
                       {QStringLiteral("REGISTERED_0_31"), 0},
                       {QStringLiteral("REGISTERED_32_47"), 0}};
    // Every string column that SMSLanguage declares gets the same language text; columns of other
    // types are not set.
    Row sms;
    for (const Column &c : TableNamed(QStringLiteral("SMSLanguage")).columns)
        if (c.type == ColumnType::String)
            sms.insert(c.name, u("ΕΛΛΗΝΙΚΑ"));

    // This pairs a table name with its rows, in the QPair shape that DefaultsStep::tables holds.
    auto t = [](const char *name, Rows rows) { return QPair<QString, Rows>(QString::fromLatin1(name), rows); };
    return {
        {8, u("Δημιουργία σελίδας κωδικών..."), {t("Codes", numbered(1, 97, [&](int n) { return codesRow(n, values); }))}},
        {16, u("Δημιουργία σελίδας downloading..."), {t("Downloading", {downloading})}},
        {24, u("Δημιουργία κωδικών αναφοράς κωδικοποιητή..."), {t("Encoder", encoder)}},
        {32, u("Δημιουργία παραμέτρων κωδικοποιητή..."), {t("EncoderParameters", {encoderParameters})}},
        {40, u("Δημιουργία σελίδας παραμέτρων..."), {t("Parameters", {parameters})}},
        {48, u("Δημιουργία σελίδας PGM..."), {t("PGM", numbered(1, 12, pgmRow))}},
        {56, u("Δημιουργία σελίδας τηλεφώνων..."), {t("Phones", {phonesRow()})}},
        {64, u("Δημιουργία σελίδας κωδικών..."), {t("Technician", {technician})}},
        {72, u("Δημιουργία σελίδας χρόνων..."), {t("TimesPart1", {timesRow(true)}), t("TimesPart2", {timesRow(false)})}},
        {80,
         u("Δημιουργία σελίδας ζωνών..."),
         {t("Zones", numbered(1, 16, [](int z) { return ZoneDefaultRow(z, KestraZoneType(z), z == 1 ? 10 : 0, false); })),
          t("Expansion1", numbered(17, 32, [](int z) { return ZoneDefaultRow(z, u("2. ΠΕΡΙΜΕΤΡΙΚΗ ΖΩΝΗ"), 0, true); })),
          t("ZonesLumen", numbered(1, 16, [](int z) { return ZoneDefaultRow(z, lumenZoneType(z), z == 1 ? 10 : 0, true); }))}},
        {88,
         u("Δημιουργία σελίδας ασύρματων περιφερειακών..."),
         {t("WirelessPeripherals1", numbered(1, 48, [base = peripheralRow(0)](int n) {
              // base is built once, when the lambda is made, so peripheralRow's pattern scans of
              // the schema run once rather than 48 times. Each of the 48 rows is a copy with its
              // own PERIPHERAL_NUMBER.
              Row row = base;
              row.insert(QStringLiteral("PERIPHERAL_NUMBER"), n);
              return row;
          })),
          t("WirelessReceiver1", {receiver})}},
        {90, u("Δημιουργία σελίδας tcp..."), {t("Tcp", {tcpRow(values)})}},
        {92, u("Δημιουργία σελίδας τροφοδοτικών bus..."), {t("PowerSupplies", {powerSuppliesRow()})}},
        {95,
         u("Δημιουργία σελίδας ενημερώσεων συμβάντων..."),
         {t("EventsPhones1", EventsPhonesRows(77)), t("EventsPhones2", EventsPhonesRows(77)), t("SMSLanguage", {sms})}},
    };
}

bool WriteCustomerDefaults(Connection &connection, const SecretCipher &cipher, const DefaultValues &values,
                           int customerId, QString *error)
{
    Front &front = Front::instance();
    // own records whether this call started the transaction. It decides below whether a failure
    // rolls back the whole transaction or only back to the savepoint.
    const bool own = connection.beginIfNeeded();
    bool ok = true;
    try {
        // A savepoint, so that a failure inside a caller's transaction undoes only these rows
        // and the new Customers row stays.
        connection.exec(QStringLiteral("SAVEPOINT customer_defaults"));
        // Defaults are for a new customer only: written over an existing one they would stand
        // beside (or in front of) its programming, its codes among them.
        QSqlQuery existing = connection.exec(
            QStringLiteral("SELECT count(*) FROM \"Downloading\" WHERE \"CUSTOMER_ID\" = ?"), {customerId});
        // The guard looks only at the Downloading table: one or more rows there for this customer
        // counts as existing programming. The throw lands in the catch below, so nothing is
        // inserted and false is returned with the message.
        if (existing.next() && existing.value(0).toInt() > 0)
            throw DatabaseError(QStringLiteral("Customer %1 has its programming already; defaults are not written again.")
                                    .arg(customerId));
        // Progress and status are shown before each step's inserts. The tables within a step are
        // written in the order the step lists them.
        for (const DefaultsStep &step : CustomerDefaultSteps(values)) {
            front.setProgress(step.progress);
            front.showStatusText(step.statusText);
            for (const auto &[table, rows] : step.tables)
                InsertRows(connection, TableNamed(table), customerId, rows, cipher);
        }
        // The savepoint is released only after every step has succeeded. A throw from any
        // InsertRows skips this line and goes to the savepoint handling in the catch.
        connection.exec(QStringLiteral("RELEASE customer_defaults"));
        front.setProgress(100);
        front.showStatusText(u("Ανανέωση βάσης δεδομένων..."));
        connection.commit();
    } catch (const DatabaseError &e) {
        // error receives the engine or cipher message only when the caller passed a pointer.
        ok = false;
        if (error)
            *error = e.message();
        // Failures of the rollback itself are swallowed, so the first error stays the one
        // reported.
        try {
            if (own) {
                connection.rollback();
            } else {
                // The caller's transaction was open before this call, so only the rows since the
                // savepoint are undone. The savepoint is then released, and the caller's earlier
                // work, such as its new Customers row, stays pending in its transaction.
                connection.exec(QStringLiteral("ROLLBACK TO customer_defaults"));
                connection.exec(QStringLiteral("RELEASE customer_defaults"));
            }
        } catch (const DatabaseError &) {
        }
    }
    // Progress and the status text are reset on both the success and the failure path, so the
    // front never keeps a step's text.
    front.setProgress(0);
    front.showStatusText(QString());
    return ok;
}

}  // namespace delvo
