// The server's driver keeps what its callers and the file's engine do:
// - a null value is stored as Null and an empty text as a text, on both engines; a text holding
//   a NUL character is kept on the file and refused on the server, whose texts cannot hold one;
// - a COMMIT after a failed statement keeps what the file keeps, or, on the server, which ended
//   the transaction as a ROLLBACK, fails with the transaction's first failure;
// - in the server pass: a statement's own fault (values of the wrong kind or number, a
//   placeholder the program does not bind) is the statement's, the session standing; values
//   that cannot go are refused before anything is sent;
// - in the server pass: a session truly lost is told as lost, in libpq's words, however often
//   it is used afterwards;
// - in the server pass: whether a connection is open is told while a call aside waits for its
//   answer without asking libpq, which that call is inside.
#include "db/Cliente.h"
#include "db/Statements.h"
#include "db/Transaction.h"
#include "db/server/ClientLibrary.h"
#include "db/server/ServerDriver.h"
#include "support/FixtureDatabase.h"
#include "support/ServerSession.h"
#include "ErrorOf.h"

#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

const QString LostPrefix = QStringLiteral("The connection to the server was lost: ");

// The first value of `sql` on `db`, run as the program runs a statement.
QVariant firstValue(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    Statements::Query q = Statements::run(db, sql, values);
    return Statements::nextRow(q, db, sql) ? q.value(0) : QVariant();
}

// The description of the DatabaseError `action` throws; empty when it throws none.
QString failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const DatabaseError& e) {
        return e.Description();
    }
    return {};
}

// libpq's calls on a session, watched: how often the thread that made the watch asks a
// session's state while another thread is inside a statement on it (from the statement sent to
// the end of its results).
namespace Watch {

std::atomic<const PGconn*> inside{nullptr};
std::atomic<int> askedMeanwhile{0};
std::thread::id asker;
decltype(&PQsendQuery) sendQuery = nullptr;
decltype(&PQgetResult) getResult = nullptr;
decltype(&PQstatus) status = nullptr;

// Only another thread's statement counts: the asker's own reads the session's state as it goes.
int watchedSendQuery(PGconn* session, const char* sql)
{
    if (std::this_thread::get_id() != asker)
        inside.store(session);
    return sendQuery(session, sql);
}

PGresult* watchedGetResult(PGconn* session)
{
    PGresult* answer = getResult(session);
    if (!answer && std::this_thread::get_id() != asker)
        inside.store(nullptr);
    return answer;
}

ConnStatusType watchedStatus(const PGconn* session)
{
    if (std::this_thread::get_id() == asker && inside.load() == session)
        ++askedMeanwhile;
    return status(session);
}

} // namespace Watch

} // namespace

class TestServerDriver : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    Cliente cliente_;

