#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("delvolite-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DELVO_VERSION));
    QTextStream out(stdout);
    out << "delvolite-cli " << DELVO_VERSION << "\n";
    return 0;
}
