#include <QApplication>

#include "ui/shell/startup.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Delvo Lite"));
    QApplication::setApplicationVersion(QStringLiteral(DELVO_VERSION));
    return delvo::RunProgram(app);
}
