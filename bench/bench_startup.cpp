// Start-up up to the main window, on a copy of the shipped Spanish database; the splash wait
// is left out (it is a fixed pause, not work). Beside it, the yardstick: a bare Qt window that
// opens the same SQLite file and reads a row. Each is measured in this process (the work
// alone) and as a whole process, loading the libraries and starting the toolkit included: the
// program's start-up (a program linked as the program is) against the yardstick as a program
// of its own on Qt Widgets and Qt Sql only, started in turn; with the resident memory of each
// at its window.
#include "bench/BenchRun.h"
#include "core/ProgramState.h"
#include "db/SettingsFile.h"
#include "app/Startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

void BM_StartupToMainWindow(benchmark::State& state)
{
    QTemporaryDir root;
    const QString school = root.filePath(QStringLiteral("school"));
    QDir().mkpath(school);
    const QString database = school + QStringLiteral("/Pulsoria.MDB");
    if (!QFile::copy(QStringLiteral(PULSORIA_DATA_DIR "/Pulsoria.MDB"), database)) {
        state.SkipWithError("build the shipped databases first (target pulsoria_databases)");
        return;
    }
    SettingsFile::setFolders(root.filePath(QStringLiteral("share")), root.filePath(QStringLiteral("config")));
    SettingsFile::WriteUser(QStringLiteral("PROPIEDADES"), QStringLiteral("RUTA"), database);

    for (auto _ : state) {
        Startup startup;
        startup.setShippedFolder(root.filePath(QStringLiteral("none")));
        startup.setSplashMilliseconds(0);
        QEventLoop loop;
        QObject::connect(&startup, &Startup::mainWindowShown, &loop, &QEventLoop::quit);
        QObject::connect(&startup, &Startup::failed, &loop, &QEventLoop::quit);
        if (!startup.Main()) {
            state.SkipWithError("start-up failed");
            break;
        }
        loop.exec();
        benchmark::DoNotOptimize(startup.mainWindow());
    }
    SettingsFile::setFolders(QString(), QString());
    ResetProgramState();
}
BENCHMARK(BM_StartupToMainWindow)->Unit(benchmark::kMillisecond);

// The yardstick's whole work: open the file, read a row, show it in a window.
void bareWindow(const QString& database)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(database);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT Nombre FROM CONFIG"));
        q.next();
        QMainWindow window;
        auto* label = new QLabel(q.value(0).toString(), &window);
        window.setCentralWidget(label);
        window.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(label->text());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
}

void BM_BareWindowOpeningSqlite(benchmark::State& state)
{
    QTemporaryDir root;
    const QString database = root.filePath(QStringLiteral("Pulsoria.MDB"));
    if (!QFile::copy(QStringLiteral(PULSORIA_DATA_DIR "/Pulsoria.MDB"), database)) {
        state.SkipWithError("build the shipped databases first (target pulsoria_databases)");
        return;
    }
    for (auto _ : state)
        bareWindow(database);
}
BENCHMARK(BM_BareWindowOpeningSqlite)->Unit(benchmark::kMillisecond);

// The two programs started in turn on a school folder made for them; each prints its
// resident memory in kB once its window is up.
void BM_WholeProcessAgainstBare(benchmark::State& state)
{
    QTemporaryDir root;
    const QString database = root.filePath(QStringLiteral("school/Pulsoria.MDB"));
    QDir().mkpath(root.filePath(QStringLiteral("school")));
    if (!QFile::copy(QStringLiteral(PULSORIA_DATA_DIR "/Pulsoria.MDB"), database)) {
        state.SkipWithError("build the shipped databases first (target pulsoria_databases)");
        return;
    }
    SettingsFile::setFolders(root.filePath(QStringLiteral("share")), root.filePath(QStringLiteral("config")));
    SettingsFile::WriteUser(QStringLiteral("PROPIEDADES"), QStringLiteral("RUTA"), database);
    SettingsFile::setFolders(QString(), QString());
    std::vector<double> program, bare;
    double programKb = 0, bareKb = 0;
    const auto run = [&](const char* path, std::vector<double>& times, double& kilobytes) {
        QElapsedTimer clock;
        clock.start();
        QProcess child;
        child.start(QString::fromLocal8Bit(path), {root.path()});
        if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return false;
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        kilobytes = std::max(kilobytes, child.readAllStandardOutput().trimmed().toDouble());
        return true;
    };
    for (auto _ : state) {
        if (!run(STARTUP_PROGRAM, program, programKb) || !run(BARE_PROGRAM, bare, bareKb)) {
            state.SkipWithError("a child failed");
            break;
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["program_ms"] = median(program);
    state.counters["bare_ms"] = median(bare);
    state.counters["program_to_bare"] = median(bare) > 0 ? median(program) / median(bare) : 0;
    state.counters["program_rss_mb"] = programKb / 1024;
    state.counters["bare_rss_mb"] = bareKb / 1024;
}
BENCHMARK(BM_WholeProcessAgainstBare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

} // namespace

int main(int argc, char** argv)
{
    // A benchmark needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    return BenchRun::runSpecified();
}
