#include "maintenance/MaintenanceFailures.h"

#include "core/DatabaseErrorMessage.h"
#include "core/ProgramState.h"
#include "db/DatabaseError.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "localisation/MsgBoxCodes.h"

namespace {

// Spanish, Catalan, English.
struct Texts
{
    const char* inUse[3];
    const char* failed[3];
};

// Indexed by MaintenanceTask.
const Texts texts[] = {
    {{"En estos momentos no es posible preparar el nuevo curso porque hay algún usuario en el "
      "programa. No se ha borrado nada.\r\rRecuerde que antes de utilizar esta opción no puede "
      "haber nadie dentro del Pulsoria Pro.",
      "En aquests moments no és possible preparar el nou curs perquè hi ha algun usuari dins "
      "del programa. No s'ha esborrat res.\r\rRecordi que abans d'utilitzar aquesta opció no pot "
      "haver ningú dins de Pulsoria Pro.",
      "The new school year cannot be prepared now because some user is in the program. Nothing "
      "has been deleted.\r\rRemember that before using this option nobody may be in Pulsoria "
      "Pro."},
     {"No se ha podido preparar el nuevo curso. No se ha borrado nada.",
      "No s'ha pogut preparar el nou curs. No s'ha esborrat res.",
      "The new school year could not be prepared. Nothing has been deleted."}},
    {{"La información de los alumnos se ha borrado, pero la base de datos no se ha podido "
      "optimizar porque hay algún usuario en el programa.",
      "La informació dels alumnes s'ha esborrat, però la base de dades no s'ha pogut optimitzar "
      "perquè hi ha algun usuari dins del programa.",
      "The students' information has been deleted, but the database could not be optimised "
      "because some user is in the program."},
     {"La información de los alumnos se ha borrado, pero la base de datos no se ha podido "
      "optimizar.",
      "La informació dels alumnes s'ha esborrat, però la base de dades no s'ha pogut optimitzar.",
      "The students' information has been deleted, but the database could not be optimised."}},
    {{"En estos momentos no es posible optimizar la base de datos porque hay algún usuario en el "
      "programa. La base de datos sigue como estaba.",
      "En aquests moments no és possible optimitzar la base de dades perquè hi ha algun usuari "
      "dins del programa. La base de dades continua com estava.",
      "The database cannot be optimised now because some user is in the program. The database "
      "is as it was."},
     {"No se ha podido optimizar la base de datos. La base de datos sigue como estaba.",
      "No s'ha pogut optimitzar la base de dades. La base de dades continua com estava.",
      "The database could not be optimised. The database is as it was."}},
    {{"En estos momentos no es posible borrar las pruebas administrativas porque hay algún "
      "usuario en el programa. No se ha borrado nada.",
      "En aquests moments no és possible esborrar les proves administratives perquè hi ha algun "
      "usuari dins del programa. No s'ha esborrat res.",
      "The administrative test results cannot be deleted now because some user is in the "
      "program. Nothing has been deleted."},
     {"No se han podido borrar las pruebas administrativas. No se ha borrado nada.",
      "No s'han pogut esborrar les proves administratives. No s'ha esborrat res.",
      "The administrative test results could not be deleted. Nothing has been deleted."}},
};

bool somebodyInside(const DatabaseError& error)
{
    return error.Number() == DatabaseError::DatabaseInUse
           || error.Number() == DatabaseError::RecordLocked;
}

} // namespace

QString MaintenanceFailureText(MaintenanceTask task, const DatabaseError& error, int language)
{
    const Texts& t = texts[static_cast<int>(task)];
    const int column = language >= 0 && language <= 2 ? language : 0;
    if (somebodyInside(error))
        return QString::fromUtf8(t.inUse[column]);
    // The cause in the user's words; the engine's own text goes to standard error only.
    return QString::fromUtf8(t.failed[column]) + QStringLiteral("\r\r") + DatabaseErrorText(error, language);
}

void ReportMaintenanceFailure(MaintenanceTask task, const DatabaseError& error,
                              const QString& title)
{
    const int language = oIdioma ? oIdioma->Idioma() : 0;
    LogDatabaseError(error);
    MsgBox(MaintenanceFailureText(task, error, language), vbCritical, title);
}
