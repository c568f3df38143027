/*
 * Holds the program-wide variables with their values before start-up, and puts them back to those
 * values on request. The message language is tied to oIdioma once, during static initialisation,
 * and a reset leaves that tie in place.
 */
#include "core/ProgramState.h"

#include "localisation/CIdioma.h"
#include "localisation/OwnMessages.h"

Cliente* oCliente = nullptr;
CIdioma* oIdioma = nullptr;
int nWinXP = 0;
bool lWin2000 = false;
bool lVerAudio = false;
bool lSalidaHecha = false;
bool lProfesor = false;
int nAlumnoActual = -1;
QString cNombreAlumno;
QString cVersion = QStringLiteral("6.0");
QString cTituloPrograma = QStringLiteral("Pulsoria Pro 6.0 para Windows 6.0");
QString cRutaBD;
QString cCarpetaCopia;
QString cCarpetaActualiza;
QString cTituloVersion;
QString cCarpetaEdicion;
QString cArchivoActualiza;
QString cRutaAudio;
Recordset rsEjercicios;
Recordset rsLecciones;

namespace {

// The program's own messages follow the language of oIdioma, whoever sets it.
const bool runningLanguageFollowsOIdioma = [] {
    // Reads oIdioma at each call instead of capturing it, so a replaced object is followed; 0
    // stands in while there is none.
    setRunningLanguageSource([] { return oIdioma ? oIdioma->Idioma() : 0; });
    return true;
}();

} // namespace

// The starting values stand here and in the definitions above, so a change to one needs the other.
void ResetProgramState()
{
    oCliente = nullptr;
    oIdioma = nullptr;
    nWinXP = 0;
    lWin2000 = false;
    lVerAudio = false;
    lSalidaHecha = false;
    lProfesor = false;
    nAlumnoActual = -1;
    cNombreAlumno.clear();
    cVersion = QStringLiteral("6.0");
    // Built from cVersion, which must therefore be set first.
    cTituloPrograma = QStringLiteral("Pulsoria Pro 6.0 para Windows ") + cVersion;
    cRutaBD.clear();
    cCarpetaCopia.clear();
    cCarpetaActualiza.clear();
    cTituloVersion.clear();
    cCarpetaEdicion.clear();
    cArchivoActualiza.clear();
    cRutaAudio.clear();
    rsEjercicios = Recordset();
    rsLecciones = Recordset();
}
