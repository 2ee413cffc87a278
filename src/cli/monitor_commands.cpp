// The live-status and event commands: status, events, arm / stay / disarm, set-clock, clear-events.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/cli.h"
#include "core/link/connection.h"
#include "core/link/exchange.h"
#include "core/monitoring/event_log.h"
#include "core/monitoring/live_status.h"

namespace delvo::cli {

namespace {

// Appended after each monitor command's own description, so --help explains the connection the
// same way for all of them.
const QString kConnectionHelp = QStringLiteral(
    "\nThe connection is the program's: the code exchange with the customer's access codes, the\n"
    "requests, then the end of the connection. The link's messages go to standard error.");

// Keeps what a refresh read.
struct CollectedStatus : StatusSink {
    // Each callback stores what it was given, so a part the refresh did not read stays empty. The
    // printers dereference status without checking, so callers test it first.
    std::optional<quint8> optionByte;
    std::optional<SystemInformation> info;
    std::optional<ModuleData> module;
    std::optional<PanelStatus> status;
    std::optional<WirelessStatus> wireless;
    void optionByteRead(quint8 byte) override { optionByte = byte; }
    void systemInformationRead(const SystemInformation &i) override { info = i; }
    void moduleDataRead(const ModuleData &d) override { module = d; }
    void statusRead(const PanelStatus &s) override { status = s; }
    void wirelessRead(const WirelessStatus &w) override { wireless = w; }
};

QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

// Gives "not in use" for an unused zone. Otherwise it gives the line state's text followed by
// whichever of violated, tamper and bypassed are set, joined by commas.
QString zoneText(const ZoneState &zone)
{
    if (!zone.inUse)
        return QStringLiteral("not in use");
    QStringList parts{ZoneLineStateTexts().at(zone.lineState)};
    if (zone.violated)
        parts.append(QStringLiteral("violated"));
    if (zone.tamper)
        parts.append(QStringLiteral("tamper"));
    if (zone.bypassed)
        parts.append(QStringLiteral("bypassed"));
    return parts.join(QStringLiteral(", "));
}

// Text form of one refresh, one "Name: value" line each; c.status must be set. The firmware comes
// from the connection manager, not from the refresh. The option byte, system information, module
// and wireless lines appear only when that part was read.
QStringList statusLines(const CollectedStatus &c, const ConnectionManager &manager)
{
    const PanelStatus &s = *c.status;
    const int mv = BatteryMillivolts(s.batteryRaw);
    QStringList lines{
        QStringLiteral("Firmware: %1").arg(manager.FirmwareVersionText),
        QStringLiteral("Clock: %1").arg(PanelClockText(s.clock)),
        QStringLiteral("Battery: %1%2").arg(BatteryText(mv), BatteryLow(mv) ? QStringLiteral(" (low)") : QString()),
        QStringLiteral("Mains: %1").arg(s.mainsFailure ? QStringLiteral("failure") : QStringLiteral("ok")),
        QStringLiteral("Fuse: %1").arg(s.fuseBlown ? QStringLiteral("blown") : QStringLiteral("ok")),
        QStringLiteral("Siren: %1%2")
            .arg(s.sirenSounding ? QStringLiteral("sounding") : QStringLiteral("silent"),
                 s.sirenTrouble ? QStringLiteral(", trouble") : QString()),
        QStringLiteral("Alarm cause: %1").arg(s.alarmCause)};
    // Exactly two partitions are printed. Zones and outputs print as many as the status holds,
    // numbered from 1.
    for (int p = 0; p < 2; ++p)
        lines.append(QStringLiteral("Partition %1: %2%3")
                         .arg(p + 1)
                         .arg(PartitionStateTexts().at(s.partitions[p].mode),
                              s.partitions[p].alarm ? QStringLiteral(", alarm") : QString()));
    for (int z = 0; z < s.zones.size(); ++z)
        lines.append(QStringLiteral("Zone %1: %2").arg(z + 1).arg(zoneText(s.zones.at(z))));
    for (int n = 0; n < s.outputs.size(); ++n)
        lines.append(QStringLiteral("PGM %1: %2").arg(n + 1).arg(onOff(s.outputs.at(n))));
    lines.append(QStringLiteral("Keypads: %1").arg(s.keypads));
    // The module flags print as 0 or 1.
    lines.append(QStringLiteral("Zone expansion: %1, PGM expansion: %2, wireless receiver: %3, TCP/IP: %4, GPRS: %5")
                     .arg(int(s.zoneExpansion))
                     .arg(int(s.pgmExpansion))
                     .arg(int(s.wirelessReceiver))
                     .arg(int(s.tcpModule))
                     .arg(int(s.gprsModule)));
    // Two upper-case hex digits, so 10 prints as "0A" and 255 as "FF".
    if (c.optionByte)
        lines.append(QStringLiteral("Option byte: %1").arg(QString::number(*c.optionByte, 16).toUpper().rightJustified(2, QLatin1Char('0'))));
    if (c.info) {
        lines.append(QStringLiteral("Panel type: %1").arg(c.info->panelType));
        // Keypads whose firmware text is the absent marker are left out, while the others keep
        // their position numbers; keypads 1 and 3 can show without 2.
        for (int k = 0; k < c.info->keypads.size(); ++k)
            if (c.info->keypads.at(k).firmwareText != AbsentKeypadFirmware())
                lines.append(QStringLiteral("Keypad %1: %2, firmware %3")
                                 .arg(k + 1)
                                 .arg(c.info->keypads.at(k).modelText, c.info->keypads.at(k).firmwareText));
    }
    if (c.module)
        lines.append(QStringLiteral("Nexor: %1, firmware %2, IP %3, mask %4, gateway %5")
                         .arg(c.module->typeText, c.module->firmwareText, c.module->ip, c.module->mask,
                              c.module->gateway));
    if (c.wireless) {
        for (int i = 0; i < c.wireless->types.size(); ++i) {
            // -1 means no level was read, which happens when the levels list is shorter than the
            // types list. The level is then never printed, and it is also hidden when the decoder
            // does not report the peripheral as enrolled.
            const int level = i < c.wireless->levels.size() ? quint8(c.wireless->levels.at(i)) : -1;
            const WirelessIndicator w = DecodeWirelessIndicator(quint8(c.wireless->types.at(i)), level);
            lines.append(QStringLiteral("Peripheral %1: %2%3%4")
                             .arg(i + 1)
                             .arg(w.hint,
                                  w.image == WirelessImage::Bypassed ? QStringLiteral(", bypassed") : QString(),
                                  level >= 0 && w.enrolled ? QStringLiteral(", level %1").arg(level) : QString()));
        }
    }
    return lines;
}

// JSON form of the same refresh. Unlike the text, it also gives the panel model and the partition
// mode numbers, and it lists every keypad, absent ones included. Optional parts become keys only
// when they were read.
QJsonObject statusJson(const CollectedStatus &c, const ConnectionManager &manager)
{
    const PanelStatus &s = *c.status;
    QJsonArray zones;
    for (const ZoneState &z : s.zones)
        zones.append(QJsonObject{{"inUse", z.inUse},
                                 {"line", ZoneLineStateTexts().at(z.lineState)},
                                 {"violated", z.violated},
                                 {"tamper", z.tamper},
                                 {"bypassed", z.bypassed}});
    QJsonArray partitions;
    for (const PartitionState &p : s.partitions)
        partitions.append(QJsonObject{{"mode", p.mode}, {"state", PartitionStateTexts().at(p.mode)}, {"alarm", p.alarm}});
    QJsonArray outputs;
    for (bool on : s.outputs)
        outputs.append(on);
    const int mv = BatteryMillivolts(s.batteryRaw);
    QJsonObject object{{"panelModel", manager.PanelModel},
                       {"firmware", manager.FirmwareVersionText},
                       {"clock", PanelClockText(s.clock)},
                       {"batteryMillivolts", mv},
                       {"batteryLow", BatteryLow(mv)},
                       {"mainsFailure", s.mainsFailure},
                       {"fuseBlown", s.fuseBlown},
                       {"sirenTrouble", s.sirenTrouble},
                       {"sirenSounding", s.sirenSounding},
                       {"alarmCause", s.alarmCause},
                       {"partitions", partitions},
                       {"zones", zones},
                       {"outputs", outputs},
                       {"keypads", s.keypads},
                       {"zoneExpansion", s.zoneExpansion},
                       {"pgmExpansion", s.pgmExpansion},
                       {"wirelessReceiver", s.wirelessReceiver},
                       {"tcpModule", s.tcpModule},
                       {"gprsModule", s.gprsModule}};
    if (c.optionByte)
        object.insert("optionByte", int(*c.optionByte));
    if (c.info) {
        QJsonArray keypads;
        for (const KeypadInfo &k : c.info->keypads)
            keypads.append(QJsonObject{{"model", k.modelText}, {"firmware", k.firmwareText}});
        object.insert("systemInformation", QJsonObject{{"panelType", c.info->panelType}, {"keypads", keypads}});
    }
    if (c.module)
        object.insert("nexor", QJsonObject{{"type", c.module->typeText},
                                           {"firmware", c.module->firmwareText},
                                           {"ip", c.module->ip},
                                           {"mask", c.module->mask},
                                           {"gateway", c.module->gateway}});
    if (c.wireless) {
        QJsonArray peripherals;
        for (int i = 0; i < c.wireless->types.size(); ++i) {
            // The type is the byte's low four bits and bit 0x40 marks a bypass, so 0x43 gives type
            // 3, bypassed. This path does not go through DecodeWirelessIndicator.
            QJsonObject p{{"type", quint8(c.wireless->types.at(i)) & 0x0F},
                          {"text", WirelessTypeText(quint8(c.wireless->types.at(i)) & 0x0F)},
                          {"bypassed", bool(quint8(c.wireless->types.at(i)) & 0x40)}};
            // The level key is left out, not set to null, when no level was read.
            if (i < c.wireless->levels.size())
                p.insert("level", quint8(c.wireless->levels.at(i)));
            peripherals.append(p);
        }
        object.insert("wireless", peripherals);
    }
    return object;
}

// A refresh's context on the command line: the connection's model and firmware, no disconnect
// command (an alarm ends the command after its message).
StatusContext contextOf(ConnectedPanel &panel, bool wireless)
{
    // The wireless flag comes from --wireless for status and is false for the arm commands.
    return StatusContext{panel.manager.PanelModel, panel.manager.FirmwareVersion, wireless, {}, {}};
}

// Shared by arm, stay and disarm: mode picks the verb of the description, and name is the command
// word shown in the usage.
int armCommand(const QStringList &arguments, const Globals &globals, const char *name, int mode)
{
    const char *what = mode == FullArmMode ? "Arms" : mode == StayArmMode ? "Stay-arms" : "Disarms";
    CommandParser parser(QStringLiteral("delvolite-cli %1 --customer ID --partition N %2")
                             .arg(QLatin1String(name), PanelOptions::usage()),
                         QStringLiteral("%1 partition N (1 or 2) of the panel, then reads its status back.")
                                 .arg(QLatin1String(what)) +
                             kConnectionHelp);
    const PanelOptions o;
    const QCommandLineOption partition(QStringLiteral("partition"), QStringLiteral("The partition, 1 or 2."),
                                       QStringLiteral("N"));
    o.addTo(parser);
    parser.addOption(partition);
    // No positional arguments are accepted; every value comes as an option.
    if (const int r = parser.parse(arguments, 0, 0); r >= 0)
        return r;
    // A missing --partition and a non-number both end here. A non-number first gets number()'s own
    // message, then this one.
    const std::optional<int> n = parser.isSet(partition) ? parser.number(partition) : std::nullopt;
    if (!n || (*n != 1 && *n != 2)) {
        PrintError(QStringLiteral("--partition 1 or --partition 2 is required"));
        return kExitUsage;
    }
    // RunConnected connects to the customer's panel and calls the lambda; a false from the lambda
    // means the command failed.
    return RunConnected(arguments, globals, parser, o, [&](ConnectedPanel &panel) {
        LiveStatus live;
        live.firstReadDone = true;
        live.systemInfoDone = true;
        CollectedStatus collected;
        // sendArm is given the collected sink, so the status read back after arming lands in
        // collected. The partition line is printed only if a status came back, and success does
        // not depend on it.
        if (!live.sendArm(panel.link, *n, mode, contextOf(panel, false), collected))
            return false;
        if (collected.status)
            PrintOut(QStringLiteral("Partition %1: %2")
                         .arg(*n)
                         .arg(PartitionStateTexts().at(collected.status->partitions[*n - 1].mode)));
        return true;
    });
}

// --from / --to: a date as YYYY-MM-DD; a date before 2000 is taken as 1 January 2000.
std::optional<QDate> dateOption(const CommandParser &parser, const QCommandLineOption &option)
{
    // Only the YYYY-MM-DD form is accepted. Any other value, an empty one included, is a usage
    // error that names the option by its first name.
    const QDate date = QDate::fromString(parser.value(option), Qt::ISODate);
    if (!date.isValid()) {
        PrintError(QStringLiteral("--%1 takes a date as YYYY-MM-DD").arg(option.names().constFirst()));
        return std::nullopt;
    }
    return date < EarliestEventDate() ? EarliestEventDate() : date;
}

}  // namespace

int RunStatus(const QStringList &arguments, const Globals &globals)
{
    CommandParser parser(QStringLiteral("delvolite-cli status --customer ID %1 [--json] [--wireless]")
                             .arg(PanelOptions::usage()),
                         QStringLiteral("One refresh of the panel's live status, as the status page reads it right "
                                        "after a connection\n(option byte, system information where the panel has "
                                        "it, the status), printed as text or JSON.") +
                             kConnectionHelp);
    const PanelOptions o;
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print one JSON object."));
    const QCommandLineOption wireless(QStringLiteral("wireless"),
                                      QStringLiteral("Read the wireless peripherals' types (and levels) as well."));
    o.addTo(parser);
    parser.addOption(json);
    parser.addOption(wireless);
    if (const int r = parser.parse(arguments, 0, 0); r >= 0)
        return r;
    return RunConnected(arguments, globals, parser, o, [&](ConnectedPanel &panel) {
        // Text output runs the refresh directly, and JSON goes through ReadStatus. Either way, a
        // failed refresh or one that read no status prints nothing and fails the command.
        if (!parser.isSet(json)) {
            LiveStatus live;
            CollectedStatus collected;
            if (!live.refresh(panel.link, contextOf(panel, parser.isSet(wireless)), collected) || !collected.status)
                return false;
            for (const QString &line : statusLines(collected, panel.manager))
                PrintOut(line);
            return true;
        }
        const std::optional<QJsonObject> status = ReadStatus(panel, parser.isSet(wireless));
        // trimmed drops the trailing newline of the indented JSON, so PrintOut ends the object
        // with exactly one.
        if (status)
            PrintOut(QString::fromUtf8(QJsonDocument(*status).toJson(QJsonDocument::Indented)).trimmed());
        return status.has_value();
    });
}

int RunEvents(const QStringList &arguments, const Globals &globals)
{
    CommandParser parser(QStringLiteral("delvolite-cli events --customer ID %1 [--from DATE --to DATE] [--save FILE]")
                             .arg(PanelOptions::usage()),
                         QStringLiteral("Reads the panel's event memory (newest first, 292 at most) and prints one line "
                                        "per event:\nnumber, date, time, description and source, separated by tabs. "
                                        "--save writes the events\nfile as the events page saves it.") +
                             kConnectionHelp);
    const PanelOptions o;
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("First day of the events (YYYY-MM-DD)."),
                                  QStringLiteral("DATE"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Last day of the events (YYYY-MM-DD)."),
                                QStringLiteral("DATE"));
    const QCommandLineOption save(QStringLiteral("save"), QStringLiteral("Write the events file to FILE. After a read that did not "
                                                                 "complete, the events read go to NAME.partial.EXT "
                                                                 "beside it instead, and FILE stays as it was."),
                                  QStringLiteral("FILE"));
    o.addTo(parser);
    for (const QCommandLineOption &option : {from, to, save})
        parser.addOption(option);
    if (const int r = parser.parse(arguments, 0, 0); r >= 0)
        return r;
    EventRange range;
    // The dates are optional but paired: giving only one of --from and --to is a usage error. Both
    // are clamped by dateOption before they are compared, so the reversed check sees the clamped
    // dates.
    if (parser.isSet(from) || parser.isSet(to)) {
        if (!parser.isSet(from) || !parser.isSet(to)) {
            PrintError(QStringLiteral("--from and --to go together"));
            return kExitUsage;
        }
        const auto first = dateOption(parser, from);
        const auto last = dateOption(parser, to);
        if (!first || !last)
            return kExitUsage;
        if (*first > *last) {
            PrintError(ReversedDatesText());
            return kExitUsage;
        }
        // Without the dates, range stays default-constructed.
        range = {true, *first, *last};
    }
    return RunConnected(arguments, globals, parser, o, [&](ConnectedPanel &panel) {
        Rows rows;
        // The read can end early. rows keeps whatever events arrived before that, and complete
        // tells whether the read finished.
        const bool complete = ReadEvents(panel, range, &rows);
        bool saved = true;
        // With --save but no events, nothing is written and the command fails. With events, an
        // incomplete read is still saved, and complete is passed on so that SaveEventFile can use
        // the partial name.
        if (parser.isSet(save) && !rows.isEmpty()) {
            saved = SaveEventsFile(panel, parser.value(save), rows, complete);
        } else if (parser.isSet(save)) {
            PrintError(QStringLiteral("there are no events to save"));
            saved = false;
        }
        // The events read are shown whatever became of the file.
        for (const Row &row : std::as_const(rows))
            PrintOut(QStringList{row.value(EventColumn::Serial).toString(), row.value(EventColumn::Date).toString(),
                                 row.value(EventColumn::Time).toString(), row.value(EventColumn::Description).toString(),
                                 row.value(EventColumn::Source).toString()}
                         .join(QLatin1Char('\t')));
        // Success needs a complete read and, when --save was given, a saved file.
        return complete && saved;
    });
}

// Appends each event row to rows as the read delivers it; only the Complete result counts as true.
bool ReadEvents(ConnectedPanel &panel, const EventRange &range, Rows *rows)
{
    const EventSink sink{{}, [rows](const Row &row) { rows->append(row); }};
    return ReadPanelEvents(panel.link, range, sink) == EventReadResult::Complete;
}

// The heading holds the panel model, the customer's "LASTNAME FIRSTNAME", today's date in the
// locale's short form, and the web address from the reports section of the settings. The name is
// empty when there is no record, after customerRecord has printed why.
bool SaveEventsFile(ConnectedPanel &panel, const QString &path, const Rows &rows, bool complete)
{
    const std::optional<Row> record = panel.open.customerRecord(panel.customerId);
    const EventFileHeading heading{
        panel.manager.PanelModel,
        record ? record->value(QStringLiteral("LASTNAME")).toString() + QLatin1Char(' ') +
                     record->value(QStringLiteral("FIRSTNAME")).toString()
               : QString(),
        QLocale().toString(QDate::currentDate(), QLocale::ShortFormat),
        panel.data.settings().value(QLatin1String(kReportsSection), QLatin1String(kWebAddressKey))};
    QString notice;
    QString error;
    // At most one of error and notice is printed. The notice goes through PrintError too, so it
    // can become the first error even though the save succeeded.
    const bool saved = SaveEventFile(path, EventFileBytes(EventFileLines(rows, heading)), complete, &notice, &error);
    if (!saved)
        PrintError(error);
    else if (!notice.isEmpty())
        PrintError(notice);
    return saved;
}

// Same refresh as the text path of status, returned as a JSON object instead of printed; nullopt
// when the refresh fails or reads no status.
std::optional<QJsonObject> ReadStatus(ConnectedPanel &panel, bool wireless)
{
    LiveStatus live;
    CollectedStatus collected;
    if (!live.refresh(panel.link, contextOf(panel, wireless), collected) || !collected.status)
        return std::nullopt;
    return statusJson(collected, panel.manager);
}

int RunArm(const QStringList &arguments, const Globals &globals)
{
    // The three arm commands differ only in their command word and the mode sent.
    return armCommand(arguments, globals, "arm", FullArmMode);
}

int RunStay(const QStringList &arguments, const Globals &globals)
{
    return armCommand(arguments, globals, "stay", StayArmMode);
}

int RunDisarm(const QStringList &arguments, const Globals &globals)
{
    return armCommand(arguments, globals, "disarm", DisarmMode);
}

int RunSetClock(const QStringList &arguments, const Globals &globals)
{
    CommandParser parser(QStringLiteral("delvolite-cli set-clock --customer ID %1 [--at YYYY-MM-DDTHH:MM]")
                             .arg(PanelOptions::usage()),
                         QStringLiteral("Sets the panel's clock to the computer's (or to --at); seconds are not sent.") +
                             kConnectionHelp);
    const PanelOptions o;
    const QCommandLineOption at(QStringLiteral("at"), QStringLiteral("The date and time to set instead of now."),
                                QStringLiteral("YYYY-MM-DDTHH:MM"));
    o.addTo(parser);
    parser.addOption(at);
    if (const int r = parser.parse(arguments, 0, 0); r >= 0)
        return r;
    // The time is taken when the command line is parsed, before connecting, so the clock sent is
    // the moment the command started.
    QDateTime when = QDateTime::currentDateTime();
    if (parser.isSet(at)) {
        when = QDateTime::fromString(parser.value(at), Qt::ISODate);
        if (!when.isValid()) {
            PrintError(QStringLiteral("--at takes a date and time as YYYY-MM-DDTHH:MM"));
            return kExitUsage;
        }
    }
    return RunConnected(arguments, globals, parser, o, [&](ConnectedPanel &panel) {
        // The computer clock line is printed only after the panel accepted the time.
        if (!LiveStatus::sendClock(panel.link, when))
            return false;
        PrintOut(ComputerClockText(when));
        return true;
    });
}

int RunClearEvents(const QStringList &arguments, const Globals &globals)
{
    CommandParser parser(QStringLiteral("delvolite-cli clear-events --customer ID %1 --yes").arg(PanelOptions::usage()),
                         QStringLiteral("Clears the panel's event memory. It asks nothing: --yes is required.") +
                             kConnectionHelp);
    const PanelOptions o;
    const QCommandLineOption yes(QStringLiteral("yes"), QStringLiteral("Yes, clear the panel's events."));
    o.addTo(parser);
    parser.addOption(yes);
    if (const int r = parser.parse(arguments, 0, 0); r >= 0)
        return r;
    // Checked before RunConnected, so without --yes no connection is made at all.
    if (!parser.isSet(yes)) {
        PrintError(QStringLiteral("clear-events asks nothing: give --yes to clear the panel's events"));
        return kExitUsage;
    }
    // ClearPanelEvents' result decides the command's result.
    return RunConnected(arguments, globals, parser, o,
                        [](ConnectedPanel &panel) { return ClearPanelEvents(panel.link); });
}

}  // namespace delvo::cli
