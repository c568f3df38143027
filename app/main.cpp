#include "db/DatabaseError.h"
#include "core/DatabaseErrorMessage.h"
#include "app/AltChords.h"
#include "app/CommandLine.h"
#include "app/ListRows.h"
#include "app/ServerCommands.h"
#include "app/Startup.h"
#include "app/HeldDesktopCloses.h"
#include "app/X11LockLamps.h"
#include "localisation/MessagePresenter.h"
#include "widgets/FocusReturn.h"

#include <QApplication>
#include <QIcon>
#include <QTextStream>

#include <cstdio>

namespace {

// An error no screen handled reaches the user as a numbered report instead of ending the
// program; the work in the database is never left half done by it (writes are atomic).
class PulsoriaApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            report(CaughtErrorText(e));
        }
        return false;
    }

private:
    static void report(const QString& text) { MsgBox(text, vbCritical, QStringLiteral("Pulsoria Pro")); }
};

// The icon drawn for the program, in every size the build renders (cmake/PulsoriaInstall.cmake).
QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1/pulsoria.png").arg(size), QSize(size, size));
    return icon;
}

// The client/server mode's command-line jobs run without a window (no display needed).
int runCommand(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pulsoria"));
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    QTextStream out(stdout), err(stderr);
    return RunServerCommand(arguments, Startup().shippedFolder(), out, err).value_or(2);
}

// The usage, without a window (the settings give its language): asked for, on standard output;
// for an option nobody knows, on standard error with code 2.
int showUsage(int argc, char* argv[], bool asked)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pulsoria"));
    QTextStream(asked ? stdout : stderr) << CommandLineUsage(SettingsLanguage());
    return asked ? 0 : 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    switch (ReadCommandLine(arguments)) {
    case CommandLineRequest::Usage: return showUsage(argc, argv, true);
    case CommandLineRequest::Unknown: return showUsage(argc, argv, false);
    case CommandLineRequest::ServerJob: return runCommand(argc, argv);
    case CommandLineRequest::Window: break;
    }

    PulsoriaApplication app(argc, argv);
    // Qt has taken its own options (-platform, -style, -session ...); the program has none left.
    // One of another platform than the one that came up (X11's -display on Wayland) is left.
    if (QCoreApplication::arguments().size() > 1) {
        QTextStream(stderr) << CommandLineUsage(SettingsLanguage());
        return 2;
    }
    QApplication::setApplicationName(QStringLiteral("pulsoria"));
    // The desktop entry, the metainfo and the icon share this name; the windows carry the icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(PULSORIA_APP_ID));
    QApplication::setWindowIcon(programIcon());
    // The splash goes before the main window comes: that gap must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // A window the desktop asks to close while the program waits on the server closes after it.
    HeldDesktopCloses::install();
    // A screen that closes gives the keyboard back to the window it came from.
    FocusReturn::install();
    // The lock lamps as the X server shows them, where there is one.
    X11LockLamps::install();
    // An Alt+letter no access key took types nothing into a field.
    AltChords::install();
    // The rows of lists and trees show the accents of capitals whole.
    ListRows::install();

    Startup startup;
    if (!startup.Main())
        return startup.exitCode();
    QObject::connect(&startup, &Startup::mainWindowShown, &app,
                     [] { QApplication::setQuitOnLastWindowClosed(true); });
    QObject::connect(&startup, &Startup::failed, &app, [&] { app.exit(startup.exitCode()); });
    return app.exec();
}
