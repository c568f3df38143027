#pragma once

#include <QLocale>
#include <QString>

class Recordset;

// The file outputs of the dialog `ImpInforme`, by file box (0 text, 1 HTML, 2 word processor,
// 3 spreadsheet, 4 PDF).
struct OutputFileKind
{
    QString kind;           // "Guardar como " + kind is the save dialog's title
    QString filter;         // description|pattern
    QString browseExtension; // added to a browsed name that does not end with it
    QString extension;      // added on output to a name that does not contain it
};
constexpr int OutputFileBoxes = 5;
const OutputFileKind& outputFileKind(int box);

// The filter "description|pattern" as a Qt name filter.
QString qtNameFilter(const QString& filter);

// A name chosen in the save dialog as its box receives it: unchanged when its last three
// characters are the expected extension (case ignored), else with "." and the extension. A
// word-processor or spreadsheet extension of the old formats (.doc, .docx, .xls, .xlsx) gives
// way to the expected one.
QString browsedFileName(const QString& chosen, const QString& browseExtension);

// Where an output goes, from the name typed in its box.
struct OutputFile
{
    enum class Problem {
        None,
        NetworkName,      // "\\servidor\aula\x.txt": no such place on this computer
        MissingFolder,    // an absolute folder that does not exist (`folder`)
        OutsideDocuments, // a relative name that climbs out of the documents folder
    };
    QString path;         // the file to write (empty with a problem)
    QString folder;       // its folder; to be made when `makeFolder`
    bool makeFolder = false;
    Problem problem = Problem::None;
};

// The file an output writes, from its box's text:
// - a drive ("C:") is dropped and a backslash read as "/"; ".doc", ".docx", ".xls" and ".xlsx"
//   at the end give way to the format's extension;
// - the extension is added when the name does not contain it anywhere (case ignored), so
//   "resumen.txt.bak" stays and "clase.HTP" becomes "clase.HTP.HTM";
// - a relative name, or one rooted at a drive, goes under `documentsFolder`, whose folders
//   the output makes;
// - an absolute name needs its folder to exist; a network name (\\servidor\…) is refused.
OutputFile outputFile(const QString& boxText, const QString& extension, const QString& documentsFolder);

// The user's documents folder, where a name without a folder goes.
QString defaultOutputFolder();

// The recordset as CSV, rows in recordset order: field names first, then the rows; the
// separator and number form of `language` (see GridCsv.h).
QString recordsetCsv(Recordset& records, const QLocale& language);
// Writes UTF-8, replacing an existing file only once the new one is complete.
bool writeTextFile(const QString& fileName, const QString& text, QString* error);
