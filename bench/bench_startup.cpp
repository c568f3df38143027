// Start-up up to the main window, on a copy of the shipped Spanish database; the splash wait
// is left out (it is a fixed pause, not work). Beside it, the yardstick: a bare Qt window that
// opens the same SQLite file and reads a row. Each is measured in this process (the work
// alone) and as a whole process (this program started again in a child mode: loading the
// libraries and starting the toolkit included).
#include "core/ProgramState.h"
#include "db/SettingsFile.h"
#include "app/Startup.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

const char* const ChildStartup = "--child-startup";
const char* const ChildBare = "--child-bare";

// Runs this program in a child mode on a school folder made for it, once per iteration.
void runChild(benchmark::State& state, const char* mode)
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
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(mode), root.path()});
        if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::NormalExit
            || child.exitCode() != 0) {
            state.SkipWithError("the child failed");
            break;
        }
    }
}

void BM_WholeProcessStartup(benchmark::State& state) { runChild(state, ChildStartup); }
BENCHMARK(BM_WholeProcessStartup)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WholeProcessBareWindow(benchmark::State& state) { runChild(state, ChildBare); }
BENCHMARK(BM_WholeProcessBareWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

int childStartup(const QString& root)
{
    SettingsFile::setFolders(root + QStringLiteral("/share"), root + QStringLiteral("/config"));
    int code = 0;
    {
        Startup startup;
        startup.setShippedFolder(root + QStringLiteral("/none"));
        startup.setSplashMilliseconds(0);
        QEventLoop loop;
        QObject::connect(&startup, &Startup::mainWindowShown, &loop, &QEventLoop::quit);
        QObject::connect(&startup, &Startup::failed, &loop, [&loop] { loop.exit(1); });
        if (!startup.Main())
            return 1;
        code = loop.exec();
    }
    ResetProgramState();
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    // A benchmark needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], ChildStartup) == 0)
        return childStartup(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], ChildBare) == 0) {
        bareWindow(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/school/Pulsoria.MDB"));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
