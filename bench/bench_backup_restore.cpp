// Backup and restore of a school year's database against the engine's own command-line tools:
// `Fer_Copia` (compacted copy packed into an archive) against `sqlite3` compacting it (VACUUM
// INTO) plus `zip` at the program's level (bench/BackupByHand.h), and
// the restore screen's work (unpack, then copy into the open database) against `unzip` plus
// `sqlite3 .restore`. The goal is to stay within 1.5 times the tools.
#include "bench/BackupByHand.h"
#include "bench/BenchFolder.h"
#include "core/Backup.h"
#include "core/ZIP.h"
#include "db/Cliente.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir(benchFolder() + QStringLiteral("/bench-backup-XXXXXX"));
    return dir;
}

void run(const QString& program, const QStringList& arguments, const QString& workingFolder = QString())
{
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        throw std::runtime_error((program + QStringLiteral(" failed: ") + process.readAllStandardError()).toStdString());
}

// The shipped database filled with a synthetic school year, made once.
QString schoolYear()
{
    static const QString path = [] {
        const QString target = folder().filePath(QStringLiteral("Pulsoria.MDB"));
        QFile::copy(QStringLiteral(PULSORIA_DATA_DIR "/Pulsoria.MDB"), target);
        QString tool;
        for (QDir up(QStringLiteral(PULSORIA_SOURCE_DIR)); tool.isEmpty() && up.cdUp();)
            if (QFile::exists(up.filePath(QStringLiteral("shared/tools/school-year.py"))))
                tool = up.filePath(QStringLiteral("shared/tools/school-year.py"));
        run(QStringLiteral("python3"), {tool, target});
        return target;
    }();
    return path;
}

void BM_FerCopia(benchmark::State& state)
{
    Cliente cliente;
    cliente.ObrirBD(schoolYear());
    const QString backups = folder().filePath(QStringLiteral("ours"));
    QDir().mkpath(backups);
    for (auto _ : state) {
        const CopiaResultat result = Fer_Copia(cliente, QDir(backups).filePath(QStringLiteral("141226.mdb")), true,
                                               nullptr, backups, QDateTime::currentDateTime());
        if (!result.made())
            state.SkipWithError("backup failed");
    }
}
BENCHMARK(BM_FerCopia)->Unit(benchmark::kMillisecond)->Iterations(3);

// The school year compacted into "141226.mdb" and packed into "141226.zip" of `tools` by the
// engine's shell and zip.
void backupByHand(const QString& tools)
{
    QFile::remove(QDir(tools).filePath(QStringLiteral("141226.mdb")));
    QFile::remove(QDir(tools).filePath(QStringLiteral("141226.zip")));
    run(QStringLiteral("sqlite3"), backupbyhand::compactArguments(schoolYear(), QStringLiteral("141226.mdb")), tools);
    run(QStringLiteral("zip"), backupbyhand::zipArguments(QStringLiteral("141226.zip"), QStringLiteral("141226.mdb")),
        tools);
}

void BM_SqliteBackupAndZip(benchmark::State& state)
{
    const QString tools = folder().filePath(QStringLiteral("tools"));
    QDir().mkpath(tools);
    for (auto _ : state) {
        backupByHand(tools);
    }
}
BENCHMARK(BM_SqliteBackupAndZip)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the restore screen does once the teacher has confirmed: unpack, then write the copy into
// the open database.
void BM_RestaurarBD(benchmark::State& state)
{
    Cliente cliente;
    cliente.ObrirBD(schoolYear());
    const QString archive = folder().filePath(QStringLiteral("ours/141226.zip"));
    if (!QFile::exists(archive))
        Fer_Copia(cliente, folder().filePath(QStringLiteral("ours/141226.mdb")), true, nullptr,
                  folder().filePath(QStringLiteral("ours")), QDateTime::currentDateTime());
    const QString work = folder().filePath(QStringLiteral("TMP"));
    QDir().mkpath(work);
    for (auto _ : state) {
        ZIP().Descomprimir(archive, work);
        cliente.RestaurarBD(QDir(work).filePath(QStringLiteral("141226.mdb")));
    }
}
BENCHMARK(BM_RestaurarBD)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UnzipAndSqliteRestore(benchmark::State& state)
{
    const QString tools = folder().filePath(QStringLiteral("tools"));
    if (!QFile::exists(QDir(tools).filePath(QStringLiteral("141226.zip")))) {
        QDir().mkpath(tools);
        backupByHand(tools);
    }
    const QString work = folder().filePath(QStringLiteral("TMP-tools"));
    QDir().mkpath(work);
    for (auto _ : state) {
        run(QStringLiteral("unzip"), {QStringLiteral("-o"), QStringLiteral("-q"), QDir(tools).filePath(QStringLiteral("141226.zip")),
                                      QStringLiteral("-d"), work});
        run(QStringLiteral("sqlite3"), {schoolYear(), QStringLiteral(".restore '%1'").arg(QDir(work).filePath(QStringLiteral("141226.mdb")))});
    }
}
BENCHMARK(BM_UnzipAndSqliteRestore)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
