// The start-up benchmark's yardstick: a program on Qt Widgets and Qt Sql only that opens the
// school's database, reads a row and shows it in a window, then prints its resident memory in
// kB and ends.
#include "ResidentMemory.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/school/Pulsoria.MDB"));
    if (!db.open())
        return 1;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT Nombre FROM CONFIG"));
    q.next();
    QMainWindow window;
    window.setCentralWidget(new QLabel(q.value(0).toString(), &window));
    window.show();
    QCoreApplication::processEvents();
    std::printf("%ld\n", residentKilobytes());
    return 0;
}
