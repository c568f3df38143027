// The start-up benchmark's child: the program started up to its main window (the splash wait
// left out) on the school folder given, painted, then it prints its resident memory in kB and
// ends.
#include "core/ProgramState.h"
#include "db/SettingsFile.h"
#include "app/Startup.h"

#include "ResidentMemory.h"

#include <QApplication>
#include <QEventLoop>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString root = QString::fromLocal8Bit(argv[1]);
    SettingsFile::setFolders(root + QStringLiteral("/share"), root + QStringLiteral("/config"));
    Startup startup;
    startup.setShippedFolder(root + QStringLiteral("/none"));
    startup.setSplashMilliseconds(0);
    QEventLoop loop;
    QObject::connect(&startup, &Startup::mainWindowShown, &loop, [&loop](Principal* window) {
        // Painted at once: the events waiting now would hand over to the first-start settings,
        // a modal window of its own.
        window->repaint();
        std::printf("%ld\n", residentKilobytes());
        loop.quit();
    });
    QObject::connect(&startup, &Startup::failed, &loop, [&loop] { loop.exit(1); });
    if (!startup.Main())
        return 1;
    return loop.exec();
}
