/*
 * Turns a typed or picked file name into the path to write, and writes text or builds CSV for it.
 * Names from the save dialog go through browsedFileName and names from an output box through
 * outputFile; both drop an old office extension first, so that the format's own can take its
 * place. outputFile creates nothing on disk: it returns the path and says whether the folder has
 * to be made, or returns a problem with the path left empty.
 */
#include "reports/OutputFiles.h"

#include "db/Recordset.h"
#include "reports/GridCsv.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

// The box number is clamped, so -1 gives the text kind and 9 the PDF kind. The list is built once,
// so the returned reference stays valid.
const OutputFileKind& outputFileKind(int box)
{
    // The word-processor documents are OpenDocument texts and the spreadsheet output is CSV.
    static const QList<OutputFileKind> kinds{
        {QStringLiteral("documento ASCII"), QStringLiteral("ASCII (*.txt)|*.txt"), QStringLiteral("TXT"), QStringLiteral(".TXT")},
        {QStringLiteral("página WEB"), QStringLiteral("HTML (*.htp)|*.htp"), QStringLiteral("HTP"), QStringLiteral(".HTM")},
        {QStringLiteral("Documento MicroSoft Word"), QStringLiteral("Documentos Word (*.odt)|*.odt"), QStringLiteral("odt"),
         QStringLiteral(".odt")},
        {QStringLiteral("Hoja de cálculo MicroSoft EXCEL"), QStringLiteral("Hoja EXCEL (*.csv)|*.csv"), QStringLiteral("csv"),
         QStringLiteral(".csv")},
        {QStringLiteral("documento PDF"), QStringLiteral("PDF (*.pdf)|*.pdf"), QStringLiteral("pdf"), QStringLiteral(".pdf")}};
    return kinds.at(qBound(0, box, OutputFileBoxes - 1));
}

// A description that already has a parenthesis is used alone: "PDF (*.pdf)|*.pdf" gives "PDF
// (*.pdf)", and "PDF|*.pdf" gives the same by adding the pattern.
QString qtNameFilter(const QString& filter)
{
    const QString description = filter.section(QLatin1Char('|'), 0, 0);
    const QString pattern = filter.section(QLatin1Char('|'), 1);
    return description.contains(QLatin1Char('(')) ? description
                                                   : description + QStringLiteral(" (") + pattern + QLatin1Char(')');
}

namespace {

// The old office formats' extensions, which the program no longer writes.
QString withoutOfficeExtension(const QString& name)
{
    // The pattern is tied to the end, so one extension goes at most: "notas.doc.xlsx" becomes
    // "notas.doc".
    static const QRegularExpression office(QStringLiteral(R"(\.(docx?|xlsx?)$)"), QRegularExpression::CaseInsensitiveOption);
    QString stripped = name;
    stripped.remove(office);
    return stripped;
}

} // namespace

// With "odt", "lista.docx" is cut to "lista" and becomes "lista.odt". The comparison takes three
// characters, so the expected extension must have three letters and no dot.
QString browsedFileName(const QString& chosen, const QString& browseExtension)
{
    const QString name = withoutOfficeExtension(chosen.trimmed());
    if (name.right(3).compare(browseExtension, Qt::CaseInsensitive) == 0)
        return name;
    return name + QLatin1Char('.') + browseExtension;
}

// With ".csv" and the folder "/docs", "C:\listas\clase.xls" turns into "/listas/clase.xls", loses
// its extension, gains ".csv" and, being rooted at a drive, ends as "/docs/listas/clase.csv".
OutputFile outputFile(const QString& boxText, const QString& extension, const QString& documentsFolder)
{
    OutputFile result;
    QString name = boxText.trimmed();
    // This test must come before backslashes are replaced and leading slashes dropped, or
    // "\\servidor\x.txt" would end up as a folder "servidor" under the documents folder.
    if (name.startsWith(QStringLiteral("\\\\")) || name.startsWith(QStringLiteral("//"))) {
        result.problem = OutputFile::Problem::NetworkName;
        return result;
    }
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    // A Windows name ("C:\listas", "\listas") is rooted at a drive: here the documents folder.
    const bool windowsRooted = name.contains(drive) || name.startsWith(QLatin1Char('\\'));
    name.remove(drive);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = withoutOfficeExtension(name);
    if (!name.contains(extension, Qt::CaseInsensitive))
        name += extension;

    if (windowsRooted || QDir::isRelativePath(name)) {
        while (name.startsWith(QLatin1Char('/')))
            name.remove(0, 1);
        const QString documents = QDir::cleanPath(documentsFolder);
        const QString path = QDir::cleanPath(documents + QLatin1Char('/') + name);
        // cleanPath has already resolved each "..", so "../x.txt" under "/docs" is now "/x.txt"
        // and is refused. The added slash keeps "/docs2/x.txt" from counting as inside "/docs".
        if (!path.startsWith(documents + QLatin1Char('/'))) {
            result.problem = OutputFile::Problem::OutsideDocuments;
            return result;
        }
        result.path = path;
        result.folder = QFileInfo(path).absolutePath();
        result.makeFolder = true;
        return result;
    }
    const QString path = QDir::cleanPath(name);
    result.folder = QFileInfo(path).absolutePath();
    // The folder is already set in the result, so the caller can name it when reporting the
    // problem.
    if (!QFileInfo(result.folder).isDir()) {
        result.problem = OutputFile::Problem::MissingFolder;
        return result;
    }
    result.path = path;
    return result;
}

QString defaultOutputFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Reading moves the recordset: it ends on its first row and the caller's position is lost. An
// empty one is not moved and gives a grid of headings without rows.
QString recordsetCsv(Recordset& records, const QLocale& language)
{
    CsvGrid grid;
    grid.headings = records.FieldNames();
    if (records.RecordCount() > 0) {
        records.MoveFirst();
        while (!records.Eof()) {
            QStringList row;
            for (int i = 0; i < records.FieldCount(); ++i)
                row.append(records.Fields(i).toString());
            grid.rows.append(row);
            records.MoveNext();
        }
        records.MoveFirst();
    }
    // The fields' values as the database gives them: numbers in the plain C form.
    return gridsCsv({grid}, language, QLocale::c());
}

bool writeTextFile(const QString& fileName, const QString& text, QString* error)
{
    // QSaveFile gathers the text in a temporary file; leaving without a commit drops that file and
    // keeps an existing target as it was.
    QSaveFile file(fileName);
    const QByteArray bytes = text.toUtf8();
    // A write that fails at the last flush (a full disk) must not be committed as complete.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
