#include "reports/OutputFiles.h"

#include "db/Recordset.h"

#include <QDir>
#include <QList>
#include <QSaveFile>
#include <QStandardPaths>

const OutputFileKind& outputFileKind(int box)
{
    // The word-processor documents are OpenDocument texts and the spreadsheet output is CSV.
    static const QList<OutputFileKind> kinds{
        {QStringLiteral("documento ASCII"), QStringLiteral("ASCII (*.txt)|*.txt"), QStringLiteral("TXT"), QStringLiteral(".TXT")},
        {QStringLiteral("página WEB"), QStringLiteral("HTML (*.htp)|*.htp"), QStringLiteral("HTP"), QStringLiteral(".HTM")},
        {QStringLiteral("Documento MicroSoft Word"), QStringLiteral("Documentos Word (*.odt)|*.odt"), QStringLiteral("odt"),
         QStringLiteral(".odt")},
        {QStringLiteral("Hoja de cálculo MicroSoft EXCEL"), QStringLiteral("Hoja EXCEL (*.csv)|*.csv"), QStringLiteral("csv"),
         QStringLiteral(".csv")}};
    return kinds.at(qBound(0, box, 3));
}

QString qtNameFilter(const QString& filter)
{
    const QString description = filter.section(QLatin1Char('|'), 0, 0);
    const QString pattern = filter.section(QLatin1Char('|'), 1);
    return description.contains(QLatin1Char('(')) ? description
                                                   : description + QStringLiteral(" (") + pattern + QLatin1Char(')');
}

QString browsedFileName(const QString& chosen, const QString& browseExtension)
{
    const QString name = chosen.trimmed();
    if (name.right(3).compare(browseExtension, Qt::CaseInsensitive) == 0)
        return name;
    return name + QLatin1Char('.') + browseExtension;
}

QString outputFileName(const QString& boxText, const QString& extension, const QString& defaultFolder)
{
    QString name = boxText;
    if (!name.contains(extension, Qt::CaseInsensitive))
        name += extension;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!name.contains(QLatin1Char('/')))
        name = QDir(defaultFolder).filePath(name);
    return name;
}

QString defaultOutputFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

namespace {

QString csvCell(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString recordsetCsv(Recordset& records)
{
    QString csv;
    QStringList head;
    for (const QString& name : records.FieldNames())
        head.append(csvCell(name));
    csv += head.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    if (records.RecordCount() == 0)
        return csv;
    records.MoveFirst();
    while (!records.Eof()) {
        QStringList row;
        for (int i = 0; i < records.FieldCount(); ++i)
            row.append(csvCell(records.Fields(i).toString()));
        csv += row.join(QLatin1Char(',')) + QStringLiteral("\r\n");
        records.MoveNext();
    }
    records.MoveFirst();
    return csv;
}

bool writeTextFile(const QString& fileName, const QString& text, QString* error)
{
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
