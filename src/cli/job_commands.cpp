// The jobs over many panels: "jobs run" (the runner), "jobs status", and "jobs panel", one panel's
// jobs in a process of its own, which the runner starts for each panel and kills at the time
// limit, so that one stuck link never stalls or brings down the others.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <map>
#include <memory>
#include <unistd.h>

#include "cli/cli.h"
#include "core/areas/registry.h"
#include "core/base/data_root.h"
#include "core/base/instance_lock.h"
#include "core/base/text.h"
#include "core/database/customer_records.h"
#include "core/history/panel_compare.h"
#include "core/jobs/job_state.h"
#include "core/link/link_settings.h"
#include "core/monitoring/live_status.h"
#include "core/transfer/transfer_runner.h"

namespace delvo::cli {

namespace {

// Built once as a function-local static. This order is the one the help text lists.
const QStringList &jobNames()
{
    static const QStringList names{QStringLiteral("events"), QStringLiteral("clock"), QStringLiteral("backup"),
                                   QStringLiteral("status")};
    return names;
}

// Shared by jobs run and jobs panel, so the --job value the runner passes to each child is parsed
// the same way.
QCommandLineOption jobOption()
{
    return QCommandLineOption(QStringLiteral("job"),
                              QStringLiteral("The jobs, comma separated, run in this order: %1.")
                                  .arg(jobNames().join(QStringLiteral(", "))),
                              QStringLiteral("JOBS"));
}

// Shared by both commands, so the runner can pass its absolute folder on to each panel's process
// unchanged.
QCommandLineOption eventsDirOption()
{
    return QCommandLineOption(QStringLiteral("events-dir"),
                              QStringLiteral("With the events job: write each customer's events file (as events --save "
                                             "writes it) into DIR."),
                              QStringLiteral("DIR"));
}

// --job: known names, each once; none after a message.
std::optional<QStringList> chosenJobs(const CommandParser &parser, const QCommandLineOption &option)
{
    QStringList jobs;
    // Empty pieces are skipped and each name is trimmed. Names keep the order given, and repeats
    // after the first are dropped. For example, "status, events,,status" gives status, events.
    for (const QString &name : parser.value(option).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString job = name.trimmed();
        if (!jobNames().contains(job)) {
            PrintError(QStringLiteral("no job \"%1\"; the jobs are: %2").arg(job, jobNames().join(QStringLiteral(", "))));
            return std::nullopt;
        }
        if (!jobs.contains(job))
            jobs << job;
    }
    // A value with no names at all, such as "--job ,", lands here.
    if (jobs.isEmpty()) {
        PrintError(QStringLiteral("--job takes one or more of %1").arg(jobNames().join(QStringLiteral(", "))));
        return std::nullopt;
    }
    return jobs;
}

// simplified collapses the joining space, so a missing first name leaves no trailing space: "Doe"
// and "" give "Doe".
QString customerName(const QString &lastName, const QString &firstName)
{
    return QString(lastName + QLatin1Char(' ') + firstName).simplified();
}

// ---- one panel ----

// The status summary the report gives: the troubles, the battery, the mains.
QJsonObject statusSummary(const QJsonObject &status)
{
    // Troubles are listed in a fixed order: mains, battery, fuse, siren, then one entry per
    // tampered zone.
    QJsonArray troubles;
    if (status.value("mainsFailure").toBool())
        troubles.append(QStringLiteral("mains"));
    if (status.value("batteryLow").toBool())
        troubles.append(QStringLiteral("battery"));
    if (status.value("fuseBlown").toBool())
        troubles.append(QStringLiteral("fuse"));
    if (status.value("sirenTrouble").toBool())
        troubles.append(QStringLiteral("siren"));
    const QJsonArray zones = status.value("zones").toArray();
    // Zones are counted from 1 in the text, so the first array element becomes "tamper zone 1".
    for (int z = 0; z < zones.size(); ++z)
        if (zones.at(z).toObject().value("tamper").toBool())
            troubles.append(QStringLiteral("tamper zone %1").arg(z + 1));
    // A missing value reads as 0. Millivolts become volts with two decimals: 12850 shows as
    // "12.85".
    const int mv = status.value("batteryMillivolts").toInt();
    QStringList troubleTexts;
    for (const QJsonValue &t : troubles)
        troubleTexts << t.toString();
    const QString text = QStringLiteral("battery %1 V, mains %2, troubles: %3")
                             .arg(QString::number(mv / 1000.0, 'f', 2),
                                  status.value("mainsFailure").toBool() ? QStringLiteral("failure") : QStringLiteral("ok"),
                                  troubleTexts.isEmpty() ? QStringLiteral("none") : troubleTexts.join(QStringLiteral(", ")));
    // The raw flags travel with the summary text. JobRunner::finish stores only "summary" as the
    // panel's status.
    return QJsonObject{{"batteryMillivolts", mv},
                       {"batteryLow", status.value("batteryLow")},
                       {"mainsFailure", status.value("mainsFailure")},
                       {"troubles", troubles},
                       {"clock", status.value("clock")},
                       {"summary", text}};
}

// The jobs over one connected panel, in order; each job's result goes into results. False at the
// first job that failed (the rest are not run: the link is in doubt).
bool runPanelJobs(ConnectedPanel &panel, const QStringList &jobs, const QString &eventsDir, QJsonObject &results)
{
    for (const QString &job : jobs) {
        if (job == QLatin1String("events")) {
            Rows rows;
            // When complete is false the log was only partly read. The rows that were read are
            // still stored and reported before the jobs stop.
            const bool complete = ReadEvents(panel, EventRange{}, &rows);
            int stored = 0;
            try {
                stored = StorePanelEvents(panel.data.connection(DatabaseId::Customer), panel.customerId, rows,
                                          QDateTime::currentDateTimeUtc());
            } catch (const DatabaseError &e) {
                PrintError(e.message());
                return false;
            }
            // "new" is the count StorePanelEvents returned for these rows.
            QJsonObject result{{"read", int(rows.size())}, {"new", stored}, {"complete", complete}};
            // A file is written only with --events-dir and at least one event. Its name is the
            // customer id, a space, then EventFileName for the customer's name and today's date.
            if (!eventsDir.isEmpty() && !rows.isEmpty()) {
                const std::optional<Row> record = panel.open.customerRecord(panel.customerId);
                const QString name = record ? customerName(record->value(QStringLiteral("LASTNAME")).toString(),
                                                           record->value(QStringLiteral("FIRSTNAME")).toString())
                                            : QString();
                const QString path = QDir(eventsDir).filePath(
                    QStringLiteral("%1 %2").arg(panel.customerId).arg(EventFileName(name, QDate::currentDate())));
                if (!SaveEventsFile(panel, path, rows, complete))
                    return false;
                // An incomplete read is reported under PartialEventFileName of the path instead of
                // the path itself.
                result.insert("file", complete ? path : PartialEventFileName(path));
            }
            results.insert(job, result);
            // The events result is recorded before stopping, so the report still shows what was
            // read.
            if (!complete)
                return false;
        } else if (job == QLatin1String("clock")) {
            // The panel gets this computer's local time, not UTC. The report shows it to the
            // minute.
            const QDateTime now = QDateTime::currentDateTime();
            if (!LiveStatus::sendClock(panel.link, now))
                return false;
            results.insert(job, QJsonObject{{"set", now.toString(QStringLiteral("yyyy-MM-ddTHH:mm"))}});
        } else if (job == QLatin1String("backup")) {
            // Every area read into the history (each read records its snapshot), never into the
            // customer's rows, and held against the record.
            TransferRunner runner(panel.data, panel.link, WriteBack::Commit);
            runner.panelModel = panel.manager.PanelModel;
            PanelComparison comparison;
            try {
                // Every registered area is read and compared, not only those named by an option.
                comparison = ComparePanel(runner, panel.link, panel.data, panel.customerId, Areas());
            } catch (const DatabaseError &e) {
                PrintError(e.message());
                return false;
            }
            QJsonArray differing;
            for (const QString &area : comparison.differingAreas())
                differing.append(area);
            results.insert(job, QJsonObject{{"areas", int(comparison.comparedAreas().size())},
                                            {"differs", !differing.isEmpty()},
                                            {"differingAreas", differing},
                                            {"counts", comparison.countsText()}});
            // A comparison that stopped is recorded first, then ends the jobs like any other
            // failure.
            if (comparison.stopped)
                return false;
        } else if (job == QLatin1String("status")) {
            const std::optional<QJsonObject> status = ReadStatus(panel, false);
            if (!status)
                return false;
            results.insert(job, statusSummary(*status));
        }
    }
    return true;
}

// The child side of a jobs run. Once the options parse and the jobs are valid, it prints exactly
// one compact JSON line whatever the outcome, and returns the same status it reports.
int jobsPanel(const QStringList &arguments, const Globals &globals)
{
    CommandParser parser(QStringLiteral("delvolite-cli jobs panel --customer ID --job JOBS [--events-dir DIR] %1")
                             .arg(PanelOptions::usage()),
                         QStringLiteral("One panel's jobs, as a jobs run starts them in a process of their own: prints "
                                        "one JSON line\nwith the outcome. The databases are opened beside the program."));
    const PanelOptions o;
    const QCommandLineOption job = jobOption();
    const QCommandLineOption eventsDir = eventsDirOption();
    o.addTo(parser);
    parser.addOption(job);
    parser.addOption(eventsDir);
    if (const int r = parser.parse(arguments, 0, 0); r >= 0)
        return r;
    const std::optional<QStringList> jobs = chosenJobs(parser, job);
    if (!jobs)
        return kExitUsage;
    QJsonObject results;
    ConnectReport report;
    // The report collects whether the link came up and whether the panel refused access, for the
    // retry decision below.
    const int status = RunConnected(
        arguments, globals, parser, o,
        [&](ConnectedPanel &panel) { return runPanelJobs(panel, *jobs, parser.value(eventsDir), results); }, true,
        &report);
    QJsonObject line{{"ok", status == kExitOk}, {"jobs", results}, {"connected", report.connected}};
    if (status != kExitOk) {
        // When no error text was recorded, the generic "failed" is used, so the runner always gets
        // a non-empty reason.
        line.insert("error", FirstError().isEmpty() ? QStringLiteral("failed") : FirstError());
        // Trying again with the codes the panel refused cannot help; anything else may pass.
        line.insert("retry", !report.accessRefused && status != kExitUsage);
    }
    // Compact JSON keeps the outcome on one line. The runner parses only the last line of the
    // child's standard output.
    PrintOut(QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact)));
    return status;
}

