/*
 * Starts the command-line program as a child process on a data folder while the test's event loop
 * keeps running, and reads and sets cells of its JSON export.
 */
#include "support/cli_process.h"

#include <QJsonArray>
#include <QProcess>
#include <QTest>

namespace delvo::test {

CliRun RunCli(const QString &dataDir, const QStringList &arguments, const QByteArray &input,
              const std::function<bool()> &stopWhen)
{
    QProcess process;
    process.setProgram(QStringLiteral(DELVO_CLI_EXECUTABLE));
    // The data folder arguments always come before the caller's own.
    process.setArguments(QStringList{QStringLiteral("--data-dir"), dataDir} + arguments);
    process.start();
    process.write(input);
    // Closing the write channel lets the program see the end of its input.
    process.closeWriteChannel();
    CliRun run;
    bool stopped = false;
    // qWaitFor polls this predicate and processes events between polls; stopWhen is consulted
    // until it first holds, and then terminate is sent once.
    const auto ended = [&] {
        if (stopWhen && !stopped && stopWhen()) {
            stopped = true;
            process.terminate();
        }
        return process.state() == QProcess::NotRunning;
    };
    // After 120 seconds the program is killed, exitCode stays -1 and err is "(no end)".
    if (!QTest::qWaitFor(ended, 120000)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("(no end)");
        return run;
    }
    // A crash is reported as exit code -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QJsonValue Cell(const QJsonObject &doc, const QString &table, int row, const QString &column)
{
    return doc.value(table).toArray().at(row).toObject().value(column);
}

void SetCell(QJsonObject &doc, const QString &table, int row, const QString &column, const QJsonValue &value)
{
    // JSON values are held by value, so the row and the array are rebuilt and put back into doc.
    QJsonArray rows = doc.value(table).toArray();
    QJsonObject r = rows.at(row).toObject();
    r.insert(column, value);
    rows.replace(row, r);
    doc.insert(table, rows);
}

}  // namespace delvo::test
