#include "db/DatabaseError.h"
#include "core/DatabaseErrorMessage.h"
#include "app/Startup.h"
#include "localisation/MessagePresenter.h"

#include <QApplication>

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

} // namespace

int main(int argc, char* argv[])
{
    PulsoriaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pulsoria"));
    // The splash goes before the main window comes: that gap must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);

    Startup startup;
    if (!startup.Main())
        return startup.exitCode();
    QObject::connect(&startup, &Startup::mainWindowShown, &app,
                     [] { QApplication::setQuitOnLastWindowClosed(true); });
    QObject::connect(&startup, &Startup::failed, &app, [&] { app.exit(startup.exitCode()); });
    return app.exec();
}
