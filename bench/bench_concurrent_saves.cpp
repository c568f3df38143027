// A computer room finishing a timed exercise at once: 8, 16 and 40 processes (one per
// workstation) each storing attempts through the program's own saving function as fast as they
// can, 2,000 saves a run, on the shared file and on a PostgreSQL server side by side.
// Reported per run: saves per second, p50/p99/max of one save (ms), saves refused (an engine
// error after the busy wait) and results lost (saves reported done whose row is missing).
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
#include "bench/SchoolYearBench.h"
#include "core/Backup.h"
#include "db/Cliente.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerSetup.h"
#include "exercise/ResultSaving.h"
#include "tests/support/FixtureDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

namespace {

constexpr int SavesPerRun = 2000;

QTemporaryDir& folder()
{
    static QTemporaryDir dir(benchFolder() + QStringLiteral("/bench-concurrent-XXXXXX"));
    return dir;
}

ExerciseResult attempt(int student, int exercise)
{
    ExerciseResult r;
    r.fecha = QDate::currentDate();
    r.Alumno = student;
    r.Curso = 3;
    r.Leccion = 1;
    r.Ejercicio = exercise;
    r.Texto = QStringLiteral("El veloz murciélago hindú comía feliz cardillo y kiwi.");
    r.tiempo = QStringLiteral("00:01:00");
    r.PPM = 240;
    r.PPM_BRUTAS = 240;
    r.PPM_NETAS = 228;
    r.Errores = 12;
    r.Coef = 5;
    for (const char* name : {"a", "s", "d", "_DRET", "\r"}) {
        tError e;
        e.Definicio(QString::fromUtf8(name), 3, 1, 1, 0);
        e.inc_error();
        r.letras << e;
    }
    return r;
}

// One workstation: `saves` attempts of its own student, one line per save in `out`: the
// milliseconds it took, or "refused".
int worker(const QString& servidor, const QString& path, int student, int saves, const QString& out)
{
    Cliente::setServidor(servidor);
    Cliente cliente;
    cliente.ObrirBD(path);
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream lines(&file);
    for (int i = 1; i <= saves; ++i) {
        QElapsedTimer timer;
        timer.start();
        try {
            saveExerciseResult(cliente, attempt(student, i), student);
            lines << timer.nsecsElapsed() / 1e6 << '\n';
        } catch (const DatabaseError&) {
            lines << "refused\n";
        }
    }
    return 0;
}

// `processes` workstations saving on `path` (on the server `servidor`, when given) while
// `meanwhile` runs in this process once they have started; the counters of the burst.
void burst(benchmark::State& state, const QString& servidor, const QString& path, int processes,
           const std::function<void()>& meanwhile = {})
{
    const int saves = SavesPerRun / processes;
    for (auto _ : state) {
        QList<QProcess*> running;
        QElapsedTimer wall;
        wall.start();
        for (int p = 0; p < processes; ++p) {
            auto* process = new QProcess;
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--worker"), servidor, path, QString::number(100 + p),
                            QString::number(saves), path + QStringLiteral(".%1.txt").arg(p)});
            running << process;
        }
        if (meanwhile) {
            for (QProcess* process : running)
                process->waitForStarted(-1);
            meanwhile();
        }
        for (QProcess* process : running) {
            process->waitForFinished(-1);
            delete process;
        }
        const double seconds = wall.nsecsElapsed() / 1e9;

        QList<double> times;
        int refused = 0;
        for (int p = 0; p < processes; ++p) {
            QFile file(path + QStringLiteral(".%1.txt").arg(p));
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (line.isEmpty())
                    continue;
                if (line == "refused")
                    ++refused;
                else
                    times << line.toDouble();
            }
        }
        std::sort(times.begin(), times.end());
        const auto at = [&](double share) {
            return times.isEmpty() ? 0.0 : times.at(std::min<qsizetype>(times.size() - 1, qsizetype(share * times.size())));
        };
        Cliente::setServidor(servidor);
        Cliente check;
        check.ObrirBD(path);
        const int stored = check.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM EJER_ALUM WHERE Alumno>=100"))
                               .Fields(0).toInt();
        check.TancarBD();
        Cliente::setServidor(QString());

        state.counters["saves_per_s"] = times.size() / seconds;
        state.counters["p50_ms"] = at(0.50);
        state.counters["p99_ms"] = at(0.99);
        state.counters["max_ms"] = times.isEmpty() ? 0.0 : times.last();
        state.counters["refused"] = refused;
        state.counters["lost"] = std::max<qsizetype>(0, times.size() - stored);
    }
}

void BM_ConcurrentSaves(benchmark::State& state)
{
    const bool server = state.range(0) == 1;
    const int processes = int(state.range(1));
    QString servidor;
    if (server) {
        const QString base = benchServer();
        if (base.isEmpty()) {
            BenchRun::skip(state, "no server: run inside pg_virtualenv or set PULSORIA_BENCH_SERVER");
            return;
        }
        servidor = base;
    }
    const QString path = FixtureDatabase::createFixtureDatabase(
        folder().filePath(QStringLiteral("run-%1-%2/Pulsoria.MDB").arg(state.range(0)).arg(processes)));
    if (server)
        ServerSetup::Load(servidor, {{path, ServerConnection::SchemaFor(path)}}, true);
    burst(state, servidor, path, processes);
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
    ServerSetup::Load(servidor, {{path, ServerConnection::SchemaFor(path)}}, true);
    double backupSeconds = 0;
    qint64 backupBytes = 0;
    burst(state, servidor, path, int(state.range(0)), [&] {
        Cliente::setServidor(servidor);
        Cliente cliente;
        cliente.ObrirBD(path);
        QElapsedTimer timer;
        timer.start();
        const BackupOutcome made = Fer_Copia(cliente, QString(), true, nullptr, folder().filePath(QStringLiteral("copias")),
                                             QDateTime::currentDateTime());
        backupSeconds = timer.nsecsElapsed() / 1e9;
        backupBytes = QFileInfo(made.file).size();
        if (!made.made())
            state.SkipWithError("the backup failed");
        cliente.TancarBD();
        Cliente::setServidor(QString());
    });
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
            saveExerciseResult(cliente, attempt(7, ++exercise), 7);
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
    if (argc == 7 && qstrcmp(argv[1], "--worker") == 0)
        return worker(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), atoi(argv[4]), atoi(argv[5]),
                      QString::fromLocal8Bit(argv[6]));
    benchmark::Initialize(&argc, argv);
    return BenchRun::runSpecified();
}
