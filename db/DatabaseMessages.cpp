/*
 * Turns an error number and a file path into a finished message for the user. A constant table
 * holds the wording by number and language; Text scans it for the number, picks the language by
 * index and puts the file's path, folder and journal name in place of the marks. Nothing is kept
 * between calls, and the file itself is never opened, so a message can also be built for a file
 * that is gone.
 */
#include "db/DatabaseMessages.h"

#include "db/DatabaseError.h"

#include <QDir>
#include <QFileInfo>

namespace {

// {1} the file's full path, {2} the folder, {3} the journal file's name.
struct Entry
{
    // The search stops at the first match, so a number listed twice would only ever show its first
    // entry.
    int number;
    // Indexed directly by the language number, so the order must stay 0, 1, 2 and a new entry
    // needs all three texts.
    const char* text[3]; // Spanish, Catalan, English (UTF-8)
};

const Entry table[] = {
    {DatabaseError::FileNotFound,
     {"No se encuentra el archivo de datos\n{1}\n\n"
      "Compruebe en la configuración la carpeta de los datos, o restaure una copia de seguridad.",
      "No es troba el fitxer de dades\n{1}\n\n"
      "Comproveu a la configuració la carpeta de les dades, o restaureu una còpia de seguretat.",
      "The data file\n{1}\ncannot be found.\n\n"
      "Check the data folder in the settings, or restore a backup."}},
    {DatabaseError::NotThisProgramsDatabase,
     {"El archivo\n{1}\nno es una base de datos de Pulsoria, o está dañado.\n\n"
      "Elija otro archivo, o restaure una copia de seguridad.",
      "El fitxer\n{1}\nno és una base de dades de Pulsoria, o està malmès.\n\n"
      "Trieu un altre fitxer, o restaureu una còpia de seguretat.",
      "The file\n{1}\nis not a Pulsoria database, or it is damaged.\n\n"
      "Choose another file, or restore a backup."}},
    {DatabaseError::ReadOnlyDatabase,
     {"No se puede trabajar con el archivo\n{1}\nporque la carpeta {2} o el propio archivo "
      "son de solo lectura.\n\n"
      "Pida que se permita escribir en esa carpeta y en el archivo, y vuelva a intentarlo. "
      "Los datos no se han perdido.",
      "No es pot treballar amb el fitxer\n{1}\nperquè la carpeta {2} o el mateix fitxer "
      "són de només lectura.\n\n"
      "Demaneu que es permeti escriure en aquesta carpeta i en el fitxer, i torneu-ho a provar. "
      "Les dades no s'han perdut.",
      "The file\n{1}\ncannot be used because the folder {2} or the file itself is read-only.\n\n"
      "Ask for write access to that folder and file, and try again. No data has been lost."}},
    {DatabaseError::NotClosedProperly,
     {"El archivo\n{1}\nno se cerró correctamente (el programa se interrumpió mientras "
      "guardaba) y aquí no se puede reparar, porque es de solo lectura.\n\n"
      "Cópielo junto con el archivo {3} que tiene al lado a una carpeta donde se pueda "
      "escribir y ábralo allí: se reparará solo. Los datos guardados no se han perdido.",
      "El fitxer\n{1}\nno es va tancar correctament (el programa es va interrompre mentre "
      "desava) i aquí no es pot reparar, perquè és de només lectura.\n\n"
      "Copieu-lo juntament amb el fitxer {3} que té al costat a una carpeta on es pugui "
      "escriure i obriu-lo allà: es repararà sol. Les dades desades no s'han perdut.",
      "The file\n{1}\nwas not closed properly (the program stopped while saving) and cannot "
      "be repaired here, because it is read-only.\n\n"
      "Copy it, together with the file {3} beside it, to a folder that can be written and "
      "open it there: it repairs itself. The saved data has not been lost."}},
};

} // namespace

namespace DatabaseMessages {

QString Text(int number, int idioma, const QString& path)
{
    // Keeps the index inside the three texts: 2 stays 2, while -1 or 3 becomes 0.
    const int language = idioma >= 0 && idioma <= 2 ? idioma : 0;
    for (const Entry& entry : table) {
        if (entry.number != number)
            continue;
        const QFileInfo file(path);
        QString text = QString::fromUtf8(entry.text[language]);
        // Made absolute against the current folder without needing the file to exist, which the
        // FileNotFound text depends on; a canonical path would come back empty there.
        text.replace(QLatin1String("{1}"), QDir::toNativeSeparators(file.absoluteFilePath()));
        text.replace(QLatin1String("{2}"), QDir::toNativeSeparators(file.absolutePath()));
        // SQLite names its rollback journal after the whole file name, suffix included: datos.db
        // gives datos.db-journal.
        text.replace(QLatin1String("{3}"), file.fileName() + QStringLiteral("-journal"));
        return text;
    }
    return {};
}

} // namespace DatabaseMessages
