// Who is inside a language's data on a server: every program connected holds the server's
// shared mark; a job that must be alone takes it exclusively, without waiting; a restore runs
// only alone, in one transaction.
#include "core/DatabaseErrorMessage.h"
#include "support/BusyMachine.h"
#include "support/FixtureDatabase.h"
#include "support/ServerSession.h"
#include "db/Cliente.h"
#include "db/ConnectionTeardown.h"
#include "db/server/BoundedSession.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerPresence.h"
#include "db/Statements.h"
#include "ErrorOf.h"
#include "localisation/OwnMessages.h"
#include "MarkComeback.h"
#include "SilentLink.h"
#include "support/PasswordFile.h"
#include "support/WorkstationsLogin.h"
#include "db/server/ClientLibrary.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A program on another workstation, as the server sees it: a session of its own holding the
// language's key. Leaving gives the key back and ends the session, as a program closing does.
class OtherWorkstation
{
public:
    explicit OtherWorkstation(const QString& schema)
        : name_(QStringLiteral("other-") + QUuid::createUuid().toString(QUuid::Id128)),
          key_(ServerPresence::KeyOf(schema)), schema_(schema)
    {
        ServerConnection(FixtureDatabase::testServer()).Open(name_, schema, 5000);
    }
    ~OtherWorkstation() { leave(); }

    bool enter() { return ask("SELECT pg_try_advisory_lock_shared(CAST(? AS integer), CAST(? AS integer))"); }
    bool takeAlone() { return ask("SELECT pg_try_advisory_lock(CAST(? AS integer), CAST(? AS integer))"); }
    // Waits in the server's queue for the data alone (up to the connection's lock timeout): once
    // queued, nobody entering after is let in before it.
    bool waitAlone()
    {
        return ask("SELECT true FROM (SELECT pg_advisory_lock(CAST(? AS integer), CAST(? AS integer))) AS granted");
    }
    // Whether a job could run now: its try of the data alone, given back at once when granted.
    bool jobCouldRun()
    {
        if (!takeAlone())
            return false;
        ask("SELECT pg_advisory_unlock(CAST(? AS integer), CAST(? AS integer))");
        return true;
    }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
    int pid()
    {
        Statements::Query q = Statements::run(db(), QStringLiteral("SELECT pg_backend_pid()"));
        const int own = Statements::nextRow(q, db(), QStringLiteral("pg_backend_pid")) ? q.value(0).toInt() : 0;
        q.finish();
        return own;
    }
    void leave()
    {
        if (!QSqlDatabase::contains(name_))
            return;
        QSqlQuery(db()).exec(QStringLiteral("SELECT pg_advisory_unlock_all()"));
        Statements::forget(name_);
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }

private:
    bool ask(const char* sql)
    {
        Statements::Query q = Statements::run(db(), QString::fromLatin1(sql), {key_.space, key_.id});
        const bool granted = Statements::nextRow(q, db(), QString::fromLatin1(sql)) && q.value(0).toBool();
        q.finish();
        return granted;
    }

    QString name_;
    ServerPresence::Key key_;
    QString schema_;
};

// A refusal of the login a school puts right (aRefusalPutRightLetsTheProgramBackIn).
enum class Fault { PasswordFile, RolePassword, NoLogin, AccessRule };

qint64 count(Cliente& cliente, const QString& table)
{
    return cliente.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).Fields(0).toLongLong();
}

// This test's database on the server reached through `links` instead (several: a host with as
// many addresses, tried in turn). The test server's login and password stay libpq's
// environment's.
QString throughLinks(const std::vector<const SilentLink*>& links)
{
    static const QRegularExpression authority(QStringLiteral("^postgres(?:ql)?://[^/?]*(.*)$"));
    QStringList hosts;
    for (const SilentLink* link : links)
        hosts << QStringLiteral("127.0.0.1:%1").arg(link->port());
    return QStringLiteral("postgresql://") + hosts.join(QLatin1Char(','))
           + authority.match(FixtureDatabase::testServer()).captured(1);
}

// The program's server named as `count` addresses, each a silent link to the test's server, for
// as long as this lives.
struct LinkedAddresses
{
    std::vector<std::unique_ptr<SilentLink>> links;
    const QString owner = Cliente::Servidor();

    LinkedAddresses(int count, int port)
    {
        std::vector<const SilentLink*> through;
        for (int i = 0; i < count; ++i) {
            links.push_back(std::make_unique<SilentLink>(port));
            through.push_back(links.back().get());
        }
        Cliente::setServidor(throughLinks(through));
    }
    ~LinkedAddresses() { Cliente::setServidor(owner); }
    bool ready() const
    {
        return std::all_of(links.begin(), links.end(), [](const auto& link) { return link->port() != 0; });
    }
};

int serverPort()
{
    return qEnvironmentVariable("PGPORT", QStringLiteral("5432")).toInt();
}

} // namespace

class TestServerPresence : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;
    QString schema_;

    // `select` (from pg_locks l) over the sessions holding the language's key in this test's
    // database (tests running beside this one hold the same key in their own) where `condition`
    // holds too.
    Statements::Query askAboutTheKey(const QSqlDatabase& db, const QString& select, const QString& condition) const
    {
        const ServerPresence::Key key = ServerPresence::KeyOf(schema_);
        return Statements::run(
            db,
            select
                + QStringLiteral(" WHERE l.locktype = 'advisory' "
                                 "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                                 "AND l.classid = CAST(CAST(? AS bigint) AS oid) "
                                 "AND l.objid = CAST(CAST(? AS bigint) AS oid) AND ")
                + condition,
            {key.space, key.id});
    }

