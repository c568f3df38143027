#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

class QTableWidget;
class QWidget;

// A grid as the spreadsheet file holds it: its caption (the frame it stands in), the column
// captions shown, and its rows up to the last one that holds anything.
struct CsvGrid
{
    QString caption;
    QStringList headings;
    QList<QStringList> rows;
};

// A result grid as shown: row 0 its heading row (or the widget's own header when shown), hidden
// rows and columns left out, the blank rows at its end dropped.
CsvGrid csvGrid(const QTableWidget& grid, const QWidget* screen = nullptr);

// The separator of a language's spreadsheets: ";" where the decimal point is a comma (Spanish,
// Catalan), "," otherwise (English).
QChar csvSeparator(const QLocale& language);

// Grids as CSV for a spreadsheet of `language`: UTF-8 with a byte-order mark (the file's
// first character), the separator of the language, the captions then the rows, each further
// grid after an empty line and its caption. A number as `shown` writes it ("1.080,50", " 3")
// becomes the language's plain number ("1080,50", "3"), unquoted; a cell of blanks only is
// empty; other texts are quoted only where they hold the separator, a quote or a line end.
// `shown` is the form of the cells' numbers: the program's language for what a screen shows,
// QLocale::c() for values as the database gives them.
QString gridsCsv(const QList<CsvGrid>& grids, const QLocale& language, const QLocale& shown);

// A cell as the spreadsheet of `language` reads it (see gridsCsv).
QString csvCell(const QString& text, const QLocale& language, const QLocale& shown);
