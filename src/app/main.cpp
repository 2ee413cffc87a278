#include <QApplication>

#include "core/base/version.h"
#include "ui/shell/startup.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build: the system's D-Bus library keeps its connection data until the process
// ends, which LeakSanitizer would report at every exit. Only that library is passed over.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
#endif

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Delvo Lite"));
    QApplication::setApplicationVersion(delvo::ProgramVersion() + QStringLiteral(" (build ") + delvo::BuildVersion() +
                                        QLatin1Char(')'));
    return delvo::RunProgram(app);
}
