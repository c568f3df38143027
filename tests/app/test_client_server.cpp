// Client/server mode from the outside: pulsoria --server-setup and --server-import on an empty
// server, on one that holds data, on one that cannot be reached and with a bad file (always all
// or nothing), a start of the program on the server and on one with no connection left; the
// program's command line.
#include "app/CommandLine.h"
#include "app/ServerCommands.h"
#include "app/Splash.h"
#include "app/Startup.h"
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "support/ModalWait.h"
#include "support/PasswordFile.h"
#include "db/Cliente.h"
#include "db/ConnectionTeardown.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerSchema.h"
#include "db/SettingsFile.h"
#include "db/SilentLink.h"
#include "db/Statements.h"
#include "localisation/OwnMessages.h"
#include "localisation/RecordingPresenter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLibraryInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <vector>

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

// One statement on a database file itself, never the server's copy of it that the server pass
// keeps for the fixture's files.
void onFile(const QString& file, const QString& sql)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("on-file"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("on-file"));
}

// A statement on the test server as its superuser, on the database `uri` names; the first
// value of its first row.
QVariant onServer(const QString& uri, const QString& sql)
{
    QVariant value;
    const QString name = QStringLiteral("client-server-admin");
    {
        QSqlDatabase db = ServerConnection(uri).Open(name, QStringLiteral("public"), 5000);
        QSqlQuery q(db);
        if (!q.exec(sql))
            qWarning() << sql << q.lastError().text();
        else if (q.next())
            value = q.value(0);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

// The test server's URI for another database of it.
QString otherDatabase(const QString& uri, const QString& database)
{
    QString other = uri;
    other.replace(QRegularExpression(QStringLiteral("^(postgres(ql)?://[^/?]*)(/[^?]*)?")), QStringLiteral("\\1/") + database);
    return other;
}

// The same URI under another login.
QString asLogin(const QString& uri, const QString& login)
{
    return uri + (uri.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + QStringLiteral("user=") + login;
}

// A throw-away server of the test's own with its own settings (postgresql.conf's), made by
// pg_virtualenv as the server pass makes its own and removed as this goes. uri() names it for
// its superuser, who needs no password there; empty when none could be made.
class OwnServer
{
public:
    explicit OwnServer(const QStringList& settings)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Nothing of the pass's own server: pg_virtualenv would take its port.
        for (const char* name : {"PGPORT", "PGHOST", "PGUSER", "PGPASSWORD", "PGDATABASE", "PGSERVICE", "PGSYSCONFDIR",
                                 "PG_CLUSTER_CONF_ROOT"})
            environment.remove(QString::fromLatin1(name));
        process_.setProcessEnvironment(environment);
        for (const QFileInfo& pid : QDir(QStringLiteral("/var/run/postgresql")).entryInfoList({QStringLiteral("*.pid")}, QDir::Files)) {
            QFile file(pid.filePath());
            if (file.open(QIODevice::ReadOnly))
                pidFiles_.insert(pid.filePath(), file.readAll());
        }
        QStringList arguments{QStringLiteral("-t"), QStringLiteral("-i"), QStringLiteral("--auth=trust")};
        for (const QString& setting : settings)
            arguments << QStringLiteral("-o") << setting;
        // Says who and where, then holds the server until its input ends.
        arguments << QStringLiteral("sh") << QStringLiteral("-c")
                  << QStringLiteral("echo \"server $PGUSER $PGPORT\"; exec cat >/dev/null");
        process_.start(QStringLiteral("pg_virtualenv"), arguments);
        static const QRegularExpression said(QStringLiteral("^server (\\S+) (\\d+)$"));
        QElapsedTimer waited;
        waited.start();
        while (uri_.isEmpty() && process_.state() != QProcess::NotRunning && waited.elapsed() < 120000) {
            if (!process_.canReadLine()) {
                process_.waitForReadyRead(500);
                continue;
            }
            const QRegularExpressionMatch match = said.match(QString::fromLocal8Bit(process_.readLine()).trimmed());
            if (match.hasMatch())
                uri_ = QStringLiteral("postgresql://%1@localhost:%2/postgres").arg(match.captured(1), match.captured(2));
        }
    }
    ~OwnServer()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(60000))
            process_.kill();
        // Its cluster bears the pass's cluster's name, and the system's cluster tools name a
        // cluster's pid file by that: removing this one removed the pass's pid file, after which
        // they take the pass's server for down (and a test that restarts it cannot). Put back.
        for (auto it = pidFiles_.cbegin(); it != pidFiles_.cend(); ++it)
            if (!QFileInfo::exists(it.key())) {
                QFile file(it.key());
                if (file.open(QIODevice::WriteOnly))
                    file.write(it.value());
            }
    }
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    QString uri() const { return uri_; }

private:
    QProcess process_;
    QString uri_;
    QHash<QString, QByteArray> pidFiles_;
};

