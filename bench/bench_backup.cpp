// The backup of the day made at exit (compacted copy packed into a ZIP archive) against what a
// careful administrator would run by hand on the same file: `sqlite3` compacting it into a copy
// (VACUUM INTO), then `zip` at the program's level (bench/BackupByHand.h).
//
// The database is a school year: set PULSORIA_SCHOOL_YEAR_DB to a copy of a shipped database filled
// by tools/school-year.py (e.g. `--students 920 --results-per-student 327`). It is copied into a
// the benchmarks' folder first (bench/BenchFolder.h), so the run leaves the given file untouched.
//
// An exit that finds the day's archive made already (every exit of the day but the first): its
// check against the same archive inflated to its end by libzip, which is what the check read
// before. Without PULSORIA_SCHOOL_YEAR_DB the shipped database with some 30 MB of text added
// stands for a school.
//
// On a server (inside pg_virtualenv, or PULSORIA_BENCH_SERVER): the same school year loaded into
// it, the school's backup of the day against the server's own bulk copy of the same tables
// (psql's COPY … TO STDOUT into nothing), the pace the copy out of the server is measured by.
#include "bench/BenchRun.h"
#include "bench/BackupByHand.h"
#include "bench/BenchFolder.h"
#include "bench/BenchServer.h"
#include "core/Backup.h"
#include "db/Cliente.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerSetup.h"
#include "localisation/RecordingPresenter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <zip.h>

