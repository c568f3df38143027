// What the window's application leaves of its arguments once Qt has taken its own options, each
// followed by a NUL, for the command line's test: the program's reading of Qt's options is
// compared with Qt's own.
#include <QApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QStringList left = QCoreApplication::arguments();
    left.removeFirst();
    QTextStream out(stdout);
    for (const QString& argument : left)
        out << argument << QChar(0);
    return 0;
}
