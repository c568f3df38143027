#include "administration/LanguageChoice.h"

#include "db/SettingsFile.h"

namespace LanguageChoice {

namespace {

// Spanish, Catalan, English.
const char* const Notices[] = {
    "El idioma elegido se aplicará la próxima vez que se inicie el programa.\r\r"
    "Cada idioma tiene su propia base de datos: los alumnos y los resultados "
    "de un idioma no aparecen en los otros.",
    "L'idioma triat s'aplicarà la propera vegada que s'iniciï el programa.\r\r"
    "Cada idioma té la seva pròpia base de dades: els alumnes i els resultats "
    "d'un idioma no apareixen en els altres.",
    "The chosen language will apply the next time the program starts.\r\r"
    "Each language has its own database: the students and results of one "
    "language do not appear in the others.",
};

const char* const NotStored[] = {
    "No se ha podido guardar el idioma en el archivo de configuración.",
    "No s'ha pogut desar l'idioma a l'arxiu de configuració.",
    "The language could not be saved in the settings file.",
};

} // namespace

QString NotStoredNotice(int idioma)
{
    return QString::fromUtf8(NotStored[idioma >= 0 && idioma <= 2 ? idioma : 0]);
}

QString Notice(int idioma)
{
    return QString::fromUtf8(Notices[idioma >= 0 && idioma <= 2 ? idioma : 0]);
}

bool Store(int idioma)
{
    return SettingsFile::WriteUser(QLatin1String(SettingsFile::Properties), QStringLiteral("IDIOMA"),
                                   QString::number(idioma));
}

} // namespace LanguageChoice
