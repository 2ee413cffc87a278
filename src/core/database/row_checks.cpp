/*
 * Checks values bound for the database in two steps: first against the column's declared type and
 * width, then against the rule of the page that edits the column. Rules() builds a list of Check
 * closures once, from small factories such as oneOf, range, digitCode and timeOfDay. An empty
 * string from a Check means the value passes. CheckRows walks rows and columns and calls
 * CheckValue, which runs CheckColumnType and, only when that passes, CheckColumnRule.
 * CheckColumnRule applies the first Rule naming both the table and the column. RuleSet::Panel
 * swaps in a rule's wider panel check where one is given, and lets the programming tables' text
 * keep control bytes.
 */
#include "core/database/row_checks.h"

#include <QMetaType>
#include <QRegularExpression>

#include <functional>

#include "core/database/schema.h"
#include "core/areas/access.h"
#include "core/areas/codes.h"
#include "core/areas/encoder.h"
#include "core/areas/events_phones.h"
#include "core/programming/packing.h"
#include "core/programming/panel_text.h"
#include "core/areas/parameters.h"
#include "core/areas/pgm.h"
#include "core/areas/phones.h"
#include "core/areas/times.h"
#include "core/areas/wireless.h"
#include "core/areas/zone_descriptions.h"
#include "core/areas/zones.h"

