// Storing one finished speed-course attempt (EJER_ALUM, EJER_LETRAS and ALUMNOS in one durable
// transaction) against the same transaction as the engine's own shell runs it: the sqlite3
// shell, kept running on a copy of the database of its own in the same folder, with the same
// statements, values bound as its parameters, the same journal and syncs (SQLite's rollback
// journal asks for four a transaction, whoever runs it). The two alternate, so the disk's and
// the machine's moods weigh on both alike. Counters: each one's median, their ratio, the syncs a
// save asks for (counted by a VFS laid around SQLite's own) and the processor time of a save (all
// of it, and in user space alone: the kernel's writing and syncing grow with the disk's load).
// The goal is to stay within 1.1 times the shell.
//
// BM_FortyWriters: 40 processes (this program again, in a child mode), each the workstation of
// one of the 40 students seated in the database, save 2,000 attempts at once, each going round
// five exercises as repeats do, as a classroom's workstations on a shared folder (its file in the
// benchmarks' folder) or on a PostgreSQL server (bench/RoomSaves.h, bench/BenchServer.h): saves
// per second, p50/p99/max of one save (ms), how many were refused (the data locked past the wait)
// and results lost. A writer that fails otherwise fails the run, with its reason.
#include "bench/BenchRun.h"
#include "bench/BenchFolder.h"
#include "bench/BenchServer.h"
#include "bench/RoomSaves.h"
#include "db/Cliente.h"
#include "db/DatabaseError.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerSetup.h"
#include "exercise/ResultSaving.h"
#include "support/Classroom.h"
#include "support/FixtureDatabase.h"
#include "support/SyncCounter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include <sys/resource.h>

namespace {

// In the benchmarks' folder: name one on a real disk (PULSORIA_BENCH_FOLDER) for the syncs' cost.
QTemporaryDir& folder()
{
    static QTemporaryDir dir(benchFolder() + QStringLiteral("/bench-save-XXXXXX"));
    return dir;
}

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// This thread's processor time in user space: the save's own work, without the kernel's
// writing and syncing (which grows with the disk's load).
double userCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec) * 1e3 + double(usage.ru_utime.tv_usec) / 1e3;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The attempt's columns of EJER_ALUM, as the program writes them.
const QStringList ResultColumns = QStringLiteral(
    "fecha, Alumno, Curso, Leccion, Ejercicio, Texto, tiempo, PPM, PPM_BRUTAS, PPM_NETAS, Errores, Coef, "
    "Menique_izq, anular_izq, medio_izq, indice_izq, pulgar_izq, Menique_der, anular_der, medio_der, "
    "indice_der, pulgar_der, Superior, Dominante, Normal, Inferior").split(QStringLiteral(", "));

// The program's save as the shell runs it: the attempt's statements in one transaction, every
// value a parameter (:c0 … the result's columns, :l0 … and :e0 … each letter and its errors),
// then a word the bench waits for.
QByteArray shellTransaction(int letters)
{
    QStringList assignments;
    for (int i = 0; i < ResultColumns.size(); ++i)
        assignments << QStringLiteral("%1=:c%2").arg(ResultColumns[i]).arg(i);
    const QString key = QStringLiteral("CURSO=:curso AND ALUMNO=:alumno AND LECCION=:leccion AND EJERCICIO=:ejercicio");
    // Column names from ResultColumns, the program's own constant list; values are parameters.
    QString sql = QStringLiteral("BEGIN;\n"
                                 "UPDATE ALUMNOS SET Curso=:curso, Leccion=:leccion, Ejercicio=:ejercicio WHERE CODIGO=:alumno;\n"
                                 "UPDATE EJER_ALUM SET %1 WHERE %2;\n"
                                 "DELETE FROM EJER_LETRAS WHERE %2;\n")
                      .arg(assignments.join(QStringLiteral(", ")), key);
    for (int i = 0; i < letters; ++i)
        sql += QStringLiteral("INSERT INTO EJER_LETRAS (Alumno, Curso, Leccion, Ejercicio, LETRA, Errores) "
                              "VALUES (:alumno, :curso, :leccion, :ejercicio, :l%1, :e%1);\n")
                   .arg(i);
    return (sql + QStringLiteral("COMMIT;\nSELECT 'saved';\n")).toUtf8();
}

// The parameters of shellTransaction for `r`, by name.
QList<std::pair<QString, QVariant>> shellValues(const ExerciseResult& r)
{
    const auto single = [](double value) { return double(float(value)); };
    const QVariantList result{r.fecha.toString(Qt::ISODate), r.Alumno, r.Curso, r.Leccion, r.Ejercicio, r.Texto,
                              r.tiempo, r.PPM, single(r.PPM_BRUTAS), single(r.PPM_NETAS), r.Errores, single(r.Coef)};
    QList<std::pair<QString, QVariant>> values;
    for (int i = 0; i < ResultColumns.size(); ++i)
        values.append({QStringLiteral(":c%1").arg(i), i < result.size() ? result[i] : QVariant(0)});
    values.append({QStringLiteral(":alumno"), r.Alumno});
    values.append({QStringLiteral(":curso"), r.Curso});
    values.append({QStringLiteral(":leccion"), r.Leccion});
    values.append({QStringLiteral(":ejercicio"), r.Ejercicio});
    for (int i = 0; i < r.letras.size(); ++i) {
        values.append({QStringLiteral(":l%1").arg(i), r.letras[i].Lletra()});
        values.append({QStringLiteral(":e%1").arg(i), r.letras[i].Total_Errors()});
    }
    return values;
}