// ---- the runner ----

struct Target {
    // -1 until targetOf fills it from CUST_ID.
    int id = -1;
    QString name;
    // No way means the panel is skipped, with skipReason as its report text.
    std::optional<PanelWay> way;
    QString skipReason;  // no way, or no modem on this workstation

    // The line a modem panel takes (one panel at a time on it); empty for TCP/IP.
    QString line() const
    {
        // The modem device is the key JobRunner keeps in m_lines, so two panels on one device
        // never run at once.
        return way && way->kind == PanelWay::Kind::Modem ? way->device : QString();
    }
};

// The way to the customer's panel from the record: the TCP/IP module's address (by host name,
// unless the card has none) and port, else the panel's telephone number through the workstation's
// modem. A serial cable is never a job's way.
Target targetOf(const QSqlQuery &q, const LinkSettings &workstation)
{
    // Column positions follow the SELECT in jobsRun: 0 id, 1 last name, 2 first name, 3 host name,
    // 4–7 the address octets (IP3 first), 8 port, 9 panel phone.
    Target t;
    t.id = q.value(0).toInt();
    t.name = customerName(q.value(1).toString(), q.value(2).toString());
    const QString host = q.value(3).toString().trimmed();
    QStringList octets;
    for (int i = 4; i < 8; ++i)
        octets << q.value(i).toString().trimmed();
    const QString port = q.value(8).toString().trimmed();
    const QString phone = q.value(9).toString().trimmed();
    // The address counts only when all four octets are filled. One empty octet leaves only the
    // host name or the phone.
    const bool byAddress = !octets.contains(QString());
    if (!port.isEmpty() && (!host.isEmpty() || byAddress)) {
        PanelWay way;
        way.kind = PanelWay::Kind::Tcp;
        way.tcpHost = host.isEmpty() ? octets.join(QLatin1Char('.')) : host;
        way.tcpPort = port;
        t.way = way;
    } else if (!phone.isEmpty()) {
        // A typed port takes precedence. Otherwise the entry at the workstation's port index is
        // used; an index outside the list gives an empty name and the skip reason below.
        const QString device =
            workstation.typedPort.isEmpty() ? PortNameOfEntry(BuildComPortList().value(workstation.comPort))
                                            : workstation.typedPort;
        if (device.isEmpty()) {
            t.skipReason = u("δεν έχει οριστεί θύρα modem στις ρυθμίσεις επικοινωνίας");
        } else {
            PanelWay way;
            way.kind = PanelWay::Kind::Modem;
            way.device = device;
            way.phone = phone;
            way.baudIndex = workstation.baudrate;
            t.way = way;
        }
    } else {
        t.skipReason = u("χωρίς τρόπο σύνδεσης (διεύθυνση TCP/IP ή τηλέφωνο πίνακα)");
    }
    return t;
}

