#pragma once

#include "reports/ReportLayout.h"
#include "reports/ReportPagination.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a report holds once printed, without pages: its lines and tables in reading order, every
// text as the report prints it. The text and HTML exports are written from this one model.
//
// - The detail is a table: one column per field, left to right, headed by the labels of the
//   heading row above it (the page header's last line, or the report header's when the page
//   header has no text) that overlap the field most; two labels over one field join. A label
//   of that row over no field is the table's caption.
// - A detail with labels or several lines of its own (a record card) is lines, record by record.
// - The other sections are blocks: the labels inside one box (boxes that touch make one box; a
//   label just under a box belongs to it), then the labels outside any box, line by line. A
//   block of several lines of which one has several labels is a table (its first line the
//   heading row, single labels above it its caption); any other block is lines. Blocks follow
//   each other by top, then left, so side-by-side tables come one after the other.

// One printed line: its texts left to right and the character column each starts at.
struct ContentsLine
{
    QStringList cells;
    QList<int> columns;
    bool title = false; // printed large: the report's heading
};

struct ContentsTable
{
    QStringList caption;        // lines printed above the table
    QStringList headings;       // one per column; empty when the table has no heading row
    QList<QStringList> rows;    // each with one cell per column
    QList<bool> rightAligned;   // per column

    int columnCount() const { return int(rightAligned.size()); }
};

struct ContentsItem
{
    enum class Kind { Line, Table };
    Kind kind = Kind::Line;
    ContentsLine line;
    ContentsTable table;
};

struct ReportContents
{
    QString caption;
    QList<ContentsItem> items;
};

// The contents of a report bound to `records`.
ReportContents reportContents(const ReportLayout& layout, const ReportRecords& records, const QString& caption);

// Plain text: lines at their columns, tables in aligned columns; each cell's text kept whole
// (leading and inner blanks included), a line break inside a cell made a blank.
QString contentsText(const ReportContents& contents);
// An HTML page (UTF-8): lines as paragraphs, tables as tables whose every row has one cell per
// heading; blanks are kept as printed.
QString contentsHtml(const ReportContents& contents);
