#pragma once

#include "db/Recordset.h"

#include <QString>

class Cliente;
class CIdioma;

// Program-wide state, set by start-up (app/Startup.h) and read everywhere. The few screens
// that also write a variable are named beside it.

// The data-access component; every database access goes through it. Start-up only.
extern Cliente* oCliente;
// The localisation object: language, captions, numbered messages, keyboard object.
extern CIdioma* oIdioma;

// Line-end code of model texts: 0 gives 13, 1 gives 10, anything else 0. Also the settings screen.
extern int nWinXP;
// Highlight of the next model character (this platform reports the Windows 2000 family).
// Also the settings screen.
extern bool lWin2000;
// Visibility of the audio check box of the speed, alphanumeric and dictation screens.
extern bool lVerAudio;
// The exit sequence has already run (main window's exit).
extern bool lSalidaHecha;
// The current user has teacher rights (login screen).
extern bool lProfesor;
// Current user: -1 nobody yet, 0 or below the teacher, 1 or above a student's ALUMNOS CODIGO
// (login and settings screens, main window load).
extern int nAlumnoActual;
// Name of the current user (login screen).
extern QString cNombreAlumno;

extern QString cVersion;          // "6.0"
extern QString cTituloPrograma;   // title of the database-path messages
extern QString cRutaBD;           // full path of the open database file
extern QString cCarpetaCopia;     // backup folder: database folder + "/CopiaSeg"
extern QString cCarpetaActualiza; // local folder of downloaded updates
extern QString cTituloVersion;    // "Versión 6.0" in the current language (+ " C/S")
extern QString cCarpetaEdicion;   // folder of the update server that follows "/version6"
extern QString cArchivoActualiza; // name of the update archive on the update server
extern QString cRutaAudio;        // folder of the dictation audio files (also the settings screen)

// The whole tables EJERCICIOS and LECCIONES, opened at start-up and kept until the end.
extern Recordset rsEjercicios;
extern Recordset rsLecciones;

// Puts every variable back to its value before start-up (oCliente and oIdioma to nullptr,
// without deleting them). Used by start-up and by tests.
void ResetProgramState();