// The baud rate is passed as text looked up by index. An index outside the list gives an empty
// value.
QStringList wayArguments(const PanelWay &way)
{
    if (way.kind == PanelWay::Kind::Tcp)
        return {QStringLiteral("--tcp"), way.tcpHost + QLatin1Char(':') + way.tcpPort};
    return {QStringLiteral("--modem"), way.device, QStringLiteral("--phone"), way.phone, QStringLiteral("--baud"),
            BaudRateTexts().value(way.baudIndex)};
}

struct RunSettings {
    QStringList jobs;
    // jobsRun always overwrites this with the --parallel value, whose default depends on the
    // processor count.
    int parallel = 4;
    int timeLimitSeconds = 900;
    int retries = 2;
    int retryWaitSeconds = 60;
    QString eventsDir;
    QString dataRoot;
    // Handed to each child as --database in URL form, so the children open the same store as the
    // runner.
    std::optional<StoreSettings> store;  // --database of the run, handed on to each panel's process
};

struct PanelReport {
    // Points into the runner's targets list, which must outlive every report.
    const Target *target = nullptr;
    JobResult result = JobResult::Failed;
    QString error;
    int attempts = 0;
    QJsonObject jobs;
    // True only when a backup result is present and says the panel differs. A failed run or no
    // backup job gives false.
    bool differs() const { return jobs.value("backup").toObject().value("differs").toBool(); }
};

// Runs the panels' processes: several at once, one at a time on a modem line, each panel once at
// a time; a failure that may pass is tried again after a wait that doubles.
class JobRunner {
public:
    // Keeps references only: data, settings and targets must stay alive until run() returns. The
    // progress line is drawn only when standard error is a terminal.
    JobRunner(DataModule &data, const RunSettings &settings, const QList<Target> &targets)
        : m_data(data), m_settings(settings), m_targets(targets), m_progress(::isatty(STDERR_FILENO) == 1)
    {
    }