namespace delvo {

namespace {

// One page rule: the fault of a value (empty: it passes), given its row and the row's position.
using Check = std::function<QString(const QVariant &value, const Row &row, int index)>;

// A rule covers every pairing of a name in tables with a name in columns. CheckColumnRule stops at
// the first rule that matches both, so an earlier entry shadows any later entry for the same table
// and column.
struct Rule {
    QStringList tables;
    QStringList columns;
    Check check;  // the page's rule
    Check panel;  // what the panel can hold, where that is more than the page takes; empty: the same
};

using ListFn = const QStringList &(*)();

// Judges the variant's stored type, not its content. A QString "12" or a double 12.0 is not
// integral, so integer columns must arrive as integer variants. Bool and char types also give
// false.
bool isIntegral(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Float columns take any integral type as well as double and float; text that looks like a number
// still fails.
bool isNumber(const QVariant &value)
{
    return isIntegral(value) || value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float;
}

// A choice stored as its text: one of the list's texts, or empty (what a Get stores for a value
// the list has no entry for).
Check oneOf(std::initializer_list<ListFn> lists)
{
    // The getters are kept, not copies of their lists, so each call of the check asks them again
    // for the current texts.
    const QList<ListFn> all(lists);
    return [all](const QVariant &value, const Row &, int) {
        // Null and empty both become an empty string here, so a missing choice passes this rule.
        // Whether the value may be missing is decided only by the column's required flag in
        // CheckColumnType.
        const QString text = value.toString();
        if (text.isEmpty())
            return QString();
        // With several lists (the panic button type takes two), a text found in any one of them
        // passes.
        for (ListFn list : all)
            if (list().contains(text))
                return QString();
        return QStringLiteral("\"%1\" is not one of the list's texts").arg(text);
    };
}

Check range(qint64 low, qint64 high)
{
    // Null passes. Any other value is compared as a double with both bounds inclusive: range(1,
    // 99) takes 1 and 99, and for 0 it reports "0 is outside 1 to 99".
    return [low, high](const QVariant &value, const Row &, int) {
        if (value.isNull())
            return QString();
        const double v = value.toDouble();
        if (v < double(low) || v > double(high))
            return QStringLiteral("%1 is outside %2 to %3").arg(value.toString()).arg(low).arg(high);
        return QString();
    };
}

// A code typed as digits: decimal (0-9) or hexadecimal (0-9, A-F), of minLength to maxLength
// digits, or empty when allowed.
Check digitCode(int minLength, int maxLength, bool hex, bool allowEmpty)
{
    const QString digits = hex ? QStringLiteral("[0-9A-Fa-f]") : QStringLiteral("[0-9]");
    // The anchors make the whole text match, not just a part of it. digitCode(4, 6, false, true)
    // builds ^[0-9]{4,6}$, so "1234" and "123456" pass while "123" and "12a4" fail.
    const QRegularExpression re(QStringLiteral("^%1{%2,%3}$").arg(digits).arg(minLength).arg(maxLength));
    return [=](const QVariant &value, const Row &, int) {
        const QString text = value.toString();
        // Emptiness is tested before the pattern, because a minimum length of 1 or more would
        // otherwise reject an allowed empty code.
        if (text.isEmpty())
            return allowEmpty ? QString() : QStringLiteral("must not be empty");
        if (re.match(text).hasMatch())
            return QString();
        // Names one length when both bounds agree. digitCode(4, 4, true, false) reports "is not 4
        // hexadecimal digits", and digitCode(1, 2, true, true) reports "1 to 2".
        const QString length = minLength == maxLength ? QString::number(minLength)
                                                      : QStringLiteral("%1 to %2").arg(minLength).arg(maxLength);
        return QStringLiteral("\"%1\" is not %2 %3 digits").arg(text, length, hex ? QStringLiteral("hexadecimal")
                                                                                   : QStringLiteral("decimal"));
    };
}

// Counts QString units, so one Greek letter counts as one character; a null value becomes an empty
// string and passes.
Check maxLength(int length)
{
    return [length](const QVariant &value, const Row &, int) {
        if (value.toString().size() > length)
            return QStringLiteral("longer than %1 characters").arg(length);
        return QString();
    };
}

// A time of day ("H:mm" or "H:mm:ss"); empty is accepted while the row's enable column is off.
Check timeOfDay(const QString &enableColumn)
{
    return [enableColumn](const QVariant &value, const Row &row, int) {
        const QString text = value.toString();
        // An empty enableColumn (the encoder's test time) makes the time always enabled, so an
        // empty text fails there. Otherwise the same row's flag decides: with AUTO_ARM_ENABLE
        // false, an empty AUTO_ARM_TIME passes. A non-empty text is still parsed even when its
        // flag is off.
        const bool enabled = enableColumn.isEmpty() || row.value(enableColumn).toBool();
        if (text.isEmpty() && !enabled)
            return QString();
        if (!ParseTimeOfDay(text))
            return QStringLiteral("\"%1\" is not a time of day").arg(text);
        return QString();
    };
}

// The master code (the first row) can never be empty.
Check userCode()
{
    // Rows after the first take 4 to 6 decimal digits or nothing. index is the 0-based place in
    // the rows handed to CheckRows, so the master rule applies to whichever row comes first there.
    const Check digits = digitCode(4, 6, false, true);
    return [digits](const QVariant &value, const Row &row, int index) {
        if (index == 0 && value.toString().isEmpty())
            return QStringLiteral("the master code must not be empty");
        return digits(value, row, index);
    };
}

// A phone number: digits and at most one comma, never first; 18 characters, 17 with slow dialling.
Check phoneNumber(const QString &slowColumn)
{
    // The whole group is optional, so an empty number passes. "21,5" and "21," pass, while ",21"
    // and "21,5,6" fail.
    static const QRegularExpression re(QStringLiteral("^([0-9]+(,[0-9]*)?)?$"));
    return [slowColumn](const QVariant &value, const Row &row, int) {
        const QString text = value.toString();
        if (!re.match(text).hasMatch())
            return QStringLiteral("\"%1\" is not digits with at most one comma after the first digit").arg(text);
        // The length limit comes from the same row's slow-dialling flag through PhoneMaxLength, so
        // switching that flag on can make a stored number too long.
        const int max = PhoneMaxLength(row.value(slowColumn).toBool());
        if (text.size() > max)
            return QStringLiteral("longer than %1 characters").arg(max);
        return QString();
    };
}

// Digits as a Get reads a code's nibbles: each nibble's number, so a nibble above 9 gives two
// digits; at most `length` digits, empty allowed.
Check nibbleNumbers(int length)
{
    // Unlike digitCode, this has no lower length and no hexadecimal digits, and empty always
    // passes.
    const QRegularExpression re(QStringLiteral("^[0-9]{0,%1}$").arg(length));
    return [re, length](const QVariant &value, const Row &, int) {
        const QString text = value.toString();
        return re.match(text).hasMatch() ? QString()
                                         : QStringLiteral("\"%1\" is not at most %2 decimal digits").arg(text).arg(length);
    };
}

// A byte written as its decimal number ("00" to "255"), or empty.
Check byteText()
{
    // At most three digits are matched before toInt runs, so the number stays small. "255" and
    // "007" pass, "256" fails.
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,3}$"));
    return [](const QVariant &value, const Row &, int) {
        const QString text = value.toString();
        if (text.isEmpty() || (re.match(text).hasMatch() && text.toInt() <= 255))
            return QString();
        return QStringLiteral("\"%1\" is not a number 0 to 255").arg(text);
    };
}

// A zone description: one of the presets, or a free text the keypad can show (16 characters).
Check zoneDescription()
{
    return [](const QVariant &value, const Row &, int) {
        const QString text = value.toString();
        // A preset longer than kZoneDescriptionLength still passes, and any text up to that length
        // passes whether or not it is a preset.
        if (ZoneDescriptionPresets().contains(text) || text.size() <= kZoneDescriptionLength)
            return QString();
        return QStringLiteral("neither a preset nor at most %1 characters").arg(kZoneDescriptionLength);
    };
}

// A TCP port: empty, or 1 to 65535 in at most five digits.
Check portText()
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,5}$"));
    return [](const QVariant &value, const Row &, int) {
        const QString text = value.toString();
        if (text.isEmpty())
            return QString();
        // The five-digit limit keeps toInt within range. "0" and "65536" fail, while "00080"
        // passes as 80.
        if (!re.match(text).hasMatch() || text.toInt() < 1 || text.toInt() > 65535)
            return QStringLiteral("\"%1\" is not a port 1 to 65535").arg(text);
        return QString();
    };
}

