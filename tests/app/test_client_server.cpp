// Client/server mode from the outside: pulsoria --server-setup and --server-import on an empty
// server, on one that holds data, on one that cannot be reached and with a bad file (always all
// or nothing), and a start of the program on the server.
#include "app/ServerCommands.h"
#include "app/Splash.h"
#include "app/Startup.h"
#include "core/ProgramState.h"
#include "localisation/RecordingPresenter.h"
#include "db/Cliente.h"
#include "db/SettingsFile.h"
#include "data/FixtureDatabase.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run
{
    int code = -1;
    QString out, err;
};

Run command(const QStringList& arguments, const QString& shipped = QStringLiteral(PULSORIA_DATA_DIR))
{
    Run run;
    QTextStream out(&run.out), err(&run.err);
    run.code = RunServerCommand(arguments, shipped, out, err).value_or(-1);
    return run;
}

// Rows of a table in a language's schema on the test server.
int serverRows(const QString& file, const QString& table)
{
    return FixtureDatabase::queryRow(file, QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0).toInt();
}

int fileRows(const QString& file, const QString& table)
{
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("file-rows"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && q.next())
                rows = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("file-rows"));
    return rows;
}

} // namespace

class TestClientServer : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

    void setServer(const QString& uri)
    {
        QVERIFY(SettingsFile::WriteUser(QStringLiteral("PROPIEDADES"), QStringLiteral("SERVIDOR"), uri));
    }

