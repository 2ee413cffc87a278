/*
 * Turns the customer's table and column names into the Greek captions the pages show, and stored
 * values into the text a cell shows. FieldCaption is the entry point for columns. It tries an
 * exact "Table.COLUMN" caption, then one under the table's family name, then the row-number
 * columns, then name patterns for phones, stations, power supplies and SMS channels. Failing all
 * of these, it returns the column name unchanged. The caption tables are function-local statics
 * built on first use and only read afterwards. AreaPageCaption and TableCaption look names up in
 * fixed tables of their own, and ShownValue and SecretMask give cell text.
 */
#include "core/programming/captions.h"

#include <QHash>
#include <QRegularExpression>

namespace delvo {

namespace {

QString u8(const char *text)
{
    // The Greek literals in this file are UTF-8, so every caption goes through fromUtf8 rather
    // than Latin-1.
    return QString::fromUtf8(text);
}

// The columns that tell rows of one customer apart, and how the pages call them.
const QHash<QString, QString> &numberColumnsTable()
{
    // Keyed by the bare column name, with no table prefix, so a column such as CODE_NUMBER gets
    // the same caption in every table. CODE_NUMBER and SERIAL share one caption.
    static const QHash<QString, QString> columns{
        {QStringLiteral("CODE_NUMBER"), u8("Αριθμός κωδικού")},
        {QStringLiteral("ZONE_NUMBER"), u8("Αριθμός ζώνης")},
        {QStringLiteral("NUMBER"), u8("Αριθμός PGM")},
        {QStringLiteral("SERIAL"), u8("Αριθμός κωδικού")},
        {QStringLiteral("PERIPHERAL_NUMBER"), u8("Αριθμός περιφερειακού")},
        {QStringLiteral("EVENT_NUMBER"), u8("Αριθμός συμβάντος")},
    };
    return columns;
}

// Column captions as the pages show them, by "Table.COLUMN" or, for columns named alike in every
// table of an area, by "COLUMN".
const QHash<QString, QString> &captions()
{
    // Keys are either a real table name or a family name from family(), such as "ZONE", "TIMES" or
    // "EVENTS", followed by the column. For example, column TYPE of table Zones misses
    // "Zones.TYPE" and is found as "ZONE.TYPE", while table PGM finds "PGM.TYPE" directly.
    static const QHash<QString, QString> table{
        {QStringLiteral("Codes.CODE"), u8("Κωδικός")},
        {QStringLiteral("Codes.CODE_LEVEL"), u8("Επίπεδο κωδικού")},
        {QStringLiteral("Codes.TIME_DATE"), u8("Αλλαγή ώρας-ημερομηνίας Αυτόματη όπλιση-αφόπλιση")},
        {QStringLiteral("Codes.CHANGE_CODE"), u8("Αλλαγή κωδικών")},
        {QStringLiteral("Codes.CHANGE_PART"), u8("Αλλαγή τμήματος")},
        {QStringLiteral("Codes.BYPASS_ZONES"), u8("Παράκαμψη ζωνών")},
        {QStringLiteral("Codes.BELONG_PART"), u8("Τμήμα που ανήκει")},
        {QStringLiteral("Codes.CONTROL_PART1"), u8("Τμήματα που ελέγχει 1")},
        {QStringLiteral("Codes.CONTROL_PART2"), u8("Τμήματα που ελέγχει 2")},
        {QStringLiteral("Technician.TECHNICIAN_CODE"), u8("Κωδικός τεχνικού")},
        {QStringLiteral("Technician.QUICK_ARM_DIGIT"), u8("Ψηφίο γρήγορης όπλισης")},
        {QStringLiteral("Technician.DEFAULT_CODE"), u8("Default κωδικός")},
        {QStringLiteral("Downloading.DEVICE_CODE"), u8("Κώδικας πίνακα")},
        {QStringLiteral("Downloading.ACCESS_CODE"), u8("Κωδικός πρόσβασης")},
        {QStringLiteral("Downloading.CALLBACK_CODE"), u8("Κωδικός παράκαμψης callback")},
        {QStringLiteral("Downloading.AUTOANSWER_BYPASS"), u8("Παράκαμψη αυτόματου τηλεφωνητή")},
        {QStringLiteral("Downloading.RINGS"), u8("Αριθμός κουδουνισμάτων")},
        {QStringLiteral("Encoder.DESCRIPTION"), u8("Περιγραφή συμβάντος")},
        {QStringLiteral("Encoder.CODE"), u8("Κωδικός")},
        {QStringLiteral("PGM.TYPE"), u8("Τύπος")},
        {QStringLiteral("PGM.OUTPUT"), u8("Έξοδος σε ηρεμία")},
        {QStringLiteral("PGM.REASON"), u8("Παράμετρος")},
        {QStringLiteral("PGM.REASON_NUMBER"), u8("Παράμετρος (αριθμός)")},
        {QStringLiteral("PGM.INTERVAL"), u8("Χρόνος")},
        {QStringLiteral("ZONE.TYPE"), u8("Τύπος ζώνης")},
        {QStringLiteral("ZONE.DESCRIPTION"), u8("Περιγραφή ζώνης")},
        {QStringLiteral("ZONE.ON_OFF"), u8("Ζώνη εντός/εκτός")},
        {QStringLiteral("ZONE.BELL"), u8("Ενεργοποίηση κουδουνιού")},
        {QStringLiteral("ZONE.DELAY"), u8("Χρόνος εισόδου")},
        {QStringLiteral("ZONE.TERMINATION"), u8("Τερματισμός ζώνης")},
        {QStringLiteral("ZONE.DIALLER"), u8("Κανάλι τηλεφωνητή")},
        {QStringLiteral("ZONE.PART1"), u8("Τμήματα που ανήκει 1")},
        {QStringLiteral("ZONE.PART2"), u8("Τμήματα που ανήκει 2")},
        {QStringLiteral("ZONE.GROUP_BYPASS"), u8("Ομαδική παράκαμψη")},
        {QStringLiteral("ZONE.AFFECT_ARMING"), u8("Ζώνες που επηρεάζουν την όπλιση")},
        {QStringLiteral("ZONE.RESTORE"), u8("Επαναφορά ζώνης")},
        {QStringLiteral("ZONE.CODE"), u8("Κωδικός συναγερμού")},
        {QStringLiteral("EVENTS.EVENT"), u8("Συμβάν")},
        {QStringLiteral("Parameters.DEVICE_TYPE"), u8("Τρόπος εκδήλωσης συναγερμού")},
        {QStringLiteral("Parameters.ARM_OPEN_ZONES_ACTION"), u8("Όπλιση με ζώνες ανοικτές")},
        {QStringLiteral("Parameters.ALARM_TYPE"), u8("Τύπος συναγερμού")},
        {QStringLiteral("Parameters.ZONE_DEACTIVATE_NUMBER"), u8("Απενεργοποίηση ζώνης μετά από συναγερμό")},
        {QStringLiteral("Parameters.AUTO_HOME"), u8("Ενεργοποίηση auto home")},
        {QStringLiteral("Parameters.AUTO_DAYLIGHT"), u8("Αυτόματη εναλλαγή θερινής ώρας")},
        {QStringLiteral("Parameters.DIAL_MODE"), u8("Τρόπος επιλογής")},
        {QStringLiteral("Parameters.WAIT_DIAL_TONE"), u8("Αναμονή σήματος πόλεως")},
        {QStringLiteral("Parameters.LINE_CHECK"), u8("Έλεγχος τηλεφωνικής γραμμής")},
        {QStringLiteral("Parameters.LINE_FAULT_DELAY"), u8("Καθυστέρηση μετάδοσης βλάβης (1..99 λεπτά)")},
        {QStringLiteral("Parameters.LINE_ALARM_TYPE"), u8("Τύπος συναγερμού διακοπής τηλ. γραμμής")},
        {QStringLiteral("Parameters.MAINS_CHECK"), u8("Έλεγχος διακοπής 220V")},
        {QStringLiteral("Parameters.MAINS_FAULT_DELAY"), u8("Καθυστέρηση μετάδοσης διακοπής 220V (1..99 λεπτά)")},
        {QStringLiteral("Parameters.DISPLAY_MESSAGE"), u8("Μήνυμα οθόνης LCD")},
        {QStringLiteral("Parameters.BELL_PART1"), u8("Κουδούνια τμημάτων: 1ο τμήμα")},
        {QStringLiteral("Parameters.BELL_PART2"), u8("Κουδούνια τμημάτων: 2ο τμήμα")},
        {QStringLiteral("TIMES.EXIT_INTERVAL"), u8("Χρόνος εξόδου (0..255 δευτ.)")},
        {QStringLiteral("TIMES.AUTO_ARM_ENABLE"), u8("Αυτόματη όπλιση")},
        {QStringLiteral("TIMES.AUTO_ARM_TIME"), u8("Ώρα αυτόματης όπλισης")},
        {QStringLiteral("TIMES.AUTO_DISARM_ENABLE"), u8("Αυτόματη αφόπλιση")},
        {QStringLiteral("TIMES.AUTO_DISARM_TIME"), u8("Ώρα αυτόματης αφόπλισης")},
        {QStringLiteral("TIMES.AUTO_DISARM_DAYS"), u8("Ημέρες αυτόματης αφόπλισης")},
        {QStringLiteral("TIMES.GENERAL_ALARM_DURATION"), u8("Διάρκεια συναγερμών: Γενική (0..99 λεπτά)")},
        {QStringLiteral("TIMES.ZONES_24_ALARM_DURATION"), u8("Διάρκεια συναγερμών: 24ωρων ζωνών (0..255 δευτερόλεπτα)")},
        {QStringLiteral("TIMES.FIREZONES_ALARM_DURATION"), u8("Διάρκεια συναγερμών: Ζώνης πυρανίχνευσης (0..99 λεπτά)")},
        {QStringLiteral("EncoderParameters.CENTRAL_STATIONS"), u8("Αριθμός σταθμών")},
        {QStringLiteral("EncoderParameters.ATTEMPTS"), u8("Προσπάθειες επικοινωνίας")},
        {QStringLiteral("EncoderParameters.FORMAT_A"), u8("Format επικοινωνίας Α' σταθμού")},
        {QStringLiteral("EncoderParameters.FORMAT_B"), u8("Format επικοινωνίας Β' σταθμού")},
        {QStringLiteral("EncoderParameters.TEST_CODE_CONTACT_ID_A"), u8("Κωδικός 24ωρου Test A' σταθμού (Contact ID)")},
        {QStringLiteral("EncoderParameters.TEST_CODE_CONTACT_ID_B"), u8("Κωδικός 24ωρου Test B' σταθμού (Contact ID)")},
        {QStringLiteral("EncoderParameters.TEST_DAYS"), u8("Ημέρες τεστ")},
        {QStringLiteral("EncoderParameters.TEST_TIME"), u8("Ώρα τεστ")},
        {QStringLiteral("EncoderParameters.PER_HOURS"), u8("Τεστ ανά ώρες")},
        {QStringLiteral("EncoderParameters.CUSTOMER_CODE_A1"), u8("Κωδικοί πελάτη - Σταθμός Α': 1ο τμήμα")},
        {QStringLiteral("EncoderParameters.CUSTOMER_CODE_A2"), u8("Κωδικοί πελάτη - Σταθμός Α': 2ο τμήμα")},
        {QStringLiteral("EncoderParameters.CUSTOMER_CODE_B1"), u8("Κωδικοί πελάτη - Σταθμός Β': 1ο τμήμα")},
        {QStringLiteral("EncoderParameters.CUSTOMER_CODE_B2"), u8("Κωδικοί πελάτη - Σταθμός Β': 2ο τμήμα")},
        {QStringLiteral("Tcp.SIM_APN"), u8("Κωδικοί GPRS: APN")},
        {QStringLiteral("Tcp.SIM_USER_NAME"), u8("Κωδικοί GPRS: Όνομα χρήστη")},
        {QStringLiteral("Tcp.SIM_PASSWORD"), u8("Κωδικοί GPRS: Κωδικός")},
        {QStringLiteral("WirelessReceiver1.TAMPER"), u8("Tamper")},
        {QStringLiteral("WirelessReceiver1.JAMMING_OPTIONS"), u8("Ενέργεια σε περίπτωση παρεμβολής")},
        {QStringLiteral("WirelessReceiver1.JAMMING_INTERVAL"), u8("Χρόνος παρεμβολής (λεπτά)")},
        {QStringLiteral("WirelessReceiver1.PERIPHERAL_LOSS_OPTIONS"), u8("Ενέργεια σε περίπτωση απώλειας περιφερειακού")},
        {QStringLiteral("WirelessReceiver1.PERIPHERAL_LOSS_INTERVAL"), u8("Χρόνος απώλειας (ώρες)")},
        {QStringLiteral("WirelessPeripherals1.ZONE_PART"), u8("Ζώνη / τμήμα / PGM που αντιστοιχεί")},
        {QStringLiteral("WirelessPeripherals1.LOSS_INTERVAL"), u8("Χρόνος απώλειας (0-99 ώρες)")},
        {QStringLiteral("WirelessPeripherals1.DESCRIPTION"), u8("Περιγραφή")},
        {QStringLiteral("WirelessPeripherals1.ON_OFF"), u8("Παράκαμψη")},
        {QStringLiteral("WirelessPeripherals1.DELETE"), u8("Διαγραφή")},
        {QStringLiteral("WirelessPeripherals1.TYPE"), u8("Τύπος")},
        {QStringLiteral("WirelessPeripherals1.TAMPER"), u8("Tamper")},
        {QStringLiteral("WirelessPeripherals1.SOUND_LEVEL"), u8("Ένταση ήχου")},
        {QStringLiteral("WirelessPeripherals1.SIREN_FLASH"), u8("Flash σειρήνας σε κατάσταση ηρεμίας")},
        {QStringLiteral("WirelessPeripherals1.PANIC_BUTTON_TYPE"), u8("Λειτουργία button πανικού")},
        {QStringLiteral("WirelessPeripherals1.PGM1"), u8("PGM ελεγχόμενο από το πλήκτρο 1")},
        {QStringLiteral("WirelessPeripherals1.PGM2"), u8("PGM ελεγχόμενο από το πλήκτρο 2")},
    };
    return table;
}

// Tables whose columns share their captions under one family name.
QString family(const QString &table)
{
    // The three zone tables share the ZONE captions.
    if (table == QLatin1String("Zones") || table == QLatin1String("Expansion1") || table == QLatin1String("ZonesLumen"))
        return QStringLiteral("ZONE");
    // Any table named TimesPart followed by anything, TimesPart1 and TimesPart2 among them, takes
    // the TIMES captions.
    if (table.startsWith(QLatin1String("TimesPart")))
        return QStringLiteral("TIMES");
    // EventsPhones1 and EventsPhones2 both take the EVENTS captions.
    if (table.startsWith(QLatin1String("EventsPhones")))
        return QStringLiteral("EVENTS");
    // Other tables are their own family, so FieldCaption's second lookup repeats its first one for
    // them.
    return table;
}

QString ordinal(const QString &digit)
{
    // Appends the Greek ordinal ending, so "2" becomes "2ο".
    return digit + u8("ο");
}

// Columns named by a pattern, one per telephone, station or power supply, as the pages name them
// by the group they sit in and their own label ("Τροφοδοτικό Νο 2: Έξοδος 3").
QString patternCaption(const QString &table, const QString &column)
{
    // Holds the match of the latest is() call; each call overwrites it, so captured() always reads
    // the pattern tried last.
    QRegularExpressionMatch m;
    auto is = [&](const char *pattern) {
        // The pattern is compiled anew on every call, and it is matched against the column name
        // only.
        m = QRegularExpression(QLatin1String(pattern)).match(column);
        return m.hasMatch();
    };
    // Maps STATION or CHANNEL with side A or B to one of four group captions; any kind other than
    // STATION counts as a channel.
    const auto phoneGroup = [](const QString &kind, const QString &side) {
        if (kind == QLatin1String("STATION"))
            return side == QLatin1String("A") ? u8("Τηλέφωνα Α' κεντρικού σταθμού") : u8("Τηλέφωνα Β' κεντρικού σταθμού");
        return side == QLatin1String("A") ? u8("Τηλέφωνα τηλεφωνητή - 1ο κανάλι") : u8("Τηλέφωνα τηλεφωνητή - 2ο κανάλι");
    };
    if (table == QLatin1String("Phones")) {
        // For example, STATION_B_PHONE_2 gives the B-station group, then ": ", then "2ο", then the
        // telephone word.
        if (is("^(STATION|CHANNEL)_([AB])_PHONE_([123])$"))
            return phoneGroup(m.captured(1), m.captured(2)) + QStringLiteral(": ") + ordinal(m.captured(3)) + u8(" Τηλέφωνο");
        // The same groups with the slow-dialling suffix, so CHANNEL_A_SLOW_1 names the first
        // channel's first telephone, slow dialling.
        if (is("^(STATION|CHANNEL)_([AB])_SLOW_([123])$"))
            return phoneGroup(m.captured(1), m.captured(2)) + QStringLiteral(": ") + ordinal(m.captured(3)) +
                   u8(" Τηλέφωνο, Αργή επιλογή");
        if (column == QLatin1String("CALLBACK_PHONE"))
            return u8("Τηλέφωνο callback");
        if (column == QLatin1String("CALLBACK_SLOW"))
            return u8("Τηλέφωνο callback, Αργή επιλογή");
    }
    if (table == QLatin1String("Tcp")) {
        // Station 1 or 2, main or alternative IP, and an optional suffix. STATION2_IP1_PORT reads
        // as station 2, main IP, port.
        if (is("^STATION([12])_IP([12])(_PORT|_ENCRYPTION|_PROTOCOL|_CHANNEL_GPRS|_CHANNEL_TCPIP)?$")) {
            // Group 1 picks the station ordinal and group 2 picks the main or the alternative IP
            // caption.
            const QString where = u8("Παράμετροι %1 σταθμού, %2: ")
                                      .arg(m.captured(1) == QLatin1String("1") ? u8("1ου") : u8("2ου"),
                                           m.captured(2) == QLatin1String("1") ? u8("Κύρια IP") : u8("Εναλλακτική IP"));
            // With no suffix, the optional group captures an empty string, and that finds the IP
            // label stored under the QString() key.
            static const QHash<QString, QString> labels{
                {QString(), QStringLiteral("IP")},
                {QStringLiteral("_PORT"), u8("Θύρα")},
                {QStringLiteral("_ENCRYPTION"), u8("Κρυπτογράφηση")},
                {QStringLiteral("_PROTOCOL"), u8("Πρωτόκολλο")},
                {QStringLiteral("_CHANNEL_GPRS"), u8("Κανάλι GPRS")},
                {QStringLiteral("_CHANNEL_TCPIP"), u8("Κανάλι TCP/IP")},
            };
            return where + labels.value(m.captured(3));
        }
        // STATION1_TEST_HOURS gives the station 1 periodic-test caption with the per-hours ending.
        if (is("^STATION([12])_TEST_(MINUTES|HOURS)$"))
            return u8("Παράμετροι %1 σταθμού, Περιοδικό τεστ (IP polling): %2")
                .arg(m.captured(1) == QLatin1String("1") ? u8("1ου") : u8("2ου"),
                     m.captured(2) == QLatin1String("MINUTES") ? u8("Ανά λεπτά") : u8("Ανά ώρες"));
        // The encryption key column has no IP part, so it is matched on its own pattern after the
        // IP pattern missed.
        if (is("^STATION([12])_ENCRYPTION_KEY$"))
            return u8("Παράμετροι %1 σταθμού: Κλειδί κρυπτογράφησης")
                .arg(m.captured(1) == QLatin1String("1") ? u8("1ου") : u8("2ου"));
    }
    // Only supplies 1 to 4 match. The supply number and the rest of the name are saved before the
    // later is() calls overwrite m.
    if (table == QLatin1String("PowerSupplies") && is("^PS_([1-4])_(.*)$")) {
        const QString supply = u8("Τροφοδοτικό Νο %1: ").arg(m.captured(1));
        const QString rest = m.captured(2);
        // PS_2_OUTPUT_3 gives "Τροφοδοτικό Νο 2: Έξοδος 3". Outputs 1 to 5 match, and captured(1)
        // now holds the output number, not the supply number.
        if (is("^PS_[1-4]_OUTPUT_([1-5])$"))
            return supply + u8("Έξοδος %1").arg(m.captured(1));
        // The maximum-current columns follow the same output numbering, 1 to 5, with the mA
        // caption.
        if (is("^PS_[1-4]_MAX_CURRENT_([1-5])$"))
            return supply + u8("Έξοδος %1, Μέγιστο ρεύμα (mA)").arg(m.captured(1));
        // The remaining supply columns are matched on the saved rest of the name, which no longer
        // needs m.
        if (rest == QLatin1String("POWER_LOSS"))
            return supply + u8("Έλεγχος διακοπής ρεύματος");
        if (rest == QLatin1String("POWER_LOSS_INTERVAL"))
            return supply + u8("Χρόνος διακοπής (λεπτά)");
        if (rest == QLatin1String("TAMPER"))
            return supply + u8("Ενεργοποίηση tamper");
    }
    // The || stops at the first side that matches, so m holds that side's match. Letter A shows as
    // channel 1 and B as channel 2, so PHONE_CHANNEL_B_3 gives channel 2, third telephone.
    if ((table == QLatin1String("SMSLanguage") && is("^CHANNEL_([AB])_PHONE_([123])$")) ||
        (table.startsWith(QLatin1String("EventsPhones")) && is("^PHONE_CHANNEL_([AB])_([123])$")))
        return u8("Κανάλι %1 - %2 Τηλέφωνο")
            .arg(m.captured(1) == QLatin1String("A") ? QStringLiteral("1") : QStringLiteral("2"), ordinal(m.captured(2)));
    // An empty text tells FieldCaption that no pattern matched, even when the table's block was
    // entered but none of its patterns fit.
    return {};
}

}  // namespace

const QHash<QString, QString> &RowNumberColumns()
{
    // Gives callers read access to the same bare-column table that FieldCaption uses as its third
    // lookup.
    return numberColumnsTable();
}

QString ShownValue(const QVariant &value)
{
    // A null value, an invalid QVariant included, shows as an empty cell.
    if (value.isNull())
        return {};
    // Booleans show as the Greek yes or no word rather than "true" or "false".
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? u8("Ναι") : u8("Όχι");
    // Every other type shows through QVariant's own string conversion.
    return value.toString();
}

QString SecretMask()
{
    // The same four bullets whatever the value, so the shown text does not carry the value's
    // length.
    return QStringLiteral("••••");
}

QString AreaPageCaption(const QString &area)
{
    static const QHash<QString, QString> pages{
        {QStringLiteral("parameters"), u8("Παράμετροι πίνακα")},
        {QStringLiteral("times"), u8("Προγραμματισμός χρόνων")},
        {QStringLiteral("zones"), u8("Προγραμματισμός ζωνών")},
        {QStringLiteral("zone-descriptions"), u8("Προγραμματισμός ζωνών")},
        {QStringLiteral("codes"), u8("Προγραμματισμός κωδικών")},
        {QStringLiteral("pgm"), u8("Προγραμματισμός PGM's")},
        {QStringLiteral("phones"), u8("Προγραμματισμός τηλεφώνων")},
        {QStringLiteral("encoder"), u8("Παράμετροι κωδικοποιητή")},
        {QStringLiteral("access"), u8("Ρυθμίσεις πρόσβασης")},
        {QStringLiteral("wireless"), u8("Ασύρματα περιφερειακά")},
        {QStringLiteral("power-supplies"), u8("Τροφοδοτικά bus")},
        {QStringLiteral("tcp-module"), u8("Ρυθμίσεις TCP/IP")},
        {QStringLiteral("sms"), u8("Ενημέρωση με SMS")},
    };
    // An area without a page caption shows its own name; "zones" and "zone-descriptions" share one
    // caption.
    return pages.value(area, area);
}

QString TableCaption(const QString &table)
{
    static const QHash<QString, QString> tables{
        {QStringLiteral("Zones"), u8("Ζώνες πίνακα Tamrin-Kestra")},
        {QStringLiteral("Expansion1"), u8("Επέκταση ζωνών")},
        {QStringLiteral("ZonesLumen"), u8("Ζώνες πίνακα Lumen")},
        {QStringLiteral("TimesPart1"), u8("1ο Τμήμα")},
        {QStringLiteral("TimesPart2"), u8("2ο Τμήμα")},
        {QStringLiteral("Codes"), u8("Κωδικοί χρηστών")},
        {QStringLiteral("Technician"), u8("Κωδικός τεχνικού")},
        {QStringLiteral("EncoderParameters"), u8("Παράμετροι κωδικοποιητή")},
        {QStringLiteral("Encoder"), u8("Κωδικοί αναφοράς")},
        {QStringLiteral("WirelessPeripherals1"), u8("Περιφερειακά")},
        {QStringLiteral("WirelessReceiver1"), u8("Δέκτης")},
        {QStringLiteral("EventsPhones1"), u8("Τμήμα 1")},
        {QStringLiteral("EventsPhones2"), u8("Τμήμα 2")},
        {QStringLiteral("SMSLanguage"), u8("Επιλογή γλώσσας SMS (κοινός προγραμματισμός για όλα τα τμήματα)")},
    };
    // An unknown table gives an empty caption, not its name.
    return tables.value(table);
}

QString FieldCaption(const QString &table, const QString &column)
{
    const QHash<QString, QString> &all = captions();
    // The exact table caption is tried first, so an entry such as "Encoder.CODE" wins over any
    // family or number-column caption.
    if (const auto it = all.constFind(table + QLatin1Char('.') + column); it != all.cend())
        return it.value();
    // Then the family entry, for example "TIMES.EXIT_INTERVAL" for table TimesPart2.
    if (const auto it = all.constFind(family(table) + QLatin1Char('.') + column); it != all.cend())
        return it.value();
    // Row-number columns come before the patterns, so ("Zones", "ZONE_NUMBER") finds its caption
    // here after both table lookups miss.
    if (const auto it = numberColumnsTable().constFind(column); it != numberColumnsTable().cend())
        return it.value();
    if (const QString caption = patternCaption(table, column); !caption.isEmpty())
        return caption;
    // With no caption anywhere, the raw column name is shown.
    return column;
}

}  // namespace delvo
