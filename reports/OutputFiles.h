#pragma once

#include <QString>

class Recordset;

// The four file outputs of the dialog `ImpInforme`, by file box (0 text, 1 HTML, 2 word
// processor, 3 spreadsheet).
struct OutputFileKind
{
    QString kind;           // "Guardar como " + kind is the save dialog's title
    QString filter;         // description|pattern
    QString browseExtension; // added to a browsed name that does not end with it
    QString extension;      // added on output to a name that does not contain it
};
const OutputFileKind& outputFileKind(int box);

// The filter "description|pattern" as a Qt name filter.
QString qtNameFilter(const QString& filter);

// A name chosen in the save dialog as its box receives it: unchanged when its last three
// characters are the expected extension (case ignored), else with "." and the extension.
QString browsedFileName(const QString& chosen, const QString& browseExtension);

// The file an output writes: the extension added when the name does not contain it anywhere
// (case ignored), a backslash taken as a folder separator, a name without a folder placed in
// `defaultFolder`.
QString outputFileName(const QString& boxText, const QString& extension, const QString& defaultFolder);

// The user's documents folder, where a name without a folder goes.
QString defaultOutputFolder();

// The recordset as CSV (UTF-8, comma-separated, field names first, texts quoted where needed),
// rows in recordset order; the file is replaced only once it is complete.
QString recordsetCsv(Recordset& records);
bool writeTextFile(const QString& fileName, const QString& text, QString* error);
