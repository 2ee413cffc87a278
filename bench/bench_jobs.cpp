// What running the panels side by side buys: N simulated TCP/IP panels, each answering every
// request after a think time, get the status job from "delvolite-cli jobs run" with --parallel N
// and with --parallel 1. Each time is printed against the slowest single panel's own run (the
// same command for that panel alone): side by side the run should take about that long, one
// after the other about N times as long.
//
//   bench_jobs [panels] [reply delay ms]      bench_jobs --quick

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

#include "core/areas/access.h"
#include "panelsim/sim_endpoint.h"

using namespace delvo;

namespace {

struct Panel {
    sim::SimPanel panel;
    sim::TcpListenEndpoint endpoint;
};

// One run of delvolite-cli on the data folder while this process serves the panels.
struct Cli {
    int exitCode = -1;
    QByteArray out;
    qint64 ms = 0;
};
Cli cli(const QString &dataDir, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(DELVO_CLI_EXECUTABLE), QStringList{QStringLiteral("--data-dir"), dataDir} + arguments);
    process.write(input);
    process.closeWriteChannel();
    loop.exec();
    Cli run;
    run.ms = clock.elapsed();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    return run;
}

QString ratio(qint64 ms, qint64 base)
{
    return QString::number(double(ms) / double(qMax<qint64>(base, 1)), 'f', 2);
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool quick = args.contains(QStringLiteral("--quick"));
    const int count = quick ? 2 : args.size() > 1 ? args[1].toInt() : 8;
    const int delayMs = quick ? 5 : args.size() > 2 ? args[2].toInt() : 300;
    QTextStream out(stdout);

    QTemporaryDir dir;
    if (!dir.isValid() || cli(dir.path(), {"init", "--admin", "admin"}, "secret\n").exitCode != 0) {
        out << "cannot make the data folder\n";
        return 1;
    }
    std::vector<std::unique_ptr<Panel>> panels;
    QStringList ids;
    for (int i = 0; i < count; ++i) {
        auto p = std::make_unique<Panel>();
        // Panel code and access code 0000, as a new customer has them.
        p->panel.setArea(quint8(kAccessArea), QByteArray::fromHex("000000000000FFFFFF0000"));
        p->panel.setPacing(sim::SimPacing{delayMs, 0});
        QString error;
        if (!p->endpoint.listen(QHostAddress::LocalHost, 0, &error)) {
            out << error << "\n";
            return 1;
        }
        sim::Attach(&p->endpoint, &p->panel);
        const Cli add = cli(dir.path(), {"customers", "add", "--lastname", QStringLiteral("Panel %1").arg(i + 1),
                                         "--dyndns", "127.0.0.1", "--port", QString::number(p->endpoint.port())});
        if (add.exitCode != 0) {
            out << "cannot add a customer\n";
            return 1;
        }
        ids << QString::fromUtf8(add.out).trimmed();
        panels.push_back(std::move(p));
    }
    const QStringList job{"jobs", "run", "--job", "status", "--retries", "0"};
    qint64 slowest = 0;
    for (const QString &id : std::as_const(ids)) {
        const Cli one = cli(dir.path(), job + QStringList{"--customers", id});
        if (one.exitCode != 0) {
            out << "a single panel's run failed:\n" << one.out;
            return 1;
        }
        slowest = qMax(slowest, one.ms);
    }
    out << "jobs run --job status over " << count << " TCP/IP panels, reply delay " << delayMs
        << " ms; slowest single panel " << slowest << " ms\n";
    for (const int parallel : {count, 1}) {
        const Cli all = cli(dir.path(), job + QStringList{"--customers", ids.join(QLatin1Char(',')), "--parallel",
                                                           QString::number(parallel)});
        out << "--parallel " << parallel << ": " << all.ms << " ms, x" << ratio(all.ms, slowest)
            << " the slowest single panel" << (all.exitCode == 0 ? "" : " (FAILED)") << "\n";
        if (all.exitCode != 0)
            return 1;
    }
    out.flush();
    return 0;
}
