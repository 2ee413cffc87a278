#include "core/history/field_difference.h"

#include <QHash>

#include "core/database/schema.h"
#include "core/programming/area.h"

namespace delvo {

namespace {

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// The columns that tell rows of one customer apart, and how the pages call them.
const QHash<QString, QString> &numberColumns()
{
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
    if (table == QLatin1String("Zones") || table == QLatin1String("Expansion1") || table == QLatin1String("ZonesLumen"))
        return QStringLiteral("ZONE");
    if (table.startsWith(QLatin1String("EventsPhones")))
        return QStringLiteral("EVENTS");
    return table;
}

QString shown(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? u8("Ναι") : u8("Όχι");
    return value.toString();
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return a.toBool() == b.toBool();
    return a.toString() == b.toString();
}

}  // namespace

bool IsComparedField(const QString &table, const QString &column)
{
    const Table *declared = FindTable(table);
    const Column *c = declared ? declared->column(column) : nullptr;
    return column != QLatin1String("CUSTOMER_ID") && !(c && c->type == ColumnType::AutoIncrement)
           && !numberColumns().contains(column);
}

QString SecretMask()
{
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
    return pages.value(area, area);
}

QString FieldCaption(const QString &table, const QString &column)
{
    const QHash<QString, QString> &all = captions();
    if (const auto it = all.constFind(table + QLatin1Char('.') + column); it != all.cend())
        return it.value();
    if (const auto it = all.constFind(family(table) + QLatin1Char('.') + column); it != all.cend())
        return it.value();
    if (const auto it = numberColumns().constFind(column); it != numberColumns().cend())
        return it.value();
    return column;
}

QString FieldChange::describe() const
{
    QStringList where{page};
    if (!rowLabel.isEmpty())
        where << rowLabel;
    where << caption;
    if (secret)
        return where.join(QStringLiteral(", ")) + QString::fromUtf8(": άλλαξε (") + SecretMask() + QLatin1Char(')');
    return where.join(QStringLiteral(", ")) + QStringLiteral(": ") + before + QString::fromUtf8(" → ") + after;
}

AreaDifference CompareAreaRows(const AreaDescription &area, const TableSet &before, const TableSet &after)
{
    AreaDifference result;
    for (const QString &tableName : area.tables) {
        const Table *table = FindTable(tableName);
        const Rows a = before.value(tableName);
        const Rows b = after.value(tableName);
        const int rows = int(qMax(a.size(), b.size()));
        for (int r = 0; r < rows; ++r) {
            const Row ra = a.value(r);
            const Row rb = b.value(r);
            QString rowLabel;
            if (rows > 1) {
                rowLabel = QString::number(r + 1);
                for (auto it = numberColumns().cbegin(); it != numberColumns().cend(); ++it)
                    if (ra.contains(it.key()) || rb.contains(it.key())) {
                        rowLabel = it.value() + QLatin1Char(' ') + (ra.contains(it.key()) ? ra : rb).value(it.key()).toString();
                        break;
                    }
            }
            QStringList columns = ra.keys();
            for (const QString &c : rb.keys())
                if (!columns.contains(c))
                    columns << c;
            for (const QString &column : std::as_const(columns)) {
                if (!IsComparedField(tableName, column))
                    continue;
                const Column *declared = table ? table->column(column) : nullptr;
                if (sameValue(ra.value(column), rb.value(column))) {
                    ++result.equal;
                    continue;
                }
                FieldChange change;
                change.area = area.name;
                change.table = tableName;
                change.row = r;
                change.column = column;
                change.page = AreaPageCaption(area.name);
                change.rowLabel = rowLabel;
                change.caption = FieldCaption(tableName, column);
                change.secret = declared && declared->secret != Secret::None;
                change.before = change.secret ? SecretMask() : shown(ra.value(column));
                change.after = change.secret ? SecretMask() : shown(rb.value(column));
                result.changes << change;
            }
        }
    }
    return result;
}

}  // namespace delvo