    // Targets without a way are finished as skipped at once; the rest are queued at attempt 1 with
    // no wait. Reports come back in target order, looked up by customer id.
    QList<PanelReport> run()
    {
        for (const Target &t : std::as_const(m_targets)) {
            if (t.way)
                m_queue.append(Pending{&t, 1, 0});
            else
                finish(PanelReport{&t, JobResult::Skipped, t.skipReason, 0, {}});
        }
        m_clock.start();
        QEventLoop loop;
        m_loop = &loop;
        // The first schedule runs from a zero timer once exec has begun, so a quit it issues ends
        // the loop instead of coming before it. With an empty queue the loop is never entered.
        QTimer::singleShot(0, &loop, [this] { schedule(); });
        if (!m_queue.isEmpty())
            loop.exec();
        if (m_progress)
            std::fputs("\r\033[K", stderr);
        QList<PanelReport> reports;
        for (const Target &t : std::as_const(m_targets))
            reports << m_done.value(t.id);
        return reports;
    }

private:
    struct Pending {
        const Target *target;
        int attempt;
        qint64 notBefore;  // ms of the run's clock
    };
    struct Running {
        Pending pending;
        std::unique_ptr<QProcess> process;
        std::unique_ptr<InstanceLock> lock;
        std::unique_ptr<QTimer> limit;
        bool timedOut = false;
    };

    // Starts every queued panel whose wait is over and whose modem line is free, until parallel
    // processes run. The limit counts modem and TCP panels alike.
    void schedule()
    {
        // i advances only past skipped entries. A removed entry shifts the next one into position
        // i.
        for (int i = 0; i < m_queue.size() && int(m_running.size()) < m_settings.parallel;) {
            const Pending p = m_queue.at(i);
            const QString line = p.target->line();
            if (p.notBefore > m_clock.elapsed() || (!line.isEmpty() && m_lines.contains(line))) {
                ++i;
                continue;
            }
            m_queue.removeAt(i);
            start(p);
        }
        // With nothing queued and nothing running, the run is over and run() resumes after exec.
        if (m_queue.isEmpty() && m_running.empty()) {
            m_loop->quit();
            return;
        }
        // The next retry whose wait ends.
        qint64 next = -1;
        for (const Pending &p : std::as_const(m_queue))
            if (p.notBefore > m_clock.elapsed() && (next < 0 || p.notBefore < next))
                next = p.notBefore;
        if (next >= 0)
            QTimer::singleShot(int(next - m_clock.elapsed()) + 1, m_loop, [this] { schedule(); });
        drawProgress();
    }

    void start(const Pending &p)
    {
        const Target &t = *p.target;
        // Whoever talks to a panel holds its lock: the program while connected to it, a jobs run
        // while its jobs run. A panel in use is left for the next run.
        auto lock = std::make_unique<InstanceLock>();
        QString lockError;
        switch (lock->acquire(PanelLockPath(m_settings.dataRoot, t.id), &lockError)) {
        case InstanceLock::Result::Locked:
            break;
        case InstanceLock::Result::HeldElsewhere:
            // A panel that never started on this attempt reports p.attempt - 1 attempts.
            finish(PanelReport{&t, JobResult::Skipped, u("σε χρήση"), p.attempt - 1, {}});
            return;
        case InstanceLock::Result::Failed:
            finish(PanelReport{&t, JobResult::Failed, lockError, p.attempt - 1, {}});
            return;
        }
        try {
            // On a server: a customer a workstation holds is being edited or programmed there.
            if (m_data.customerHeldElsewhere(t.id)) {
                finish(PanelReport{&t, JobResult::Skipped, u("σε χρήση"), p.attempt - 1, {}});
                return;
            }
            // The attempt is marked in the database before the process starts, so an attempt that
            // never finishes shows as running in jobs status.
            MarkAttemptStarted(m_data.connection(DatabaseId::Customer), t.id, m_settings.jobs,
                               QDateTime::currentDateTimeUtc());
        } catch (const DatabaseError &e) {
            finish(PanelReport{&t, JobResult::Failed, e.message(), p.attempt - 1, {}});
            return;
        }
        // Global options come before "jobs panel", then the customer, jobs, events folder and way.
        // An example: --data-dir D jobs panel --customer 7 --job events,clock --tcp host:4000.
        QStringList arguments{QStringLiteral("--data-dir"), m_settings.dataRoot};
        if (m_settings.store)
            arguments << QStringLiteral("--database") << m_settings.store->toUrl();
        arguments << QStringLiteral("jobs") << QStringLiteral("panel") << QStringLiteral("--customer")
                  << QString::number(t.id) << QStringLiteral("--job") << m_settings.jobs.join(QLatin1Char(','));
        if (!m_settings.eventsDir.isEmpty())
            arguments << QStringLiteral("--events-dir") << m_settings.eventsDir;
        arguments << wayArguments(*t.way);

        auto running = std::make_unique<Running>();
        running->pending = p;
        running->lock = std::move(lock);
        running->process = std::make_unique<QProcess>();
        running->limit = std::make_unique<QTimer>();
        QProcess *process = running->process.get();
        // The lambdas hold raw pointers. The time-limit timer is owned by Running and is stopped
        // and destroyed in ended(), so it cannot fire after the entry is gone. The kill timer is
        // parented to the process.
        Running *r = running.get();
        running->limit->setSingleShot(true);
        QObject::connect(running->limit.get(), &QTimer::timeout, process, [r, process] {
            // SIGTERM lets the panel's process end its connection; one that does not is killed.
            r->timedOut = true;
            process->terminate();
            QTimer::singleShot(10000, process, [process] { process->kill(); });
        });
        // Both a normal finish and a failure to start lead to ended(). A second call for the same
        // process finds no entry and returns.
        QObject::connect(process, &QProcess::finished, m_loop, [this, process] { ended(process); });
        QObject::connect(process, &QProcess::errorOccurred, m_loop, [this, process](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                ended(process);
        });
        // The modem line is claimed before starting, so schedule will not start another panel on
        // it.
        if (!t.line().isEmpty())
            m_lines.insert(t.line());
        m_running.emplace(process, std::move(running));
        process->start(QCoreApplication::applicationFilePath(), arguments);
        // The time limit runs from the process start and covers a single attempt.
        r->limit->start(m_settings.timeLimitSeconds * 1000);
    }

