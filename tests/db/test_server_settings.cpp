// A school's server may carry defaults for the workstations' login or for the whole database
// (ALTER ROLE … SET, ALTER DATABASE … SET), and the login may set its own: none of them changes
// what a workstation reads or writes, or whether it opens, saves and stays inside.
#include "core/DatabaseErrorMessage.h"
#include "support/FixtureDatabase.h"
#include "support/ServerSession.h"
#include "db/Cliente.h"
#include "db/Presence.h"
#include "db/Statements.h"
#include "db/Transaction.h"
#include "db/server/BoundedSession.h"
#include "db/server/ClientLibrary.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerPresence.h"
#include "ErrorOf.h"
#include "localisation/OwnMessages.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// Values a school stores whose every digit counts, and texts the server could read otherwise.
const QVariantList Figures{95.37, 187.25, 0.7531, 228.39999389648438};
const QString Backslashed = QStringLiteral("C:\\Aula\\ñandú 'uno'");

} // namespace

class TestServerSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;
    QString schema_;
    // A login of this test's own, standing for the workstations' one: its defaults touch no other
    // test's sessions.
    const QString role_ = QStringLiteral("pulsoria_settings_%1").arg(::getpid());
    QString database_;
    QString savedServer_;

    QString roleServer() const
    {
        const QString server = FixtureDatabase::testServer();
        return server + (server.contains(QLatin1Char('?')) ? QStringLiteral("&user=") : QStringLiteral("?user=")) + role_;
    }
    void asOwner(const QString& sql, const QVariantList& values = {})
    {
        const ServerSession owner(QStringLiteral("public"));
        Statements::run(owner.db(), sql, values).finish();
    }
    // Whether a job of another program could have the data alone now (its try, given back).
    bool jobCouldRun()
    {
        const ServerPresence::Key key = ServerPresence::KeyOf(schema_);
        const ServerSession other(schema_);
        Statements::Query q = Statements::run(other.db(), QStringLiteral("SELECT pg_try_advisory_lock(CAST(? AS integer), CAST(? AS integer))"),
                                              {key.space, key.id});
        const bool granted = Statements::nextRow(q, other.db(), QStringLiteral("pg_try_advisory_lock")) && q.value(0).toBool();
        q.finish();
        return granted;
    }
    // The login's password: the test server's own, as libpq's environment gives it.
    void setRolePassword(const QString& verb = QStringLiteral("ALTER"))
    {
        const ServerSession owner(QStringLiteral("public"));
        Statements::run(owner.db(), QStringLiteral("SELECT set_config('pulsoria.password', ?, false)"),
                        {qEnvironmentVariable("PGPASSWORD")})
            .finish();
        Statements::run(owner.db(), QStringLiteral("DO $$ BEGIN EXECUTE format('%1 ROLE %I %2PASSWORD %L', '%3', "
                                                   "current_setting('pulsoria.password')); END $$")
                                        .arg(verb, verb == QLatin1String("CREATE") ? QStringLiteral("LOGIN ") : QString(), role_))
            .finish();
    }
    bool sessionAlive(int pid)
    {
        const ServerSession owner(QStringLiteral("public"));
        Statements::Query q = Statements::run(owner.db(), QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"), {pid});
        const bool alive = Statements::nextRow(q, owner.db(), QStringLiteral("pg_stat_activity")) && q.value(0).toInt() > 0;
        q.finish();
        return alive;
    }

private slots:
    void initTestCase()
    {
        if (FixtureDatabase::testServer().isEmpty())
            QSKIP("no test server (scripts/test runs this inside one)");
        const QString password = qEnvironmentVariable("PGPASSWORD");
        if (password.isEmpty())
            QSKIP("the test server gives no password for a second login");
        setRolePassword(QStringLiteral("CREATE"));
        const ServerSession owner(QStringLiteral("public"));
        Statements::Query q = Statements::run(owner.db(), QStringLiteral("SELECT current_database()"));
        QVERIFY(Statements::nextRow(q, owner.db(), QStringLiteral("current_database")));
        database_ = q.value(0).toString();
        q.finish();
        savedServer_ = Cliente::Servidor();
    }

    void cleanupTestCase()
    {
        Cliente::setServidor(savedServer_);
        if (database_.isEmpty())
            return;
        asOwner(QStringLiteral("ALTER DATABASE %1 RESET ALL").arg(database_));
        asOwner(QStringLiteral("DROP OWNED BY %1").arg(role_));
        asOwner(QStringLiteral("DROP ROLE %1").arg(role_));
    }

    void init()
    {
        path_ = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("aula.MDB")));
        schema_ = ServerConnection::SchemaFor(path_);
        for (const QString& grant : {QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2"),
                                     QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2"),
                                     QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA %1 TO %2")})
            asOwner(grant.arg(schema_, role_));
    }

    void cleanup()
    {
        Cliente::setServidor(savedServer_);
        if (database_.isEmpty())
            return;
        asOwner(QStringLiteral("ALTER ROLE %1 IN DATABASE %2 RESET ALL").arg(role_, database_));
        asOwner(QStringLiteral("ALTER DATABASE %1 RESET ALL").arg(database_));
    }

    // Each default a school (or a student with the workstations' login) may set, for the login or
    // for the database, and a school's ordinary ones: the workstation opens, saves, reads back
    // every digit and character it wrote, reads the server's own functions as always, and stays
    // inside (no job of another program gets the data alone) for as long as it is open.
    void aDefaultChangesNothingAWorkstationDoes_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("setting");
        QTest::newRow("nothing set") << "" << "";
        QTest::newRow("a school's own date order and time zone") << "role" << "DateStyle = 'ISO, DMY'";
        QTest::newRow("a school's time zone") << "database" << "TimeZone = 'Europe/Madrid'";
        QTest::newRow("numbers to 2 digits") << "role" << "extra_float_digits = -15";
        QTest::newRow("numbers to 15 digits") << "role" << "extra_float_digits = 0";
        QTest::newRow("numbers to 2 digits, the database") << "database" << "extra_float_digits = -15";
        QTest::newRow("read-only transactions") << "role" << "default_transaction_read_only = on";
        QTest::newRow("read-only transactions, the database") << "database" << "default_transaction_read_only = on";
        QTest::newRow("statements cut at 1 ms") << "role" << "statement_timeout = '1ms'";
        QTest::newRow("statements cut at 1 ms, the database") << "database" << "statement_timeout = '1ms'";
        QTest::newRow("a transaction idle 1 ms ended") << "role" << "idle_in_transaction_session_timeout = '1ms'";
        QTest::newRow("lock waits of 1 ms") << "role" << "lock_timeout = '1ms'";
        QTest::newRow("backslashes as escapes") << "role" << "standard_conforming_strings = off";
        QTest::newRow("serializable transactions") << "role" << "default_transaction_isolation = 'serializable'";
        QTest::newRow("another search path") << "role" << "search_path = 'public'";
        QTest::newRow("dates in another style") << "role" << "DateStyle = 'SQL, DMY'";
        QTest::newRow("intervals in another style") << "role" << "IntervalStyle = 'sql_standard'";
        QTest::newRow("a far time zone") << "role" << "TimeZone = 'Pacific/Kiritimati'";
        QTest::newRow("texts in Latin-1") << "role" << "client_encoding = 'LATIN1'";
        QTest::newRow("bytes escaped") << "role" << "bytea_output = 'escape'";
        QTest::newRow("every notice sent") << "role" << "client_min_messages = 'debug5'";
        QTest::newRow("row security off") << "role" << "row_security = off";
    }
    void aDefaultChangesNothingAWorkstationDoes()
    {
        QFETCH(QString, scope);
        QFETCH(QString, setting);
        if (scope == QLatin1String("role"))
            asOwner(QStringLiteral("ALTER ROLE %1 IN DATABASE %2 SET %3").arg(role_, database_, setting));
        else if (scope == QLatin1String("database"))
            asOwner(QStringLiteral("ALTER DATABASE %1 SET %2").arg(database_, setting));
        Cliente::setServidor(roleServer());
        Cliente cliente;
        QCOMPARE(errorOf([&] { cliente.ObrirBD(path_); }), 0);
        QCOMPARE(errorOf([&] {
                     Transaction save(cliente);
                     cliente.Execute(QStringLiteral("INSERT INTO ALUM_BD (fecha, Alumno, tiempo, PPM, PPM_BRUTAS, "
                                                    "PPM_NETAS, Errores, Coef_Err) VALUES (?, 1, 60, 100, ?, ?, ?, ?)"),
                                     QVariantList{Backslashed} + Figures);
                     save.Commit();
                 }),
                 0);
        Recordset row = cliente.ObrirRecordset(
            QStringLiteral("SELECT fecha, PPM_BRUTAS, PPM_NETAS, Errores, Coef_Err FROM ALUM_BD WHERE fecha = ?"), {Backslashed});
        QVERIFY(!row.Eof());
        QCOMPARE(row.Fields(0).Value().toString(), Backslashed);
        // Every digit: the nearest double to each, exactly.
        for (int i = 0; i < Figures.size(); ++i)
            QCOMPARE(QByteArray::number(row.Fields(i + 1).Value().toDouble(), 'g', 17),
                     QByteArray::number(Figures.at(i).toDouble(), 'g', 17));
        // The server's own reading of a leading number, as the program's queries use it.
        for (const QString& text : {QStringLiteral("12a5"), QStringLiteral("12,5")})
            QCOMPARE(cliente.ObrirRecordset(QStringLiteral("SELECT pulsoria_leading_number(?)"), {text}).Fields(0).toString(),
                     QStringLiteral("12"));
        QVERIFY(!jobCouldRun());
        QCOMPARE(cliente.ServerComebacks(), 0u);
    }

    // A login whose sessions the server ends when idle (PostgreSQL 14's idle_session_timeout, a
    // hygiene setting of some administrators): the workstation's mark of being inside stays, so
    // no job of another program gets the data alone while it is open, long after a session of
    // that login left idle was ended; its work session answers as before.
    void anIdleSessionsEndLeavesTheMarkInside()
    {
        asOwner(QStringLiteral("ALTER ROLE %1 IN DATABASE %2 SET idle_session_timeout = '1s'").arg(role_, database_));
        Cliente::setServidor(roleServer());
        Cliente cliente;
        cliente.ObrirBD(path_);
        // A session of the same login that does not ask to be kept, left idle: the server ends it.
        QString detail;
        bool timedOut = false;
        PGconn* idle = BoundedSession::connect(ServerConnection(roleServer()).Options(), 5000, 2000, &detail, &timedOut);
        QVERIFY2(idle, qPrintable(detail));
        const auto finish = qScopeGuard([&] { pq().finish(idle); });
        const int pid = pq().backendPID(idle);
        QTRY_VERIFY_WITH_TIMEOUT(!sessionAlive(pid), 30000);
        for (int job = 0; job < 5; ++job)
            QVERIFY(!jobCouldRun());
        QCOMPARE(cliente.ServerComebacks(), 0u);
        QCOMPARE(cliente.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM ALUMNOS")).Fields(0).toInt() >= 0, true);
    }

    // The login's password changed on the server (a student with the workstations' login may):
    // the workstation is refused as with a wrong ~/.pgpass, and told that the password may have
    // been changed on the server too; with the password set back it opens again.
    void aPasswordChangedOnTheServerIsToldSo()
    {
        BoundedSession::setPasswordRefusalKeptMs(1);
        const auto keptAgain = qScopeGuard([] { BoundedSession::setPasswordRefusalKeptMs(0); });
        asOwner(QStringLiteral("ALTER ROLE %1 PASSWORD 'changed by a student'").arg(role_));
        const auto setBack = qScopeGuard([&] { setRolePassword(); });
        Cliente::setServidor(roleServer());
        Cliente cliente;
        std::optional<DatabaseError> refused;
        try {
            cliente.ObrirBD(path_);
        } catch (const DatabaseError& e) {
            refused = e;
        }
        QVERIFY(refused);
        QCOMPARE(refused->Number(), DatabaseError::ServerLoginRefused);
        QVERIFY(!cliente.IsOpen());
        const QString told = DatabaseErrorText(*refused, 2);
        QVERIFY2(told.contains(QStringLiteral("~/.pgpass")) && told.contains(QStringLiteral("changed on the server")),
                 qPrintable(told));
        setRolePassword();
        cliente.ObrirBD(path_);
        QVERIFY(cliente.IsOpen());
    }
};

QTEST_GUILESS_MAIN(TestServerSettings)
#include "test_server_settings.moc"
