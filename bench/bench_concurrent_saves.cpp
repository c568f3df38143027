// A computer room finishing a timed exercise at once: 8, 16 and 40 processes (one per
// workstation, each a student of its own in the database) each storing attempts through the
// program's own saving function as fast as they can, 2,000 saves a run, on the shared file and on
// a PostgreSQL server side by side (bench/RoomSaves.h). Reported per run: saves per second,
// p50/p99/max of one save (ms), saves refused (the data locked past the wait for the other
// workstations) and results lost (saves reported done whose row is missing or older). A
// workstation that fails otherwise fails the run, with its reason.
//
// The same burst of 40 on the server while this process makes the daily backup of the server
// (a school year of results when tools/school-year.py is at hand, see SchoolYearBench.h): the
// backup's time besides the saves' figures. And one workstation's saves right after a school
// year went onto the server, by its import or by a restore (BM_SavesRightAfterLoading).
//
// The server runs need one: run this inside pg_virtualenv (libpq's PG* variables, with
// max_connections of 200: each workstation holds two sessions), or set PULSORIA_BENCH_SERVER to
// a libpq URI; without one they are skipped.
#include "bench/BenchRun.h"
#include "bench/BenchFolder.h"
#include "bench/BenchServer.h"
#include "bench/RoomSaves.h"
#include "bench/SchoolYearBench.h"
#include "core/Backup.h"
#include "db/Cliente.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerSetup.h"
#include "exercise/ResultSaving.h"
#include "support/Classroom.h"
#include "support/FixtureDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int SavesPerRun = 2000;

QTemporaryDir& folder()
{
    static QTemporaryDir dir(benchFolder() + QStringLiteral("/bench-concurrent-XXXXXX"));
    return dir;
}

// A room of `processes` workstations on `path`, each a student seated there for the run, saving
// a new exercise each time; on the server `servidor` (when given) the file is loaded there.
RoomSaves::Room seatedRoom(const QString& servidor, const QString& path, int processes)
{
    RoomSaves::Room room{servidor, path, Classroom::seatStudents(path, processes), SavesPerRun / processes, 0};
    if (!servidor.isEmpty())
        ServerSetup::Load(servidor, {{path, ServerConnection::SchemaFor(path)}}, true);
    return room;
}

void BM_ConcurrentSaves(benchmark::State& state)
{
    const bool server = state.range(0) == 1;
    const int processes = int(state.range(1));
    const QString servidor = server ? benchServer() : QString();
    if (server && servidor.isEmpty()) {
        BenchRun::skip(state, "no server: run inside pg_virtualenv or set PULSORIA_BENCH_SERVER");
        return;
    }
    const QString path = FixtureDatabase::createFixtureDatabase(
        folder().filePath(QStringLiteral("run-%1-%2/Pulsoria.MDB").arg(state.range(0)).arg(processes)));
    const RoomSaves::Room room = seatedRoom(servidor, path, processes);
    RoomSaves::Figures figures;
    for (auto _ : state)
        figures = RoomSaves::burst(room);
    RoomSaves::report(state, figures);
}

void BM_SavesDuringServerBackup(benchmark::State& state)
{
    const QString servidor = benchServer();
    if (servidor.isEmpty()) {
        BenchRun::skip(state, "no server: run inside pg_virtualenv or set PULSORIA_BENCH_SERVER");
        return;
    }
    const QString year = schoolyear::database();
    const QString path = folder().filePath(QStringLiteral("backup-run/Pulsoria.MDB"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (year.isEmpty())
        FixtureDatabase::createFixtureDatabase(path);
    else
        QFile::copy(year, path);
    const RoomSaves::Room room = seatedRoom(servidor, path, int(state.range(0)));
    double backupSeconds = 0;
    qint64 backupBytes = 0;
    QString backupFailure;
    RoomSaves::Figures figures;
    for (auto _ : state) {
        figures = RoomSaves::burst(room, [&] {
            Cliente::setServidor(servidor);
            try {
                Cliente cliente;
                cliente.ObrirBD(path);
                QElapsedTimer timer;
                timer.start();
                const BackupOutcome made = Fer_Copia(cliente, QString(), true, nullptr,
                                                     folder().filePath(QStringLiteral("copias")), QDateTime::currentDateTime());
                backupSeconds = timer.nsecsElapsed() / 1e9;
                backupBytes = QFileInfo(made.file).size();
                if (!made.made())
                    backupFailure = QStringLiteral("the backup failed");
                cliente.TancarBD();
            } catch (const DatabaseError& e) {
                backupFailure = QStringLiteral("the backup failed: error %1: %2").arg(e.Number()).arg(e.Description());
            }
            Cliente::setServidor(QString());
        });
    }
    if (!backupFailure.isEmpty() && figures.failure.isEmpty())
        figures.failure = backupFailure;
    RoomSaves::report(state, figures);
    state.counters["backup_s"] = backupSeconds;
    state.counters["backup_MB"] = backupBytes / 1e6;
}

// A school's first saves on the server right after its data went in, before the server's
// autovacuum (a minute later) has looked at the tables: the import of its file (as
// --server-import does) or, after it, the restore of its backup; then one workstation's saves
// at once, each timed. Needs the school year (SchoolYearBench.h); its p50 and max (ms).
void BM_SavesRightAfterLoading(benchmark::State& state)
{
    const bool restore = state.range(0) == 1;
    const QString servidor = benchServer();
    if (servidor.isEmpty()) {
        BenchRun::skip(state, "no server: run inside pg_virtualenv or set PULSORIA_BENCH_SERVER");
        return;
    }
    const QString year = schoolyear::database();
    if (year.isEmpty()) {
        BenchRun::skip(state, "no school year to load");
        return;
    }
    const QString run = folder().filePath(QStringLiteral("loaded-%1").arg(state.range(0)));
    QDir().mkpath(run);
    const QString path = run + QStringLiteral("/Pulsoria.MDB");
    QFile::copy(year, path);
    ServerSetup::Load(servidor, {{path, ServerConnection::SchemaFor(path)}}, true);
    Cliente::setServidor(servidor);
    {
        Cliente cliente;
        cliente.ObrirBD(path);
        if (restore) {
            const QString backup = run + QStringLiteral("/copia.mdb");
            cliente.CompactarBD(backup);
            cliente.RestoreDatabase(backup);
        }
        QList<double> times;
        int exercise = 5000;
        for (auto _ : state) {
            QElapsedTimer timer;
            timer.start();
            saveExerciseResult(cliente, Classroom::typedAttempt(7, ++exercise), 7);
            times << timer.nsecsElapsed() / 1e6;
        }
        std::sort(times.begin(), times.end());
        state.counters["p50_ms"] = times.isEmpty() ? 0.0 : times.at(times.size() / 2);
        state.counters["max_ms"] = times.isEmpty() ? 0.0 : times.last();
        cliente.TancarBD();
    }
    Cliente::setServidor(QString());
}

BENCHMARK(BM_SavesRightAfterLoading)
    ->ArgNames({"restore"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_SavesDuringServerBackup)
    ->ArgNames({"processes"})
    ->Arg(40)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK(BM_ConcurrentSaves)
    ->ArgNames({"server", "processes"})
    ->ArgsProduct({{0, 1}, {8, 16, 40}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (RoomSaves::isWorkstation(argc, argv))
        return RoomSaves::workstation(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    return BenchRun::runSpecified();
}
