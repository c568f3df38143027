/*
 * Two independent parsers turn text into lists of strings, so that a test can compare cells by
 * position. The HTML one walks the page's XML events and keeps pointers to the row and the text
 * being filled; the CSV one is a character loop with a quoted and an unquoted state. Neither keeps
 * anything between calls.
 */
#pragma once

// Reads the program's exports back as another program would: the tables of an HTML page and
// the rows of a CSV file. Header-only.

#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace ExportReaders {

struct HtmlTable
{
    QString caption;
    QStringList headings;
    QList<QStringList> rows;
};

// The tables of a page, in order; `error` tells when the page is not well-formed.
inline QList<HtmlTable> htmlTables(const QString& html, QString* error = nullptr)
{
    QList<HtmlTable> tables;
    QXmlStreamReader reader(html);
    // Both point into the last table's lists, or `text` at `caption`. While `text` is null,
    // characters are dropped, such as the indentation between tags.
    QStringList* row = nullptr;
    QString* text = nullptr;
    QString caption;
    bool headingRow = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const auto name = reader.name();
            if (name == QLatin1String("table")) {
                tables.append(HtmlTable{});
            } else if (name == QLatin1String("caption")) {
                caption.clear();
                text = &caption;
            } else if (name == QLatin1String("tr")) {
                tables.last().rows.append(QStringList());
                row = &tables.last().rows.last();
                headingRow = false;
            } else if ((name == QLatin1String("td") || name == QLatin1String("th")) && row) {
                headingRow = headingRow || name == QLatin1String("th");
                row->append(QString());
                text = &row->last();
            } else if (name == QLatin1String("br") && text) {
                text->append(QLatin1Char('\n'));
            }
        } else if (reader.isCharacters() && text) {
            // Appended, not assigned: one cell's text can come in several pieces, around a br or
            // an inline element.
            text->append(reader.text());
        } else if (reader.isEndElement()) {
            const auto name = reader.name();
            if (name == QLatin1String("td") || name == QLatin1String("th")) {
                text = nullptr;
            } else if (name == QLatin1String("caption")) {
                tables.last().caption = caption;
                text = nullptr;
            } else if (name == QLatin1String("tr")) {
                // Only a table's first row can become its headings, and one th in it is enough; a
                // later row with a th stays among the rows. Taking the row out leaves `row`
                // dangling until it is cleared below.
                if (headingRow && tables.last().rows.size() == 1)
                    tables.last().headings = tables.last().rows.takeLast();
                row = nullptr;
            }
        }
    }
    // A parse error ends the loop, so the tables read up to it are still returned.
    if (error)
        *error = reader.hasError() ? reader.errorString() : QString();
    return tables;
}

// The rows of a CSV text (quoted fields may hold the separator, quotes and line ends).
inline QList<QStringList> csvRows(const QString& text, QChar separator)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // Tells a started row from none when `field` is empty: a last line of "a;" with separator ';'
    // still gives two fields.
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote stands for one: "a""b" in quotes reads as a"b.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == separator) {
            row.append(field);
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\r')) {
            // Dropped outside quotes, so CRLF and LF end a row alike; inside quotes it is kept.
            continue;
        } else if (c == QLatin1Char('\n')) {
            row.append(field);
            rows.append(row);
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    // The last row may lack its line end; after a final line end nothing is added.
    if (any || !field.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}

} // namespace ExportReaders