private slots:
    void initTestCase()
    {
        // Before any thread of the program's calls libpq: its calls watched for the whole run.
        if (!FixtureDatabase::testServer().isEmpty()) {
            auto& calls = const_cast<ClientLibrary&>(pq());
            Watch::sendQuery = std::exchange(calls.sendQuery, Watch::watchedSendQuery);
            Watch::getResult = std::exchange(calls.getResult, Watch::watchedGetResult);
            Watch::status = std::exchange(calls.status, Watch::watchedStatus);
            Watch::asker = std::this_thread::get_id();
        }
        cliente_.ObrirBD(FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("Pulsoria.MDB"))));
        QCOMPARE(cliente_.ClientServidor(), !FixtureDatabase::testServer().isEmpty());
    }

    // Each value stored in a message's row and read back, inside a transaction rolled back.
    void nullEmptyAndNulAreStoredAsOnTheFile_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("null");
        QTest::addColumn<bool>("serverRefuses");
        QTest::newRow("a null text") << "Texto" << QVariant(QString()) << true << false;
        QTest::newRow("an empty text") << "Texto" << QVariant(QStringLiteral("")) << false << false;
        QTest::newRow("a null text into a number") << "Receptor" << QVariant(QString()) << true << false;
        QTest::newRow("null bytes") << "Texto" << QVariant(QByteArray()) << true << false;
        QTest::newRow("an invalid date") << "fecha" << QVariant(QDate()) << true << false;
        QTest::newRow("an invalid date and time") << "fecha" << QVariant(QDateTime()) << true << false;
        QTest::newRow("a NUL inside a text") << "Texto" << QVariant(QString::fromUtf16(u"nul\0after", 9)) << false
                                             << true;
    }
    void nullEmptyAndNulAreStoredAsOnTheFile()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(bool, null);
        QFETCH(bool, serverRefuses);
        const bool refused = serverRefuses && cliente_.ClientServidor();
        Transaction t(cliente_);
        const QString failure = failureOf([&] {
            cliente_.Execute(QStringLiteral("INSERT INTO INTRANET (EMISOR, %1) VALUES (?, ?)").arg(column), {77, value});
        });
        QCOMPARE(failure.contains(QLatin1String("NUL character")), refused);
        if (!refused)
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // A value refused took nothing with it: the transaction goes on.
        Recordset rs = cliente_.ObrirRecordset(
            QStringLiteral("SELECT CASE WHEN %1 IS NULL THEN 1 ELSE 0 END, %1 FROM INTRANET WHERE EMISOR=?").arg(column), {77});
        t.Rollback();
        QCOMPARE(rs.RecordCount(), refused ? 0 : 1);
        if (refused)
            return;
        QCOMPARE(rs.Fields(0).toInt(), int(null));
        if (!null)
            QCOMPARE(rs.Fields(1).Value().toString(), value.toString());
    }

    // Two rows written, a third refused (its key taken), then one more change: the file keeps the
    // two rows and the change; the server, which ended the transaction at its first failure,
    // keeps nothing and says why. Either way the next save begins afresh.
    void aCommitAfterAFailedStatementKeepsAsTheEngineDid()
    {
        const QString insert = QStringLiteral("INSERT INTO CURSOS (Curso, Nombre, tipo) VALUES (?, ?, ?)");
        const auto kept = [&] {
            return cliente_.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM CURSOS WHERE Curso>=?"), {40}).Fields(0).toInt();
        };
        int committed = -1;
        {
            Transaction t(cliente_);
            cliente_.Execute(insert, {40, "uno", 1});
            cliente_.Execute(insert, {41, "dos", 1});
            QCOMPARE(errorOf([&] { cliente_.Execute(insert, {1, "otro", 1}); }), DatabaseError::DuplicateKey);
            errorOf([&] { cliente_.Execute(QStringLiteral("UPDATE CURSOS SET Nombre=? WHERE Curso=?"), {"tres", 41}); });
            committed = errorOf([&] { t.Commit(); });
        }
        if (cliente_.ClientServidor()) {
            QCOMPARE(committed, DatabaseError::DuplicateKey);
            QCOMPARE(kept(), 0);
        } else {
            QCOMPARE(committed, 0);
            QCOMPARE(kept(), 2);
        }
        Transaction next(cliente_);
        cliente_.Execute(QStringLiteral("DELETE FROM CURSOS WHERE Curso>=?"), {40});
        next.Commit();
        QCOMPARE(kept(), 0);
    }

    // Each statement inside a transaction on a session of the server: read, or failed as the
    // statement's own fault on the same session, sent (the server's failure ends what the
    // transaction may do) or refused before anything was sent (the transaction goes on).
    void aStatementsOwnFaultLeavesTheSessionStanding_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("a placeholder") << "SELECT ?::bigint" << QVariantList{5} << "5";
        QTest::newRow("a name, which Qt makes a placeholder") << "SELECT :first::bigint" << QVariantList{5} << "5";
        QTest::newRow("a name inside brackets, which Qt leaves") << "SELECT (ARRAY[:first::bigint])[1]" << QVariantList{5}
                                                                 << "refused";
        QTest::newRow("a question mark inside a comment") << "SELECT ?::bigint /* why? */" << QVariantList{5} << "refused";
        QTest::newRow("more values than placeholders") << "SELECT ?::bigint" << QVariantList{5, 6} << "refused";
        QTest::newRow("fewer values than placeholders") << "SELECT ?::bigint + ?::bigint" << QVariantList{5} << "refused";
        QTest::newRow("a NUL inside a text") << "SELECT ?::text" << QVariantList{QString::fromUtf16(u"nul\0after", 9)}
                                             << "refused";
        QTest::newRow("bytes where a number goes") << "SELECT ?::bigint" << QVariantList{QByteArray("12")}
                                                   << "failed";
    }
    void aStatementsOwnFaultLeavesTheSessionStanding()
    {
        if (!cliente_.ClientServidor())
            QSKIP("the server's driver: server pass only");
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(QString, outcome);
        const ServerSession session(QStringLiteral("public"));
        const QSqlDatabase db = session.db();
        const QVariant process = firstValue(db, QStringLiteral("SELECT pg_backend_pid()"));
        Statements::execute(db, QStringLiteral("BEGIN"));
        QString read;
        const int number = errorOf([&] { read = firstValue(db, sql, values).toString(); });
        const bool goesOn = errorOf([&] { firstValue(db, QStringLiteral("SELECT 1")); }) == 0;
        Statements::execute(db, QStringLiteral("ROLLBACK"));
        if (outcome == QLatin1String("refused") || outcome == QLatin1String("failed")) {
            QCOMPARE(number, DatabaseError::EngineError);
            QCOMPARE(goesOn, outcome == QLatin1String("refused"));
        } else {
            QCOMPARE(number, 0);
            QCOMPARE(read, outcome);
        }
        QVERIFY(db.isOpen());
        QCOMPARE(firstValue(db, QStringLiteral("SELECT pg_backend_pid()")), process);
    }

    // A session the server ended (another session terminated its process): the statement that
    // finds it lost, and each one after it on that connection, is told lost in libpq's words.
    void aLostSessionIsToldInLibpqsWords()
    {
        if (!cliente_.ClientServidor())
            QSKIP("a session on the server: server pass only");
        const ServerSession lost(QStringLiteral("public"));
        const ServerSession other(QStringLiteral("public"));
        const QSqlDatabase db = lost.db();
        const QVariant process = firstValue(db, QStringLiteral("SELECT pg_backend_pid()"));
        QCOMPARE(firstValue(other.db(), QStringLiteral("SELECT pg_terminate_backend(?::integer, 10000)"), {process}), QVariant(true));
        for (int statement = 0; statement < 3; ++statement) {
            QCOMPARE(errorOf([&] { firstValue(db, QStringLiteral("SELECT 1")); }), DatabaseError::ConnectionLost);
            const QString told = failureOf([&] { Statements::execute(db, QStringLiteral("SELECT 1")); });
            QVERIFY2(told.startsWith(LostPrefix) && told.size() > LostPrefix.size() + 10, qPrintable(told));
            QVERIFY(!db.isOpen());
        }
    }

    // A call aside (the round trip's helper thread) waits inside libpq for the answer to a
    // statement held up by another session's lock, while this thread asks whether the
    // connection is open: it is, and libpq, busy with that call, is never asked meanwhile.
    void isOpenIsToldWhileACallAsideWaits()
    {
        if (!cliente_.ClientServidor())
            QSKIP("a call on the server: server pass only");
        Watch::askedMeanwhile = 0;
        const ServerSession waiting(QStringLiteral("public"));
        const ServerSession holder(QStringLiteral("public"));
        QSqlQuery(holder.db()).exec(QStringLiteral("SELECT pg_advisory_lock(4242)"));
        QSqlQuery(waiting.db()).exec(QStringLiteral("SET statement_timeout = 20000"));
        const PGconn* session = static_cast<const ServerDriver*>(waiting.db().driver())->session();
        QSqlQuery aside(waiting.db());
        std::atomic<bool> answered{false};
        std::thread call([&] { answered = aside.exec(QStringLiteral("SELECT pg_advisory_lock(4242)")); });
        // However the test ends, the call aside gets its answer and ends first.
        const auto ended = qScopeGuard([&] {
            if (call.joinable()) {
                QSqlQuery(holder.db()).exec(QStringLiteral("SELECT pg_advisory_unlock_all()"));
                call.join();
            }
        });
        QDeadlineTimer within(10000);
        while (Watch::inside.load() != session && !within.hasExpired())
            std::this_thread::yield();
        QCOMPARE(Watch::inside.load(), session);
        for (int asked = 0; asked < 100; ++asked)
            QVERIFY(waiting.db().isOpen());
        QCOMPARE(Watch::askedMeanwhile.load(), 0);
        QSqlQuery(holder.db()).exec(QStringLiteral("SELECT pg_advisory_unlock(4242)"));
        call.join();
        QVERIFY(answered.load());
        QVERIFY(waiting.db().isOpen());
    }
};

QTEST_GUILESS_MAIN(TestServerDriver)
#include "test_server_driver.moc"