private slots:
    void init()
    {
        SettingsFile::setFolders(dir_.filePath(QStringLiteral("share")), dir_.filePath(QStringLiteral("config")));
    }
    void cleanup() { SettingsFile::setFolders(QString(), QString()); }

    void otherArgumentsAreNoJob()
    {
        QCOMPARE(command({QStringLiteral("--version")}).code, -1);
        QCOMPARE(command({QStringLiteral("--server-setup"), QStringLiteral("extra")}).code, 2);
        QCOMPARE(command({QStringLiteral("--server-import")}).code, 2);
    }

    void noServerNamed()
    {
        const Run run = command({QStringLiteral("--server-setup")});
        QCOMPARE(run.code, 1);
        QVERIFY(run.err.contains(QStringLiteral("SERVIDOR")));
    }

    void passwordInTheAddressIsRefused()
    {
        setServer(QStringLiteral("postgresql://pulsoria:secreta@aula/pulsoria"));
        const Run run = command({QStringLiteral("--server-setup")});
        QCOMPARE(run.code, 1);
        QVERIFY(run.err.contains(QStringLiteral("pgpass")));
        QVERIFY(!run.err.contains(QStringLiteral("secreta")));
    }

    void unreachableServer()
    {
        setServer(QStringLiteral("postgresql://pulsoria@127.0.0.1:1/pulsoria"));
        const Run run = command({QStringLiteral("--server-setup")});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.startsWith(QStringLiteral("No se puede conectar con el servidor de datos 127.0.0.1:1/pulsoria.")),
                 qPrintable(run.err));
        QVERIFY(run.err.contains(QStringLiteral("No se ha cambiado nada en el servidor.")));
    }

    // Setup on an empty server, then refused on a server with data; an import replaces one
    // language only when told to, and a bad file changes nothing.
    void setupAndImport()
    {
        if (FixtureDatabase::testServer().isEmpty())
            QSKIP("no test server (scripts/test runs this inside one)");
        setServer(FixtureDatabase::testServer());
        const QString shipped = QStringLiteral(PULSORIA_DATA_DIR);
        const QString spanish = shipped + QStringLiteral("/Pulsoria.MDB");
        const QString catalan = shipped + QStringLiteral("/CATALA.MDB");

        Run run = command({QStringLiteral("--server-setup")});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY(run.out.contains(QStringLiteral("esquema pulsoria")));
        QVERIFY(run.out.contains(QStringLiteral("esquema catala")));
        QVERIFY(run.out.contains(QStringLiteral("esquema english")));
        for (const char* table : {"CURSOS", "LECCIONES", "EJERCICIOS", "CONVEJER", "indletras"})
            QCOMPARE(serverRows(catalan, table), fileRows(catalan, table));

        run = command({QStringLiteral("--server-setup")});
        QCOMPARE(run.code, 1);
        QVERIFY(run.err.contains(QStringLiteral("ya tiene datos")));

        // A school's file (made beside, so the test server's own copy of fixtures stays out).
        const QString school = dir_.filePath(QStringLiteral("school/Pulsoria.MDB"));
        QDir().mkpath(dir_.filePath(QStringLiteral("school")));
        QVERIFY(QFile::copy(FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("made/fixture.MDB"))), school));
        run = command({QStringLiteral("--server-import"), school});
        QCOMPARE(run.code, 1);
        QCOMPARE(serverRows(spanish, QStringLiteral("CURSOS")), fileRows(spanish, QStringLiteral("CURSOS")));

        run = command({QStringLiteral("--server-import"), school, QStringLiteral("--replace")});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY(run.out.contains(QStringLiteral("ALUMNOS: 2 filas"), Qt::CaseInsensitive));
        QCOMPARE(serverRows(school, QStringLiteral("ALUMNOS")), 2);
        QCOMPARE(serverRows(catalan, QStringLiteral("CURSOS")), fileRows(catalan, QStringLiteral("CURSOS")));

        QFile notes(dir_.filePath(QStringLiteral("notes.MDB")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();
        run = command({QStringLiteral("--server-import"), notes.fileName(), QStringLiteral("--replace")});
        QCOMPARE(run.code, 1);
        QVERIFY(run.err.contains(QStringLiteral("CATALA.MDB")));

        QDir().mkpath(dir_.filePath(QStringLiteral("bad")));
        QFile bad(dir_.filePath(QStringLiteral("bad/CATALA.MDB")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a database");
        bad.close();
        run = command({QStringLiteral("--server-import"), bad.fileName(), QStringLiteral("--replace")});
        QCOMPARE(run.code, 1);
        QVERIFY(run.err.contains(QStringLiteral("no es una base de datos de Pulsoria")));
        QCOMPARE(serverRows(catalan, QStringLiteral("CURSOS")), fileRows(catalan, QStringLiteral("CURSOS")));

        // A setup cut short by a bad shipped file leaves the earlier schemas as they were.
        const QString broken = dir_.filePath(QStringLiteral("shipped"));
        QDir().mkpath(broken);
        QVERIFY(QFile::copy(spanish, broken + QStringLiteral("/Pulsoria.MDB")));
        QVERIFY(QFile::copy(catalan, broken + QStringLiteral("/CATALA.MDB")));
        QVERIFY(QFile::copy(bad.fileName(), broken + QStringLiteral("/ENGLISH.MDB")));
        run = command({QStringLiteral("--server-setup"), QStringLiteral("--replace")}, broken);
        QCOMPARE(run.code, 1);
        QCOMPARE(serverRows(school, QStringLiteral("ALUMNOS")), 2);
    }
    // With a server named, the program works on it and both captions say so.
    void serverStartShowsClientServer()
    {
        if (FixtureDatabase::testServer().isEmpty())
            QSKIP("no test server (scripts/test runs this inside one)");
        const QString before = Cliente::Servidor();
        const QString school = dir_.filePath(QStringLiteral("cs"));
        FixtureDatabase::createFixtureDatabase(school + QStringLiteral("/Pulsoria.MDB"));
        QFile::remove(school + QStringLiteral("/Pulsoria.MDB")); // the server's copy is what counts
        RecordingPresenter presenter;
        ResetProgramState();
        setServer(FixtureDatabase::testServer());
        QVERIFY(SettingsFile::WriteUser(QStringLiteral("PROPIEDADES"), QStringLiteral("RUTA"), school + QStringLiteral("/Pulsoria.MDB")));
        Startup startup;
        startup.setSplashMilliseconds(0);
        QVERIFY(startup.Main());
        QVERIFY(presenter.shown.isEmpty());
        QVERIFY(oCliente->ClientServidor());
        QCOMPARE(cTituloVersion, QStringLiteral("Versión 6.0 C/S"));
        QCOMPARE(titulo::instance()->Label1->text(), QStringLiteral("Pulsoria Pro 6.0 C/S"));
        QCOMPARE(titulo::instance()->Label7->text(), QStringLiteral("Pulsoria Pro 6.0 C/S"));
        QCOMPARE(titulo::instance()->lbAcademia->text(), QStringLiteral("Academia Sol \nCalle Mayor 1\nLleida  (Lleida)"));
        QSignalSpy shown(&startup, &Startup::mainWindowShown);
        QVERIFY(shown.wait());
        QCOMPARE(rsEjercicios.RecordCount(), 4);
        Cliente::setServidor(before);
        ResetProgramState();
    }
};

QTEST_MAIN(TestClientServer)
#include "test_client_server.moc"