// Names built from a pattern: "PS_#_OUTPUT_#" with # running over the given numbers.
QStringList expand(const QString &pattern, const QList<int> &first, const QList<int> &second = {})
{
    // Fills the leftmost # with each number of first, then the next # with each number of second.
    // expand("STATION#_IP#", span(1, 2), span(1, 2)) gives STATION1_IP1, STATION1_IP2,
    // STATION2_IP1 and STATION2_IP2. Without a second list only one # is filled.
    QStringList names;
    for (int a : first) {
        const QString once = QString(pattern).replace(pattern.indexOf(QLatin1Char('#')), 1, QString::number(a));
        if (second.isEmpty()) {
            names << once;
            continue;
        }
        for (int b : second)
            names << QString(once).replace(once.indexOf(QLatin1Char('#')), 1, QString::number(b));
    }
    return names;
}

// Inclusive at both ends, so span(1, 4) gives 1, 2, 3, 4; a from above to gives an empty list.
QList<int> span(int from, int to)
{
    QList<int> n;
    for (int i = from; i <= to; ++i)
        n << i;
    return n;
}

const QList<Rule> &Rules()
{
    // Built once, on the first call, in a function-local static; every later call shares the same
    // list. Because CheckColumnRule searches it in order, the order of entries below decides which
    // rule wins when two name the same place.
    static const QList<Rule> rules = [] {
        const QStringList zoneTables{QLatin1String(kZonesTable), QLatin1String(kExpansion1Table), QLatin1String(kZonesLumenTable)};
        const QStringList timesTables{QLatin1String(kTimesPart1Table), QLatin1String(kTimesPart2Table)};
        // What one byte of the panel holds, where a page takes less.
        const Check byte = range(0, 255);
        QList<Rule> r{
            // Customers (customers page): a customer is known by its last name.
            {{"Customers"}, {"LASTNAME"}, [](const QVariant &value, const Row &, int) {
                 // Fails only for null or text of nothing but whitespace; length and characters
                 // are left to CheckColumnType.
                 return value.isNull() || value.toString().trimmed().isEmpty() ? QStringLiteral("a last name is required")
                                                                                : QString();
             }},
            // Codes (codes page).
            {{"Codes"}, {QLatin1String(CodesColumn::Code)}, userCode(), nibbleNumbers(12)},  // six nibbles
            {{"Codes"}, {QLatin1String(CodesColumn::Level)}, oneOf({&CodeLevelTexts})},
            {{"Codes"}, {QLatin1String(CodesColumn::BelongPart)}, range(0, 2), range(0, 15)},
            {{"Technician"}, {QLatin1String(CodesColumn::TechnicianCode), QLatin1String(CodesColumn::DefaultCode)}, digitCode(4, 4, false, false), digitCode(4, 4, true, false)},
            {{"Technician"}, {QLatin1String(CodesColumn::QuickArmDigit)}, digitCode(1, 1, false, true), digitCode(1, 2, true, true)},
            // Access settings.
            {{"Downloading"}, {QLatin1String(AccessColumn::DeviceCode), QLatin1String(AccessColumn::AccessCode)}, digitCode(4, 4, true, false)},
            {{"Downloading"}, {QLatin1String(AccessColumn::CallBackCode)}, digitCode(4, 4, true, true)},
            {{"Downloading"}, {QLatin1String(AccessColumn::Rings)}, range(0, 99), byte},
            // Parameters.
            {{QLatin1String(kParametersTable)}, {QLatin1String(ParametersColumn::DeviceType)}, oneOf({&DeviceTypeTexts})},
            {{QLatin1String(kParametersTable)}, {QLatin1String(ParametersColumn::AlarmType)}, oneOf({&AlarmTypeTexts})},
            {{QLatin1String(kParametersTable)}, {QLatin1String(ParametersColumn::ArmOpenZonesAction)}, oneOf({&ArmOpenZonesActionTexts})},
            {{QLatin1String(kParametersTable)}, {QLatin1String(ParametersColumn::DialMode)}, oneOf({&DialModeTexts})},
            {{QLatin1String(kParametersTable)}, {QLatin1String(ParametersColumn::LineAlarmType)}, oneOf({&LineAlarmTypeTexts})},
            {{QLatin1String(kParametersTable)}, {QLatin1String(ParametersColumn::ZoneDeactivateNumber)}, range(0, kZoneDeactivateMax), byte},
            {{QLatin1String(kParametersTable)}, {QLatin1String(ParametersColumn::LineFaultDelay), QLatin1String(ParametersColumn::MainsFaultDelay)}, range(kFaultDelayMin, kFaultDelayMax), byte},
            {{QLatin1String(kParametersTable)}, {QLatin1String(ParametersColumn::DisplayMessage)}, maxLength(kDisplayMessageSize)},
            // Times.
            {timesTables, {QLatin1String(TimesColumn::ExitInterval)}, range(0, kTimesByteMax)},
            {timesTables, {QLatin1String(TimesColumn::AutoArmTime)}, timeOfDay(QLatin1String(TimesColumn::AutoArmEnable))},
            {timesTables, {QLatin1String(TimesColumn::AutoDisarmTime)}, timeOfDay(QLatin1String(TimesColumn::AutoDisarmEnable))},
            {timesTables, {QLatin1String(TimesColumn::AutoDisarmDays)}, range(0, 127), byte},
            {{QLatin1String(kTimesPart1Table)}, {QLatin1String(TimesColumn::GeneralAlarmDuration), QLatin1String(TimesColumn::FireZonesAlarmDuration)}, range(0, kTimesMinutesMax), byte},
            {{QLatin1String(kTimesPart1Table)}, {QLatin1String(TimesColumn::Zones24AlarmDuration)}, range(0, kTimesByteMax)},
            // Zones.
            {zoneTables, {QLatin1String(ZonesColumn::Type)}, oneOf({&ZoneTypeTexts})},
            {zoneTables, {QLatin1String(ZonesColumn::Termination)}, oneOf({&TerminationTexts})},
            {zoneTables, {QLatin1String(ZonesColumn::Dialler)}, oneOf({&DiallerTexts})},
            {zoneTables, {QLatin1String(ZonesColumn::Restore)}, oneOf({&RestoreTexts})},
            {zoneTables, {QLatin1String(ZonesColumn::Delay)}, range(0, 99), byte},
            {zoneTables, {QLatin1String(ZonesColumn::Description)}, zoneDescription()},
            {zoneTables, {QLatin1String(ZonesColumn::Code)}, [](const QVariant &value, const Row &, int) {
                 // On the page only "01" to "09" and "10" pass, each exactly two characters. The
                 // panel rule, byteText, takes any stored number 0 to 255.
                 static const QRegularExpression re(QStringLiteral("^(0[1-9]|10)$"));
                 const QString text = value.toString();
                 return text.isEmpty() || re.match(text).hasMatch()
                            ? QString()
                            : QStringLiteral("\"%1\" is not an alarm code 01 to 10").arg(text);
             }, byteText()},
            // Programmable outputs.
            {{"PGM"}, {"TYPE"}, oneOf({&PgmTypeTexts})},
            {{"PGM"}, {"OUTPUT"}, oneOf({&PgmOutputTexts})},
            {{"PGM"}, {"REASON"}, oneOf({&PgmReasonTexts})},
            {{"PGM"}, {"REASON_NUMBER", "INTERVAL"}, range(0, 99), byte},
            // Reporting encoder.
            {{"EncoderParameters"}, {"CENTRAL_STATIONS"}, range(1, 2), byte},
            {{"EncoderParameters"}, {"ATTEMPTS"}, range(1, 99), byte},
            {{"EncoderParameters"}, {"FORMAT_A", "FORMAT_B"}, oneOf({&ReportFormatTexts})},
            {{"EncoderParameters"}, {"TEST_DAYS"}, range(0, 99), byte},
            {{"EncoderParameters"}, {"PER_HOURS"}, range(1, 23), byte},
            {{"EncoderParameters"}, {"TEST_TIME"}, timeOfDay(QString())},
            {{"EncoderParameters"}, CustomerCodeColumns(), digitCode(kCustomerCodeDigits, kCustomerCodeDigits, true, true)},
            {{"EncoderParameters"}, {"TEST_CODE_CONTACT_ID_A", "TEST_CODE_CONTACT_ID_B"}, range(0, kTestCodeMax)},
            {{"Encoder"}, {"CODE"}, digitCode(2, 2, true, true)},
            // SMS notification.
            {{"SMSLanguage"}, SmsLanguageColumns(), oneOf({&SmsLanguageTexts})},
            // Wireless peripherals and receiver.
            {{"WirelessPeripherals1"}, {"TYPE"}, oneOf({&WirelessTypeTexts})},
            {{"WirelessPeripherals1"}, {"PANIC_BUTTON_TYPE"}, oneOf({&RemotePanicTexts, &PanicButtonTexts})},
            {{"WirelessPeripherals1"}, expand(QStringLiteral("SOUND_TYPE_PART_#"), span(1, 4)), oneOf({&SirenSoundTexts})},
            {{"WirelessPeripherals1"}, {"SIREN_FLASH"}, oneOf({&SirenFlashTexts})},
            {{"WirelessPeripherals1"}, {"MAGNETIC_IO_1_TYPE", "MAGNETIC_IO_2_TYPE"}, oneOf({&TerminalTypeTexts})},
            {{"WirelessPeripherals1"},
             {"MAGNETIC_IO_1_CORRESPONDENCE_TYPE", "MAGNETIC_IO_2_CORRESPONDENCE_TYPE"},
             oneOf({&TerminalCorrespondenceTexts})},
            {{"WirelessPeripherals1"}, {"PGM1", "PGM2", "REMOTE_PANIC_BUTTON_PGM"}, range(0, 12), byte},
            {{"WirelessPeripherals1"}, {"LOSS_INTERVAL"}, range(0, 99), byte},
            {{"WirelessPeripherals1"}, {"SOUND_LEVEL"}, range(1, 3), range(1, 256)},
            {{"WirelessPeripherals1"}, {"ZONE_PART", "SHOCK_SENSOR_SENSITIVITY"}, range(0, 255)},
            {{"WirelessReceiver1"}, {"JAMMING_OPTIONS"}, oneOf({&JammingTexts})},
            {{"WirelessReceiver1"}, {"PERIPHERAL_LOSS_OPTIONS"}, oneOf({&PeripheralLossTexts})},
            {{"WirelessReceiver1"}, {"JAMMING_INTERVAL"}, range(3, 30)},
            // New customers get 5 hours, below the page's 6; the panel takes any byte.
            {{"WirelessReceiver1"}, {"PERIPHERAL_LOSS_INTERVAL"}, range(0, 255)},
            // TCP/IP module.
            {{"Tcp"}, expand(QStringLiteral("STATION#_IP#"), span(1, 2), span(1, 2)), maxLength(32)},
            {{"Tcp"}, expand(QStringLiteral("STATION#_IP#_PORT"), span(1, 2), span(1, 2)), portText()},
            {{"Tcp"}, expand(QStringLiteral("STATION#_IP#_PROTOCOL"), span(1, 2), span(1, 2)), range(0, 1)},
            {{"Tcp"}, expand(QStringLiteral("STATION#_TEST_HOURS"), span(1, 2)) + expand(QStringLiteral("STATION#_TEST_MINUTES"), span(1, 2)),
             range(0, 255)},
            {{"Tcp"}, {"STATION1_ENCRYPTION_KEY", "STATION2_ENCRYPTION_KEY"}, digitCode(32, 32, true, false)},
            {{"Tcp"}, {"SIM_APN"}, maxLength(29)},
            {{"Tcp"}, {"SIM_USER_NAME", "SIM_PASSWORD"}, maxLength(19)},
            // Bus power supplies.
            {{"PowerSupplies"}, expand(QStringLiteral("PS_#_MAX_CURRENT_#"), span(1, 4), span(1, 5)), range(0, 3000)},
            {{"PowerSupplies"}, expand(QStringLiteral("PS_#_POWER_LOSS_INTERVAL"), span(1, 4)), range(1, 99)},
        };
        // A Get reads each of a number's nibbles as its decimal number: a nibble above 11 gives two
        // digits, so a stored number may hold up to twice the digits a person may type.
        static const QRegularExpression phoneNibbles(QStringLiteral("^[0-9,]{0,%1}$").arg(2 * PhoneMaxLength(false)));
        // The panel rule for phone numbers takes digits and commas in any order, up to twice the
        // normal limit. It does not check where the comma sits or read the slow-dialling flag.
        const Check storedPhone = [](const QVariant &value, const Row &, int) {
            const QString text = value.toString();
            return phoneNibbles.match(text).hasMatch()
                       ? QString()
                       : QStringLiteral("\"%1\" is not at most %2 digits and commas").arg(text).arg(2 * PhoneMaxLength(false));
        };
        // One rule per phone slot, appended after the fixed list. Each pairs the slot's number
        // column with its own slow column for the page rule.
        for (const PhoneSlot &slot : PhoneSlots())
            r.append({{"Phones"}, {slot.numberColumn}, phoneNumber(slot.slowColumn), storedPhone});
        return r;
    }();
    return rules;
}

}  // namespace

