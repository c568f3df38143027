#include "core/DatabaseErrorMessage.h"

#include "core/ProgramState.h"
#include "db/DatabaseError.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"

#include <QTextStream>

#include <cstdio>
#include <initializer_list>

namespace {

struct CauseText
{
    std::initializer_list<int> numbers; // the error numbers this row explains; empty: any other
    const char* happened[3];             // Spanish, Catalan, English
    const char* toDo[3];
};

// The causes a user can act on, then the row for everything else.
const CauseText Causes[] = {
    {{DatabaseError::NotThisProgramsDatabase, DatabaseError::DatabaseDamaged},
     {"El archivo de datos está dañado o no es una base de datos de Pulsoria.",
      "L'arxiu de dades està malmès o no és una base de dades de Pulsoria.",
      "The data file is damaged or is not a Pulsoria database."},
     {"Recupere una copia de seguridad (menú Herramientas) o elija otro archivo.",
      "Recuperi una còpia de seguretat (menú Eines) o triï un altre arxiu.",
      "Restore a backup (Tools menu) or choose another file."}},
    {{DatabaseError::InvalidPath, DatabaseError::FileNotFound},
     {"No se puede acceder a la carpeta o al archivo de datos.",
      "No es pot accedir a la carpeta o a l'arxiu de dades.",
      "The data folder or file cannot be reached."},
     {"Compruebe que la carpeta existe y que se puede leer y escribir en ella.",
      "Comprovi que la carpeta existeix i que s'hi pot llegir i escriure.",
      "Check that the folder exists and can be read and written."}},
    {{DatabaseError::ReadOnlyDatabase},
     {"No se puede escribir en el archivo de datos (solo lectura).",
      "No es pot escriure a l'arxiu de dades (només lectura).",
      "The data file cannot be written (read-only)."},
     {"Pida permiso de escritura en la carpeta de datos y vuelva a intentarlo.",
      "Demani permís d'escriptura a la carpeta de dades i torni-ho a provar.",
      "Ask for write permission on the data folder and try again."}},
    {{DatabaseError::NotClosedProperly},
     {"El archivo de datos no se cerró correctamente (el programa se interrumpió mientras "
      "guardaba) y aquí no se puede reparar, porque es de solo lectura.",
      "L'arxiu de dades no es va tancar correctament (el programa es va interrompre mentre "
      "desava) i aquí no es pot reparar, perquè és de només lectura.",
      "The data file was not closed properly (the program stopped while saving) and cannot be "
      "repaired here, because it is read-only."},
     {"Ábralo donde se pueda escribir, copiado junto con el archivo que termina en "
      "\"-journal\" que tiene al lado: se reparará solo y los datos guardados no se pierden.",
      "Obri'l on s'hi pugui escriure, copiat juntament amb l'arxiu que acaba en \"-journal\" "
      "que té al costat: es repararà sol i les dades desades no es perden.",
      "Open it where it can be written, copied together with the file ending in \"-journal\" "
      "beside it: it repairs itself and the saved data is not lost."}},
    {{DatabaseError::DiskFull},
     {"El disco está lleno.", "El disc és ple.", "The disk is full."},
     {"Libere espacio en el disco y vuelva a intentarlo.",
      "Alliberi espai al disc i torni-ho a provar.",
      "Free some space on the disk and try again."}},
    {{DatabaseError::DatabaseInUse, DatabaseError::RecordLocked},
     {"Otro puesto de trabajo está usando los datos.",
      "Un altre lloc de treball està fent servir les dades.",
      "Another workstation is using the data."},
     {"Espere un momento y vuelva a intentarlo.",
      "Esperi un moment i torni-ho a provar.",
      "Wait a moment and try again."}},
    {{DatabaseError::ServerUnreachable, DatabaseError::ServerLoginRefused},
     {"No se puede conectar con el servidor de datos.",
      "No es pot connectar amb el servidor de dades.",
      "The data server cannot be reached."},
     {"Compruebe la red y que el servidor esté en marcha, y vuelva a iniciar el programa.",
      "Comprovi la xarxa i que el servidor estigui en marxa, i torni a iniciar el programa.",
      "Check the network and that the server is running, then start the program again."}},
    {{DatabaseError::DuplicateKey},
     {"Ya existe una entrada con este código o nombre.",
      "Ja existeix una entrada amb aquest codi o nom.",
      "An entry with this code or name already exists."},
     {"Cambie el código o el nombre y vuelva a intentarlo.",
      "Canviï el codi o el nom i torni-ho a provar.",
      "Change the code or the name and try again."}},
    {{},
     {"La base de datos no ha podido completar la operación.",
      "La base de dades no ha pogut completar l'operació.",
      "The database could not complete the operation."},
     {"Vuelva a intentarlo; si vuelve a ocurrir, recupere una copia de seguridad.",
      "Torni-ho a provar; si torna a passar, recuperi una còpia de seguretat.",
      "Try again; if it happens again, restore a backup."}},
};

const CauseText& causeOf(int number)
{
    for (const CauseText& cause : Causes)
        for (int n : cause.numbers)
            if (n == number)
                return cause;
    return Causes[std::size(Causes) - 1];
}

int language(int idioma)
{
    return idioma >= 0 && idioma <= 2 ? idioma : 0;
}

} // namespace

QString DatabaseErrorText(const DatabaseError& error, int idioma)
{
    const CauseText& cause = causeOf(error.Number());
    const int l = language(idioma);
    return QString::fromUtf8(cause.happened[l]) + QChar(13) + QString::fromUtf8(cause.toDo[l])
           + QStringLiteral(" (error %1)").arg(error.Number());
}

QString DatabaseErrorText(const DatabaseError& error)
{
    LogDatabaseError(error);
    return DatabaseErrorText(error, oIdioma ? oIdioma->Idioma() : 0);
}

void LogDatabaseError(const DatabaseError& error)
{
    QTextStream(stderr) << "pulsoria: database error " << error.Number() << ": " << error.Description() << Qt::endl;
}

void ShowDatabaseError(const DatabaseError& error, const QString& title, const QString& heading)
{
    const QString text = DatabaseErrorText(error);
    MsgBox(heading.isEmpty() ? text : heading + QChar(13) + QChar(13) + text, vbCritical, title);
}
