// Backup and restore of a school year's database against the engine's own command-line tools:
// `Fer_Copia` (compacted copy packed into an archive) against `sqlite3` compacting it (VACUUM
// INTO) plus `zip` at the program's level (bench/BackupByHand.h), and the restore screen's work
// once the teacher has confirmed (unpack, check the copy whole, write it into the open database)
// against `unzip`, `sqlite3` checking the copy's integrity and `sqlite3 .restore`. The goal is to
// stay within 1.5 times the tools.
#include "bench/BenchRun.h"
#include "bench/BackupByHand.h"
#include "bench/BenchFolder.h"
#include "core/Backup.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "localisation/RecordingPresenter.h"
#include "maintenance/RecuperarCopia.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir(benchFolder() + QStringLiteral("/bench-backup-XXXXXX"));
    return dir;
}

// The program's message boxes, shown on no screen: each answered at once (the restore's two
// questions Yes) and kept, to tell a failure by.
RecordingPresenter& boxes()
{
    static RecordingPresenter* const shown = [] {
        auto* presenter = new RecordingPresenter;
        presenter->fallbackAnswer = vbYes;
        return presenter;
    }();
    return *shown;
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

// The school-year script: the one PULSORIA_SCHOOL_YEAR_SCRIPT names, else shared/tools/ in a
// folder above the sources; empty when there is none.
QString schoolYearScript()
{
    const QString named = qEnvironmentVariable("PULSORIA_SCHOOL_YEAR_SCRIPT");
    if (!named.isEmpty())
        return QFile::exists(named) ? named : QString();
    for (QDir up(QStringLiteral(PULSORIA_SOURCE_DIR)); up.cdUp();)
        if (QFile::exists(up.filePath(QStringLiteral("shared/tools/school-year.py"))))
            return up.filePath(QStringLiteral("shared/tools/school-year.py"));
    return QString();
}

// The shipped database filled with a synthetic school year, made once; empty without the
// script. A script or copy that fails throws (and is tried again by the next benchmark).
QString schoolYear()
{
    static const QString path = [] {
        const QString tool = schoolYearScript();
        if (tool.isEmpty())
            return QString();
        const QString target = folder().filePath(QStringLiteral("Pulsoria.MDB"));
        QFile::remove(target);
        if (!QFile::copy(QStringLiteral(PULSORIA_DATA_DIR "/Pulsoria.MDB"), target))
            throw std::runtime_error("build the shipped databases first (target pulsoria_databases)");
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        run(QStringLiteral("python3"), {tool, target});
        return target;
    }();
    return path;
}

// Runs `body` on the school year: skipped with a word without the script, a failure (a tool
// that failed) told on the run's line instead of ending the executable.
template <typename Body>
void onTheSchoolYear(benchmark::State& state, Body body)
{
    try {
        if (schoolYear().isEmpty()) {
            BenchRun::skip(state, "no school year: set PULSORIA_SCHOOL_YEAR_SCRIPT to school-year.py");
            return;
        }
        body();
    } catch (const std::exception& failure) {
        state.SkipWithError(failure.what());
    }
}

void BM_FerCopia(benchmark::State& state)
{
    onTheSchoolYear(state, [&] {
        Cliente cliente;
        cliente.ObrirBD(schoolYear());
        const QString backups = folder().filePath(QStringLiteral("ours"));
        QDir().mkpath(backups);
        for (auto _ : state) {
            const BackupOutcome result = Fer_Copia(cliente, QDir(backups).filePath(QStringLiteral("141226.mdb")), true,
                                                   nullptr, backups, QDateTime::currentDateTime());
            if (!result.made())
                state.SkipWithError("backup failed");
        }
    });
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
    onTheSchoolYear(state, [&] {
        const QString tools = folder().filePath(QStringLiteral("tools"));
        QDir().mkpath(tools);
        for (auto _ : state) {
            backupByHand(tools);
        }
    });
}
BENCHMARK(BM_SqliteBackupAndZip)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the restore screen does once the teacher has confirmed, from the click on its Aceptar to
// its closing: a Cliente of its own on a thread of its own, the data alone, the archive unpacked
// into its work folder, the database moved from there into the gate and checked whole, then
// written into the open database.
void BM_RestoreScreen(benchmark::State& state)
{
    onTheSchoolYear(state, [&] {
        Cliente cliente;
        cliente.ObrirBD(schoolYear());
        const QString backups = folder().filePath(QStringLiteral("ours"));
        QDir().mkpath(backups);
        const QString archive = QDir(backups).filePath(QStringLiteral("141226.zip"));
        if (!QFile::exists(archive))
            Fer_Copia(cliente, QDir(backups).filePath(QStringLiteral("141226.mdb")), true, nullptr, backups,
                      QDateTime::currentDateTime());
        if (!QFile::exists(archive)) {
            state.SkipWithError("the backup to restore could not be made");
            return;
        }
        oCliente = &cliente;
        const auto reset = qScopeGuard([] { ResetProgramState(); });
        cRutaBD = schoolYear();
        cCarpetaCopia = backups;
        for (auto _ : state) {
            RecuperarCopia screen;
            qint64 restoreNs = 0;
            bool failed = false;
            QTimer::singleShot(0, [&] {
                screen.txtFichero->setText(archive);
                QElapsedTimer clock;
                clock.start();
                screen.cmdAceptar->click();
                restoreNs = clock.nsecsElapsed();
                failed = screen.isVisible();
                if (failed)
                    screen.close();
            });
            screen.Activar();
            if (failed)
                state.SkipWithError(qPrintable(boxes().shown.isEmpty() ? QStringLiteral("the restore failed")
                                                                       : boxes().shown.last().text));
            state.SetIterationTime(double(restoreNs) / 1e9);
        }
    });
}
BENCHMARK(BM_RestoreScreen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_UnzipAndSqliteRestore(benchmark::State& state)
{
    onTheSchoolYear(state, [&] {
        const QString tools = folder().filePath(QStringLiteral("tools"));
        if (!QFile::exists(QDir(tools).filePath(QStringLiteral("141226.zip")))) {
            QDir().mkpath(tools);
            backupByHand(tools);
        }
        const QString work = folder().filePath(QStringLiteral("TMP-tools"));
        QDir().mkpath(work);
        const QString copy = QDir(work).filePath(QStringLiteral("141226.mdb"));
        for (auto _ : state) {
            run(QStringLiteral("unzip"), {QStringLiteral("-o"), QStringLiteral("-q"), QDir(tools).filePath(QStringLiteral("141226.zip")),
                                          QStringLiteral("-d"), work});
            run(QStringLiteral("sqlite3"), {copy, QStringLiteral("PRAGMA integrity_check")});
            run(QStringLiteral("sqlite3"), {schoolYear(), QStringLiteral(".restore '%1'").arg(copy)});
        }
    });
}
BENCHMARK(BM_UnzipAndSqliteRestore)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The restore screen is shown, on no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    boxes();
    benchmark::Initialize(&argc, argv);
    return BenchRun::runSpecified();
}
