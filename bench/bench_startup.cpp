// Start-up up to the main window, on a copy of the shipped Spanish database; the splash wait
// is left out (it is a fixed pause, not work).
#include "core/ProgramState.h"
#include "db/SettingsFile.h"
#include "app/Startup.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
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

} // namespace

int main(int argc, char** argv)
{
    // A benchmark needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
