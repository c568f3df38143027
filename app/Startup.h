#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class Cliente;
class CIdioma;
#include "app/MissingDriver.h"
#include "app/Principal.h"

// The program's start: creates the data-access component and the localisation object, finds
// and opens the database of the chosen language, fills the program-wide state
// (core/ProgramState.h), shows the splash for a while without blocking the event loop and then
// loads the main window.
//
//   Startup startup;
//   if (!startup.Main()) return 0;   // cancelled or failed: the user has been told
//   return app.exec();               // the main window comes after the splash wait
class Startup : public QObject
{
    Q_OBJECT

public:
    // How long the splash stays before the main window loads.
    static constexpr int SplashMilliseconds = 5500;

    explicit Startup(QObject* parent = nullptr);
    ~Startup() override;

    // "Sub Main": runs start-up up to the splash and schedules the rest after the splash wait.
    // Returns false when the program must end now: the database location was cancelled
    // (message 88 shown), the user left rather than wait for another workstation's
    // maintenance job to end, or an error was reported.
    bool Main();

    // The main window once loaded (nullptr before and after a failure).
    Principal* mainWindow() const { return principal_; }
    // 0 while all is well, 1 after a reported failure.
    int exitCode() const { return exitCode_; }

    // Where the build or the installation keeps the shipped databases, and the user's data
    // folder that a first start fills from them. Tests and the benchmark point them elsewhere.
    void setShippedFolder(const QString& folder) { shippedFolder_ = folder; }
    void setUserDataFolder(const QString& folder) { userDataFolder_ = folder; }
    void setSplashMilliseconds(int milliseconds) { splashMilliseconds_ = milliseconds; }
    // Whether the database driver can be loaded (app/MissingDriver.h); tests make it fail.
    void setDriverCheck(std::function<bool()> check) { driverAvailable_ = std::move(check); }
    QString shippedFolder() const;
    QString userDataFolder() const;

    // --- Rules of start-up, kept apart so they can be checked one by one -----------------

    // The folder rules of core/FolderRules.h, as start-up uses them.
    static QString FolderOf(const QString& path);
    static QString ProgramFolder(const QString& backupFolder);
    static QString UpdateFolder(const QString& backupFolder);
    // What the operating system reports; on this platform always the Windows 2000 path.
    struct OsVersion
    {
        int platformId = 2;
        int major = 5;
        int minor = 0;
        QString servicePack;
    };
    // The flags from the system and the settings key WIN2000 (n, 0 when missing).
    static void OsFlags(const OsVersion& os, int win2000, bool& lWin2000, int& nWinXP);
    // The centre label of the splash: name, address and town on three lines, then
    // "  (province)" when the province is not blank.
    static QString CentreLabel(const QString& name, const QString& address, const QString& town,
                               const QString& province);

signals:
    // Start-up is over: the main window is loaded and shown.
    void mainWindowShown(Principal* window);
    // An error after the splash was reported; the program must end.
    void failed();

private:
    void prepareUserData();
    QString databasePath();
    // Opens cRutaBD; a data server that cannot be used is reported with its name and the
    // teacher may correct its address; while another workstation's maintenance job has the
    // database alone the user may wait for it and retry. False when the program must end.
    bool openDatabase();
    void setVersionCaption();
    void readConfig(QString& name, QString& address, QString& town, QString& province);
    void afterSplash();
    void reportError(int number, const QString& description);
    bool handle(const std::exception_ptr& error);

    std::unique_ptr<Cliente> cliente_;
    std::unique_ptr<CIdioma> idioma_;
    QPointer<Principal> principal_;
    QString shippedFolder_;
    QString userDataFolder_;
    int splashMilliseconds_ = SplashMilliseconds;
    std::function<bool()> driverAvailable_ = SqliteDriverAvailable;
    int exitCode_ = 0;
};
