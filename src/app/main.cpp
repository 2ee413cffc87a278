#include <QApplication>

#include "core/base/version.h"
#include "ui/shell/startup.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Delvo Lite"));
    QApplication::setApplicationVersion(delvo::ProgramVersion() + QStringLiteral(" (build ") + delvo::BuildVersion() +
                                        QLatin1Char(')'));
    return delvo::RunProgram(app);
}