// Presses Aceptar on the next `times` server-address dialogs of the start, the address as
// offered; a dialog after those is cancelled. Looks for them for 30 s at most.
void acceptServerDialogs(int times, int looks = 3000)
{
    if (looks <= 0)
        return;
    QTimer::singleShot(10, [times, looks] {
        const ModalsEndedOnFailure ending;
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            acceptServerDialogs(times, looks - 1);
            return;
        }
        QCOMPARE(dialog->objectName(), QStringLiteral("DialegServidor"));
        auto* edit = dialog->findChild<QLineEdit*>();
        QVERIFY(edit);
        QTest::keyClick(edit, times > 0 ? Qt::Key_Return : Qt::Key_Escape);
        if (times > 0)
            acceptServerDialogs(times - 1);
    });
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

    // Only a --server- argument is a server job; one nobody knows, or a wrong combination, gets
    // the usage on standard error and code 2.
    void otherArgumentsAreNoJob()
    {
        QCOMPARE(command({QStringLiteral("--version")}).code, -1);
        QCOMPARE(command({QStringLiteral("--replace")}).code, -1);
        for (const QStringList& wrong : {QStringList{QStringLiteral("--server-setup"), QStringLiteral("extra")},
                                         QStringList{QStringLiteral("--server-import")},
                                         QStringList{QStringLiteral("--server-restore")},
                                         QStringList{QStringLiteral("--server-setup"), QStringLiteral("--server-import"),
                                                     QStringLiteral("Pulsoria.MDB")},
                                         QStringList{QStringLiteral("--server-import"), QStringLiteral("--server-x")}}) {
            const Run run = command(wrong);
            QCOMPARE(run.code, 2);
            QCOMPARE(run.err, CommandLineUsage(0));
            QVERIFY(run.out.isEmpty());
        }
    }

    // The program itself, in the settings' language: --help prints the usage and ends well
    // without a window; an option nobody knows prints it on standard error and ends with 2, on a
    // terminal without a display as on a desktop; a server job needs no display either.
    void commandLineUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("idioma");
        QTest::addColumn<bool>("display");
        QTest::addColumn<int>("code");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << true << 0;
        QTest::newRow("-h, Catalan") << QStringList{"-h"} << 1 << true << 0;
        QTest::newRow("--help after a job, English") << QStringList{"--server-setup", "--help"} << 2 << true << 0;
        QTest::newRow("a server job nobody knows") << QStringList{"--server-restore"} << 0 << true << 2;
        QTest::newRow("two jobs, Catalan") << QStringList{"--server-setup", "--server-import", "Pulsoria.MDB"} << 1 << true << 2;
        QTest::newRow("an option nobody knows, English") << QStringList{"--version"} << 2 << true << 2;
        QTest::newRow("--replace alone") << QStringList{"--replace"} << 0 << true << 2;
        QTest::newRow("a file") << QStringList{"Pulsoria.MDB"} << 0 << true << 2;
        QTest::newRow("Qt's options and one nobody knows") << QStringList{"-style", "Fusion", "-reverse", "--bogus"} << 0 << true << 2;
        QTest::newRow("no display: --help") << QStringList{"--help"} << 0 << false << 0;
        QTest::newRow("no display: --bogus") << QStringList{"--bogus"} << 0 << false << 2;
        QTest::newRow("no display: --server_setup") << QStringList{"--server_setup"} << 0 << false << 2;
        QTest::newRow("no display: -server-setup, Catalan") << QStringList{"-server-setup"} << 1 << false << 2;
        QTest::newRow("no display: --version, English") << QStringList{"--version"} << 2 << false << 2;
        QTest::newRow("no display: a word") << QStringList{"extra"} << 0 << false << 2;
        QTest::newRow("no display: Qt's options and a word") << QStringList{"-platform", "xcb", "-style=Fusion", "extra"} << 0 << false << 2;
        QTest::newRow("no display: a server job nobody knows") << QStringList{"--server-restore"} << 0 << false << 2;
        QTest::newRow("no display: a server job") << QStringList{"--server-setup"} << 0 << false << 1;
    }
    void commandLineUsage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, idioma);
        QFETCH(bool, display);
        QFETCH(int, code);
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("config/pulsoria"))));
        QFile settings(home.filePath(QStringLiteral("config/pulsoria/Pulsoria.INI")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[PROPIEDADES]\nIDIOMA=" + QByteArray::number(idioma) + "\n");
        settings.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        if (display) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            // A server's terminal: Qt would find no screen to start on.
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
                environment.remove(QLatin1String(name));
        }
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(PULSORIA_PROGRAM), arguments);
        QVERIFY(program.waitForFinished(120000));
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        const QString err = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(program.exitStatus() == QProcess::NormalExit, qPrintable(err));
        QVERIFY2(program.exitCode() == code, qPrintable(err));
        const QString usage = CommandLineUsage(idioma);
        if (code == 0) {
            QCOMPARE(out, usage);
        } else if (code == 2) {
            QVERIFY2(out.isEmpty(), qPrintable(out));
            QVERIFY2(err.endsWith(usage), qPrintable(err));
        } else {
            // The job's own answer: no server is named.
            QVERIFY2(err.contains(QStringLiteral("SERVIDOR")), qPrintable(err));
        }
        // Nothing was started: no database was laid out.
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("data/pulsoria"))));
    }

    // The options the program leaves to the window's application are those Qt takes: what Qt
    // leaves of each command line (read from a program that makes the same application) is what
    // the program reads as left. X11's own options, which this test's platform does not take,
    // are Qt's too.
    void qtOptionsAsQtTakesThem_data()
    {
        QTest::addColumn<QStringList>("arguments");
        const QString platforms = QLibraryInfo::path(QLibraryInfo::PluginsPath);
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("style") << QStringList{"-style", "Fusion"};
        QTest::newRow("style, two dashes") << QStringList{"--style", "Fusion"};
        QTest::newRow("style joined") << QStringList{"-style=Fusion"};
        QTest::newRow("style at the end") << QStringList{"-reverse", "-style"};
        QTest::newRow("style taking an option") << QStringList{"-style", "-reverse"};
        QTest::newRow("session") << QStringList{"-session", "abc_1"};
        QTest::newRow("session at the end") << QStringList{"-session"};
        QTest::newRow("platform and its folder") << QStringList{"-platformpluginpath", platforms, "-platform", "offscreen"};
        QTest::newRow("platform at the end") << QStringList{"-platform"};
        QTest::newRow("window options") << QStringList{"-qwindowtitle", "T", "--qwindowgeometry", "300x200+0+0", "-qwindowicon", "i"};
        QTest::newRow("theme and plug-in") << QStringList{"-platformtheme", "none", "-plugin", "none"};
        QTest::newRow("widgets") << QStringList{"-widgetcount", "-stylesheet", "none.qss", "-stylesheet=none.qss"};
        QTest::newRow("stylesheet at the end") << QStringList{"-stylesheet"};
        QTest::newRow("passes") << QStringList{"-session", "-qwindowtitle", "T"};
        QTest::newRow("unknown") << QStringList{"--bogus", "--server_setup", "-server-setup", "--version", "extra", "-", "--"};
        QTest::newRow("mixed") << QStringList{"-reverse", "extra", "-style", "Fusion", "--bogus", "-qwindowtitle"};
    }
    void qtOptionsAsQtTakesThem()
    {
        QFETCH(QStringList, arguments);
        QProcess qt;
        qt.start(QStringLiteral(QT_OPTIONS_LEFT), arguments);
        QVERIFY(qt.waitForFinished(60000));
        QCOMPARE(qt.exitCode(), 0);
        QStringList left = QString::fromUtf8(qt.readAllStandardOutput()).split(QChar(0));
        left.removeLast();
        QCOMPARE(ArgumentsLeftByQt(arguments), left);
    }
    void x11OptionsAreQts()
    {
        for (const QStringList& arguments : {QStringList{"-display", ":1", "-name", "aula", "-visual", "33"},
                                             QStringList{"-geometry", "300x200", "-title", "T", "-icon", "i"},
                                             QStringList{"-nograb", "--dograb"}})
            QCOMPARE(ReadCommandLine(arguments), CommandLineRequest::Window);
        QCOMPARE(ArgumentsLeftByQt({"-display"}), QStringList{"-display"});
    }

    // The usage is the manual page's synopsis, form by form.
    void usageIsTheManualsSynopsis()
    {
        QFile page(QStringLiteral(PULSORIA_SOURCE_DIR "/data/desktop/pulsoria.1"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(page.readAll()).split(QLatin1Char('\n'));
        const qsizetype start = lines.indexOf(QStringLiteral(".SH SYNOPSIS"));
        QVERIFY(start >= 0);
        QStringList forms{QString()};
        for (qsizetype i = start + 1; i < lines.size() && !lines[i].startsWith(QLatin1String(".SH")); ++i) {
            QString line = lines[i];
            line.replace(QLatin1String("\\-"), QLatin1String("-"));
            if (line == QLatin1String(".br")) {
                forms << QString();
                continue;
            }
            // .B and .I set their words in one font; .RB and .BI alternate fonts, words joined.
            const qsizetype blank = line.indexOf(QLatin1Char(' '));
            const QString macro = line.left(blank);
            QString words = line.mid(blank + 1);
            if (macro == QLatin1String(".RB") || macro == QLatin1String(".BI") || macro == QLatin1String(".IR"))
                words.remove(QLatin1Char(' '));
            forms.last() += (forms.last().isEmpty() ? QString() : QStringLiteral(" ")) + words;
        }
        QStringList usage = CommandLineUsage(2).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(!usage.isEmpty() && usage.first().startsWith(QLatin1String("Usage: ")));
        usage.first().remove(0, 7);
        for (QString& form : usage)
            form = form.trimmed();
        QCOMPARE(usage, forms);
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

    // Every way the address or the server fails has its own sentence in the user's language on
    // the command line; the password is never repeated, and nothing else on the user's lines is
    // in another language (the engine's own words follow on the support line).
    void commandLineSentences_data()
    {
        QTest::addColumn<QString>("idioma");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("said");
        const QString password = QStringLiteral("postgresql://pulsoria:secreta@aula:5433/pulsoria");
        const QString malformed = QStringLiteral("aula-server");
        const QString unreachable = QStringLiteral("postgresql://pulsoria@127.0.0.1:1/pulsoria");
        QTest::newRow("password, Spanish") << "0" << password
            << "La dirección del servidor de datos aula:5433/pulsoria (la línea SERVIDOR del archivo Pulsoria.INI) lleva una contraseña, y la contraseña no se guarda en la configuración.";
        QTest::newRow("password, Catalan") << "1" << password
            << "L'adreça del servidor de dades aula:5433/pulsoria (la línia SERVIDOR de l'arxiu Pulsoria.INI) porta una contrasenya, i la contrasenya no es desa a la configuració.";
        QTest::newRow("password, English") << "2" << password
            << "The address of the data server aula:5433/pulsoria (the SERVIDOR line of the Pulsoria.INI file) holds a password, and a password is not kept in the settings.";
        QTest::newRow("malformed, Spanish") << "0" << malformed
            << "La dirección del servidor de datos (la línea SERVIDOR del archivo Pulsoria.INI) no es válida.";
        QTest::newRow("malformed, Catalan") << "1" << malformed
            << "L'adreça del servidor de dades (la línia SERVIDOR de l'arxiu Pulsoria.INI) no és vàlida.";
        QTest::newRow("malformed, English") << "2" << malformed
            << "The address of the data server (the SERVIDOR line of the Pulsoria.INI file) is not valid.";
        // A typo that libpq cannot read, in an address that holds a password besides.
        const QString unreadable = QStringLiteral("postgresql://pulsoria:secreta@[::1/pulsoria");
        QTest::newRow("unreadable, with a password, Spanish") << "0" << unreadable
            << "La dirección del servidor de datos (la línea SERVIDOR del archivo Pulsoria.INI) no es válida.";
        QTest::newRow("unreadable, with a password, English") << "2" << unreadable
            << "The address of the data server (the SERVIDOR line of the Pulsoria.INI file) is not valid.";
        QTest::newRow("unreachable, Spanish") << "0" << unreachable
            << "No se puede conectar con el servidor de datos 127.0.0.1:1/pulsoria.";
        QTest::newRow("unreachable, Catalan") << "1" << unreachable
            << "No es pot connectar amb el servidor de dades 127.0.0.1:1/pulsoria.";
        QTest::newRow("unreachable, English") << "2" << unreachable
            << "The data server 127.0.0.1:1/pulsoria cannot be reached.";
    }
    void commandLineSentences()
    {
        QFETCH(QString, idioma);
        QFETCH(QString, address);
        QFETCH(QString, said);
        QVERIFY(SettingsFile::WriteUser(QStringLiteral("PROPIEDADES"), QStringLiteral("IDIOMA"), idioma));
        setServer(address);
        for (const QStringList& job : {QStringList{QStringLiteral("--server-setup")},
                                       QStringList{QStringLiteral("--server-import"), QStringLiteral("/tmp/Pulsoria.MDB"),
                                                   QStringLiteral("--replace")}}) {
            const Run run = command(job);
            QCOMPARE(run.code, 1);
            QVERIFY(run.out.isEmpty());
            const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QVERIFY2(lines.value(0).startsWith(said), qPrintable(run.err));
            // Each sentence of the message on a line of its own: a terminal takes newlines.
            QVERIFY2(!run.err.contains(QLatin1Char('\r')), qPrintable(run.err));
            QVERIFY2(lines.size() >= 3, qPrintable(run.err));
            QVERIFY(!run.err.contains(QStringLiteral("secreta")));
            for (const QString& line : lines) {
                if (line.startsWith(QStringLiteral("pulsoria: database error")))
                    continue;
                if (idioma != QLatin1String("2"))
                    QVERIFY2(!line.contains(QStringLiteral("The ")) && !line.contains(QStringLiteral("cannot")),
                             qPrintable(line));
            }
        }
        QVERIFY(SettingsFile::WriteUser(QStringLiteral("PROPIEDADES"), QStringLiteral("IDIOMA"), QStringLiteral("0")));
    }

    // The owner's commands with a wrong password in his password file: the login goes to the
    // server once (one failed login, whether or not the server offers encryption), and the
    // sentence sends him to the login and ~/.pgpass.
    void theOwnersCommandsSendARefusedLoginOnce_data()
    {
        QTest::addColumn<QStringList>("job");
        QTest::newRow("setup") << QStringList{QStringLiteral("--server-setup")};
        QTest::newRow("import") << QStringList{QStringLiteral("--server-import"), QStringLiteral("/tmp/Pulsoria.MDB"),
                                               QStringLiteral("--replace")};
    }
    void theOwnersCommandsSendARefusedLoginOnce()
    {
        QFETCH(QStringList, job);
        if (FixtureDatabase::testServer().isEmpty())
            QSKIP("no test server (scripts/test runs this inside one)");
        const QByteArray password = qgetenv("PGPASSWORD");
        if (password.isEmpty())
            QSKIP("the test server asks no password");
        const PasswordFile passfile;
        QVERIFY(passfile.store("not-" + password));
        SilentLink link(qEnvironmentVariable("PGPORT", QStringLiteral("5432")).toInt());
        QVERIFY(link.port() > 0);
        static const QRegularExpression authority(QStringLiteral("^postgres(?:ql)?://[^/?]*(.*)$"));
        setServer(passfile.namedIn(QStringLiteral("postgresql://127.0.0.1:%1").arg(link.port())
                                   + authority.match(FixtureDatabase::testServer()).captured(1)));
        const Run run = command(job);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.startsWith(QStringLiteral("El servidor de datos 127.0.0.1:%1/").arg(link.port())), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("~/.pgpass")), qPrintable(run.err));
        QCOMPARE(link.connectionsSpokenOn(), 1);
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

        // Every table a job filled is analysed by it: the first saves are planned for its rows.
        const auto analysedSince = [&](const QString& since, const QString& schemas) {
            return onServer(FixtureDatabase::testServer(),
                            QStringLiteral("SELECT COUNT(*) FROM pg_stat_user_tables WHERE schemaname IN (%1) "
                                           "AND (last_analyze IS NULL OR last_analyze < '%2')")
                                .arg(schemas, since))
                       .toInt()
                   == 0;
        };
        const auto serverNow = [&] {
            return onServer(FixtureDatabase::testServer(), QStringLiteral("SELECT CAST(clock_timestamp() AS text)")).toString();
        };
        const QString beforeSetup = serverNow();
        Run run = command({QStringLiteral("--server-setup")});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY(analysedSince(beforeSetup, QStringLiteral("'pulsoria', 'catala', 'english'")));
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

        const QString beforeImport = serverNow();
        run = command({QStringLiteral("--server-import"), school, QStringLiteral("--replace")});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY(analysedSince(beforeImport, QStringLiteral("'pulsoria'")));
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

        // A school's file with a column of an odd name: refused in a sentence that quotes the
        // name, never the gate's raw item; the server's rows stay.
        QDir().mkpath(dir_.filePath(QStringLiteral("odd")));
        const QString odd = dir_.filePath(QStringLiteral("odd/Pulsoria.MDB"));
        QVERIFY(QFile::copy(school, odd));
        const QString oddName = QStringLiteral("x\");DROP TABLE pulsoria.config;--");
        onFile(odd, QStringLiteral("ALTER TABLE ALUMNOS ADD COLUMN \"x\"\");DROP TABLE pulsoria.config;--\" TEXT"));
        run = command({QStringLiteral("--server-import"), odd, QStringLiteral("--replace")});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("no tiene la estructura de una base de datos de Pulsoria, y no se ha importado")),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("La tabla «ALUMNOS» tiene una columna, «%1», que este programa no conoce.").arg(oddName)),
                 qPrintable(run.err));
        QVERIFY2(!run.err.contains(QStringLiteral("does not hold the program's schema")), qPrintable(run.err));
        QCOMPARE(serverRows(school, QStringLiteral("ALUMNOS")), 2);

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
    // A school's file refused for its structure is told in the settings' language, its cause
    // too (the program's own language is Spanish here): one sentence, one language.
    void refusedStructureInOneLanguage_data()
    {
        QTest::addColumn<QString>("idioma");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("cause");
        QTest::newRow("Spanish") << "0" << "no tiene la estructura de una base de datos de Pulsoria, y no se ha importado"
                                 << "La tabla «ALUMNOS» tiene una columna, «NOTAS», que este programa no conoce.";
        QTest::newRow("Catalan") << "1" << "no té l'estructura d'una base de dades de Pulsoria, i no s'ha importat"
                                 << "La taula «ALUMNOS» té una columna, «NOTAS», que aquest programa no coneix.";
        QTest::newRow("English") << "2" << "does not have the structure of a Pulsoria database, and it has not been imported"
                                 << "The table “ALUMNOS” has a column, “NOTAS”, that this program does not know.";
    }
    void refusedStructureInOneLanguage()
    {
        QFETCH(QString, idioma);
        QFETCH(QString, refused);
        QFETCH(QString, cause);
        if (FixtureDatabase::testServer().isEmpty())
            QSKIP("no test server (scripts/test runs this inside one)");
        QVERIFY(SettingsFile::WriteUser(QStringLiteral("PROPIEDADES"), QStringLiteral("IDIOMA"), idioma));
        const auto spanishAgain = qScopeGuard(
            [] { SettingsFile::WriteUser(QStringLiteral("PROPIEDADES"), QStringLiteral("IDIOMA"), QStringLiteral("0")); });
        setServer(FixtureDatabase::testServer());
        const QString file = dir_.filePath(QStringLiteral("structure-%1/Pulsoria.MDB").arg(idioma));
        QDir().mkpath(QFileInfo(file).absolutePath());
        QVERIFY(QFile::copy(FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("structure-made/fixture.MDB"))),
                            file));
        onFile(file, QStringLiteral("ALTER TABLE ALUMNOS ADD COLUMN NOTAS TEXT"));
        const Run run = command({QStringLiteral("--server-import"), file, QStringLiteral("--replace")});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(refused), qPrintable(run.err));
        QVERIFY2(run.err.contains(cause), qPrintable(run.err));
    }

    // Only the owner of the data sets it up or replaces it: a login that may change every row
    // (the workstations') is refused both jobs, told who the owner is, and the server's rows stay
    // as they were; on a database where it may not create the data, a first setup is refused
    // naming the database's owner, and no schema is made.
    void ownerAloneSetsUpAndReplaces()
    {
        if (FixtureDatabase::testServer().isEmpty())
            QSKIP("no test server (scripts/test runs this inside one)");
        const QString uri = FixtureDatabase::testServer();
        setServer(uri);
        Run run = command({QStringLiteral("--server-setup"), QStringLiteral("--replace")});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        const QString school = dir_.filePath(QStringLiteral("owner/Pulsoria.MDB"));
        FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("owner-made/fixture.MDB")));
        QDir().mkpath(dir_.filePath(QStringLiteral("owner")));
        QVERIFY(QFile::copy(dir_.filePath(QStringLiteral("owner-made/fixture.MDB")), school));

        const QString owner = onServer(uri, QStringLiteral("SELECT current_user")).toString();
        const QString login = QStringLiteral("pulsoria_room_%1").arg(QCoreApplication::applicationPid());
        const QString fresh = QStringLiteral("pulsoria_fresh_%1").arg(QCoreApplication::applicationPid());
        // The workstations' login as the README makes it: it may change every row, and the
        // password the test server gives its own login (libpq takes it from the environment).
        const QString secret = qEnvironmentVariable("PGPASSWORD").replace(QLatin1Char('\''), QStringLiteral("''"));
        onServer(uri, QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(login, secret.isEmpty() ? login : secret));
        for (const char* schema : {"pulsoria", "catala", "english"}) {
            onServer(uri, QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(QLatin1String(schema), login));
            onServer(uri, QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2")
                              .arg(QLatin1String(schema), login));
            onServer(uri, QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA %1 TO %2")
                              .arg(QLatin1String(schema), login));
        }
        const QString spanish = QStringLiteral(PULSORIA_DATA_DIR) + QStringLiteral("/Pulsoria.MDB");
        const QString catalan = QStringLiteral(PULSORIA_DATA_DIR) + QStringLiteral("/CATALA.MDB");
        const auto rows = [&] {
            return QList<int>{serverRows(spanish, QStringLiteral("CURSOS")), serverRows(spanish, QStringLiteral("ALUMNOS")),
                              serverRows(spanish, QStringLiteral("CONFIG")), serverRows(catalan, QStringLiteral("EJERCICIOS"))};
        };
        const QList<int> before = rows();
        QCOMPARE(before.value(0), fileRows(spanish, QStringLiteral("CURSOS")));

        setServer(asLogin(uri, login));
        const QString refusal = QStringLiteral("El usuario «%1» no es el propietario de los datos de Pulsoria en el servidor ")
                                    .arg(login);
        for (const QStringList& job : {QStringList{QStringLiteral("--server-import"), school, QStringLiteral("--replace")},
                                       QStringList{QStringLiteral("--server-setup"), QStringLiteral("--replace")},
                                       QStringList{QStringLiteral("--server-setup")}}) {
            run = command(job);
            QCOMPARE(run.code, 1);
            QVERIFY2(run.err.startsWith(refusal), qPrintable(run.err));
            // The refusal and what to do, each on its line.
            QVERIFY2(run.err.contains(QStringLiteral("solo su propietario, «%1», puede prepararlos o sustituirlos.\nRepita la orden")
                                          .arg(owner)),
                     qPrintable(run.err));
            QVERIFY(run.err.contains(QStringLiteral("No se ha cambiado nada en el servidor.")));
            QCOMPARE(rows(), before);
        }
        // The same login can still work in the data, as a workstation does.
        Cliente::setServidor(asLogin(uri, login));
        {
            Cliente room;
            room.ObrirBD(spanish);
            QCOMPARE(room.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM CURSOS")).Fields(0).toInt(), before.value(0));
        }
        Cliente::setServidor(uri);

        // A first setup on a database the login may not create the data in.
        onServer(uri, QStringLiteral("CREATE DATABASE %1").arg(fresh));
        setServer(asLogin(otherDatabase(uri, fresh), login));
        run = command({QStringLiteral("--server-setup")});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.startsWith(QStringLiteral("El usuario «%1» no puede crear los datos de Pulsoria en el servidor ").arg(login)),
                 qPrintable(run.err));
        QVERIFY(run.err.contains(QStringLiteral("los prepara el propietario de la base de datos, «%1».").arg(owner)));
        QCOMPARE(onServer(otherDatabase(uri, fresh),
                          QStringLiteral("SELECT COUNT(*) FROM pg_namespace WHERE nspname IN ('pulsoria', 'catala', 'english')"))
                     .toInt(),
                 0);

        onServer(uri, QStringLiteral("DROP OWNED BY %1").arg(login));
        onServer(uri, QStringLiteral("DROP DATABASE %1").arg(fresh));
        onServer(uri, QStringLiteral("DROP ROLE %1").arg(login));
        setServer(uri);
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

    // A server with every connection slot taken: the start says that it has no connection left
    // and that its max_connections is to be raised, never that the login or its password is
    // wrong, and offers to try again; with slots free again it opens.
    void aFullServerIsToldAsFull()
    {
        if (FixtureDatabase::testServer().isEmpty())
            QSKIP("no test server (scripts/test runs this inside one)");
        OwnServer server({QStringLiteral("max_connections=6")});
        if (server.uri().isEmpty())
            QSKIP("no server of the test's own can be made here (pg_virtualenv)");
        {
            // The language's tables, empty, as on a first start.
            const QString name = QStringLiteral("own-server-setup");
            {
                QSqlDatabase db = ServerConnection(server.uri()).Open(name, QStringLiteral("public"), 5000);
                Statements::execute(db, QStringLiteral("CREATE SCHEMA pulsoria"));
                Statements::execute(db, QStringLiteral("SET search_path TO pulsoria"));
                for (const QString& statement : ServerSchema::serverStatements())
                    Statements::execute(db, statement);
                // And the transfer keys' guard, as the setup makes it: a schema this release's
                // setup left, which the owner's open has nothing to bring up to date in.
                Statements::execute(db, ServerSchema::CheckCodesOnly);
                Statements::forget(name);
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
        // Every slot taken (the superuser's reserved ones too); the last try is told as such.
        std::vector<QString> taken;
        const auto letGo = [&](std::size_t sessions) {
            for (; sessions > 0 && !taken.empty(); --sessions) {
                tearDownConnection(taken.back());
                taken.pop_back();
            }
        };
        const auto letAllGo = qScopeGuard([&] { letGo(taken.size()); });
        int refused = 0;
        while (!refused && taken.size() < 50) {
            const QString name = QStringLiteral("own-server-slot-%1").arg(taken.size());
            try {
                ServerConnection(server.uri()).Open(name, QStringLiteral("public"), 5000);
                taken.push_back(name);
            } catch (const DatabaseError& e) {
                refused = e.Number();
            }
        }
        QCOMPARE(refused, DatabaseError::ServerFull);

        const QString before = Cliente::Servidor();
        const QString school = dir_.filePath(QStringLiteral("full"));
        RecordingPresenter presenter;
        presenter.answers = {vbRetry};
        presenter.fallbackAnswer = vbCancel;
        // The program's mark and its work: two sessions.
        presenter.whileShown = [&](const RecordingPresenter::Shown&) { letGo(2); };
        ResetProgramState();
        const auto restore = qScopeGuard([&] {
            Cliente::setServidor(before);
            ResetProgramState();
        });
        setServer(server.uri());
        QVERIFY(SettingsFile::WriteUser(QStringLiteral("PROPIEDADES"), QStringLiteral("RUTA"), school + QStringLiteral("/Pulsoria.MDB")));
        Startup startup;
        startup.setSplashMilliseconds(0);
        QVERIFY(startup.Main());
        QVERIFY(oCliente->IsOpen());
        QCOMPARE(presenter.shown.size(), 1);
        const QString text = presenter.shown.first().text;
        QCOMPARE(text, MsgText(Msg::ServerFull, ServerConnection(server.uri()).DisplayName(),
                               QString::number(DatabaseError::ServerFull)));
        QVERIFY(text.contains(QLatin1String("max_connections")));
        QVERIFY(!text.contains(QLatin1String("pgpass")));
    }

    // A start whose login the server refuses for its password: the box says to correct the
    // password file and press Aceptar; Aceptar with the address as it was tries again, and while
    // the password file is unchanged the refusal stands (told again, nothing sent); once the
    // teacher has corrected the file, Aceptar opens.
    void aCorrectedPasswordFileOpensOnAceptar()
    {
        if (FixtureDatabase::testServer().isEmpty())
            QSKIP("no test server (scripts/test runs this inside one)");
        const QByteArray password = qgetenv("PGPASSWORD");
        if (password.isEmpty())
            QSKIP("the test server asks no password");
        const QString before = Cliente::Servidor();
        const QString school = dir_.filePath(QStringLiteral("refused"));
        FixtureDatabase::createFixtureDatabase(school + QStringLiteral("/Pulsoria.MDB"));
        QFile::remove(school + QStringLiteral("/Pulsoria.MDB"));
        const PasswordFile passfile;
        QVERIFY(passfile.store("not-" + password));
        RecordingPresenter presenter;
        // The teacher corrects the file while the box is shown the second time (checked once the
        // start is over: a check here would end the box's callback alone).
        bool corrected = false;
        presenter.whileShown = [&](const RecordingPresenter::Shown&) {
            if (presenter.shown.size() == 2)
                corrected = passfile.store(password);
        };
        ResetProgramState();
        const auto restore = qScopeGuard([&] {
            Cliente::setServidor(before);
            ResetProgramState();
        });
        const QString address = passfile.namedIn(FixtureDatabase::testServer());
        setServer(address);
        QVERIFY(SettingsFile::WriteUser(QStringLiteral("PROPIEDADES"), QStringLiteral("RUTA"), school + QStringLiteral("/Pulsoria.MDB")));
        acceptServerDialogs(2);
        Startup startup;
        startup.setSplashMilliseconds(0);
        const bool started = startup.Main();
        QVERIFY(corrected);
        QVERIFY(started);
        QVERIFY(oCliente->IsOpen());
        QCOMPARE(presenter.shown.size(), 2);
        const QString refused = MsgText(Msg::ServerLoginRefused, ServerConnection(address).DisplayName(),
                                        QString::number(DatabaseError::ServerLoginRefused));
        for (const auto& shown : presenter.shown)
            QCOMPARE(shown.text, refused);
        QVERIFY(refused.contains(QLatin1String("~/.pgpass")));
    }
};

QTEST_MAIN(TestClientServer)
#include "test_client_server.moc"