namespace {

// In the benchmarks' folder (bench/BenchFolder.h).
QTemporaryDir& folder()
{
    static QTemporaryDir dir(benchFolder() + QStringLiteral("/bench-backup-XXXXXX"));
    return dir;
}

// The school year's copy, made once; empty when none was given.
QString schoolYear()
{
    static const QString path = [] {
        const QString source = qEnvironmentVariable("PULSORIA_SCHOOL_YEAR_DB");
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

// The backup of the day of `database` (on `servidor`, or the file itself) into `backups`, each
// run the next day's, as the first exit of each day makes it.
void backupsOfTheDay(benchmark::State& state, const QString& database, const QString& servidor,
                     const QString& backups)
{
    RecordingPresenter boxes;
    Cliente::setServidor(servidor);
    Cliente cliente;
    cliente.Iniciar(0);
    cliente.ObrirBD(database);
    QDateTime day = QDateTime::currentDateTime();
    for (auto _ : state) {
        day = day.addDays(1);
        const BackupOutcome result = Fer_Copia(cliente, QString(), true, nullptr, backups, day);
        state.PauseTiming();
        if (!result.made())
            state.SkipWithError(result.error.toStdString().c_str());
        state.counters["archive_MB"] = double(QFileInfo(result.file).size()) / 1e6;
        QFile::remove(result.file);
        state.ResumeTiming();
    }
    cliente.TancarBD();
    Cliente::setServidor(QString());
}

void BM_BackupOfTheDay(benchmark::State& state)
{
    const QString database = schoolYear();
    if (database.isEmpty()) {
        BenchRun::skip(state, "set PULSORIA_SCHOOL_YEAR_DB to a school-year database");
        return;
    }
    backupsOfTheDay(state, database, QString(), folder().filePath(QStringLiteral("COPIAS")));
}
BENCHMARK(BM_BackupOfTheDay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SqliteBackupThenZip(benchmark::State& state)
{
    const QString database = schoolYear();
    if (database.isEmpty()) {
        BenchRun::skip(state, "set PULSORIA_SCHOOL_YEAR_DB to a school-year database");
        return;
    }
    const QString work = folder().filePath(QStringLiteral("yardstick"));
    QDir().mkpath(work);
    for (auto _ : state) {
        const bool ok =
            run(QStringLiteral("sqlite3"), backupbyhand::compactArguments(database, QStringLiteral("copy.mdb")), work)
            && run(QStringLiteral("zip"), backupbyhand::zipArguments(QStringLiteral("copy.zip"), QStringLiteral("copy.mdb")),
                   work);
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

// A school of about 30 MB: the school year when given, else the shipped database with text added.
QString largeSchool()
{
    static const QString path = [] {
        if (const QString given = schoolYear(); !given.isEmpty())
            return given;
        const QString copy = folder().filePath(QStringLiteral("escuela/Pulsoria.MDB"));
        QDir().mkpath(QFileInfo(copy).absolutePath());
        if (!QFile::copy(QStringLiteral(PULSORIA_DATA_DIR "/Pulsoria.MDB"), copy))
            return QString();
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        Cliente cliente;
        cliente.ObrirBD(copy);
        cliente.ExecuteDefinition(QStringLiteral("CREATE TABLE relleno (x TEXT)"));
        for (int i = 0; i < 30; ++i)
            cliente.Execute(QStringLiteral("INSERT INTO relleno VALUES (hex(randomblob(500000)))"));
        cliente.TancarBD();
        return copy;
    }();
    return path;
}

// The day's archive of the large school, made once; its client stays open.
struct MadeDay
{
    Cliente cliente;
    QString backups;
    QDateTime day{QDate(2026, 2, 2), QTime(9, 41)};
    QString archive;
};

MadeDay* madeDay()
{
    static MadeDay* made = [] {
        const QString database = largeSchool();
        if (database.isEmpty())
            return static_cast<MadeDay*>(nullptr);
        RecordingPresenter boxes;
        auto* one = new MadeDay;
        one->backups = folder().filePath(QStringLiteral("COPIAS-HECHAS"));
        one->cliente.Iniciar(0);
        one->cliente.ObrirBD(database);
        const BackupOutcome result = Fer_Copia(one->cliente, QString(), true, nullptr, one->backups, one->day);
        if (!result.made())
            return static_cast<MadeDay*>(nullptr);
        one->archive = result.file;
        return one;
    }();
    return made;
}

void BM_ExitFindsTheDaysBackupMade(benchmark::State& state)
{
    MadeDay* made = madeDay();
    if (!made) {
        BenchRun::skip(state, "the day's archive of a large school could not be made");
        return;
    }
    for (auto _ : state)
        if (!DayBackupMade(made->cliente, made->backups, made->day))
            state.SkipWithError("the day's archive is not found made");
    state.counters["archive_MB"] = double(QFileInfo(made->archive).size()) / 1e6;
}
BENCHMARK(BM_ExitFindsTheDaysBackupMade)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: the archive's database inflated to its end, its checksum checked.
void BM_DaysArchiveInflatedWhole(benchmark::State& state)
{
    MadeDay* made = madeDay();
    if (!made) {
        BenchRun::skip(state, "the day's archive of a large school could not be made");
        return;
    }
    for (auto _ : state) {
        int code = 0;
        zip_t* archive = zip_open(QFile::encodeName(made->archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
        zip_file_t* entry = archive ? zip_fopen_index(archive, 0, 0) : nullptr;
        static char piece[1 << 16];
        zip_int64_t read = 0;
        while (entry && (read = zip_fread(entry, piece, sizeof piece)) > 0) {
        }
        if (!entry || read != 0 || zip_fclose(entry) != 0)
            state.SkipWithError("the archive does not read whole");
        if (archive)
            zip_discard(archive);
    }
    state.counters["archive_MB"] = double(QFileInfo(made->archive).size()) / 1e6;
}
BENCHMARK(BM_DaysArchiveInflatedWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

// The school year loaded into the benchmark's server once, as `pulsoria --server-import` does;
// empty without a server or a school year.
QString schoolYearOnServer()
{
    static const QString path = [] {
        const QString file = schoolYear();
        if (file.isEmpty() || benchServer().isEmpty())
            return QString();
        ServerSetup::Load(benchServer(), {{file, ServerConnection::SchemaFor(file)}}, true);
        return file;
    }();
    return path;
}

void BM_ServerBackupOfTheDay(benchmark::State& state)
{
    const QString database = schoolYearOnServer();
    if (database.isEmpty()) {
        BenchRun::skip(state, "needs a server (pg_virtualenv) and PULSORIA_SCHOOL_YEAR_DB");
        return;
    }
    backupsOfTheDay(state, database, benchServer(), folder().filePath(QStringLiteral("COPIAS-SERVIDOR")));
}
BENCHMARK(BM_ServerBackupOfTheDay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ServerBulkCopy(benchmark::State& state)
{
    const QString database = schoolYearOnServer();
    if (database.isEmpty()) {
        BenchRun::skip(state, "needs a server (pg_virtualenv) and PULSORIA_SCHOOL_YEAR_DB");
        return;
    }
    // Every table the backup copies.
    QStringList tables;
    Cliente::setServidor(benchServer());
    {
        Cliente cliente;
        cliente.ObrirBD(database);
        tables = cliente.TableNames();
    }
    Cliente::setServidor(QString());
    const QString schema = ServerConnection::SchemaFor(database);
    QStringList arguments{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-o"), QStringLiteral("/dev/null")};
    for (const QString& table : std::as_const(tables))
        arguments << QStringLiteral("-c") << QStringLiteral("COPY %1.%2 TO STDOUT").arg(schema, table);
    arguments << benchServer();
    for (auto _ : state)
        if (!run(QStringLiteral("psql"), arguments, folder().path()))
            state.SkipWithError("psql failed");
}
BENCHMARK(BM_ServerBulkCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    return BenchRun::runSpecified();
}