// Example: table "Zones", row 3, column "TYPE" gives "Zones row 3, column TYPE: " followed by the
// message. Row 0 drops the row part, and an empty column drops the column part.
QString RowProblem::text() const
{
    if (table.isEmpty() && column.isEmpty())
        return message;  // the document as a whole
    QString where = table;
    if (row > 0)
        where += QStringLiteral(" row %1").arg(row);
    if (!column.isEmpty())
        where += QStringLiteral(", column %1").arg(column);
    return where + QStringLiteral(": ") + message;
}

QString CheckColumnType(const Column &column, const QVariant &value, bool panelText)
{
    // Null is handled before the type switch. A null value therefore passes every column that is
    // not required, whatever its type, and then still goes on to the column's rule.
    if (value.isNull())
        return column.required ? QStringLiteral("a value is required") : QString();
    switch (column.type) {
    case ColumnType::Logical:
        if (value.metaType().id() != QMetaType::Bool)
            return QStringLiteral("must be true or false");
        return QString();
    case ColumnType::AutoIncrement:
    case ColumnType::Integer:
    case ColumnType::Word:
    case ColumnType::LargeInteger: {
        if (!isIntegral(value))
            return QStringLiteral("must be a whole number");
        const qint64 v = value.toLongLong();
        // Word spans 0 to 65535, LargeInteger the whole qint64 range, and the other integer types
        // the qint32 range. For example, 70000 fails a Word column with "70000 does not fit the
        // column" but fits Integer.
        const qint64 low = column.type == ColumnType::Word ? 0 : column.type == ColumnType::LargeInteger
                                                                     ? std::numeric_limits<qint64>::min()
                                                                     : std::numeric_limits<qint32>::min();
        const qint64 high = column.type == ColumnType::Word ? 65535 : column.type == ColumnType::LargeInteger
                                                                          ? std::numeric_limits<qint64>::max()
                                                                          : std::numeric_limits<qint32>::max();
        if (v < low || v > high)
            return QStringLiteral("%1 does not fit the column").arg(v);
        return QString();
    }
    case ColumnType::Float:
        return isNumber(value) ? QString() : QStringLiteral("must be a number");
    case ColumnType::String:
    case ColumnType::Memo:
        break;
    }
    // Only String and Memo reach this point, and they take QString variants only; a number is not
    // turned into text.
    if (value.metaType().id() != QMetaType::QString)
        return QStringLiteral("must be text");
    const QString text = value.toString();
    // String columns use their schema width and memo columns kMemoMaxChars. Length is checked
    // before the required test, so an over-long text reports its length first.
    const int width = column.type == ColumnType::String ? column.width : kMemoMaxChars;
    if (text.size() > width)
        return QStringLiteral("longer than %1 characters").arg(width);
    if (column.required && text.trimmed().isEmpty())
        return QStringLiteral("a value is required");
    for (const QChar ch : text) {
        // Control characters would reach a terminal or a panel as commands; notes keep their
        // line ends and tabs.
        const char16_t c = ch.unicode();
        const bool lineEnd = c == u'\n' || c == u'\r' || c == u'\t';
        // Covers C0 controls, DEL and C1 controls. With panelText any of them passes; in a memo
        // only line feed, carriage return and tab do. A control that passes skips the code-page
        // test below.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
            if (!(column.type == ColumnType::Memo && lineEnd) && !panelText)
                return QStringLiteral("the control character U+%1 is not allowed")
                    .arg(QString::number(c, 16).toUpper().rightJustified(4, QLatin1Char('0')));
            continue;
        }
        // A character code page 1253 cannot hold comes back as '?'. A '?' result therefore means
        // the character would be lost, except when the character was '?' itself.
        if (ch != QLatin1Char('?') && CharToCodePage1253(ch) == '?')
            return QStringLiteral("the character '%1' cannot be stored").arg(ch);
    }
    return QString();
}