    void ended(QProcess *process)
    {
        auto it = m_running.find(process);
        if (it == m_running.end())
            return;
        // The entry leaves the map first, so a later call for this process returns at once.
        std::unique_ptr<Running> r = std::move(it->second);
        m_running.erase(it);
        r->limit->stop();
        const Pending p = r->pending;
        const Target &t = *p.target;
        if (!t.line().isEmpty())
            m_lines.remove(t.line());
        // Only the last line of standard output is parsed. Anything that is not a JSON object
        // gives an empty result.
        const QList<QByteArray> out = process->readAllStandardOutput().trimmed().split('\n');
        const QJsonObject result = QJsonDocument::fromJson(out.constLast()).object();
        PanelReport report{&t, JobResult::Failed, QString(), p.attempt, result.value("jobs").toObject()};
        // Checked in order: a timeout, a missing result (a crash, or the last standard-error
        // line), the child's success, then the child's own error and retry flag. Timeouts and
        // missing results may be retried.
        bool retry = true;
        if (r->timedOut) {
            report.error = u("ξεπεράστηκε το χρονικό όριο των %1 δευτερολέπτων").arg(m_settings.timeLimitSeconds);
        } else if (result.isEmpty()) {
            const QStringList said = QString::fromUtf8(process->readAllStandardError()).trimmed().split(QLatin1Char('\n'));
            report.error = process->exitStatus() == QProcess::CrashExit || said.constLast().isEmpty()
                               ? u("η διεργασία του πίνακα τερματίστηκε απρόσμενα")
                               : said.constLast();
        } else if (result.value("ok").toBool()) {
            report.result = JobResult::Done;
        } else {
            report.error = result.value("error").toString();
            retry = result.value("retry").toBool();
        }
        // Its process has ended: the panel is free again. The process goes once its signal is over.
        r->process.release()->deleteLater();
        r.reset();
        // Retries go on while attempt <= retries: with 2 retries a panel gets attempts 1, 2 and 3.
        if (report.result == JobResult::Failed && retry && p.attempt <= m_settings.retries) {
            // Multiplication binds before the shift, so the wait in ms doubles each attempt. With
            // 60 s, attempt 1 waits 60000 ms, attempt 2 60000 << 1 = 120000 ms.
            const qint64 wait = qint64(m_settings.retryWaitSeconds) * 1000 << (p.attempt - 1);
            m_queue.append(Pending{&t, p.attempt + 1, m_clock.elapsed() + wait});
        } else {
            finish(report);
        }
        // A slot and possibly a modem line have just been freed, so the queue is looked at again.
        schedule();
    }

    void finish(const PanelReport &report)
    {
        // Each target is finished once, and its report is what run() returns for that customer id.
        m_done.insert(report.target->id, report);
        JobOutcome outcome;
        outcome.result = report.result;
        outcome.error = report.error;
        // backupDone is true whenever a backup result came back, even if a later job failed.
        outcome.backupDone = report.jobs.contains("backup");
        outcome.differsFromRecord = report.differs();
        outcome.status = report.jobs.value("status").toObject().value("summary").toString();
        try {
            RecordJobOutcome(m_data.connection(DatabaseId::Customer), report.target->id, outcome,
                             QDateTime::currentDateTimeUtc());
        } catch (const DatabaseError &e) {
            // Failing to record the outcome is printed but does not change the panel's report.
            PrintError(e.message());
        }
    }

    void drawProgress()
    {
        if (!m_progress)
            return;
        // "\r" with erase-to-end-of-line redraws the same terminal line for each update.
        const QString line = QStringLiteral("\r\033[Kjobs: %1 of %2 panels done, %3 running, %4 waiting")
                                 .arg(m_done.size())
                                 .arg(m_targets.size())
                                 .arg(m_running.size())
                                 .arg(m_queue.size());
        std::fputs(line.toUtf8().constData(), stderr);
        std::fflush(stderr);
    }

    DataModule &m_data;
    const RunSettings &m_settings;
    const QList<Target> &m_targets;
    bool m_progress;
    QElapsedTimer m_clock;
    QEventLoop *m_loop = nullptr;
    // Waiting panels, each with its attempt and the run-clock time before which it may not start.
    QList<Pending> m_queue;
    // Keyed by the process pointer that the finished and error signals carry back into ended().
    std::map<QProcess *, std::unique_ptr<Running>> m_running;
    // Modem devices in use by running panels.
    QSet<QString> m_lines;
    // Final reports by customer id. Its size drives the progress count.
    QHash<int, PanelReport> m_done;
};

