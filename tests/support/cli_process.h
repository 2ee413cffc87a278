#pragma once
// Runs of the real delvolite-cli on a data folder, for the command-line tests, and the cells of
// the JSON its export writes.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace delvo::test {

struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// One run of delvolite-cli --data-dir dataDir with the arguments and standard input. The event loop
// keeps turning meanwhile, so that a panel served by this process answers. stopWhen: once it holds,
// the program gets SIGTERM (once).
CliRun RunCli(const QString &dataDir, const QStringList &arguments, const QByteArray &input = {},
              const std::function<bool()> &stopWhen = {});

// The value at table / row / column of an export, and setting it.
QJsonValue Cell(const QJsonObject &doc, const QString &table, int row, const QString &column);
void SetCell(QJsonObject &doc, const QString &table, int row, const QString &column, const QJsonValue &value);

}  // namespace delvo::test
