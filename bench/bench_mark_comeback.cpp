// How long a program takes to hold its mark of being inside the server again after the mark's
// session ended (pg_terminate_backend, as a server restart or an administrator does), the server
// letting it in at once: from the session's end until another session of the program holds the
// mark, and, with a student marked, his key too. What the tests wait for without timing it
// (tests/db/MarkComeback.h); the program's own bounds make it a second's look, a connection and a
// round trip or two.
//
// Needs a server: run inside pg_virtualenv (libpq's PG* variables), or set PULSORIA_BENCH_SERVER
// to a libpq URI; without one it is skipped. A mark that does not come back within a minute fails
// the run (bench/BenchRun.h).
#include "bench/BenchFolder.h"
#include "bench/BenchRun.h"
#include "bench/BenchServer.h"
#include "db/Cliente.h"
#include "db/ConnectionTeardown.h"
#include "db/DatabaseError.h"
#include "db/Statements.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerPresence.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir(benchFolder() + QStringLiteral("/bench-comeback-XXXXXX"));
    return dir;
}

// A session of the benchmark's own on the server, which ends the mark's session and looks for
// who holds a key.
class Watch
{
public:
    Watch(const QString& servidor, const QString& schema)
    {
        ServerConnection(servidor).Open(Name, schema, 5000);
    }
    ~Watch() { tearDownConnection(Name); }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // The server's process holding `key` shared, as the program's mark does; 0 for none.
    int holderOf(const ServerPresence::Key& key) const
    {
        const QSqlDatabase db = QSqlDatabase::database(Name, false);
        const QString sql = QStringLiteral(
            "SELECT l.pid FROM pg_locks l WHERE l.locktype = 'advisory' AND l.granted AND l.mode = 'ShareLock' "
            "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
            "AND l.classid = CAST(CAST(? AS bigint) AS oid) AND l.objid = CAST(CAST(? AS bigint) AS oid) "
            "AND l.objsubid = 2");
        Statements::Query q = Statements::run(db, sql, {qint64(quint32(key.space)), key.id});
        const int pid = Statements::nextRow(q, db, sql) ? q.value(0).toInt() : 0;
        q.finish();
        return pid;
    }

    void end(int process) const
    {
        Statements::execute(QSqlDatabase::database(Name, false), QStringLiteral("SELECT pg_terminate_backend(?)"),
                            {process});
    }

private:
    static constexpr char Name[] = "bench-comeback-watch";
};

// state.range(0): 1 with a student marked (his key comes back on the same session), else 0.
void BM_MarkComesBack(benchmark::State& state)
{
    const bool student = state.range(0) == 1;
    onTheBenchServer(state, [&](const QString& servidor) {
        const QString path = benchWorkstationData(servidor, folder().path());
        const QString schema = ServerConnection::SchemaFor(path);
        Cliente::setServidor(servidor);
        Cliente cliente;
        cliente.ObrirBD(path);
        if (student)
            cliente.MarkStudent(7);
        const Watch watch(servidor, schema);
        const ServerPresence::Key mark = ServerPresence::KeyOf(schema);
        const ServerPresence::Key his = ServerPresence::StudentKeyOf(schema, 7);
        const auto holder = [&] {
            const int held = watch.holderOf(mark);
            return !student || watch.holderOf(his) == held ? held : 0;
        };
        for (auto _ : state) {
            const int before = holder();
            if (before == 0)
                throw std::runtime_error("the program holds no mark on the server");
            watch.end(before);
            QElapsedTimer back;
            back.start();
            for (int now = holder(); now == 0 || now == before; now = holder()) {
                if (back.elapsed() > 60000)
                    throw std::runtime_error("the mark did not come back within a minute");
                QThread::msleep(5);
            }
            state.SetIterationTime(double(back.nsecsElapsed()) / 1e9);
        }
        cliente.TancarBD();
    });
}
BENCHMARK(BM_MarkComesBack)->ArgName("student")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    return BenchRun::runSpecified();
}