// The sqlite3 shell on `path`, kept running: each save() is the attempt's transaction, its
// values taken once into the shell's parameters from a table of the copy written with bound
// values.
class ShellSave
{
public:
    ShellSave(const QString& path, const ExerciseResult& r) : transaction_(shellTransaction(int(r.letras.size())))
    {
        FixtureDatabase::queryRow(path, QStringLiteral("CREATE TABLE bench_values (key TEXT PRIMARY KEY, value)"));
        for (const auto& [name, value] : shellValues(r))
            FixtureDatabase::queryRow(path, QStringLiteral("INSERT INTO bench_values VALUES (?, ?)"), {name, value});
        shell_.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), path});
        // The program's journal and syncs (db/DatabaseFiles.cpp).
        shell_.write("PRAGMA journal_mode=DELETE;\nPRAGMA synchronous=FULL;\n.parameter init\n"
                     "INSERT INTO temp.sqlite_parameters SELECT key, value FROM bench_values;\nSELECT 'saved';\n");
        ready_ = answered();
    }
    ~ShellSave()
    {
        shell_.closeWriteChannel();
        if (!shell_.waitForFinished(10000))
            shell_.kill();
    }
    bool ready() const { return ready_; }

    bool save()
    {
        shell_.write(transaction_);
        return answered();
    }

private:
    // Until the shell says "saved" (false when it ends first or a statement failed).
    bool answered()
    {
        while (!said_.endsWith("saved\n")) {
            if (!shell_.waitForReadyRead(60000))
                return false;
            said_ += shell_.readAllStandardOutput();
        }
        said_.clear();
        const QByteArray failed = shell_.readAllStandardError();
        if (!failed.isEmpty())
            std::fprintf(stderr, "sqlite3: %s\n", failed.constData());
        return failed.isEmpty();
    }

    QByteArray transaction_;
    QProcess shell_;
    QByteArray said_;
    bool ready_ = false;
};

void BM_SaveAgainstShell(benchmark::State& state)
{
    SyncCounter::install();
    const QString path = FixtureDatabase::createFixtureDatabase(folder().filePath(QStringLiteral("Pulsoria.MDB")));
    Cliente cliente;
    cliente.Iniciar(0);
    cliente.ObrirBD(path);
    const ExerciseResult r = Classroom::typedAttempt(1, 1);
    saveExerciseResult(cliente, r, 1); // the row exists: each save rewrites it, as a repeat does

    const QString shellPath = folder().filePath(QStringLiteral("Shell.MDB"));
    QFile::remove(shellPath);
    QFile::copy(path, shellPath);
    ShellSave shell(shellPath, r);
    if (!shell.ready()) {
        state.SkipWithError("the sqlite3 shell did not start");
        return;
    }
    std::vector<double> saves, shellSaves, cpu;
    int syncCount = 0;
    double userMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        const int before = SyncCounter::syncs();
        const double c0 = cpuMs();
        const double u0 = userCpuMs();
        clock.start();
        saveExerciseResult(cliente, r, 1);
        saves.push_back(double(clock.nsecsElapsed()) / 1e6);
        cpu.push_back(cpuMs() - c0);
        userMs += userCpuMs() - u0;
        syncCount += SyncCounter::syncs() - before;
        clock.restart();
        if (!shell.save())
            state.SkipWithError("the sqlite3 shell failed");
        shellSaves.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    cliente.TancarBD();
    state.counters["save_ms"] = median(saves);
    state.counters["shell_save_ms"] = median(shellSaves);
    state.counters["save_to_shell"] = median(saves) / median(shellSaves);
    state.counters["syncs_per_save"] = double(syncCount) / double(saves.size());
    state.counters["save_cpu_ms"] = median(cpu);
    // Kernel ticks sample the user time: its mean over the run, not each save's.
    state.counters["save_user_cpu_ms"] = userMs / double(saves.size());
}
BENCHMARK(BM_SaveAgainstShell)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(400);

constexpr int Writers = 40;
constexpr int SavesEach = 50;
constexpr int ExercisesEach = 5;

void BM_FortyWriters(benchmark::State& state)
{
    const bool server = state.range(0) == 1;
    const QString servidor = server ? benchServer() : QString();
    if (server && servidor.isEmpty()) {
        BenchRun::skip(state, "no server: run inside pg_virtualenv or set PULSORIA_BENCH_SERVER");
        return;
    }
    const QString path = FixtureDatabase::createFixtureDatabase(
        folder().filePath(QStringLiteral("classroom-%1/Classroom.MDB").arg(state.range(0))));
    // A classroom of forty: each writer saves as a student of its own, who is there.
    const RoomSaves::Room room{servidor, path, Classroom::seatStudents(path, Writers), SavesEach, ExercisesEach};
    if (server)
        ServerSetup::Load(servidor, {{path, ServerConnection::SchemaFor(path)}}, true);
    RoomSaves::Figures figures;
    for (auto _ : state)
        figures = RoomSaves::burst(room);
    RoomSaves::report(state, figures);
}
BENCHMARK(BM_FortyWriters)->ArgName("server")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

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
