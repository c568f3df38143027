/*
 * Builds the user's message for a Text value: picks its wording in one of three languages from a
 * constant table, fills in the arguments and, for the values in ExportFailures, adds a line saying
 * that the student's data is still here. The short Get asks Language for the program's language
 * and hands over to the long one, which does the work. The order Spanish, Catalan, English is
 * shared by Entry, RowsStay and the language numbers, so it can only be changed in all of them
 * together.
 */
#include "administration/TransferMessages.h"

#include "core/ProgramState.h"
#include "localisation/CIdioma.h"

namespace TransferMessages {

namespace {

// Spanish, Catalan, English; "\r" starts a new line.
struct Entry
{
    // The search key. Get compares it with the value asked for, so entries need not follow the
    // order of the enum; a value without an entry would get an empty wording, with no error
    // raised.
    Text text;
    // Indexed by the language number, 0 to 2. The pointers are to string literals, so nothing is
    // owned or freed, and the bytes are read as UTF-8, which the accented letters depend on. A new
    // entry needs all three: one left out would be a null pointer, which fromUtf8 turns into an
    // empty text.
    const char* languages[3];
};

// Indexed like Entry::languages and written without a leading "\r", which Get puts in front.
// StudentMissing stays out of the list below because there the data is no longer on the
// workstation, and ChangedMeanwhile because its own wording already says that nothing was deleted
// here.
const char* const RowsStay[3] = {
    "Los datos del alumno siguen en este puesto de trabajo; no se ha borrado nada.",
    "Les dades de l'alumne continuen en aquest lloc de treball; no s'ha esborrat res.",
    "The student's data is still on this workstation; nothing has been deleted.",
};

// Export failures that end with RowsStay.
constexpr Text ExportFailures[] = {Text::NoVolume,       Text::VolumeMissing,     Text::VolumeReadOnly,
                                   Text::VolumeFull,     Text::VolumeWriteFailed, Text::CheckFailed,
                                   Text::OtherFilesLeft, Text::NoSchoolKey,       Text::DatabaseFailure};

// Markers are numbered by argument, not by place in the sentence, so a translation can order them
// freely: OtherFilesLeft names disk %2 before file %1 in Spanish, but the file first in English.
// The three wordings of an entry must use the same markers, with the meanings noted beside the
// enum. DatabaseFailure is just its argument and gets its closing line from Get, while
// ImportDatabaseFailure carries its own. KeyTip has the shortest key length, 10, in its words and
// KeyTooShort takes it as %1, so the two must change together.
const Entry Entries[] = {
    {Text::NoVolume,
     {"No hay ningún disco conectado.\rConecte el disco y vuelva a intentarlo.",
      "No hi ha cap disc connectat.\rConnecti el disc i torni-ho a provar.",
      "No disk is connected.\rConnect the disk and try again."}},
    {Text::VolumeMissing,
     {"No se encuentra el disco %1: puede que se haya retirado.\rConéctelo de nuevo y vuelva a intentarlo.",
      "No es troba el disc %1: potser s'ha retirat.\rTorni'l a connectar i torni-ho a provar.",
      "The disk %1 cannot be found: it may have been removed.\rConnect it again and try again."}},
    {Text::VolumeReadOnly,
     {"No se puede escribir en el disco %1 (está protegido contra escritura o no hay permiso).\rQuite la "
      "protección o use otro disco y vuelva a intentarlo.",
      "No es pot escriure al disc %1 (està protegit contra escriptura o no hi ha permís).\rTregui la protecció "
      "o faci servir un altre disc i torni-ho a provar.",
      "The disk %1 cannot be written (it is write-protected or permission is missing).\rRemove the protection "
      "or use another disk and try again."}},
    {Text::VolumeFull,
     {"El disco %1 está lleno.\rLibere espacio en él o use otro disco y vuelva a intentarlo.",
      "El disc %1 és ple.\rAlliberi-hi espai o faci servir un altre disc i torni-ho a provar.",
      "The disk %1 is full.\rFree some space on it or use another disk and try again."}},
    {Text::VolumeWriteFailed,
     {"No se ha podido terminar de grabar el archivo %1 en el disco.\rCompruebe el disco (o use otro) y vuelva "
      "a intentarlo.",
      "No s'ha pogut acabar de gravar l'arxiu %1 al disc.\rComprovi el disc (o faci servir-ne un altre) i "
      "torni-ho a provar.",
      "The file %1 could not be written completely to the disk.\rCheck the disk (or use another) and try "
      "again."}},
    {Text::CheckFailed,
     {"El archivo %1 grabado en el disco no se lee igual que se escribió: el disco puede estar dañado.\rUse "
      "otro disco y vuelva a intentarlo.",
      "L'arxiu %1 gravat al disc no es llegeix igual que es va escriure: el disc pot estar malmès.\rFaci servir "
      "un altre disc i torni-ho a provar.",
      "The file %1 written to the disk does not read back as it was written: the disk may be damaged.\rUse "
      "another disk and try again."}},
    {Text::OtherFilesLeft,
     {"Los datos del alumno se han grabado, pero no se ha podido borrar del disco %2 el archivo %1 de otro "
      "alumno.\rBórrelo y vuelva a exportar.",
      "Les dades de l'alumne s'han gravat, però no s'ha pogut esborrar del disc %2 l'arxiu %1 d'un altre "
      "alumne.\rEsborri'l i torni a exportar.",
      "The student's data has been written, but the file %1 of another student could not be deleted from the "
      "disk %2.\rDelete it and export again."}},
    {Text::NoSchoolKey,
     {"Este puesto de trabajo no tiene la clave de traspaso del centro, así que no puede sellar el archivo del "
      "alumno.\rEl profesor debe escribirla en la Configuración (menú Herramientas), la misma en todos los "
      "puestos.",
      "Aquest lloc de treball no té la clau de traspàs del centre, així que no pot segellar l'arxiu de "
      "l'alumne.\rEl professor l'ha d'escriure a la Configuració (menú Eines), la mateixa a tots els llocs.",
      "This workstation has no school transfer key, so it cannot seal the student's file.\rThe teacher must "
      "type it in the Settings (Tools menu), the same on every workstation."}},
    {Text::StudentMissing,
     {"Los datos de este alumno ya no están en este puesto de trabajo (puede que ya se exportaran y "
      "borraran).\rNo se ha cambiado nada en el disco.",
      "Les dades d'aquest alumne ja no són en aquest lloc de treball (potser ja es van exportar i "
      "esborrar).\rNo s'ha canviat res al disc.",
      "This student's data is no longer on this workstation (it may have been exported and deleted "
      "already).\rNothing on the disk has been changed."}},
    {Text::ChangedMeanwhile,
     {"Los datos del alumno han cambiado en otro puesto mientras se exportaban, así que no se han borrado de "
      "aquí.\rVuelva a exportar.",
      "Les dades de l'alumne han canviat en un altre lloc mentre s'exportaven, així que no s'han esborrat "
      "d'aquí.\rTorni a exportar.",
      "The student's data changed on another workstation during the export, so it has not been deleted "
      "here.\rExport again."}},
    {Text::DatabaseFailure, {"%1", "%1", "%1"}},
    {Text::FileMissing,
     {"No se encuentra el archivo %1 (puede que se haya retirado el disco).\rConecte el disco y vuelva a "
      "intentarlo.",
      "No es troba l'arxiu %1 (potser s'ha retirat el disc).\rConnecti el disc i torni-ho a provar.",
      "The file %1 cannot be found (the disk may have been removed).\rConnect the disk and try again."}},
    {Text::FileUnreadable,
     {"No se puede leer el archivo %1.\rCompruebe el disco y vuelva a intentarlo.",
      "No es pot llegir l'arxiu %1.\rComprovi el disc i torni-ho a provar.",
      "The file %1 cannot be read.\rCheck the disk and try again."}},
    {Text::TooLarge,
     {"El archivo %1 ocupa %2 MB, y el archivo de datos de un alumno no pasa de %3 MB: no es de este "
      "programa o está dañado.\rNo se ha importado nada.",
      "L'arxiu %1 ocupa %2 MB, i l'arxiu de dades d'un alumne no passa de %3 MB: no és d'aquest programa o "
      "està malmès.\rNo s'ha importat res.",
      "The file %1 takes %2 MB, and a student's data file never exceeds %3 MB: it is not from this program "
      "or it is damaged.\rNothing has been imported."}},
    {Text::NotTransferFile,
     {"El archivo %1 no es un archivo de datos de alumno de este programa.\rNo se ha importado nada.",
      "L'arxiu %1 no és un arxiu de dades d'alumne d'aquest programa.\rNo s'ha importat res.",
      "The file %1 is not a student data file of this program.\rNothing has been imported."}},
    {Text::NoStudentInFile,
     {"El archivo %1 no contiene los datos de ningún alumno.\rNo se ha importado nada.",
      "L'arxiu %1 no conté les dades de cap alumne.\rNo s'ha importat res.",
      "The file %1 holds no student's data.\rNothing has been imported."}},
    {Text::Modified,
     {"El archivo %1 ha sido modificado después de crearse, o no lo ha creado este programa.\rNo se han "
      "importado los datos; vuelva a exportarlos en el puesto donde están.",
      "L'arxiu %1 s'ha modificat després de crear-se, o no l'ha creat aquest programa.\rNo s'han importat les "
      "dades; torni a exportar-les al lloc on són.",
      "The file %1 has been changed after it was made, or this program did not make it.\rThe data has not "
      "been imported; export it again on the workstation where it is."}},
    {Text::OtherKey,
     {"El archivo %1 se creó con otra clave de traspaso del centro (código %2; la de este puesto es "
      "%3).\rNo se han importado los datos. Escriba la misma clave de traspaso en la Configuración de los dos "
      "puestos.",
      "L'arxiu %1 es va crear amb una altra clau de traspàs del centre (codi %2; la d'aquest lloc és %3).\rNo "
      "s'han importat les dades. Escrigui la mateixa clau de traspàs a la Configuració dels dos llocs.",
      "The file %1 was made with another school transfer key (code %2; this workstation's is %3).\rThe data "
      "has not been imported. Type the same transfer key in the Settings of both workstations."}},
    {Text::NoSchoolKeyHere,
     {"Este puesto de trabajo no tiene la clave de traspaso del centro, así que no puede comprobar el archivo "
      "%1.\rNo se han importado los datos. El profesor debe escribir la clave en la Configuración (menú "
      "Herramientas).",
      "Aquest lloc de treball no té la clau de traspàs del centre, així que no pot comprovar l'arxiu %1.\rNo "
      "s'han importat les dades. El professor ha d'escriure la clau a la Configuració (menú Eines).",
      "This workstation has no school transfer key, so it cannot check the file %1.\rThe data has not been "
      "imported. The teacher must type the key in the Settings (Tools menu)."}},
    {Text::EarlierVersion,
     {"El archivo %1 lo creó una versión anterior del programa en otro puesto de trabajo, y aquí no se puede "
      "comprobar.\rNo se han importado los datos; vuelva a exportarlos en el puesto donde están.",
      "L'arxiu %1 el va crear una versió anterior del programa en un altre lloc de treball, i aquí no es pot "
      "comprovar.\rNo s'han importat les dades; torni a exportar-les al lloc on són.",
      "The file %1 was made by an earlier version of the program on another workstation and cannot be checked "
      "here.\rThe data has not been imported; export it again on the workstation where it is."}},
    {Text::BadRow,
     {"El archivo %1 tiene un dato no válido (tabla %2, fila %3, campo %4: %5).\rNo se ha importado nada; "
      "vuelva a exportar los datos en el puesto donde están.",
      "L'arxiu %1 té una dada no vàlida (taula %2, fila %3, camp %4: %5).\rNo s'ha importat res; torni a "
      "exportar les dades al lloc on són.",
      "The file %1 holds a value that is not valid (table %2, row %3, field %4: %5).\rNothing has been "
      "imported; export the data again on the workstation where it is."}},
    {Text::ImportDatabaseFailure,
     {"%1\rNo se ha importado nada.", "%1\rNo s'ha importat res.", "%1\rNothing has been imported."}},
    {Text::ImportAnyway,
     {"¿ Desea importar los datos igualmente ?", "Vol importar les dades igualment?",
      "Do you want to import the data anyway?"}},
    {Text::NotSaved,
     {"Sus ejercicios no se han guardado en ningún disco: siguen en este puesto de trabajo.\rPara llevárselos, "
      "conecte su disco, entre de nuevo y vuelva a salir.",
      "Els seus exercicis no s'han desat en cap disc: continuen en aquest lloc de treball.\rPer endur-se'ls, "
      "connecti el seu disc, torni a entrar i torni a sortir.",
      "Your exercises have not been saved on any disk: they are still on this workstation.\rTo take them with "
      "you, connect your disk, log in again and leave again."}},
    {Text::KeyCaption,
     {"Clave de traspaso del centro:", "Clau de traspàs del centre:", "School transfer key:"}},
    {Text::KeyPlaceholder, {"Nueva clave", "Nova clau", "New key"}},
    {Text::KeyTip,
     {"Mínimo 10 caracteres, la misma en todos los puestos de trabajo; en blanco se conserva la guardada.",
      "Mínim 10 caràcters, la mateixa a tots els llocs de treball; en blanc es conserva la desada.",
      "10 characters or more, the same on every workstation; left empty, the stored one is kept."}},
    {Text::KeyCode,
     {"Código de la clave de traspaso: debe ser el mismo en todos los puestos de trabajo.",
      "Codi de la clau de traspàs: ha de ser el mateix a tots els llocs de treball.",
      "Code of the transfer key: it must be the same on every workstation."}},
    {Text::KeyNone, {"Sin clave", "Sense clau", "No key"}},
    {Text::KeyTooShort,
     {"La clave de traspaso del centro debe tener al menos %1 caracteres.\rEscriba una clave más larga (la "
      "misma en todos los puestos de trabajo).",
      "La clau de traspàs del centre ha de tenir almenys %1 caràcters.\rEscrigui una clau més llarga (la "
      "mateixa a tots els llocs de treball).",
      "The school transfer key must have at least %1 characters.\rType a longer key (the same on every "
      "workstation)."}},
    {Text::KeyNeededForDisket,
     {"Para guardar los ejercicios en disco (disco llave) hace falta la clave de traspaso del centro.\rEscríbala "
      "(la misma en todos los puestos de trabajo) o desmarque esa opción.",
      "Per desar els exercicis en disc (disc clau) cal la clau de traspàs del centre.\rEscrigui-la (la mateixa "
      "a tots els llocs de treball) o desmarqui aquesta opció.",
      "Saving the exercises on a disk (key diskette) needs the school transfer key.\rType it (the same on "
      "every workstation) or untick that option."}},
    {Text::KeyNotStored,
     {"No se ha podido calcular o guardar la clave de traspaso del centro; no se ha guardado la "
      "configuración.\rVuelva a intentarlo.",
      "No s'ha pogut calcular o desar la clau de traspàs del centre; no s'ha desat la configuració.\rTorni-ho "
      "a provar.",
      "The school transfer key could not be worked out or stored; the settings have not been saved.\rTry "
      "again."}},
};

} // namespace

// The order of the steps matters: the wording is found, its markers are filled, and only then is
// the closing line added, so that line is never searched for markers. For VolumeFull, language 2
// and the argument "E:" the result is "The disk E: is full.", then the advice to free some space,
// then "The student's data is still on this workstation; nothing has been deleted."
QString Get(Text text, int language, const QStringList& arguments)
{
    // Keeps the index inside the three-element arrays, both for the entry and for RowsStay below:
    // 2 stays 2, while -1 or 3 becomes 0. Callers may therefore pass a language number without
    // checking it.
    const int l = language >= 0 && language <= 2 ? language : 0;
    QString result;
    // Runs to the end of the table without stopping at a match, so if a value had two entries the
    // last would win; the table holds one for each.
    for (const Entry& entry : Entries)
        if (entry.text == text)
            result = QString::fromUtf8(entry.languages[l]);
    // All at once, so that a name holding "%1" is never filled in again.
    const auto a = [&arguments](int i) { return i < arguments.size() ? arguments[i] : QString(); };
    // Qt's arg takes several strings in one call and replaces their markers in a single pass, but
    // the call fixes their number, hence a case for each count. The lowest marker gets the first
    // string: with "datos.dat" and "E:", OtherFilesLeft shows datos.dat for %1 and E: for %2. The
    // caller must give as many arguments as the text has markers; with fewer, the markers left
    // over stay visible in the message.
    switch (arguments.size()) {
    // Texts without markers, such as NoVolume, pass through unchanged; so would a text called
    // without its arguments, its %1 still showing.
    case 0:
        break;
    case 1:
        result = result.arg(a(0));
        break;
    case 2:
        result = result.arg(a(0), a(1));
        break;
    case 3:
        result = result.arg(a(0), a(1), a(2));
        break;
    case 4:
        result = result.arg(a(0), a(1), a(2), a(3));
        break;
    // Five or more. BadRow, with file, table, row, field and reason, has the most markers of the
    // texts above, so five are enough; a sixth argument would be dropped. A text with %6 would
    // need a case of its own.
    default:
        result = result.arg(a(0), a(1), a(2), a(3), a(4));
        break;
    }
    // No value is listed twice, so the line is added once at most. The "\r" puts it on a line of
    // its own, and l keeps it in the same language as the wording.
    for (Text failure : ExportFailures)
        if (failure == text)
            result += QLatin1Char('\r') + QString::fromUtf8(RowsStay[l]);
    return result;
}

// The language is asked for at each call and not stored, so a message follows a change of the
// program's language from the next call on.
QString Get(Text text, const QStringList& arguments)
{
    return Get(text, Language(), arguments);
}

int Language()
{
    // oIdioma may be null, and a message must be possible then too: 0 selects Spanish. The number
    // Idioma gives is passed on as it is, since the long Get replaces one outside 0 to 2; code
    // that uses it as an index itself must check the range first.
    return oIdioma ? oIdioma->Idioma() : 0;
}

} // namespace TransferMessages