private slots:
    void init()
    {
        if (FixtureDatabase::testServer().isEmpty())
            QSKIP("no test server (scripts/test runs this inside one)");
        // Not a language's name: the file schema of another language stays as it is.
        path_ = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("aula.MDB")));
        schema_ = ServerConnection::SchemaFor(path_);
    }

    // Another workstation connected keeps a job that must be alone out; once it has gone the
    // job runs. The program's own components
    // share one mark and never count as somebody else.
    void othersInsideKeepTheJobOut()
    {
        Cliente cliente;
        cliente.ObrirBD(path_);
        {
            OtherWorkstation other(schema_);
            QVERIFY(other.enter());
            try {
                const ExclusiveUse alone = cliente.TakeExclusiveUse();
                QFAIL("the job ran with another workstation inside");
            } catch (const DatabaseError& e) {
                QCOMPARE(e.Number(), DatabaseError::DatabaseInUse);
                // Who is inside, by the name its session gave.
                QVERIFY2(e.Description().contains(QStringLiteral("pulsoria")), qPrintable(e.Description()));
            }
        }
        Cliente worker; // a second component of this program, as a worker thread's
        worker.ObrirBD(path_);
        {
            const ExclusiveUse alone = cliente.TakeExclusiveUse();
            const ExclusiveUse nested = worker.TakeExclusiveUse();
            OtherWorkstation starting(schema_);
            QVERIFY(!starting.enter());
        }
        OtherWorkstation later(schema_);
        QVERIFY(later.enter());
    }

    // A login the server refuses, a wrong password in the password file, is asked of the server
    // once: one failed login (a server that checks logins against a directory may count each
    // toward locking the account), each connection the program speaks on counted on its way,
    // whether or not the server offers encryption (libpq's own default would then try the login
    // again without it). The right password opens, as every day.
    void aRefusedLoginIsAskedOnce_data()
    {
        QTest::addColumn<bool>("rightPassword");
        QTest::addColumn<int>("error");
        QTest::newRow("a wrong stored password") << false << int(DatabaseError::ServerLoginRefused);
        QTest::newRow("the right one") << true << 0;
    }
    void aRefusedLoginIsAskedOnce()
    {
        QFETCH(bool, rightPassword);
        QFETCH(int, error);
        const QByteArray password = qgetenv("PGPASSWORD");
        if (password.isEmpty())
            QSKIP("the test server asks no password");
        const PasswordFile passfile;
        QVERIFY(passfile.store(rightPassword ? password : "not-" + password));
        SilentLink link(serverPort());
        QVERIFY(link.port() > 0);
        const QString owner = Cliente::Servidor();
        const auto restore = qScopeGuard([&] { Cliente::setServidor(owner); });
        Cliente::setServidor(passfile.namedIn(throughLinks({&link})));
        Cliente cliente;
        QCOMPARE(errorOf([&] { cliente.ObrirBD(path_); }), error);
        QCOMPARE(cliente.IsOpen(), rightPassword);
        if (!rightPassword)
            QCOMPARE(link.connectionsSpokenOn(), 1);
    }

    // The login is refused after the program has opened (an administrator changed the role's
    // password, the account expired) and its sessions end: the refused login goes to the server
    // once in all, whichever of the mark's thread or a read meets it first, and not again, nor
    // without encryption where the server offers it; every read and write after it fails at
    // once with the refusal's own sentence (the login, ~/.pgpass), never as a network fault,
    // while the password file stays as it was; the right password stored, the next read answers.
    void aRefusedLoginIsNotSentAgain_data()
    {
        QTest::addColumn<bool>("readFirst");
        QTest::newRow("the mark's thread meets it first") << false;
        QTest::newRow("a read meets it first") << true;
    }
    void aRefusedLoginIsNotSentAgain()
    {
        QFETCH(bool, readFirst);
        const QByteArray password = qgetenv("PGPASSWORD");
        if (password.isEmpty())
            QSKIP("the test server asks no password");
        // The server's administrator, on a session of his own.
        const ServerSession admin(schema_);
        const PasswordFile passfile;
        QVERIFY(passfile.store(password));
        SilentLink link(serverPort());
        QVERIFY(link.port() > 0);
        const QString owner = Cliente::Servidor();
        const auto restore = qScopeGuard([&] { Cliente::setServidor(owner); });
        Cliente::setServidor(passfile.namedIn(throughLinks({&link})));
        Cliente cliente;
        cliente.ObrirBD(path_);
        QCOMPARE(count(cliente, QStringLiteral("CLASES")), 1);
        const int workSession = int(cliente.ObrirRecordset(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).toLongLong());

        QVERIFY(passfile.store("not-" + password));
        const int spokenBefore = link.connectionsSpokenOn();
        Statements::Query ended = askAboutTheKey(
            admin.db(), QStringLiteral("SELECT pg_terminate_backend(l.pid) FROM pg_locks l"),
            QStringLiteral("l.mode = 'ShareLock' AND l.granted AND l.pid <> pg_backend_pid()"));
        QVERIFY(Statements::nextRow(ended, admin.db(), QStringLiteral("pg_locks")));
        ended.finish();
        Statements::run(admin.db(), QStringLiteral("SELECT pg_terminate_backend(?)"), {workSession}).finish();
        if (readFirst) {
            QTest::qWait(100);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!cliente.ServerAnswers(), 5000);
            QTRY_COMPARE_WITH_TIMEOUT(link.connectionsSpokenOn(), spokenBefore + 1, 10000);
        }
        const auto read = [&] { count(cliente, QStringLiteral("CLASES")); };
        const auto write = [&] {
            cliente.Execute(QStringLiteral("INSERT INTO CLASES (Clase, Nombre) VALUES (1201, 'Aula')"));
        };
        for (int round = 0; round < 3; ++round) {
            for (const auto& action : {std::function<void()>(read), std::function<void()>(write)}) {
                QElapsedTimer answered;
                answered.start();
                try {
                    action();
                    QFAIL("a read or write went through with the login refused");
                } catch (const DatabaseError& e) {
                    QCOMPARE(e.Number(), DatabaseError::ServerLoginRefused);
                    for (int idioma = 0; idioma < 3; ++idioma)
                        QCOMPARE(DatabaseErrorText(e, idioma),
                                 MsgTextIn(idioma, Msg::DatabaseServerLoginRefused, QString::number(e.Number())));
                }
                if (round > 0 || !readFirst)
                    QVERIFY2(answered.elapsed() < 1000, qPrintable(QString::number(answered.elapsed())));
            }
        }
        // The mark's thread has had its look meanwhile, and asks nothing either.
        QTest::qWait(2 * ServerPresence::CheckIntervalMs);
        qInfo("failed logins after the sessions ended: %d", link.connectionsSpokenOn() - spokenBefore);
        QCOMPARE(link.connectionsSpokenOn(), spokenBefore + 1);
        QVERIFY(!cliente.ServerAnswers());
        Statements::Query written =
            Statements::run(admin.db(), QStringLiteral("SELECT COUNT(*) FROM CLASES WHERE Clase = 1201"));
        QVERIFY(Statements::nextRow(written, admin.db(), QStringLiteral("CLASES")));
        QCOMPARE(written.value(0).toInt(), 0);
        written.finish();
        // The password file put right: the next read answers, and the mark comes back.
        QVERIFY(passfile.store(password));
        QCOMPARE(count(cliente, QStringLiteral("CLASES")), 1);
        QTRY_VERIFY_WITH_TIMEOUT(cliente.ServerAnswers(), 3 * ServerPresence::CheckIntervalMs);
    }

    // A refusal the school puts right while the program runs, its sessions ended meanwhile: a
    // password in the password file corrected, a role's password reset by the owner to the one
    // stored, a role given LOGIN back, an access rule (pg_hba.conf) mended. Only a refused
    // password is kept (one failed login, then nothing sent while the password file stays as it
    // was, for the mark's long pause at most); the others are told by their cause, never as a
    // password to check, and tried again by every read. The first read after the fix answers (for
    // the password reset on the server, once the mark's pause is over), and the mark comes back.
    void aRefusalPutRightLetsTheProgramBackIn_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("refusal");
        QTest::newRow("the password file corrected") << Fault::PasswordFile << int(DatabaseError::ServerLoginRefused);
        QTest::newRow("the password reset by the owner") << Fault::RolePassword << int(DatabaseError::ServerLoginRefused);
        QTest::newRow("LOGIN given back") << Fault::NoLogin << int(DatabaseError::ServerAddressRefused);
        QTest::newRow("an access rule mended") << Fault::AccessRule << int(DatabaseError::ServerAddressRefused);
    }
    void aRefusalPutRightLetsTheProgramBackIn()
    {
        QFETCH(Fault, fault);
        QFETCH(int, refusal);
        const QByteArray password = qgetenv("PGPASSWORD");
        if (password.isEmpty())
            QSKIP("the test server asks no password");
        // A login of the test's own, refused and let in again (the owner's sessions stay as they
        // are), its password the test server's, in a password file of the test's own.
        const QString login = QStringLiteral("pulsoria_comeback");
        const ServerSession admin(schema_);
        const PasswordFile passfile;
        QVERIFY(passfile.store(password));
        Statements::run(admin.db(), QStringLiteral("SELECT set_config('pulsoria.password', ?, false)"), {QString::fromUtf8(password)})
            .finish();
        for (const QString& sql :
             {QStringLiteral("DO $$ BEGIN CREATE ROLE %1 LOGIN; EXCEPTION WHEN duplicate_object THEN NULL; END $$"),
              QStringLiteral("DO $$ BEGIN EXECUTE format('ALTER ROLE %1 LOGIN PASSWORD %L', current_setting('pulsoria.password')); END $$"),
              QStringLiteral("GRANT USAGE ON SCHEMA %2 TO %1"),
              QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %2 TO %1"),
              QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA %2 TO %1")})
            Statements::run(admin.db(), QString(sql).replace(QLatin1String("%1"), login).replace(QLatin1String("%2"), schema_)).finish();
        // The login as the server takes it now, asked on a connection of the test's own straight
        // to the server: refused by the access rules (the server reloads them in its own time).
        const QString direct = passfile.namedIn(FixtureDatabase::testServer()
                                                + (FixtureDatabase::testServer().contains(QLatin1Char('?')) ? QLatin1Char('&')
                                                                                                        : QLatin1Char('?'))
                                                + QStringLiteral("user=") + login);
        const auto rulesRefuse = [&] {
            const QString name = QStringLiteral("probe-") + QUuid::createUuid().toString(QUuid::Id128);
            int refused = 0;
            try {
                ServerConnection(direct).Open(name, schema_, 5000);
            } catch (const DatabaseError& e) {
                refused = e.Number();
            }
            tearDownConnection(name);
            return refused == DatabaseError::ServerAddressRefused;
        };
        QString hbaFile;
        QByteArray hba;
        if (fault == Fault::AccessRule) {
            Statements::Query shown = Statements::run(admin.db(), QStringLiteral("SHOW hba_file"));
            QVERIFY(Statements::nextRow(shown, admin.db(), QStringLiteral("hba_file")));
            hbaFile = shown.value(0).toString();
            shown.finish();
            QFile file(hbaFile);
            if (!file.open(QIODevice::ReadWrite))
                QSKIP("the test server's access rules cannot be changed here");
            hba = file.readAll();
        }
        // The access rules with the login refused first, or as they were; false when they
        // cannot be written.
        const auto rules = [&](bool refusing) {
            QFile file(hbaFile);
            const QByteArray refused = "local all " + login.toUtf8() + " reject\nhost all " + login.toUtf8() + " all reject\n";
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                || file.write((refusing ? refused : QByteArray()) + hba) <= 0)
                return false;
            file.close();
            Statements::run(admin.db(), QStringLiteral("SELECT pg_reload_conf()")).finish();
            return true;
        };
        const auto restoreRules = qScopeGuard([&] {
            try {
                if (!hbaFile.isEmpty())
                    rules(false);
            } catch (const DatabaseError&) {
            }
        });
        // The mark's long pause, short enough to be waited for here.
        const int pauseMs = 4000;
        BoundedSession::setPasswordRefusalKeptMs(pauseMs);
        const auto restorePause = qScopeGuard([] { BoundedSession::setPasswordRefusalKeptMs(0); });

        SilentLink link(serverPort());
        QVERIFY(link.port() > 0);
        const QString owner = Cliente::Servidor();
        const auto restore = qScopeGuard([&] { Cliente::setServidor(owner); });
        const QString through = throughLinks({&link});
        Cliente::setServidor(passfile.namedIn(through + (through.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?'))
                                              + QStringLiteral("user=") + login));
        Cliente cliente;
        cliente.ObrirBD(path_);
        QCOMPARE(count(cliente, QStringLiteral("CLASES")), 1);

        switch (fault) {
        case Fault::PasswordFile:
            QVERIFY(passfile.store("not-" + password));
            break;
        case Fault::RolePassword:
            Statements::run(admin.db(), QStringLiteral("ALTER ROLE %1 PASSWORD 'reset-by-the-owner'").arg(login)).finish();
            break;
        case Fault::NoLogin:
            Statements::run(admin.db(), QStringLiteral("ALTER ROLE %1 NOLOGIN").arg(login)).finish();
            break;
        case Fault::AccessRule:
            QVERIFY(rules(true));
            QTRY_VERIFY_WITH_TIMEOUT(rulesRefuse(), 10000);
            break;
        }
        Statements::run(admin.db(), QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE usename = ?"),
                        {login})
            .finish();
        QTRY_VERIFY_WITH_TIMEOUT(!cliente.ServerAnswers(), 5000);
        const auto read = [&] { count(cliente, QStringLiteral("CLASES")); };
        // Told by its cause: only a refused password sends the user to the password file.
        try {
            read();
            QFAIL("a read went through with the login refused");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.Number(), refusal);
            QCOMPARE(DatabaseErrorText(e, 2).contains(QLatin1String("~/.pgpass")), refusal == DatabaseError::ServerLoginRefused);
        }
        if (refusal == DatabaseError::ServerLoginRefused) {
            // One failed login, then nothing sent by reads or the mark's thread within the pause.
            const int spoken = link.connectionsSpokenOn();
            QTest::qWait(2 * ServerPresence::CheckIntervalMs);
            QCOMPARE(errorOf(read), refusal);
            QCOMPARE(link.connectionsSpokenOn(), spoken);
        }

        switch (fault) {
        case Fault::PasswordFile:
            QVERIFY(passfile.store(password));
            break;
        case Fault::RolePassword:
            Statements::run(admin.db(), QStringLiteral("DO $$ BEGIN EXECUTE format('ALTER ROLE %1 PASSWORD %L', "
                                                       "current_setting('pulsoria.password')); END $$")
                                            .arg(login))
                .finish();
            break;
        case Fault::NoLogin:
            Statements::run(admin.db(), QStringLiteral("ALTER ROLE %1 LOGIN").arg(login)).finish();
            break;
        case Fault::AccessRule:
            QVERIFY(rules(false));
            QTRY_VERIFY_WITH_TIMEOUT(!rulesRefuse(), 10000);
            break;
        }
        if (fault == Fault::RolePassword) {
            // The password file unchanged: back once the mark's pause is over, with a second
            // of the mark's look and a connection's bound as margin.
            QTRY_VERIFY_WITH_TIMEOUT(cliente.ServerAnswers(),
                                     pauseMs + ServerPresence::CheckIntervalMs + ServerConnection::ReconnectBudgetMs);
            QCOMPARE(count(cliente, QStringLiteral("CLASES")), 1);
        } else {
            QCOMPARE(count(cliente, QStringLiteral("CLASES")), 1);
            QTRY_VERIFY_WITH_TIMEOUT(cliente.ServerAnswers(), 3 * ServerPresence::CheckIntervalMs);
        }
    }

    // Connecting again takes one bound in all (4 s), however many addresses the server's name
    // has, every one hanging for whoever connects now; where the first hangs and the second
    // answers, the program is in again through the second within that bound.
    void connectingAgainIsOneBound_data()
    {
        QTest::addColumn<int>("addresses");
        QTest::addColumn<bool>("secondAnswers");
        QTest::newRow("one address, hanging") << 1 << false;
        QTest::newRow("two addresses, both hanging") << 2 << false;
        QTest::newRow("two addresses, the first hanging") << 2 << true;
    }
    void connectingAgainIsOneBound()
    {
        QFETCH(int, addresses);
        QFETCH(bool, secondAnswers);
        const LinkedAddresses linked(addresses, serverPort());
        QVERIFY(linked.ready());
        const auto& links = linked.links;
        Cliente cliente;
        cliente.ObrirBD(path_);
        const int workSession = int(cliente.ObrirRecordset(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).toLongLong());
        for (std::size_t i = 0; i < links.size(); ++i)
            links[i]->holdNew(!(secondAnswers && i == 1));
        {
            const ServerSession admin(schema_);
            Statements::run(admin.db(), QStringLiteral("SELECT pg_terminate_backend(?)"), {workSession}).finish();
        }
        QTest::qWait(200);
        QElapsedTimer connecting;
        connecting.start();
        const int told = errorOf([&] { count(cliente, QStringLiteral("CLASES")); });
        const qint64 tookMs = connecting.elapsed();
        qInfo("connecting again took %lld ms (%d addresses%s)", tookMs, addresses,
              secondAnswers ? ", the second answering" : "");
        QCOMPARE(told, secondAnswers ? 0 : int(DatabaseError::ConnectionLost));
        // One budget however many addresses, with a busy machine's moments: never a second one.
        QVERIFY2(tookMs < 2 * ServerConnection::ReconnectBudgetMs, qPrintable(QString::number(tookMs)));
    }

    // A program starting while another has the data alone is refused by ObrirBD, and enters
    // once the job has ended.
    void startingDuringAJobIsRefused()
    {
        // Inside, then alone, as a program's job is.
        OtherWorkstation job(schema_);
        QVERIFY(job.enter());
        QVERIFY(job.takeAlone());
        Cliente cliente;
        QCOMPARE(errorOf([&] { cliente.ObrirBD(path_); }), DatabaseError::DatabaseInUse);
        QVERIFY(!cliente.IsOpen());
        job.leave();
        cliente.ObrirBD(path_);
        QVERIFY(cliente.IsOpen());
    }

    // The mark's own session ended (the server restarted it, an administrator terminated it),
    // within a job or not, and another workstation's job took the data alone at once: the
    // program cannot take its mark again, and its writes are refused, none lost under the
    // other's job; once the job has gone, the mark is back, so the other's next job finds the
    // program inside.
    void aLostMarkIsRetakenBeforeTheNextWrite_data()
    {
        QTest::addColumn<bool>("duringAJob");
        QTest::newRow("inside") << false;
        QTest::newRow("the session ends during a job, which cannot hand the lock back") << true;
    }
    void aLostMarkIsRetakenBeforeTheNextWrite()
    {
        QFETCH(bool, duringAJob);
        Cliente cliente;
        cliente.ObrirBD(path_);
        OtherWorkstation admin(schema_);
        // Whether a session holding the mark was there to end (checked at the call).
        const auto endTheMarksSession = [&] {
            Statements::Query ended = askAboutTheKey(admin.db(), QStringLiteral("SELECT pg_terminate_backend(l.pid) FROM pg_locks l"),
                                                     QStringLiteral("l.pid <> pg_backend_pid()"));
            const bool found = Statements::nextRow(ended, admin.db(), QStringLiteral("pg_locks"));
            ended.finish();
            return found;
        };
        const auto save = [&](int key) {
            return errorOf([&] {
                cliente.Execute(QStringLiteral("INSERT INTO CLASES (Clase, Nombre) VALUES (?, 'Aula')"), {key});
            });
        };
        {
            std::optional<ExclusiveUse> alone;
            if (duringAJob)
                alone.emplace(cliente.TakeExclusiveUse());
            // Queued at once behind the ended session, before the program can come back.
            // (Inside, then alone, as a program's job is.)
            OtherWorkstation job(schema_);
            QVERIFY(endTheMarksSession());
            QVERIFY(job.enter());
            QVERIFY(job.waitAlone());
            // This program's job ends: it can neither hand the lock back nor take the shared mark.
            alone.reset();
            QCOMPARE(save(1001), DatabaseError::DatabaseInUse);
            QCOMPARE(count(cliente, QStringLiteral("CLASES")), 1);
        }
        QCOMPARE(save(1002), 0);
        OtherWorkstation later(schema_);
        QVERIFY(!later.takeAlone());
        QVERIFY(later.enter());
    }

    // The mark's session ends while the program neither reads nor writes (a student typing):
    // within about a second and a reconnection the program holds the mark again on a session of
    // its own, so a job of another workstation finds it inside; also where something in between
    // holds the session's close back (the server's word that it ends the session is enough).
    void aLostMarkIsTakenAgainWithoutAWrite_data()
    {
        QTest::addColumn<bool>("closeHeldBack");
        QTest::newRow("the close passes at once") << false;
        QTest::newRow("the close held back") << true;
    }
    void aLostMarkIsTakenAgainWithoutAWrite()
    {
        QFETCH(bool, closeHeldBack);
        SilentLink link(serverPort());
        QVERIFY(link.port() > 0);
        const QString owner = Cliente::Servidor();
        const auto restore = qScopeGuard([&] { Cliente::setServidor(owner); });
        if (closeHeldBack)
            Cliente::setServidor(throughLinks({&link}));
        Cliente cliente;
        cliente.ObrirBD(path_);
        OtherWorkstation admin(schema_);
        const auto markSession = [&] {
            Statements::Query q = askAboutTheKey(admin.db(), QStringLiteral("SELECT l.pid FROM pg_locks l"),
                                                 QStringLiteral("l.mode = 'ShareLock' AND l.granted"));
            const int pid = Statements::nextRow(q, admin.db(), QStringLiteral("pg_locks")) ? q.value(0).toInt() : 0;
            q.finish();
            return pid;
        };
        const int before = markSession();
        QVERIFY(before != 0);
        link.holdCloses(closeHeldBack);
        const auto letCloseGo = qScopeGuard([&] { link.holdCloses(false); });
        Statements::Query ended = Statements::run(admin.db(), QStringLiteral("SELECT pg_terminate_backend(?)"), {before});
        QVERIFY(Statements::nextRow(ended, admin.db(), QStringLiteral("pg_terminate_backend")) && ended.value(0).toBool());
        ended.finish();
        QElapsedTimer back;
        back.start();
        QTRY_VERIFY_WITH_TIMEOUT(markSession() != 0 && markSession() != before, MarkComeback::GivenUpAfterMs);
        qInfo("the mark came back after %lld ms", back.elapsed());
        QVERIFY(!admin.jobCouldRun());
        // Back while the ended session's close was still held back.
        if (closeHeldBack)
            QVERIFY(link.closesHeld() > 0);
    }

    // The link to the server goes silent without being cut (something in between answers for
    // both ends and passes nothing on): the idle program notices within the README's time; a
    // click after that is answered within the time to connect again, not after the bound on an
    // answer; the program is inside again once the link passes again.
    void aSilentLinkIsNoticed()
    {
        SilentLink link(serverPort());
        QVERIFY(link.port() != 0);
        const QString owner = Cliente::Servidor();
        const auto restore = qScopeGuard([&] { Cliente::setServidor(owner); });
        Cliente::setServidor(throughLinks({&link}));
        Cliente cliente;
        cliente.ObrirBD(path_);
        QVERIFY(cliente.ServerAnswers());
        link.silence(true);
        QElapsedTimer silent;
        silent.start();
        QTRY_VERIFY_WITH_TIMEOUT(!cliente.ServerAnswers(), 60000);
        const qint64 noticedMs = silent.elapsed();
        qInfo("a silent link noticed after %lld ms", noticedMs);
        // The README: within about 20 seconds.
        QVERIFY2(noticedMs <= ServerPresence::SilenceAskedAfterMs + ServerPresence::SilenceBoundMs
                                  + ServerPresence::CheckIntervalMs + BusyMachine::MarginMs,
                 qPrintable(QString::number(noticedMs)));
        QElapsedTimer click;
        click.start();
        const int told = errorOf([&] { count(cliente, QStringLiteral("CLASES")); });
        const qint64 clickMs = click.elapsed();
        qInfo("a click after the silent link was noticed was answered after %lld ms", clickMs);
        QCOMPARE(told, DatabaseError::ConnectionLost);
        // Within the time to connect again, with a busy machine's margin: well before the bound
        // on an answer.
        static_assert(ServerConnection::ReconnectBudgetMs + BusyMachine::MarginMs < ServerConnection::AnswerBoundMs);
        QVERIFY2(clickMs <= ServerConnection::ReconnectBudgetMs + BusyMachine::MarginMs, qPrintable(QString::number(clickMs)));
        link.silence(false);
        QTRY_VERIFY_WITH_TIMEOUT(cliente.ServerAnswers(), 30000);
        cliente.Execute(QStringLiteral("INSERT INTO CLASES (Clase, Nombre) VALUES (1101, 'Aula')"));
        QCOMPARE(FixtureDatabase::queryRow(path_, QStringLiteral("SELECT COUNT(*) FROM CLASES WHERE Clase = 1101"))
                     .value(0)
                     .toInt(),
                 1);
    }

    // The mark's session ends while the server hangs for whoever connects now, so the mark's
    // thread is making a session again that will not come: a write waits for that one try at
    // most (never for a second), and leaving does not wait on it at all. So for a server reached
    // at two addresses, both hanging: the try ends within its one bound however many addresses.
    void neitherWritingNorLeavingWaitsOnTheMarksReconnection_data()
    {
        QTest::addColumn<int>("addresses");
        QTest::newRow("one address") << 1;
        QTest::newRow("two addresses") << 2;
    }
    void neitherWritingNorLeavingWaitsOnTheMarksReconnection()
    {
        QFETCH(int, addresses);
        const LinkedAddresses linked(addresses, serverPort());
        QVERIFY(linked.ready());
        const auto& links = linked.links;
        Cliente cliente;
        cliente.ObrirBD(path_);
        OtherWorkstation admin(schema_);
        // Whether the mark's session was ended and the mark's thread noticed (checked at the call).
        const auto endTheMarksSession = [&] {
            for (const auto& link : links)
                link->holdNew(true);
            Statements::Query ended = askAboutTheKey(admin.db(), QStringLiteral("SELECT pg_terminate_backend(l.pid) FROM pg_locks l"),
                                                     QStringLiteral("l.mode = 'ShareLock' AND l.pid <> pg_backend_pid()"));
            const bool found = Statements::nextRow(ended, admin.db(), QStringLiteral("pg_locks"));
            ended.finish();
            // The mark's thread notices within a second, and is trying to connect since.
            const bool noticed = found && QTest::qWaitFor([&] { return !cliente.ServerAnswers(); }, 5000);
            QTest::qWait(300);
            return noticed;
        };
        const qint64 oneTryMs = ServerConnection::ReconnectBudgetMs;

        QVERIFY(endTheMarksSession());
        QElapsedTimer writing;
        writing.start();
        const int refused =
            errorOf([&] { cliente.Execute(QStringLiteral("INSERT INTO CLASES (Clase, Nombre) VALUES (1102, 'Aula')")); });
        const qint64 writeMs = writing.elapsed();
        qInfo("the write was refused after %lld ms (%d addresses)", writeMs, addresses);
        QVERIFY(refused == DatabaseError::ConnectionLost || refused == DatabaseError::ServerUnreachable);
        // That one try, with a busy machine's moments: never a second one.
        QVERIFY2(writeMs < 2 * oneTryMs, qPrintable(QString::number(writeMs)));

        // The mark's thread tries again every second: leaving meets it in the middle of a try.
        QTest::qWait(1500);
        QElapsedTimer leaving;
        leaving.start();
        cliente.TancarBD();
        const qint64 leaveMs = leaving.elapsed();
        qInfo("leaving took %lld ms during a try", leaveMs);
        QVERIFY2(leaveMs < 1000, qPrintable(QString::number(leaveMs)));
        QCOMPARE(FixtureDatabase::queryRow(path_, QStringLiteral("SELECT COUNT(*) FROM CLASES WHERE Clase = 1102"))
                     .value(0)
                     .toInt(),
                 0);
    }

    // The backup of the day is made by one program of the school at a time: while another has
    // its turn, this one gets none; once that one has given it back, this one gets it.
    void theDayBackupsTurnIsOneProgramsAtATime()
    {
        Cliente cliente;
        cliente.ObrirBD(path_);
        const ServerPresence::Key turnKey = ServerPresence::DayBackupKeyOf(schema_);
        OtherWorkstation other(schema_);
        const auto otherTakes = [&] {
            Statements::Query q = Statements::run(other.db(), QStringLiteral("SELECT pg_try_advisory_lock(CAST(? AS integer), CAST(? AS integer))"),
                                                  {turnKey.space, turnKey.id});
            const bool granted = Statements::nextRow(q, other.db(), QStringLiteral("pg_locks")) && q.value(0).toBool();
            q.finish();
            return granted;
        };
        {
            const auto turn = ServerPresence::TakeDayBackupTurn(Cliente::Servidor(), schema_, 3000);
            QVERIFY(turn);
            QVERIFY(!otherTakes());
        }
        QVERIFY(otherTakes());
        QVERIFY(!ServerPresence::TakeDayBackupTurn(Cliente::Servidor(), schema_, 3000));
        // The turn is not the mark: a job still finds this program inside.
        QVERIFY(!other.jobCouldRun());
    }

    // A session of the login that is no program's (a database tool), calling itself a workstation
    // as the program's sessions do, asks for the language's key alone behind a program inside, or
    // holds it alone: a program starting is refused, told that a session that is no workstation's
    // holds the data, by its process number, and never named after the program inside; once that
    // session has gone, the program starts.
    void aKeyHeldOutsideTheProgramIsToldSo_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("waits");
        QTest::newRow("the key asked for alone") << "SELECT pg_advisory_lock($1::int4, $2::int4)" << true;
        QTest::newRow("the key held alone") << "SELECT pg_try_advisory_lock($1::int4, $2::int4)" << false;
    }
    void aKeyHeldOutsideTheProgramIsToldSo()
    {
        QFETCH(QString, sql);
        QFETCH(bool, waits);
        // Another program inside, as the server sees it.
        OtherWorkstation inside(schema_);
        QVERIFY(!waits || inside.enter());
        PGconn* tool = ServerConnection(FixtureDatabase::testServer()).Connect(5000);
        auto toolGoes = qScopeGuard([&] { pq().finish(tool); });
        const int pid = pq().backendPID(tool);
        const ServerPresence::Key key = ServerPresence::KeyOf(schema_);
        const QByteArray space = QByteArray::number(key.space), id = QByteArray::number(key.id);
        const char* values[] = {space.constData(), id.constData()};
        const QByteArray text = sql.toUtf8();
        QVERIFY(pq().sendQueryParams(tool, text.constData(), 2, nullptr, values, nullptr, nullptr, 0));
        OtherWorkstation admin(schema_);
        const auto toolsLock = [&](const QString& granted) {
            Statements::Query q = askAboutTheKey(admin.db(), QStringLiteral("SELECT COUNT(*) FROM pg_locks l"),
                                                 QStringLiteral("l.pid = %1 AND l.granted = %2").arg(pid).arg(granted));
            const int found = Statements::nextRow(q, admin.db(), QStringLiteral("pg_locks")) ? q.value(0).toInt() : 0;
            q.finish();
            return found;
        };
        // Waiting behind the program inside, or holding the key.
        QTRY_COMPARE_WITH_TIMEOUT(toolsLock(waits ? QStringLiteral("false") : QStringLiteral("true")), 1, 10000);
        Cliente starting;
        std::optional<DatabaseError> refused;
        try {
            starting.ObrirBD(path_);
        } catch (const DatabaseError& e) {
            refused = e;
        }
        QVERIFY(refused);
        QCOMPARE(refused->Number(), DatabaseError::LockHeldOutside);
        QVERIFY2(refused->Description().contains(QStringLiteral("pid %1").arg(pid)), qPrintable(refused->Description()));
        QVERIFY2(!refused->Description().contains(QStringLiteral("pid %1").arg(inside.pid())), qPrintable(refused->Description()));
        QVERIFY(!starting.IsOpen());
        toolGoes.dismiss();
        pq().finish(tool);
        QTRY_COMPARE_WITH_TIMEOUT(errorOf([&] { starting.ObrirBD(path_); }), 0, 10000);
        QVERIFY(starting.IsOpen());
    }

    // A table of the language held whole by a session of the workstations' login that is no
    // program's (a database tool): a save, or a read, that waited for it past its bound is told
    // as held by a session that is no workstation's, not as another workstation's lock; a row
    // another workstation is changing is still told as such.
    void aTableHeldOutsideTheProgramIsToldSo_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("told");
        QTest::newRow("a table locked whole, at a save")
            << "LOCK TABLE alum_bd IN ACCESS EXCLUSIVE MODE" << "INSERT INTO ALUM_BD (Alumno) VALUES (1)"
            << int(DatabaseError::LockHeldOutside);
        QTest::newRow("a table locked against saves, at a save")
            << "LOCK TABLE alum_bd IN SHARE MODE" << "UPDATE ALUM_BD SET PPM = 2 WHERE Alumno = 7"
            << int(DatabaseError::LockHeldOutside);
        QTest::newRow("a table locked whole, at a read")
            << "LOCK TABLE alumnos IN ACCESS EXCLUSIVE MODE" << "SELECT COUNT(*) FROM ALUMNOS"
            << int(DatabaseError::LockHeldOutside);
        QTest::newRow("a row another workstation is changing")
            << "UPDATE alum_bd SET PPM = 1 WHERE Alumno = 7" << "UPDATE ALUM_BD SET PPM = 2 WHERE Alumno = 7"
            << int(DatabaseError::RecordLocked);
    }
    void aTableHeldOutsideTheProgramIsToldSo()
    {
        QFETCH(QString, held);
        QFETCH(QString, statement);
        QFETCH(int, told);
        if (!grantWorkstationsLogin(path_))
            QSKIP("the test server gives no password for a second login");
        Cliente cliente;
        cliente.setBusyTimeout(1000);
        cliente.ObrirBD(path_);
        cliente.Execute(QStringLiteral("INSERT INTO ALUM_BD (Alumno, PPM) VALUES (7, 0)"));
        WorkstationSession tool(path_);
        tool.value(QStringLiteral("BEGIN"));
        tool.value(held);
        const int refused = errorOf([&] {
            if (statement.startsWith(QLatin1String("SELECT")))
                cliente.ObrirRecordset(statement).Fields(0);
            else
                cliente.Execute(statement);
        });
        QCOMPARE(refused, told);
        tool.value(QStringLiteral("ROLLBACK"));
        QCOMPARE(errorOf([&] { cliente.Execute(QStringLiteral("UPDATE ALUM_BD SET PPM = 3 WHERE Alumno = 7")); }), 0);
    }

    // The server's list of sessions names the workstation of each program inside.
    void markNamesTheWorkstation()
    {
        Cliente cliente;
        cliente.ObrirBD(path_);
        OtherWorkstation admin(schema_);
        Statements::Query q = askAboutTheKey(
            admin.db(),
            QStringLiteral("SELECT a.application_name FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid"),
            QStringLiteral("l.mode = 'ShareLock'"));
        QVERIFY(Statements::nextRow(q, admin.db(), QStringLiteral("pg_locks")));
        QCOMPARE(q.value(0).toString(), QStringLiteral("pulsoria %1").arg(QSysInfo::machineHostName()).left(63).trimmed());
        QVERIFY(!Statements::nextRow(q, admin.db(), QStringLiteral("pg_locks")));
    }

    // A restore runs only alone: refused, nothing changed, while another workstation is
    // connected; run once it has gone.
    void restoreWaitsForTheOthersToLeave()
    {
        Cliente cliente;
        cliente.ObrirBD(path_);
        const QString backup = dir_.filePath(QStringLiteral("backup.mdb"));
        QFile::remove(backup);
        cliente.CompactarBD(backup);
        cliente.Execute(QStringLiteral("DELETE FROM EJER_ALUM"));
        {
            OtherWorkstation other(schema_);
            QVERIFY(other.enter());
            QCOMPARE(errorOf([&] { cliente.RestoreDatabase(backup); }), DatabaseError::DatabaseInUse);
            QCOMPARE(count(cliente, QStringLiteral("EJER_ALUM")), 0);
        }
        cliente.RestoreDatabase(backup);
        QCOMPARE(count(cliente, QStringLiteral("EJER_ALUM")), 2);
        // The job has let the mark go: others enter again.
        OtherWorkstation later(schema_);
        QVERIFY(later.enter());
    }

    // A backup with a damaged table fails half-way through the copy: the server keeps every row
    // it had, and nobody is kept out afterwards.
    void failedRestoreLeavesTheServerAsItWas()
    {
        Cliente cliente;
        cliente.ObrirBD(path_);
        cliente.Execute(QStringLiteral("INSERT INTO EJER_LETRAS (Alumno, Curso, Leccion, Ejercicio, LETRA, Errores) "
                                       "VALUES (1, 1, 1, 1, 'a', 2), (1, 1, 1, 2, 'b', 3)"));
        const QString backup = dir_.filePath(QStringLiteral("damaged.mdb"));
        QFile::remove(backup);
        cliente.CompactarBD(backup);
        {
            // A text where the server keeps numbers, in a table copied after others.
            const QString servidor = Cliente::Servidor();
            Cliente::setServidor(QString());
            Cliente file;
            file.ObrirBD(backup);
            file.Execute(QStringLiteral("UPDATE EJER_LETRAS SET Errores = 'many' WHERE LETRA = 'b'"));
            file.Execute(QStringLiteral("DELETE FROM ALUMNOS"));
            file.TancarBD();
            Cliente::setServidor(servidor);
        }
        cliente.Execute(QStringLiteral("INSERT INTO CLASES (Clase, Nombre) VALUES (2, 'Segundo B')"));
        const int error = errorOf([&] { cliente.RestoreDatabase(backup); });
        QVERIFY(error != 0 && error != DatabaseError::DatabaseInUse);
        QCOMPARE(count(cliente, QStringLiteral("ALUMNOS")), 2);
        QCOMPARE(count(cliente, QStringLiteral("CLASES")), 2);
        QCOMPARE(count(cliente, QStringLiteral("EJER_LETRAS")), 2);
        QCOMPARE(count(cliente, QStringLiteral("EJER_ALUM")), 2);
        OtherWorkstation later(schema_);
        QVERIFY(later.enter());
    }
};

QTEST_GUILESS_MAIN(TestServerPresence)
#include "test_server_presence.moc"