// The details of a panel's line in the report.
QString reportDetails(const PanelReport &r)
{
    if (r.result != JobResult::Done)
        return r.error;
    QStringList parts;
    const QJsonObject events = r.jobs.value("events").toObject();
    if (!events.isEmpty())
        parts << QStringLiteral("events %1 read, %2 new").arg(events.value("read").toInt()).arg(events.value("new").toInt());
    if (r.jobs.contains("clock"))
        parts << QStringLiteral("clock set to %1").arg(r.jobs.value("clock").toObject().value("set").toString());
    const QJsonObject backup = r.jobs.value("backup").toObject();
    if (!backup.isEmpty()) {
        QStringList areas;
        for (const QJsonValue &a : backup.value("differingAreas").toArray())
            areas << a.toString();
        parts << (areas.isEmpty() ? QStringLiteral("backup: same as the record")
                                  : QStringLiteral("backup: differs from record (%1)").arg(areas.join(QStringLiteral(", "))));
    }
    const QJsonObject status = r.jobs.value("status").toObject();
    if (!status.isEmpty())
        parts << QStringLiteral("status: ") + status.value("summary").toString();
    return parts.join(QStringLiteral("; "));
}

int jobsRun(const QStringList &arguments, const Globals &globals)
{
    CommandParser parser(
        QStringLiteral("delvolite-cli jobs run --job events|clock|backup|status[,...] (--customers ID,ID... | --all | "
                       "--filter TEXT) [--parallel N] [--time-limit SECONDS] [--retries N] [--retry-wait SECONDS] "
                       "[--events-dir DIR] [--json]"),
        QStringLiteral(
            "Connects to each chosen customer's panel by the way its record names (the TCP/IP module's\n"
            "address and port, else the panel's telephone number through this workstation's modem),\n"
            "runs the jobs and disconnects:\n"
            "  events  reads the event log; events not kept yet go into the database (each once)\n"
            "  clock   sets the panel's clock from this computer's\n"
            "  backup  reads every area into the panel's history (not into the record) and compares\n"
            "          the panel with the record\n"
            "  status  one live-status refresh: troubles, battery, mains\n"
            "Each panel runs in a process of its own, killed at the time limit; several TCP/IP panels at\n"
            "once, modem panels one at a time. A failure that may pass (no answer, a dropped line) is tried\n"
            "again after a wait that doubles each time; a refused access code is not. A panel the program\n"
            "is connected to is skipped (\"σε χρήση\"). Runs beside the program; one run at a time.\n"
            "Prints a line per panel and a summary; exit status 1 when any panel failed."));
    const QCommandLineOption job = jobOption();
    const QCommandLineOption customers(QStringLiteral("customers"), QStringLiteral("These customers (CUST_ID, comma separated)."),
                                       QStringLiteral("ID,ID"));
    const QCommandLineOption all(QStringLiteral("all"), QStringLiteral("Every customer."));
    const QCommandLineOption filter(QStringLiteral("filter"),
                                    QStringLiteral("The customers whose last name holds TEXT (as customers find)."),
                                    QStringLiteral("TEXT"));
    // Four per processor thread, clamped to 2–16. Two threads give 8, and eight threads give 32,
    // clamped to 16.
    const int defaultParallel = qBound(2, 4 * QThread::idealThreadCount(), 16);
    const QCommandLineOption parallel(QStringLiteral("parallel"),
                                      QStringLiteral("TCP/IP panels at once (default %1).").arg(defaultParallel),
                                      QStringLiteral("N"), QString::number(defaultParallel));
    const QCommandLineOption timeLimit(QStringLiteral("time-limit"),
                                       QStringLiteral("Seconds a panel's jobs may take, each attempt (default 900)."),
                                       QStringLiteral("SECONDS"), QStringLiteral("900"));
    const QCommandLineOption retries(QStringLiteral("retries"),
                                     QStringLiteral("Attempts after the first for a failure that may pass (default 2)."),
                                     QStringLiteral("N"), QStringLiteral("2"));
    const QCommandLineOption retryWait(QStringLiteral("retry-wait"),
                                       QStringLiteral("Seconds before the first retry, doubled for each next (default 60)."),
                                       QStringLiteral("SECONDS"), QStringLiteral("60"));
    const QCommandLineOption eventsDir = eventsDirOption();
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print the report as one JSON object."));
    for (const QCommandLineOption &option :
         {job, customers, all, filter, parallel, timeLimit, retries, retryWait, eventsDir, json})
        parser.addOption(option);
    if (const int r = parser.parse(arguments, 0, 0); r >= 0)
        return r;

    RunSettings settings;
    // chosenJobs runs only when --job is set. An unset --job gets its own message below.
    const std::optional<QStringList> jobs = parser.isSet(job) ? chosenJobs(parser, job) : std::nullopt;
    if (!jobs) {
        if (!parser.isSet(job))
            PrintError(QStringLiteral("--job JOBS is required"));
        return kExitUsage;
    }
    settings.jobs = *jobs;
    // Exactly one way of choosing customers must be given: none, or two of them, is refused.
    if (int(parser.isSet(customers)) + int(parser.isSet(all)) + int(parser.isSet(filter)) != 1) {
        PrintError(QStringLiteral("give one of --customers ID,ID..., --all and --filter TEXT"));
        return kExitUsage;
    }
    // Accepts a number no smaller than minimum and stores it in *to. A parsed number below minimum
    // gets a message; when number yields none, nothing more is printed here.
    const auto positive = [&parser](const QCommandLineOption &option, int minimum, int *to) {
        const std::optional<int> n = parser.number(option);
        if (n && *n < minimum)
            PrintError(QStringLiteral("--%1 takes a number from %2").arg(option.names().constFirst()).arg(minimum));
        if (!n || *n < minimum)
            return false;
        *to = *n;
        return true;
    };
    // Stops at the first bad option, leaving the later settings at their defaults.
    if (!positive(parallel, 1, &settings.parallel) || !positive(timeLimit, 1, &settings.timeLimitSeconds) ||
        !positive(retries, 0, &settings.retries) || !positive(retryWait, 0, &settings.retryWaitSeconds))
        return kExitUsage;
    QList<int> chosen;
    if (parser.isSet(customers)) {
        // Empty pieces are skipped, repeated ids are kept once, and any piece that is not a number
        // ends with kExitUsage.
        for (const QString &text : parser.value(customers).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int id = text.trimmed().toInt(&ok);
            if (!ok) {
                PrintError(QStringLiteral("--customers takes customer IDs, comma separated, not \"%1\"").arg(text));
                return kExitUsage;
            }
            if (!chosen.contains(id))
                chosen << id;
        }
    }
    if (parser.isSet(eventsDir)) {
        if (!settings.jobs.contains(QStringLiteral("events"))) {
            PrintError(QStringLiteral("--events-dir goes with the events job"));
            return kExitUsage;
        }
        // The folder is made absolute and created before any panel runs, because each child
        // process receives the path.
        settings.eventsDir = QDir(parser.value(eventsDir)).absolutePath();
        if (!QDir().mkpath(settings.eventsDir)) {
            PrintError(QStringLiteral("the folder %1 cannot be made").arg(settings.eventsDir));
            return kExitFailed;
        }
    }

    OpenData open(globals, {}, true);
    if (!open.ok())
        return kExitFailed;
    DataModule &data = open.data();
    // The data root names the jobs lock and each panel's lock, and every child gets it as
    // --data-dir.
    settings.dataRoot = data.dataRoot();
    settings.store = globals.store;
    InstanceLock runLock;
    QString lockError;
    // The lock is held until jobsRun returns, so a second run on the same data root is refused for
    // that whole time.
    switch (runLock.acquire(JobsLockPath(settings.dataRoot), &lockError)) {
    case InstanceLock::Result::Locked:
        break;
    case InstanceLock::Result::HeldElsewhere:
        PrintError(QStringLiteral("another jobs run is in progress on %1: one run at a time").arg(settings.dataRoot));
        return kExitFailed;
    case InstanceLock::Result::Failed:
        PrintError(lockError);
        return kExitFailed;
    }

    LinkSettings workstation;
    LoadLinkSettings(data.settings(), workstation);
    QList<Target> targets;
    try {
        QList<int> found;
        if (parser.isSet(filter)) {
            // The filter uses the same last-name search as the customers command. Only the
            // matching ids are kept.
            CustomerRecords records(data);
            for (const CustomerRecords::Match &m : records.search(QStringLiteral("LASTNAME"), parser.value(filter)))
                found << m.id;
        }
        // The column order here is the one targetOf reads by index.
        QSqlQuery q = data.connection(DatabaseId::Customer)
                          .exec(QStringLiteral("SELECT \"CUST_ID\", \"LASTNAME\", \"FIRSTNAME\", \"DYNDNS\", \"IP3\", \"IP2\", "
                                               "\"IP1\", \"IP0\", \"PORT\", \"PANELPHONE\" FROM \"Customers\" ORDER BY \"CUST_ID\""));
        QList<int> present;
        while (q.next()) {
            const int id = q.value(0).toInt();
            present << id;
            // Targets follow CUST_ID order from the query, so the report lists panels by customer
            // id.
            if (parser.isSet(all) || (parser.isSet(filter) && found.contains(id)) || chosen.contains(id))
                targets << targetOf(q, workstation);
        }
        // An unknown id in --customers aborts before any panel is contacted.
        for (int id : std::as_const(chosen)) {
            if (!present.contains(id)) {
                PrintError(QStringLiteral("there is no customer with ID %1").arg(id));
                return kExitFailed;
            }
        }
    } catch (const DatabaseError &e) {
        PrintError(e.message());
        return kExitFailed;
    }

    // targets and settings live in this scope and outlive the runner and the reports' target
    // pointers.
    JobRunner runner(data, settings, targets);
    const QList<PanelReport> reports = runner.run();
    int done = 0, failed = 0, skipped = 0, differs = 0;
    QJsonArray panels;
    for (const PanelReport &r : reports) {
        (r.result == JobResult::Done ? done : r.result == JobResult::Failed ? failed : skipped) += 1;
        differs += r.differs() ? 1 : 0;
        QJsonObject panel{{"customer", r.target->id},
                          {"name", r.target->name},
                          {"way", r.target->way ? r.target->way->text() : QString()},
                          {"result", JobResultName(r.result)},
                          {"attempts", r.attempts},
                          {"differsFromRecord", r.differs()},
                          {"jobs", r.jobs}};
        if (!r.error.isEmpty())
            panel.insert("error", r.error);
        panels.append(panel);
        if (!parser.isSet(json))
            PrintOut(QStringList{QString::number(r.target->id), r.target->name,
                                 r.target->way ? r.target->way->text() : QStringLiteral("-"),
                                 JobResultName(r.result) + (reportDetails(r).isEmpty() ? QString()
                                                                                       : QStringLiteral(": ") + reportDetails(r))}
                         .join(QLatin1Char('\t')));
    }
    if (parser.isSet(json))
        PrintOut(QString::fromUtf8(
            QJsonDocument(QJsonObject{{"panels", panels},
                                      {"summary", QJsonObject{{"done", done},
                                                              {"failed", failed},
                                                              {"skipped", skipped},
                                                              {"differsFromRecord", differs}}}})
                .toJson(QJsonDocument::Indented)).trimmed());
    else
        PrintOut(QStringLiteral("done %1, failed %2, skipped %3, differs from record %4")
                     .arg(done)
                     .arg(failed)
                     .arg(skipped)
                     .arg(differs));
    // Only failures give exit 1; skipped panels and panels that differ from the record do not.
    return failed > 0 ? kExitFailed : kExitOk;
}