QString CheckColumnRule(const QString &table, const QString &column, const QVariant &value, const Row &row,
                        int rowIndex, RuleSet set)
{
    // Searches the rules in list order, so the first match wins. Panel falls back to the page
    // check for rules that give no panel check.
    for (const Rule &rule : Rules())
        if (rule.tables.contains(table) && rule.columns.contains(column))
            return (set == RuleSet::Panel && rule.panel ? rule.panel : rule.check)(value, row, rowIndex);
    return QString();
}

QString CheckValue(const Table &table, const Column &column, const QVariant &value, const Row &row, int rowIndex,
                   RuleSet set)
{
    // The programming tables hold the panel's own text; the customer's record is the person's.
    const bool panelText = set == RuleSet::Panel && table.perCustomer;
    // The rule runs only when the type check passes, so a rule sees a value of the column's type,
    // or a null one when the column is not required.
    const QString fault = CheckColumnType(column, value, panelText);
    return fault.isEmpty() ? CheckColumnRule(table.name, column.name, value, row, rowIndex, set) : fault;
}

std::optional<RowProblem> CheckRows(const Table &table, const Rows &rows, RuleSet set)
{
    // Returns at the first fault found. The reported row is i + 1, so the first row is row 1,
    // while the rules themselves get the 0-based i.
    for (int i = 0; i < rows.size(); ++i) {
        const Row &row = rows.at(i);
        for (const Column &column : table.columns) {
            // Columns a row does not carry are skipped rather than reported, so a partial row is
            // checked only on what it holds. Auto-increment keys and a per-customer table's
            // CUSTOMER_ID are never checked.
            if (!row.contains(column.name) || column.type == ColumnType::AutoIncrement
                || (table.perCustomer && column.name == QLatin1String("CUSTOMER_ID")))
                continue;
            const QString fault = CheckValue(table, column, row.value(column.name), row, i, set);
            if (!fault.isEmpty())
                return RowProblem{table.name, i + 1, column.name, fault};
        }
    }
    return std::nullopt;
}

}  // namespace delvo
