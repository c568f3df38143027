#pragma once

#include <functional>

// The main window's hand-over at load (login, or the settings on a first run) and its exit
// sequence, apart from the window so that both run with recorded steps in tests.
struct StartAndExitHooks
{
    // Rows of CONFIG and of ALUMNOS.
    std::function<int()> configRows;
    std::function<int()> studentRows;
    // Runs an item of the Tools menu (10 settings, 40 change of user / login).
    std::function<void(int index)> herram;
    // Logs nobody in but the teacher: the window's refresh for the current user.
    std::function<void()> refrescarUsuari;
    // The current user (nAlumnoActual) and its setter.
    std::function<int()> alumnoActual;
    std::function<void(int)> setAlumnoActual;
    // Saves the current student's data to his key diskette (nothing when the mode is off).
    std::function<void()> guardarDisket;
    // The backup of the day; it tells the user itself when it fails.
    std::function<void()> backupOfDay;
    // Whether the database is on a server, and whether the user has the teacher's rights (unset:
    // a file): on a server only the teacher's exit makes the backup of the day.
    std::function<bool()> onServer;
    std::function<bool()> teacherRights;
    // Closes the database.
    std::function<void()> tancarBD;
    // The exit sequence has run (lSalidaHecha) and its setter.
    std::function<bool()> salidaHecha;
    std::function<void(bool)> setSalidaHecha;
    // Unloads the main window: the program ends.
    std::function<void()> unload;
};

class StartAndExit
{
public:
    explicit StartAndExit(StartAndExitHooks hooks) : hooks_(std::move(hooks)) {}

    // After the window is shown: with a CONFIG row the login; on a first run the settings,
    // then the login when there are students, else the teacher without login screen.
    void handOver();

    // The exit item: runs once. A student's key diskette is saved, the backup of the day is
    // made unless `automaticExit` (leaving from the login) or on a server by a user without
    // the teacher's rights (DayBackupAtExit), then the database is closed and the window
    // unloaded. The database is only closed once nothing can fail any more: a
    // failure of the diskette save leaves the program running with the database open.
    void exitSequence(bool automaticExit);

private:
    StartAndExitHooks hooks_;
};
