#include "app/StartAndExit.h"

#include "core/Backup.h"

void StartAndExit::handOver()
{
    if (hooks_.configRows() != 0) {
        hooks_.herram(40);
        return;
    }
    hooks_.herram(10);
    if (hooks_.salidaHecha())
        return; // the settings were cancelled and the program is leaving
    if (hooks_.studentRows() > 0) {
        hooks_.herram(40);
        return;
    }
    hooks_.setAlumnoActual(0);
    hooks_.refrescarUsuari();
}

void StartAndExit::exitSequence(bool automaticExit)
{
    if (hooks_.salidaHecha())
        return;
    if (hooks_.alumnoActual() > 0 && hooks_.guardarDisket)
        hooks_.guardarDisket();
    hooks_.setSalidaHecha(true);
    // The backup copies the open database, so it comes before the close.
    const bool onServer = hooks_.onServer && hooks_.onServer();
    if (!automaticExit && DayBackupAtExit(onServer, hooks_.teacherRights && hooks_.teacherRights()))
        hooks_.backupOfDay();
    hooks_.tancarBD();
    hooks_.unload();
}
