// How the program's statements travel to a server and back, in the server pass: an answer is
// bounded by the server's silence, not by its length, and a statement run again on a session is
// prepared there once. Each runs through a link of the test's own (ThrottledLink), which can be
// slow or go silent and reads what the program sends.
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "db/Statements.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerEngine.h"
#include "db/server/SessionStatements.h"
#include "ErrorOf.h"
#include "ThrottledLink.h"
#include "support/BusyMachine.h"
#include "support/FixtureDatabase.h"
#include "support/ServerSession.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <functional>

namespace {

int serverPort()
{
    return qEnvironmentVariable("PGPORT", QStringLiteral("5432")).toInt();
}

// The program's own server named through `link` while this lives.
struct ServerThrough
{
    const QString before = Cliente::Servidor();
    explicit ServerThrough(const ThrottledLink& link) { Cliente::setServidor(link.address(before)); }
    ~ServerThrough() { Cliente::setServidor(before); }
};

// The text of a statement as the server gets it: the program's text mapped, "?" numbered.
QByteArray serverText(const QString& programSql)
{
    QString sql = ServerEngine::translate(programSql);
    for (int number = 1; sql.contains(QLatin1Char('?')); ++number)
        sql.replace(sql.indexOf(QLatin1Char('?')), 1, QStringLiteral("$%1").arg(number));
    return sql.toUtf8();
}

} // namespace

class TestServerStatements : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;

