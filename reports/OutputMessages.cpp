/*
 * Picks a message by its OutputText value and the program's language, then puts the file or folder
 * name into it. Both values index the table directly, so its rows must keep the order of the enum
 * and its columns that of the language numbers 0 to 2; a new enum value needs a row at the same
 * position.
 */
#include "reports/OutputMessages.h"

#include "core/ProgramState.h"
#include "localisation/CIdioma.h"

namespace {

// Spanish, Catalan, English; indexed by OutputText.
const char* const texts[][3] = {
    {"No existe la carpeta %1.\rNo se ha guardado nada. Escriba una carpeta que exista, o sólo el nombre del "
     "archivo para guardarlo en la carpeta de documentos.",
     "No existeix la carpeta %1.\rNo s'ha desat res. Escrigui una carpeta que existeixi, o només el nom de "
     "l'arxiu per desar-lo a la carpeta de documents.",
     "The folder %1 does not exist.\rNothing has been saved. Type a folder that exists, or only the file name "
     "to save it in the documents folder."},
    {"No se puede guardar en %1: este equipo no abre las carpetas de red por ese nombre.\rNo se ha guardado "
     "nada. Escriba una carpeta de este equipo, o sólo el nombre del archivo para guardarlo en la carpeta de "
     "documentos.",
     "No es pot desar a %1: aquest equip no obre les carpetes de xarxa per aquest nom.\rNo s'ha desat res. "
     "Escrigui una carpeta d'aquest equip, o només el nom de l'arxiu per desar-lo a la carpeta de documents.",
     "Cannot save to %1: this computer does not open network folders by that name.\rNothing has been saved. "
     "Type a folder of this computer, or only the file name to save it in the documents folder."},
    {"El nombre %1 sale de la carpeta de documentos.\rNo se ha guardado nada. Escriba el nombre sin \"..\", "
     "o una carpeta completa que exista.",
     "El nom %1 surt de la carpeta de documents.\rNo s'ha desat res. Escrigui el nom sense \"..\", o una "
     "carpeta completa que existeixi.",
     "The name %1 leads out of the documents folder.\rNothing has been saved. Type the name without \"..\", "
     "or a full folder that exists."},
    {"Guardado en %1", "Desat a %1", "Saved in %1"},
    {"No hay ninguna impresora: guardar como PDF", "No hi ha cap impressora: desa com a PDF",
     "No printer: save as PDF"},
};

} // namespace

QString outputText(OutputText text, const QString& argument)
{
    // Without a language object, or with a number outside 0 to 2, the Spanish column is used.
    const int language = oIdioma ? oIdioma->Idioma() : 0;
    const QString chosen = QString::fromUtf8(texts[int(text)][language >= 0 && language <= 2 ? language : 0]);
    // For SavedIn in language 1, "/docs/a.txt" gives "Desat a /docs/a.txt". A text without a place
    // marker, such as the PDF title, skips arg, which would otherwise log a missing-argument
    // warning.
    return chosen.contains(QStringLiteral("%1")) ? chosen.arg(argument) : chosen;
}
