// The backup of the day made at exit (compacted copy packed into a ZIP archive) against what a
// careful administrator would run by hand on the same file: `sqlite3 .backup` then `zip`.
//
// The database is a school year: set PULSORIA_SCHOOL_YEAR to a copy of a shipped database filled
// by tools/school-year.py (e.g. `--students 920 --results-per-student 327`). It is copied into a
// folder on the build's disk first, so the run leaves the given file untouched.
#include "bench/BenchFolder.h"
#include "core/Backup.h"
#include "db/Cliente.h"
#include "localisation/RecordingPresenter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// On the disk the build lives on, not in a memory file system.
QTemporaryDir& folder()
{
    static QTemporaryDir dir(benchFolder() + QStringLiteral("/bench-backup-XXXXXX"));
    return dir;
}

// The school year's copy, made once; empty when none was given.
QString schoolYear()
{
    static const QString path = [] {
        const QString source = qEnvironmentVariable("PULSORIA_SCHOOL_YEAR");
        const QString copy = folder().filePath(QStringLiteral("Pulsoria.MDB"));
        if (source.isEmpty() || !QFile::copy(source, copy))
            return QString();
        return copy;
    }();
    return path;
}

bool run(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void BM_BackupOfTheDay(benchmark::State& state)
{
    const QString database = schoolYear();
    if (database.isEmpty()) {
        state.SkipWithError("set PULSORIA_SCHOOL_YEAR to a school-year database");
        return;
    }
    RecordingPresenter boxes;
    Cliente cliente;
    cliente.Iniciar(0);
    cliente.ObrirBD(database);
    const QString backups = folder().filePath(QStringLiteral("COPIAS"));
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state) {
        const CopiaResultat result = Fer_Copia(cliente, QString(), true, nullptr, backups, now);
        state.PauseTiming();
        if (!result.made())
            state.SkipWithError(result.error.toStdString().c_str());
        state.counters["archive_MB"] = double(QFileInfo(result.fitxer).size()) / 1e6;
        QFile::remove(result.fitxer);
        state.ResumeTiming();
    }
    cliente.TancarBD();
}
BENCHMARK(BM_BackupOfTheDay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SqliteBackupThenZip(benchmark::State& state)
{
    const QString database = schoolYear();
    if (database.isEmpty()) {
        state.SkipWithError("set PULSORIA_SCHOOL_YEAR to a school-year database");
        return;
    }
    const QString work = folder().filePath(QStringLiteral("yardstick"));
    QDir().mkpath(work);
    for (auto _ : state) {
        const bool ok = run(QStringLiteral("sqlite3"), {database, QStringLiteral(".backup copy.mdb")}, work)
                        && run(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("copy.zip"),
                                                       QStringLiteral("copy.mdb")}, work);
        state.PauseTiming();
        if (!ok)
            state.SkipWithError("sqlite3 or zip failed");
        state.counters["archive_MB"] = double(QFileInfo(QDir(work).filePath(QStringLiteral("copy.zip"))).size()) / 1e6;
        QFile::remove(QDir(work).filePath(QStringLiteral("copy.mdb")));
        QFile::remove(QDir(work).filePath(QStringLiteral("copy.zip")));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SqliteBackupThenZip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