// ---- the state ----

int jobsStatus(const QStringList &arguments, const Globals &globals)
{
    // Lists the stored job state of each customer: a tab-separated table after a header, or with
    // --json one indented array printed at the end.
    CommandParser parser(QStringLiteral("delvolite-cli jobs status [--json]"),
                         QStringLiteral("What the jobs last did with each customer's panel: last attempt, last success "
                                        "(UTC), failures\nin a row, last error, whether the attempt finished and "
                                        "whether the panel differs from the record.\nOne line per customer with a "
                                        "state, separated by tabs, after a header line."));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print one JSON array."));
    parser.addOption(json);
    if (const int r = parser.parse(arguments, 0, 0); r >= 0)
        return r;
    OpenData open(globals, {}, true);
    if (!open.ok())
        return kExitFailed;
    QJsonArray states;
    try {
        Connection &c = open.data().connection(DatabaseId::Customer);
        if (!parser.isSet(json))
            PrintOut(QStringLiteral("CUST_ID\tNAME\tLAST_ATTEMPT\tLAST_SUCCESS\tFAILURES_IN_ROW\tLAST_RESULT\tDIFFERS\tLAST_ERROR"));
        for (const JobState &s : ReadJobStates(c)) {
            // The name is looked up per state. A state whose customer row is gone gets an empty
            // name.
            QSqlQuery q = c.exec(QStringLiteral("SELECT \"LASTNAME\", \"FIRSTNAME\" FROM \"Customers\" WHERE \"CUST_ID\" = ?"),
                                 {s.customerId});
            const QString name = q.next() ? customerName(q.value(0).toString(), q.value(1).toString()) : QString();
            const QString attempt = s.lastAttempt.isValid() ? s.lastAttempt.toString(Qt::ISODate) : QString();
            const QString success = s.lastSuccess.isValid() ? s.lastSuccess.toString(Qt::ISODate) : QString();
            // An attempt still marked as running shows "not finished" instead of its last result.
            const QString result = s.running ? QStringLiteral("not finished") : s.lastResult;
            if (parser.isSet(json)) {
                QJsonArray jobs;
                for (const QString &j : s.lastJobs)
                    jobs.append(j);
                states.append(QJsonObject{{"customer", s.customerId},
                                          {"name", name},
                                          {"lastAttempt", attempt},
                                          {"lastSuccess", success},
                                          {"failuresInRow", s.failuresInRow},
                                          {"lastError", s.lastError},
                                          {"finished", !s.running},
                                          {"lastResult", result},
                                          {"lastJobs", jobs},
                                          {"differsFromRecord", s.differsFromRecord},
                                          {"lastStatus", s.lastStatus}});
            } else {
                PrintOut(QStringList{QString::number(s.customerId), name, attempt, success, QString::number(s.failuresInRow),
                                     result, s.differsFromRecord ? QStringLiteral("yes") : QStringLiteral("no"), s.lastError}
                             .join(QLatin1Char('\t')));
            }
        }
    } catch (const DatabaseError &e) {
        PrintError(e.message());
        return kExitFailed;
    }
    if (parser.isSet(json))
        PrintOut(QString::fromUtf8(QJsonDocument(states).toJson(QJsonDocument::Indented)).trimmed());
    return kExitOk;
}

}  // namespace

// arguments[0] is the command word and arguments[1] the subcommand. The two are joined into one
// first element, so each subcommand's parser sees them as its program name. For example, jobs,
// run, --all becomes "jobs run", --all.
int RunJobs(const QStringList &arguments, const Globals &globals)
{
    const QString usage = QStringLiteral("usage: delvolite-cli jobs run --job JOBS (--customers ID,ID... | --all | --filter "
                                         "TEXT) [options] | status [--json] (see jobs run --help)");
    const QString sub = arguments.value(1);
    QStringList rest = arguments.mid(2);
    rest.prepend(arguments.value(0) + QLatin1Char(' ') + sub);
    if (sub == QLatin1String("run"))
        return jobsRun(rest, globals);
    if (sub == QLatin1String("status"))
        return jobsStatus(rest, globals);
    if (sub == QLatin1String("panel"))
        return jobsPanel(rest, globals);
    if (sub == QLatin1String("--help") || sub == QLatin1String("-h")) {
        PrintOut(usage);
        return kExitOk;
    }
    // A missing or unknown subcommand prints the usage as an error and gives kExitUsage.
    PrintError(usage);
    return kExitUsage;
}

}  // namespace delvo::cli
