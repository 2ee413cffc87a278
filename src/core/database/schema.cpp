/*
 * Describes every table of the program's stores as Table and Column values, built once by
 * buildTables into a static list that the lookups and SQL builders read. Small makers give each
 * column its type, width, default and secret mode. Per-customer tables start with their own
 * auto-increment key and a CUSTOMER_ID link, while single tables list their columns whole. From
 * these descriptions the file writes CREATE TABLE and CREATE INDEX statements for SQLite or
 * PostgreSQL, quoting names and turning defaults into SQL literals. Pointers the lookups return
 * point into that static list and stay valid for the program's life.
 */
#include "core/database/schema.h"
#include "core/database/history_schema.h"

#include <QHash>

namespace delvo {

namespace {

using T = ColumnType;

// Every key is AutoIncrement. CheckRows skips that type, and SqlType makes it the primary key in
// both dialects.
Column key(const char *name) { return {QString::fromLatin1(name), T::AutoIncrement}; }
// Has no default and is not required; CreateIndexSql builds each per-customer table's index on
// this column.
Column customerId() { return {QStringLiteral("CUSTOMER_ID"), T::Integer}; }
// Non-text makers leave width 0. A null QVariant default means ColumnDefinition writes no DEFAULT
// clause.
Column integer(const char *name, QVariant def = {}) { return {QString::fromLatin1(name), T::Integer, 0, def}; }
Column word(const char *name) { return {QString::fromLatin1(name), T::Word}; }
Column large(const char *name, QVariant def = {}) { return {QString::fromLatin1(name), T::LargeInteger, 0, def}; }
Column logical(const char *name, QVariant def = {}) { return {QString::fromLatin1(name), T::Logical, 0, def}; }
Column text(const char *name, int width, QVariant def = {})
{
    return {QString::fromLatin1(name), T::String, width, def};
}
// The name is read as Latin-1, but the default is read as UTF-8, so defaults may hold Greek
// letters.
Column greek(const char *name, int width, const char *utf8Default)
{
    return {QString::fromLatin1(name), T::String, width, QString::fromUtf8(utf8Default)};
}
// Enciphered text. On PostgreSQL, SqlType stores any String column with a secret mode as TEXT, not
// VARCHAR(width).
Column secret(const char *name, int width)
{
    Column c = text(name, width);
    c.secret = Secret::Enciphered;
    return c;
}
Column memo(const char *name) { return {QString::fromLatin1(name), T::Memo}; }
// Every # becomes a and every @ becomes b, so n("PS_#_OUTPUT_@", 2, 5) gives PS_2_OUTPUT_5. Unlike
// expand in the row checks, all occurrences of each sign are replaced.
QString n(const char *pattern, int a, int b = 0)
{
    QString s = QString::fromLatin1(pattern);
    s.replace(QLatin1Char('#'), QString::number(a));
    s.replace(QLatin1Char('@'), QString::number(b));
    return s;
}

// An empty but non-null QString, so ColumnDefinition writes DEFAULT '' instead of leaving the
// default out.
QVariant emptyText() { return QStringLiteral(""); }

// The key comes first, CUSTOMER_ID second and the rest after them. upgradeCreateColumns relies on
// this order: 2 + 11 counts these two plus the eleven base peripheral columns. hasPage is false
// for the history tables and the second wireless pair.
Table perCustomer(const char *name, const char *keyName, QList<Column> rest, bool hasPage = true)
{
    Table t;
    t.name = QString::fromLatin1(name);
    t.database = DatabaseId::Customer;
    t.columns = {key(keyName), customerId()};
    t.columns += rest;
    t.perCustomer = true;
    t.hasPage = hasPage;
    return t;
}

// Sets no perCustomer or hasPage flag, so a single table takes whatever defaults Table declares
// for them.
Table single(const char *name, DatabaseId db, QList<Column> columns)
{
    Table t;
    t.name = QString::fromLatin1(name);
    t.database = db;
    t.columns = columns;
    return t;
}

Table customers()
{
    QList<Column> c{key("CUST_ID")};
    // These thirteen 64-wide names are the same ones CustomerSearchColumns lists, in the same
    // order.
    for (const char *name : {"LASTNAME", "FIRSTNAME", "ADDRESS", "TOWN", "ZIPCODE", "OCCUPATION", "EMAIL", "CODE",
                             "FAX", "PHONE1", "PHONE2", "MOBILE", "PANELPHONE"})
        c << text(name, 64);
    c << memo("NOTES") << text("PANEL_VERSION", 32) << text("CREATE_DATE", 32);
    for (const char *name : {"IP3", "IP2", "IP1", "IP0"})
        c << text(name, 8, emptyText());
    c << text("DYNDNS", 64, emptyText()) << text("PORT", 8, emptyText());
    return single("Customers", DatabaseId::Customer, c);
}

// Zones, Expansion1 and ZonesLumen share their columns; ZonesLumen, created by the upgrade,
// carries defaults for its text and logical columns.
QList<Column> zoneColumns(bool withDefaults)
{
    // Without defaults both are null, so Zones and Expansion1 get no DEFAULT clauses. FOLLOWING
    // defaults to false in all three tables.
    const QVariant t = withDefaults ? emptyText() : QVariant();
    const QVariant f = withDefaults ? QVariant(false) : QVariant();
    return {integer("ZONE_NUMBER"),    text("TYPE", 64, t),       text("DESCRIPTION", 64, t),
            logical("ON_OFF", f),      logical("BELL", f),        integer("DELAY"),
            text("TERMINATION", 64, t), text("DIALLER", 64, t),   text("RESTORE", 64, t),
            logical("PART1", f),       logical("PART2", f),       logical("GROUP_BYPASS", f),
            logical("AFFECT_ARMING", f), text("CODE", 16, t),     logical("FOLLOWING", false)};
}

// The eleven columns of the wireless-peripheral tables as the upgrade creates them.
QList<Column> peripheralBaseColumns()
{
    // The second peripheral table uses only these columns; the first adds its own after them.
    return {integer("PERIPHERAL_NUMBER", 0), text("TYPE", 64, emptyText()), text("CORRESPONDENCE", 64, emptyText()),
            logical("ON_OFF", false),        logical("TAMPER", false),      integer("ZONE_PART", 0),
            logical("DELETE", false),        integer("PGM1", 0),            integer("PGM2", 0),
            text("PANIC_BUTTON", 64, emptyText()), text("DESCRIPTION", 64, emptyText())};
}

Table wirelessPeripherals1()
{
    QList<Column> c = peripheralBaseColumns();
    c << greek("PANIC_BUTTON_TYPE", 64, "ΣΙΩΠΗΡΟΣ ΣΥΝΑΓΕΡΜΟΣ") << integer("LOSS_INTERVAL", 3);
    // Twelve logical columns, SIREN_PART1 to 4, SIREN_SIGNAL1 to 4 and SIREN_FIRE1 to 4, each
    // defaulting to true.
    for (const char *kind : {"SIREN_PART#", "SIREN_SIGNAL#", "SIREN_FIRE#"})
        for (int i = 1; i <= 4; ++i)
            c << Column{n(kind, i), T::Logical, 0, true};
    for (int i = 1; i <= 4; ++i)
        c << Column{n("SOUND_TYPE_PART_#", i), T::String, 64, QString::fromUtf8("ΗΧΟΣ 1")};
    c << integer("SOUND_LEVEL", 3) << integer("SHOCK_SENSOR_SENSITIVITY", 5)
      << greek("SIREN_FLASH", 64, "ΕΝΕΡΓΟΠΟΙΗΜΕΝΟ") << greek("MAGNETIC_IO_1_TYPE", 64, "ΑΠΕΝΕΡΓΟΠΟΙΗΜΕΝΟ")
      << integer("MAGNETIC_IO_1_ZONE_PGM", 1) << greek("MAGNETIC_IO_2_TYPE", 64, "ΑΠΕΝΕΡΓΟΠΟΙΗΜΕΝΟ")
      << integer("MAGNETIC_IO_2_ZONE_PGM", 1) << text("MAGNETIC_IO_1_CORRESPONDENCE_TYPE", 64, emptyText())
      << text("MAGNETIC_IO_2_CORRESPONDENCE_TYPE", 64, emptyText()) << integer("REMOTE_PANIC_BUTTON_PGM", 1);
    Table t = perCustomer("WirelessPeripherals1", "WI_PERIPHERALS_1_ID", c);
    // CreateTableSql can be given this count to build only the first thirteen columns, as the
    // upgrade creates them.
    t.upgradeCreateColumns = 2 + 11;
    return t;
}

QList<Column> receiverColumns()
{
    // Shared by WirelessReceiver1 and WirelessReceiver2, so both get the same columns and
    // defaults.
    return {logical("TAMPER", false),
            greek("PERIPHERAL_LOSS_OPTIONS", 64, "ΒΟΜΒΗΤΗΣ ΚΑΙ DISPLAY"),
            integer("PERIPHERAL_LOSS_INTERVAL", 3),
            greek("JAMMING_OPTIONS", 64, "ΚΑΜΜΙΑ ΕΝΕΡΓΕΙΑ"),
            integer("JAMMING_INTERVAL", 3),
            integer("DATA_TRANSFER", 0),
            large("REGISTERED_0_31", 65535),
            large("REGISTERED_32_47", 65535)};
}

Table tcp()
{
    QList<Column> c;
    // For each station s and address a, six columns named like STATION1_IP2_PORT, then each
    // station's test minutes and hours. These names match the expand patterns in the row rules.
    for (int s = 1; s <= 2; ++s) {
        for (int a = 1; a <= 2; ++a) {
            c << Column{n("STATION#_IP@", s, a), T::String, 32, emptyText()}
              << Column{n("STATION#_IP@_PORT", s, a), T::String, 5, emptyText()}
              << Column{n("STATION#_IP@_ENCRYPTION", s, a), T::Logical, 0, false}
              << Column{n("STATION#_IP@_PROTOCOL", s, a), T::Integer, 0, 0}
              << Column{n("STATION#_IP@_CHANNEL_GPRS", s, a), T::Logical, 0, true}
              << Column{n("STATION#_IP@_CHANNEL_TCPIP", s, a), T::Logical, 0, false};
        }
        c << Column{n("STATION#_TEST_MINUTES", s), T::Integer, 0, 5}
          << Column{n("STATION#_TEST_HOURS", s), T::Integer, 0, 0};
    }
    for (const char *name : {"STATION1_ENCRYPTION_KEY", "STATION2_ENCRYPTION_KEY"}) {
        // Both keys are enciphered, flagged with defaultIsEncryptionKey and given no fixed default
        // value here.
        Column k = secret(name, 32);
        k.defaultIsEncryptionKey = true;
        c << k;
    }
    // The SIM password is enciphered like the keys, but has an empty-text default. Widths 20 and
    // 30 here sit one above the 19 and 29 the row rules allow.
    Column sim = secret("SIM_PASSWORD", 20);
    sim.defaultValue = emptyText();
    c << sim << text("SIM_USER_NAME", 20, emptyText()) << text("SIM_APN", 30, emptyText());
    return perCustomer("Tcp", "TCP_ID", c);
}

Table powerSupplies()
{
    // Columns are grouped by kind, not by supply: first all twenty outputs, then twenty Float
    // maximum currents defaulting to 700.0, then four of each per-supply flag and interval.
    QList<Column> c;
    for (int p = 1; p <= 4; ++p)
        for (int o = 1; o <= 5; ++o)
            c << Column{n("PS_#_OUTPUT_@", p, o), T::Logical, 0, true};
    for (int p = 1; p <= 4; ++p)
        for (int o = 1; o <= 5; ++o)
            c << Column{n("PS_#_MAX_CURRENT_@", p, o), T::Float, 0, 700.0};
    for (int p = 1; p <= 4; ++p)
        c << Column{n("PS_#_POWER_LOSS", p), T::Logical, 0, true};
    for (int p = 1; p <= 4; ++p)
        c << Column{n("PS_#_POWER_LOSS_INTERVAL", p), T::Integer, 0, 30};
    for (int p = 1; p <= 4; ++p)
        c << Column{n("PS_#_TAMPER", p), T::Logical, 0, true};
    return perCustomer("PowerSupplies", "POWER_SUPPLIES_ID", c);
}

QList<Column> eventsPhonesColumns()
{
    // EventsPhones1 and EventsPhones2 both use this list: an event number and text, then six
    // channel flags defaulting to false.
    QList<Column> c{integer("EVENT_NUMBER"), text("EVENT", 64, emptyText())};
    for (const char *name : {"PHONE_CHANNEL_A_1", "PHONE_CHANNEL_A_2", "PHONE_CHANNEL_A_3", "PHONE_CHANNEL_B_1",
                             "PHONE_CHANNEL_B_2", "PHONE_CHANNEL_B_3"})
        c << logical(name, false);
    return c;
}

QList<Column> timesColumns(bool part1)
{
    // Part 2 lacks the three alarm durations. AUTO_ARM_ENABLE and AUTO_DISARM_ENABLE are the
    // columns the time-of-day rules read.
    QList<Column> c{integer("EXIT_INTERVAL"),  logical("AUTO_ARM_ENABLE"), logical("AUTO_DISARM_ENABLE"),
                    text("AUTO_ARM_TIME", 20), text("AUTO_DISARM_TIME", 20), integer("AUTO_DISARM_DAYS")};
    if (part1)
        c << integer("GENERAL_ALARM_DURATION") << integer("ZONES_24_ALARM_DURATION")
          << integer("FIREZONES_ALARM_DURATION");
    return c;
}

QList<Column> phonesColumns()
{
    // Each line name is used twice: with # as PHONE for the 32-wide number columns, and with # as
    // SLOW for the logical flags. So STATION_A_PHONE_1 pairs with STATION_A_SLOW_1, twelve of each
    // plus the callback pair.
    static const char *const kLines[] = {"STATION_A_#_1", "STATION_A_#_2", "STATION_A_#_3", "STATION_B_#_1",
                                         "STATION_B_#_2", "STATION_B_#_3", "CHANNEL_A_#_1", "CHANNEL_A_#_2",
                                         "CHANNEL_A_#_3", "CHANNEL_B_#_1", "CHANNEL_B_#_2", "CHANNEL_B_#_3"};
    QList<Column> c;
    for (const char *line : kLines)
        c << Column{QString::fromLatin1(line).replace(QLatin1Char('#'), QStringLiteral("PHONE")), T::String, 32};
    c << text("CALLBACK_PHONE", 32);
    for (const char *line : kLines)
        c << Column{QString::fromLatin1(line).replace(QLatin1Char('#'), QStringLiteral("SLOW")), T::Logical};
    c << logical("CALLBACK_SLOW");
    return c;
}

// One row per transfer that moved an area (or part) between the program and the panel: who,
// where, which way, and the image it moved. Never changed after it is written but for PINNED.
Table panelSnapshots()
{
    // hasPage is false, and PerCustomerTables leaves this table out by name through
    // HistoryTableNames.
    Table t = perCustomer("PanelSnapshots", "SNAPSHOT_ID",
                          {text("TAKEN_AT", 32), text("USER_NAME", 64), text("HOST_NAME", 64),
                           text("CONNECTION_WAY", 128), text("VISIT", 32), integer("PANEL_MODEL"),
                           text("FIRMWARE", 16), text("DIRECTION", 8), text("AREA", 32), text("PART", 32),
                           integer("IMAGE_ID"), logical("PINNED", false)},
                          false);
    return t;
}

// The images the snapshots refer to, each stored once per customer and area by its content hash:
// in IMAGE, or enciphered in SECRET_IMAGE when the area carries codes or keys.
Table panelImages()
{
    // The memo is enciphered; SqlType gives Memo TEXT in both dialects either way.
    Column secretImage = memo("SECRET_IMAGE");
    secretImage.secret = Secret::Enciphered;
    Table t = perCustomer("PanelImages", "IMAGE_ID",
                          {text("AREA", 32), text("CONTENT_HASH", 64), memo("IMAGE"), secretImage,
                           integer("IMAGE_BYTES")},
                          false);
    return t;
}

// What the unattended jobs last did with the customer's panel: one row per customer, written by
// the job runner. RUNNING is set before a panel's jobs begin and cleared when they end, so a run
// that was killed leaves a row that says its attempt did not finish.
Table panelJobState()
{
    // Defaults false for RUNNING and 0 for FAILURES_IN_ROW, so a new row reads as no run in
    // progress and no failures.
    return perCustomer("PanelJobState", "JOB_STATE_ID",
                       {text("LAST_ATTEMPT", 32), text("LAST_SUCCESS", 32), integer("FAILURES_IN_ROW", 0),
                        memo("LAST_ERROR"), logical("RUNNING", false), text("LAST_RESULT", 16), text("LAST_JOBS", 64),
                        logical("DIFFERS_FROM_RECORD", false), memo("LAST_STATUS")},
                       false);
}

// The events the jobs collected from the panel's event memory, each kept once: the panel keeps
// no year, so an event is known by its day, time, description and source, and by OCCURRENCE, its
// place among equal ones of one read counted from the oldest (two equal events in one minute).
Table panelEvents()
{
    // OCCURRENCE defaults to 1, the first of a set of equal events.
    return perCustomer("PanelEvents", "PANEL_EVENT_ID",
                       {text("EVENT_DATE", 64), text("EVENT_TIME", 16), text("DESCRIPTION", 64), text("SOURCE", 64),
                        integer("OCCURRENCE", 1), text("READ_AT", 32)},
                       false);
}

QList<Table> buildTables()
{
    QList<Table> all;
    all << customers();
    // CODE is enciphered at width 32, wider than the 4 to 6 digits its page rule takes.
    all << perCustomer("Codes", "CODES_ID",
                       {integer("CODE_NUMBER"), secret("CODE", 32), text("CODE_LEVEL", 32), logical("TIME_DATE"),
                        logical("CHANGE_CODE"), logical("CHANGE_PART"), logical("BYPASS_ZONES"),
                        integer("BELONG_PART"), logical("CONTROL_PART1"), logical("CONTROL_PART2")});
    all << perCustomer("Technician", "TECHNICIAN_ID",
                       {secret("TECHNICIAN_CODE", 16), text("QUICK_ARM_DIGIT", 16), secret("DEFAULT_CODE", 16)});
    all << perCustomer("Downloading", "DOWNLOADING_ID",
                       {secret("DEVICE_CODE", 32), secret("ACCESS_CODE", 32), secret("CALLBACK_CODE", 32),
                        logical("AUTOANSWER_BYPASS"), word("RINGS")});
    all << perCustomer("Encoder", "ENCODER_ID", {integer("SERIAL"), text("DESCRIPTION", 64), text("CODE", 32)});
    // TEST_TIME is the only column here marked required, so a null test time fails CheckColumnType
    // with "a value is required" and gets NOT NULL in its SQL.
    Column testTime = text("TEST_TIME", 16);
    testTime.required = true;
    all << perCustomer("EncoderParameters", "ENCODER_PARAMETERS_ID",
                       {integer("CENTRAL_STATIONS"), integer("ATTEMPTS"), text("FORMAT_A", 64), text("FORMAT_B", 64),
                        integer("TEST_DAYS"), integer("PER_HOURS"), testTime, text("CUSTOMER_CODE_A1", 16),
                        text("CUSTOMER_CODE_B1", 16), text("CUSTOMER_CODE_A2", 16), text("CUSTOMER_CODE_B2", 16),
                        text("DELAY_ARM", 16), text("EARLY_DISARM", 16), logical("ENABLE_DELAY_ARM"),
                        logical("ENABLE_EARLY_DISARM"), integer("TEST_CODE_CONTACT_ID_A", 602),
                        integer("TEST_CODE_CONTACT_ID_B", 602)});
    all << perCustomer("Parameters", "PARAMETERS_ID",
                       {text("DEVICE_TYPE", 64), text("ALARM_TYPE", 64), text("ARM_OPEN_ZONES_ACTION", 64),
                        word("ZONE_DEACTIVATE_NUMBER"), logical("AUTO_HOME"), text("DIAL_MODE", 64),
                        logical("WAIT_DIAL_TONE"), logical("LINE_CHECK"), word("LINE_FAULT_DELAY"),
                        text("LINE_ALARM_TYPE", 64), logical("MAINS_CHECK"), word("MAINS_FAULT_DELAY"),
                        text("DISPLAY_MESSAGE", 64), logical("BELL_PART1"), logical("BELL_PART2"),
                        logical("AUTO_DAYLIGHT", true)});
    all << perCustomer("PGM", "PGM_ID",
                       {integer("NUMBER"), text("TYPE", 64), text("OUTPUT", 16), text("REASON", 32),
                        integer("REASON_NUMBER"), integer("INTERVAL")});
    all << perCustomer("Phones", "PHONES_ID", phonesColumns());
    all << perCustomer("TimesPart1", "TIMES_PART_1_ID", timesColumns(true));
    all << perCustomer("TimesPart2", "TIMES_PART_2_ID", timesColumns(false));
    all << perCustomer("Zones", "ZONES_ID", zoneColumns(false));
    all << perCustomer("Expansion1", "EXPANSION_1_ID", zoneColumns(false));
    all << perCustomer("ZonesLumen", "ZONES_LUMEN_ID", zoneColumns(true));
    all << wirelessPeripherals1();
    all << perCustomer("WirelessReceiver1", "WI_RECEIVER_1_ID", receiverColumns());
    all << tcp();
    all << perCustomer("EventsPhones1", "EVENTS_PHONES_1_ID", eventsPhonesColumns());
    all << perCustomer("EventsPhones2", "EVENTS_PHONES_2_ID", eventsPhonesColumns());
    QList<Column> sms;
    for (const char *name : {"CHANNEL_A_PHONE_1", "CHANNEL_A_PHONE_2", "CHANNEL_A_PHONE_3", "CHANNEL_B_PHONE_1",
                             "CHANNEL_B_PHONE_2", "CHANNEL_B_PHONE_3"})
        sms << greek(name, 64, "ΕΛΛΗΝΙΚΑ");
    all << perCustomer("SMSLanguage", "SMS_LANGUAGE_ID", sms);
    all << powerSupplies();
    // The second peripheral and receiver tables have no page; the peripheral table carries only
    // the base columns.
    Table wp2 = perCustomer("WirelessPeripherals2", "WI_PERIPHERALS_2_ID", peripheralBaseColumns(), false);
    all << wp2;
    all << perCustomer("WirelessReceiver2", "WI_RECEIVER_2_ID", receiverColumns(), false);
    all << panelSnapshots() << panelImages() << panelJobState() << panelEvents();

    // Tables of the other databases are single tables, with no customer link and no index.
    all << single("Modem", DatabaseId::Modems,
                  {key("MODEM_ID"), text("NAME", 64), text("INIT_STRING", 64), text("S_REGISTERS", 64)});
    QList<Column> station{key("STATION_ID")};
    for (const char *name : {"CODE", "STATION_NAME", "LASTNAME", "FIRSTNAME", "ADDRESS", "TOWN", "ZIPCODE",
                             "CONTACT_PHONE", "FAX", "PHONE1", "PHONE2", "PHONE3"})
        station << text(name, 64);
    station << memo("NOTES");
    all << single("Station", DatabaseId::Stations, station);
    // Marked Hashed, not Enciphered; SqlType's TEXT rule for secret strings applies to it on
    // PostgreSQL too.
    Column password = text("PASSWORD", 64);
    password.secret = Secret::Hashed;
    QList<Column> access{key("ACCESS_ID"), text("USERNAME", 64), password};
    for (const char *name : {"CUSTOMERS", "STATUS", "PARAMETERS", "TIMES", "ZONES", "CODES", "PGM", "PHONES",
                             "ENCODER", "DOWNLOAD", "EVENTS", "USERS", "COMMUNICATION", "STATIONS", "TEMPLATES"})
        access << logical(name);
    // The first fifteen rights have no default. These four later ones do: POWERSUPPLIES defaults
    // to true, the other three to false.
    access << logical("WIRELESS", false) << logical("TCP", false) << logical("EVENTSPHONES", false)
           << logical("POWERSUPPLIES", true);
    all << single("Access", DatabaseId::Users, access);
    all << single("Event", DatabaseId::Events,
                  {key("EVENT_ID"), integer("SERIAL"), text("DESCRIPTION", 64), text("DATE", 64), text("TIME", 64),
                   text("SOURCE", 64)});
    return all;
}

// Both stores read these literals alike (the server with its standard strings).
QString sqlLiteral(const QVariant &value, ColumnType type)
{
    // Logical becomes 1 or 0, and Float is written with one decimal place (700.0 gives 700.0).
    // Text is single-quoted with each quote doubled ("it's" gives 'it''s'). Every other type is
    // written as an integer.
    switch (type) {
    case T::Logical:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case T::Float:
        return QString::number(value.toDouble(), 'f', 1);
    case T::String:
    case T::Memo:
        return QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    default:
        return QString::number(value.toLongLong());
    }
}

}  // namespace

// Matches names case-insensitively and returns a pointer into this table's columns, or nullptr
// when none matches.
const Column *Table::column(const QString &name) const
{
    for (const Column &c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QStringList Table::columnNames() const
{
    QStringList names;
    for (const Column &c : columns)
        names << c.name;
    return names;
}

const QList<DatabaseFile> &DatabaseFiles()
{
    // One entry for each of the five DatabaseId values used in this file. DatabaseFileOf searches
    // this list.
    static const QList<DatabaseFile> files{
        {DatabaseId::Customer, QStringLiteral("DelvoLite"), QStringLiteral("DelvoLite.ABS"), QStringLiteral("delvolite")},
        {DatabaseId::Modems, QStringLiteral("Modems"), QStringLiteral("Modems.ABS"), QStringLiteral("modems")},
        {DatabaseId::Stations, QStringLiteral("Stations"), QStringLiteral("Stations.ABS"), QStringLiteral("stations")},
        {DatabaseId::Users, QStringLiteral("Users"), QStringLiteral("Users.ABS"), QStringLiteral("users")},
        {DatabaseId::Events, QStringLiteral("Events"), QStringLiteral("Events.ABS"), QStringLiteral("events")},
    };
    return files;
}

const DatabaseFile &DatabaseFileOf(DatabaseId id)
{
    // Every id must have an entry here; an id without one reaches Q_UNREACHABLE.
    for (const DatabaseFile &f : DatabaseFiles())
        if (f.id == id)
            return f;
    Q_UNREACHABLE();
}

const DatabaseFile &LegacyCustomerDatabaseFile()
{
    // The customer database under an older file name, with the same id and the same last field as
    // the current customer entry.
    static const DatabaseFile legacy{DatabaseId::Customer, QStringLiteral("Kestra32"), QStringLiteral("Kestra32.ABS"), QStringLiteral("delvolite")};
    return legacy;
}

const QList<Table> &AllTables()
{
    // Built on the first call; every table lookup and pointer below refers to this one list.
    static const QList<Table> tables = buildTables();
    return tables;
}

// Returns copies of the tables, unlike the other lookups, which return pointers into AllTables.
const QList<Table> TablesOf(DatabaseId id)
{
    QList<Table> out;
    for (const Table &t : AllTables())
        if (t.database == id)
            out << t;
    return out;
}

const Table *FindTable(const QString &name)
{
    // Case-insensitive, like Table::column; returns nullptr when no table has the name.
    for (const Table &t : AllTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const Table &TableNamed(const QString &name)
{
    // Precondition: the table exists. Debug builds assert with the missing name as the message.
    const Table *t = FindTable(name);
    Q_ASSERT_X(t, "TableNamed", qPrintable(name));
    return *t;
}

QList<const Table *> PerCustomerTables()
{
    QList<const Table *> out;
    // The history tables are perCustomer too, so they are left out here by name.
    for (const Table &t : AllTables())
        if (t.perCustomer && !HistoryTableNames().contains(t.name))
            out << &t;
    return out;
}

const QStringList &HistoryTableNames()
{
    static const QStringList names{QStringLiteral("PanelSnapshots"), QStringLiteral("PanelImages"),
                                   QStringLiteral("PanelJobState"), QStringLiteral("PanelEvents")};
    return names;
}

QList<const Table *> HistoryTables()
{
    QList<const Table *> out;
    // Each history name is built by buildTables, so TableNamed's precondition holds for every
    // entry.
    for (const QString &name : HistoryTableNames())
        out << &TableNamed(name);
    return out;
}

QList<const Table *> PageTables()
{
    QList<const Table *> out;
    // hasPage is set false for the history tables and the second wireless pair, so none of them
    // appears here.
    for (const Table &t : AllTables())
        if (t.hasPage)
            out << &t;
    return out;
}

QString CustomerIndexName(const Table &table)
{
    // Index names are shared by all tables of one SQLite file, so each carries its table's name.
    return QStringLiteral("IndexName_") + table.name;
}

QString QuoteName(const QString &name)
{
    // Doubles any double quote inside the name: a"b becomes "a""b", so any name stays a single
    // identifier.
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString SqlType(const Column &column, SqlDialect dialect)
{
    // On PostgreSQL, Word goes to INTEGER so 0 to 65535 fits, and Logical to SMALLINT so
    // sqlLiteral's 1 and 0 fit. Secret strings are unbounded TEXT.
    if (dialect == SqlDialect::PostgreSql) {
        switch (column.type) {
        case T::AutoIncrement:
            // BY DEFAULT: a copied row keeps its key; the counter is then moved past it.
            return QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        case T::Integer:
        case T::Word:
            return QStringLiteral("INTEGER");
        case T::LargeInteger:
            return QStringLiteral("BIGINT");
        case T::Float:
            return QStringLiteral("DOUBLE PRECISION");
        case T::Logical:
            return QStringLiteral("SMALLINT");
        case T::String:
            if (column.secret != Secret::None)
                return QStringLiteral("TEXT");
            return QStringLiteral("VARCHAR(%1)").arg(column.width);
        case T::Memo:
            return QStringLiteral("TEXT");
        }
        return {};
    }
    // The SQLite branch keeps the declared names as column types and gives secret strings
    // VARCHAR(width) like any other string.
    switch (column.type) {
    case T::AutoIncrement:
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case T::Integer:
        return QStringLiteral("INTEGER");
    case T::Word:
        return QStringLiteral("UNSIGNED SMALLINT");
    case T::LargeInteger:
        return QStringLiteral("BIGINT");
    case T::Float:
        return QStringLiteral("DOUBLE");
    case T::Logical:
        return QStringLiteral("BOOLEAN");
    case T::String:
        return QStringLiteral("VARCHAR(%1)").arg(column.width);
    case T::Memo:
        return QStringLiteral("TEXT");
    }
    return {};
}

QString ColumnDefinition(const Column &column, SqlDialect dialect)
{
    // For TEST_TIME this gives "TEST_TIME" VARCHAR(16) NOT NULL, and for LOSS_INTERVAL it gives
    // "LOSS_INTERVAL" INTEGER DEFAULT 3.
    QString def = QuoteName(column.name) + QLatin1Char(' ') + SqlType(column, dialect);
    if (column.required)
        def += QStringLiteral(" NOT NULL");
    if (!column.defaultValue.isNull())
        def += QStringLiteral(" DEFAULT ") + sqlLiteral(column.defaultValue, column.type);
    return def;
}

QString CreateTableSql(const Table &table, int columnCount, SqlDialect dialect)
{
    // A negative count takes every column. A smaller count takes only the first ones, e.g. 13 for
    // WirelessPeripherals1's upgradeCreateColumns.
    const int count = columnCount < 0 ? int(table.columns.size()) : columnCount;
    QStringList defs;
    for (int i = 0; i < count; ++i)
        defs << ColumnDefinition(table.columns.at(i), dialect);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(QuoteName(table.name), defs.join(QStringLiteral(", ")));
}

QString CreateIndexSql(const Table &table)
{
    // Only per-customer tables get an index, one on CUSTOMER_ID; for the others an empty string is
    // returned.
    if (!table.perCustomer)
        return {};
    return QStringLiteral("CREATE INDEX %1 ON %2 (\"CUSTOMER_ID\")")
        .arg(QuoteName(CustomerIndexName(table)), QuoteName(table.name));
}

const QStringList &CustomerSearchColumns()
{
    static const QStringList columns = {"LASTNAME", "FIRSTNAME", "ADDRESS", "TOWN", "ZIPCODE", "OCCUPATION", "EMAIL",
                                        "CODE", "FAX", "PHONE1", "PHONE2", "MOBILE", "PANELPHONE"};
    return columns;
}

QString SearchKeyExpression(const QString &column)
{
    // delvo_search_key is not a standard SQL function, so the connection has to define it before
    // this expression is used.
    return QStringLiteral("delvo_search_key(%1)").arg(QuoteName(column));
}

QString SearchIndexName(const QString &column)
{
    // One index name per search column, e.g. CustomersSearch_LASTNAME; the column name is not
    // quoted here.
    return QStringLiteral("CustomersSearch_") + column;
}

}  // namespace delvo