private slots:
    void initTestCase()
    {
        if (FixtureDatabase::testServer().isEmpty())
            return;
        path_ = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("Pulsoria.MDB")));
    }

    void init()
    {
        if (FixtureDatabase::testServer().isEmpty())
            QSKIP("no test server (scripts/test runs this inside one)");
    }

    // A year of a class's results (30,000 results, 9.8 MB) read by a workstation on a 400 kB/s
    // line takes longer than the bound on one answer, and arrives all along: every row is read.
    void aLongAnswerIsReadToItsEndOverASlowLink()
    {
        const int student = 7001;
        const int results = 30000;
        {
            // Made on the server at once, not through the line.
            ServerSession direct(ServerConnection::SchemaFor(path_));
            Statements::execute(direct.db(),
                                QStringLiteral("INSERT INTO EJER_ALUM (fecha, Alumno, Curso, Leccion, Ejercicio, Texto, "
                                               "tiempo, PPM, PPM_BRUTAS, PPM_NETAS, Errores, Coef) "
                                               "SELECT '2026-03-01', ?, 3, 1 + n / 1000, n, repeat('asdf jklñ ', 13), "
                                               "'00:01:00', 240, 240, 228, 12, 5 FROM generate_series(1, ?) n"),
                                {student, results});
        }
        ThrottledLink link(serverPort(), 400 * 1000);
        QVERIFY(link.port() != 0);
        const ServerThrough through(link);
        Cliente cliente;
        cliente.ObrirBD(path_);
        QElapsedTimer read;
        read.start();
        Recordset rows = cliente.ObrirRecordset(QStringLiteral("SELECT * FROM EJER_ALUM WHERE Alumno=? ORDER BY Ejercicio"),
                                                {student});
        // The case itself: the answer took longer than one answer's bound.
        QVERIFY2(read.elapsed() > ServerConnection::AnswerBoundMs, qPrintable(QString::number(read.elapsed())));
        QCOMPARE(rows.RecordCount(), results);
        rows.MoveLast();
        QCOMPARE(rows.Fields(QStringLiteral("Ejercicio")).Value().toInt(), results);
        cliente.TancarBD();
    }

    // A server that goes silent is given up on within the bound of its silence, before its
    // first word as in the middle of a long answer over a slow line; and the connection is told
    // as lost.
    void aSilentServerIsGivenUpOnWithinItsBound_data()
    {
        QTest::addColumn<qint64>("silentAfter");
        QTest::newRow("before its first word") << qint64(0);
        QTest::newRow("in the middle of its rows") << qint64(300 * 1000);
    }
    void aSilentServerIsGivenUpOnWithinItsBound()
    {
        QFETCH(qint64, silentAfter);
        const int boundMs = 2000;
        ThrottledLink link(serverPort(), 200 * 1000);
        QVERIFY(link.port() != 0);
        ServerSession session(QStringLiteral("public"), boundMs, link.address(FixtureDatabase::testServer()));
        link.stallAfter(silentAfter);
        const QString sql = QStringLiteral("SELECT n, repeat('x', 200) FROM generate_series(1, ?) n");
        QCOMPARE(errorOf([&] {
                     Statements::Query rows = Statements::run(session.db(), sql, {10000});
                 }),
                 int(DatabaseError::ConnectionLost));
        const auto silentSince = link.stalledSince();
        QVERIFY(silentSince);
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - *silentSince).count();
        QVERIFY2(waited < boundMs + BusyMachine::MarginMs, qPrintable(QString::number(waited)));
    }

    // A statement run again on a session is prepared there once, under a name, and from then on
    // only executed with its values: whether the connection keeps the query (a save's changes, a
    // list's query) or each run makes a query of its own. Each run still gives its own answer.
    void aStatementRunAgainIsPreparedOnceOnItsSession_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("a change the connection keeps") << "runChange";
        QTest::newRow("a query the connection keeps") << "runQuery";
        QTest::newRow("a query made for each run") << "run";
    }
    void aStatementRunAgainIsPreparedOnceOnItsSession()
    {
        QFETCH(QString, road);
        ThrottledLink link(serverPort(), 0);
        QVERIFY(link.port() != 0);
        ServerSession session(QStringLiteral("public"), ServerConnection::AnswerBoundMs,
                              link.address(FixtureDatabase::testServer()));
        const QString name = session.db().connectionName();
        Statements::execute(session.db(), QStringLiteral("CREATE TEMPORARY TABLE runs (k integer, v integer)"));
        Statements::execute(session.db(), QStringLiteral("INSERT INTO runs SELECT n, 0 FROM generate_series(1, 10) n"));
        const QString sql = road == QLatin1String("runChange") ? QStringLiteral("UPDATE runs SET v = v + 1 WHERE k <= ?")
                                                               : QStringLiteral("SELECT COUNT(*) FROM runs WHERE k <= ?");
        const int runs = 7;
        for (int k = 1; k <= runs; ++k) {
            int answer = -1;
            if (road == QLatin1String("runChange")) {
                answer = Statements::runChange(name, sql, {k}).rowsAffected;
            } else if (road == QLatin1String("runQuery")) {
                Statements::KeptQuery kept = Statements::runQuery(name, sql, {k});
                QVERIFY(Statements::nextRow(kept.rows(), name, sql));
                answer = kept.rows().value(0).toInt();
            } else {
                Statements::Query rows = Statements::run(session.db(), sql, {k});
                QVERIFY(Statements::nextRow(rows, session.db(), sql));
                answer = rows.value(0).toInt();
            }
            QCOMPARE(answer, k);
        }
        const QByteArray text = serverText(sql);
        QCOMPARE(link.timesKept(text), 1);
        // Its first run unnamed, then once under its name.
        QCOMPARE(link.timesSent(text), 2);
        QCOMPARE(link.timesExecutedKept(text), runs - 1);
    }

    // A session keeps a bounded number of statements: past it, it lets them all go between two
    // transactions and prepares on; every answer stays its own.
    void aSessionKeepsABoundedNumberOfStatements()
    {
        ServerSession session(QStringLiteral("public"));
        const int texts = SessionStatements::MaxKept + 44;
        for (int run = 1; run <= 3; ++run) {
            for (int i = 0; i < texts; ++i) {
                const QString sql = QStringLiteral("SELECT CAST(? AS integer) + %1").arg(i);
                Statements::Query rows = Statements::run(session.db(), sql, {run * 1000});
                QVERIFY(Statements::nextRow(rows, session.db(), sql));
                QCOMPARE(rows.value(0).toInt(), run * 1000 + i);
            }
        }
        Statements::Query kept =
            Statements::run(session.db(), QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements"));
        QVERIFY(Statements::nextRow(kept, session.db(), QStringLiteral("pg_prepared_statements")));
        QVERIFY2(kept.value(0).toInt() > 0 && kept.value(0).toInt() <= SessionStatements::MaxKept,
                 qPrintable(kept.value(0).toString()));
    }

    // A statement kept on a session whose table gains a column meanwhile (another workstation's
    // update of the data) gives the table's rows as they are now, and goes on being kept.
    void aKeptStatementFollowsItsTableWhenItChanges()
    {
        ServerSession session(QStringLiteral("public"));
        ServerSession other(QStringLiteral("public"));
        const QString table = QStringLiteral("kept_shape_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
        Statements::execute(session.db(), QStringLiteral("CREATE TABLE %1 (k integer, v integer)").arg(table));
        Statements::execute(session.db(), QStringLiteral("INSERT INTO %1 VALUES (1, 10)").arg(table));
        const QString sql = QStringLiteral("SELECT * FROM %1 WHERE k = ?").arg(table);
        const auto columns = [&] {
            Statements::KeptQuery kept = Statements::runQuery(session.db().connectionName(), sql, {1});
            return Statements::nextRow(kept.rows(), session.db().connectionName(), sql) ? kept.rows().record().count() : -1;
        };
        QCOMPARE(columns(), 2);
        QCOMPARE(columns(), 2);
        Statements::execute(other.db(), QStringLiteral("ALTER TABLE %1 ADD COLUMN w integer").arg(table));
        QCOMPARE(columns(), 3);
        QCOMPARE(columns(), 3);
        Statements::execute(other.db(), QStringLiteral("DROP TABLE %1").arg(table));
    }

    // A workstation's open asks the server each thing once, and a session made again after the
    // server ended the one before prepares its statements afresh.
    void theOpenAsksEachThingOnceAndASessionMadeAgainPreparesAfresh()
    {
        ThrottledLink link(serverPort(), 0);
        QVERIFY(link.port() != 0);
        const ServerThrough through(link);
        Cliente cliente;
        cliente.ObrirBD(path_);
        // Each question of a session (the work's, the presence mark's): a text run at once, or a
        // parsed one executed with its values.
        QHash<QByteArray, int> asked;
        for (const ThrottledLink::Sent& sent : link.sent())
            if (sent.kind != 'P')
                ++asked[QByteArray::number(sent.connection) + '\0' + sent.text + '\0' + sent.values];
        QVERIFY(!asked.isEmpty());
        for (auto it = asked.cbegin(); it != asked.cend(); ++it) {
            const QByteArray text = it.key().split('\0').value(1);
            QVERIFY2(it.value() == 1 || text == "BEGIN" || text == "COMMIT",
                     qPrintable(QStringLiteral("%1 times: %2").arg(it.value()).arg(QString::fromUtf8(text))));
        }

        const QString sql = QStringLiteral("UPDATE ALUMNOS SET Curso=Curso WHERE CODIGO=?");
        const auto save = [&] { return cliente.Execute(sql, {2}); };
        QCOMPARE(save(), 1);
        QCOMPARE(save(), 1);
        // The server ends the workstation's session (a restart, an administrator).
        const int process = cliente.ObrirRecordset(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).Value().toInt();
        {
            ServerSession watcher(QStringLiteral("public"));
            Statements::Query ended =
                Statements::run(watcher.db(), QStringLiteral("SELECT pg_terminate_backend(?)"), {process});
            QVERIFY(Statements::nextRow(ended, watcher.db(), QStringLiteral("pg_terminate_backend")));
            QVERIFY(ended.value(0).toBool());
        }
        // Its ending has come through the link.
        QTRY_COMPARE_WITH_TIMEOUT(link.closedByServer(), 1, 10000);
        QCOMPARE(save(), 1);
        QCOMPARE(save(), 1);
        QVERIFY(cliente.ObrirRecordset(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).Value().toInt() != process);
        QCOMPARE(link.timesKept(serverText(sql)), 2);
        cliente.TancarBD();
    }
};

QTEST_MAIN(TestServerStatements)
#include "test_server_statements.moc"
