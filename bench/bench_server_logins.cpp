// What one connection to the server costs the server: the logins it counts (its statistics'
// pg_stat_database.sessions, read once every session of the run has ended) per open of a
// connection, per workstation's open of its data (the presence mark's session and the work's),
// and per connection made again after the server ended the work's session
// (pg_terminate_backend, as a server restart or an administrator does); and the time of each.
//
// Needs a server: run inside pg_virtualenv (libpq's PG* variables), or set
// PULSORIA_BENCH_SERVER to a libpq URI; without one they are skipped. A run that fails (a
// connection refused, a count the server never settles) ends the executable with a failing
// status (bench/BenchRun.h).
#include "bench/BenchFolder.h"
#include "bench/BenchRun.h"
#include "bench/BenchServer.h"
#include "db/Cliente.h"
#include "db/DatabaseError.h"
#include "db/ConnectionTeardown.h"
#include "db/server/BoundedSession.h"
#include "db/server/ClientLibrary.h"
#include "db/server/ServerConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir(benchFolder() + QStringLiteral("/bench-logins-XXXXXX"));
    return dir;
}

// A session of the benchmark's own on the server that reads its count of logins and ends the
// sessions it is told to.
class ServerWatch
{
public:
    explicit ServerWatch(const QString& uri)
    {
        QString detail;
        bool timedOut = false;
        session_ = BoundedSession::connect(ServerConnection(uri).Options(), 4000, 2000, &detail, &timedOut);
        // Its own login counted now, not in a figure read later.
        if (session_)
            texts("SELECT pg_stat_force_next_flush()");
    }
    ~ServerWatch()
    {
        if (session_)
            pq().finish(session_);
    }
    ServerWatch(const ServerWatch&) = delete;
    ServerWatch& operator=(const ServerWatch&) = delete;

    bool ok() const { return session_ != nullptr; }

    // The first column of the statement's rows.
    QStringList texts(const char* sql, const QByteArray& value = {})
    {
        const char* const values[] = {value.constData()};
        PGresult* result = nullptr;
        BoundedSession::Wait why = BoundedSession::Wait::Failed;
        if (pq().sendQueryParams(session_, sql, value.isNull() ? 0 : 1, nullptr, values, nullptr, nullptr, 0))
            result = BoundedSession::answer(session_, BoundedSession::Clock::now() + std::chrono::seconds(15), &why);
        QStringList rows;
        if (pq().resultStatus(result) == PGRES_TUPLES_OK)
            for (int row = 0; row < pq().ntuples(result); ++row)
                rows << QString::fromUtf8(pq().getvalue(result, row, 0));
        pq().clear(result);
        return rows;
    }

    // The server's count of logins to this database, once no other session of it is left and
    // the count has stood still for a moment (an ending session adds its figures as it goes);
    // throws when it never does.
    qint64 logins()
    {
        qint64 last = -1;
        for (int look = 0; look < 100; ++look) {
            const bool alone =
                texts("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                      "AND backend_type = 'client backend' AND pid <> pg_backend_pid()")
                    .value(0)
                == QLatin1String("0");
            const qint64 now =
                texts("SELECT sessions FROM pg_stat_database WHERE datname = current_database()").value(0).toLongLong();
            if (alone && now == last)
                return now;
            last = alone ? now : -1;
            QThread::msleep(100);
        }
        throw std::runtime_error("the server's count of logins did not settle within 10 s");
    }

    // Ends the server's session `process` and waits until it has gone; throws when it stays.
    void end(const QString& process)
    {
        texts("SELECT pg_terminate_backend($1::int)", process.toUtf8());
        for (int look = 0; look < 100; ++look) {
            if (texts("SELECT 1 FROM pg_stat_activity WHERE pid = $1::int", process.toUtf8()).isEmpty())
                return;
            QThread::msleep(20);
        }
        throw std::runtime_error("the server did not end the session it was asked to end");
    }

private:
    PGconn* session_ = nullptr;
};

// The logins the run cost per iteration, as the server counted them.
void countLogins(benchmark::State& state, ServerWatch& watch, qint64 before)
{
    const qint64 after = watch.logins();
    state.counters["logins_per_connection"] = double(after - before) / double(state.iterations());
}

// Runs `body` with the server and the benchmark's watch on it (onTheBenchServer); the watch's
// session not made, or a count that did not settle, fails the run too.
template <typename Body>
void onTheServer(benchmark::State& state, Body body)
{
    onTheBenchServer(state, [&](const QString& servidor) {
        ServerWatch watch(servidor);
        if (!watch.ok())
            throw std::runtime_error("the benchmark's own session on the server could not be made");
        body(servidor, watch);
    });
}

void BM_ServerOpen(benchmark::State& state)
{
    onTheServer(state, [&](const QString& servidor, ServerWatch& watch) {
        const qint64 before = watch.logins();
        const QString name = QStringLiteral("bench-open");
        for (auto _ : state) {
            ServerConnection(servidor).Open(name, QStringLiteral("public"), 5000);
            tearDownConnection(name);
        }
        countLogins(state, watch, before);
    });
}
BENCHMARK(BM_ServerOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_WorkstationOpen(benchmark::State& state)
{
    onTheServer(state, [&](const QString& servidor, ServerWatch& watch) {
        const QString path = benchWorkstationData(servidor, folder().path());
        Cliente::setServidor(servidor);
        const qint64 before = watch.logins();
        for (auto _ : state) {
            Cliente cliente;
            cliente.ObrirBD(path);
            cliente.TancarBD();
        }
        countLogins(state, watch, before);
    });
}
BENCHMARK(BM_WorkstationOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_ReconnectAfterSessionEnded(benchmark::State& state)
{
    onTheServer(state, [&](const QString& servidor, ServerWatch& watch) {
        const QString path = benchWorkstationData(servidor, folder().path());
        Cliente::setServidor(servidor);
        // What the open and close around the reconnections cost, counted once and taken off.
        const qint64 before = watch.logins();
        {
            Cliente cliente;
            cliente.ObrirBD(path);
            cliente.TancarBD();
        }
        const qint64 opened = watch.logins();
        {
            Cliente cliente;
            cliente.ObrirBD(path);
            for (auto _ : state) {
                state.PauseTiming();
                const QString process =
                    cliente.ObrirRecordset(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).toString();
                watch.end(process);
                QThread::msleep(200);
                state.ResumeTiming();
                // The next statement finds the session ended and makes it again.
                cliente.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM CLASES"));
            }
            cliente.TancarBD();
        }
        countLogins(state, watch, opened + (opened - before));
    });
}
BENCHMARK(BM_ReconnectAfterSessionEnded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    return BenchRun::runSpecified();
}
