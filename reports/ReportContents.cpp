/*
 * Turns a report layout and its records into one list of lines and tables, then writes that list
 * as plain text or HTML. reportContents settles the detail first, because a detail table may take
 * its heading row out of a header section, and the header must then leave that row out. The
 * sections then follow in reading order, the headers and footers being grouped into boxes and free
 * lines and turned into tables or lines. Both writers read only the finished model, so the layout
 * and records are no longer needed by then. Controls are passed around as pointers into the
 * layout, which must stay alive and unchanged during the build.
 */
#include "reports/ReportContents.h"

#include <QRect>

#include <algorithm>
#include <cmath>

namespace {

// One character column of the text export: a line's text starts at the column of its left edge.
constexpr double twipsPerColumn = 100.0;
// Texts whose tops lie closer than this share one line.
constexpr int sameLineTwips = 120;
// Boxes this close make one box.
constexpr int touchingTwips = 30;
// A label this far under a box, and beside none, still belongs to it (the values under their
// headings' band).
constexpr int underBoxTwips = 400;
// A text printed this large is the report's heading.
constexpr double titlePoints = 14.0;

using Controls = QList<const LayoutControl*>;

int rightOf(const LayoutControl& c)
{
    return c.left + c.width;
}

// Width in twips that a control shares with the span from left to right. Spans that are apart or
// only meet at an edge give 0, so a result above 0 means a real overlap.
int overlap(const LayoutControl& c, int left, int right)
{
    return std::max(0, std::min(rightOf(c), right) - std::max(c.left, left));
}

// A width or height of 0 is raised to 1, since Qt treats a rectangle of zero size as null and
// leaves it out of unions and intersection tests; a control drawn as a bare line still takes part.
QRect areaOf(const LayoutControl& c)
{
    return QRect(c.left, c.top, std::max(1, c.width), std::max(1, c.height));
}

// Texts on one line, lines by top, texts by left.
QList<Controls> linesOf(Controls controls)
{
    std::stable_sort(controls.begin(), controls.end(),
                     [](const LayoutControl* a, const LayoutControl* b) { return a->top < b->top; });
    // Each line is measured from its first, topmost text and not from the text before, so a slowly
    // descending row cannot grow without end. Tops 0, 100 and 130 give two lines: 100 is less than
    // 120 below 0, while 130 is not and opens a new line. This needs the sort by top above.
    QList<Controls> lines;
    int lineTop = 0;
    for (const LayoutControl* c : controls) {
        if (lines.isEmpty() || c->top >= lineTop + sameLineTwips) {
            lines.append(Controls());
            lineTop = c->top;
        }
        lines.last().append(c);
    }
    // The left-to-right order has to be set again per line, as the sort by top mixes texts that
    // differ slightly in height.
    for (Controls& line : lines)
        std::stable_sort(line.begin(), line.end(),
                         [](const LayoutControl* a, const LayoutControl* b) { return a->left < b->left; });
    return lines;
}

// The result points into the section's own control list. The `taken` lists are compared by these
// addresses, so both must come from the same layout object.
Controls textControls(const LayoutSection& section)
{
    Controls texts;
    for (const LayoutControl& c : section.controls)
        if (c.isText())
            texts.append(&c);
    return texts;
}

// A cell keeps its text; only a line break becomes a blank.
QString cellText(const LayoutControl& c, const ReportRecords& records, int record)
{
    QString text = controlText(c, records, record);
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Builds a line item from the texts that are not empty; cells and columns grow together and stay
// the same length. When every text is empty the item has no cells, which the writers read as a
// blank line, so callers drop such an item unless they want one.
ContentsItem lineItem(const Controls& line, const ReportRecords& records, int record)
{
    ContentsItem item;
    for (const LayoutControl* c : line) {
        const QString text = controlText(*c, records, record);
        if (text.isEmpty())
            continue;
        int column = int(std::lround(c->left / twipsPerColumn));
        // A right-aligned text is placed so that it ends at its control's right edge, but never
        // starts left of the control. With left 1000, width 1500 and six characters, the edge is
        // column 25 and the text starts at 25 - 6 = 19. Only the first line of a text with several
        // lines is measured.
        if (c->alignment & Qt::AlignRight) {
            const int width = int(text.section(QLatin1Char('\n'), 0, 0).size());
            column = std::max(column, int(std::lround(rightOf(*c) / twipsPerColumn)) - width);
        }
        item.line.cells.append(text);
        item.line.columns.append(column);
        item.line.title = item.line.title || c->font.size >= titlePoints;
    }
    return item;
}

// The column of `template` a text of another line stands in: the first it covers by half,
// else the one it overlaps most, else the nearest.
int columnOf(const LayoutControl& c, const Controls& columns)
{
    // `columns` must not be empty, since the last resort returns an index into it. The half rule
    // goes before the largest overlap: with columns 0-1000 and 1000-2000, a text from 500 to 2000
    // covers half of the first and goes there, although it shares more with the second.
    int best = -1;
    int bestOverlap = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const int shared = overlap(c, columns[i]->left, rightOf(*columns[i]));
        if (shared > 0 && 2 * shared >= std::max(1, columns[i]->width))
            return i;
        if (shared > bestOverlap) {
            best = i;
            bestOverlap = shared;
        }
    }
    if (best >= 0)
        return best;
    // Reached only when the text overlaps no column; the distance between centres decides, and a
    // tie stays with the column further left in the list.
    const auto centre = [](const LayoutControl& x) { return x.left + x.width / 2; };
    int nearest = 0;
    for (int i = 1; i < columns.size(); ++i)
        if (std::abs(centre(*columns[i]) - centre(c)) < std::abs(centre(*columns[nearest]) - centre(c)))
            nearest = i;
    return nearest;
}

// The rows a line of a block prints: a text of several lines (a list under its heading) gives
// a row per line; rows left blank are dropped.
QList<QStringList> tableRows(const Controls& line, const Controls& columns, const ReportRecords& records)
{
    QList<QStringList> rows;
    for (const LayoutControl* c : line) {
        const QString text = controlText(*c, records, -1);
        if (text.isEmpty())
            continue;
        const QStringList parts = text.split(QLatin1Char('\n'));
        // Rows are added as the longest text needs them, each already as wide as the table, so
        // that any column can be filled by index. "A\nB" in column 0 beside "x" in column 1 gives
        // the rows A, x and B, blank.
        while (rows.size() < parts.size())
            rows.append(QStringList(columns.size()));
        const int column = columnOf(*c, columns);
        for (int k = 0; k < parts.size(); ++k) {
            // Two texts of one line can fall in the same column; they are joined with a blank
            // instead of the later one replacing the earlier.
            QString& cell = rows[k][column];
            cell = cell.isEmpty() ? parts[k] : cell + QLatin1Char(' ') + parts[k];
        }
    }
    rows.removeIf([](const QStringList& row) {
        return std::all_of(row.begin(), row.end(), [](const QString& cell) { return cell.trimmed().isEmpty(); });
    });
    return rows;
}

// A block of several lines, one of them with several texts: the widest line gives the columns.
ContentsItem blockTable(const QList<Controls>& lines, const ReportRecords& records)
{
    // Of several lines with equally many texts the topmost gives the columns, as max_element
    // returns the first maximum.
    const auto widest = std::max_element(lines.begin(), lines.end(), [](const Controls& a, const Controls& b) {
        return a.size() < b.size();
    });
    const Controls columns = *widest;
    ContentsItem item;
    item.kind = ContentsItem::Kind::Table;
    ContentsTable& table = item.table;
    for (const LayoutControl* c : columns)
        table.rightAligned.append(bool(c->alignment & Qt::AlignRight));
    // Leading lines with a single text become the caption. The caller makes sure that some line
    // has at least two texts, so this stops at the latest at the widest line and `first` stays a
    // valid index.
    int first = 0;
    while (first < lines.size() && lines[first].size() == 1) {
        const QString text = cellText(*lines[first].first(), records, -1);
        if (!text.isEmpty())
            table.caption.append(text);
        ++first;
    }
    for (int i = first; i < lines.size(); ++i) {
        const QList<QStringList> rows = tableRows(lines[i], columns, records);
        // Only the first row of the first line after the caption is the heading row. Further rows
        // of that same line, such as a list printed under its heading within one label, are
        // already data. If that line prints nothing, the table has no headings and the following
        // lines are all rows.
        if (i == first && !rows.isEmpty()) {
            table.headings = rows.first();
            table.rows += rows.mid(1);
        } else {
            table.rows += rows;
        }
    }
    return item;
}

// For a box, the area stays that of the merged box even when labels below it are added, so the
// order of blocks follows the boxes. For texts outside any box it is the union of one line's
// controls.
struct Block
{
    QRect area;
    Controls controls;
};

// The blocks of a section's texts (those not `taken` elsewhere), by top, then left.
QList<Block> blocksOf(const LayoutSection& section, const Controls& taken)
{
    QList<QRect> boxes;
    for (const LayoutControl& c : section.controls)
        if (c.kind == ControlKind::FilledBox || c.kind == ControlKind::OutlinedBox)
            boxes.append(areaOf(c));
    // The scan starts again after every merge, because the united box may now touch one that was
    // already passed over. Each merge removes a box, so the loop ends, and no two remaining boxes
    // overlap. A gap of 29 twips joins two boxes and a gap of 30 does not.
    for (bool merged = true; merged;) {
        merged = false;
        for (int i = 0; i < boxes.size() && !merged; ++i)
            for (int j = i + 1; j < boxes.size() && !merged; ++j)
                if (boxes[i].adjusted(-touchingTwips, -touchingTwips, touchingTwips, touchingTwips)
                        .intersects(boxes[j])) {
                    boxes[i] = boxes[i].united(boxes[j]);
                    boxes.removeAt(j);
                    merged = true;
                }
    }
    QList<Block> blocks;
    for (const QRect& box : boxes)
        blocks.append(Block{box, {}});
    const int boxCount = int(blocks.size());
    Controls free;
    for (const LayoutControl* c : textControls(section)) {
        if (taken.contains(c))
            continue;
        // The centre decides, so a label that sticks out of its box a little still belongs to it.
        // The merged boxes do not overlap, so at most one can contain the point.
        const QPoint centre = areaOf(*c).center();
        int home = -1;
        for (int b = 0; b < boxCount && home < 0; ++b)
            if (blocks[b].area.contains(centre))
                home = b;
        for (int b = 0; b < boxCount && home < 0; ++b) {
            const QRect& box = blocks[b].area;
            // The lower edge is top plus height because QRect::bottom() lies one unit higher. For
            // a box that ends at 1000, a label whose top is between 970 and 1400 counts as under
            // it, provided the two also overlap horizontally.
            const int gap = c->top - (box.top() + box.height());
            const bool under = gap >= -touchingTwips && gap <= underBoxTwips;
            const bool beside = box.left() < rightOf(*c) && c->left < box.left() + box.width();
            if (under && beside
                && (home < 0 || box.top() + box.height() > blocks[home].area.top() + blocks[home].area.height()))
                home = b;
        }
        if (home >= 0)
            blocks[home].controls.append(c);
        else
            free.append(c);
    }
    // Each free line becomes a block of its own. As a table needs two lines, texts outside the
    // boxes always come out as plain lines.
    for (const Controls& line : linesOf(free)) {
        QRect area;
        for (const LayoutControl* c : line)
            area = area.united(areaOf(*c));
        blocks.append(Block{area, line});
    }
    // Boxes without texts are mere decoration. Removing them also guarantees that every returned
    // block has at least one line, which appendBlocks relies on when it dereferences the widest
    // line.
    blocks.removeIf([](const Block& b) { return b.controls.isEmpty(); });
    std::stable_sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) {
        return a.area.top() != b.area.top() ? a.area.top() < b.area.top() : a.area.left() < b.area.left();
    });
    return blocks;
}

// Adds one section's blocks to the items; a role the layout does not have adds nothing. Texts are
// read with record -1 here, as these sections are not tied to a row of the detail.
void appendBlocks(QList<ContentsItem>& items, const ReportLayout& layout, SectionRole role,
                  const ReportRecords& records, const Controls& taken)
{
    const int s = layout.sectionIndex(role);
    if (s < 0)
        return;
    for (const Block& block : blocksOf(layout.sections[s], taken)) {
        const QList<Controls> lines = linesOf(block.controls);
        const qsizetype widest =
            std::max_element(lines.begin(), lines.end(), [](const Controls& a, const Controls& b) {
                return a.size() < b.size();
            })->size();
        // Both conditions are needed for a grid: a single line has no rows under its headings, and
        // lines of one text each have no columns.
        if (lines.size() >= 2 && widest >= 2) {
            items.append(blockTable(lines, records));
            continue;
        }
        for (const Controls& line : lines) {
            ContentsItem item = lineItem(line, records, -1);
            if (!item.line.cells.isEmpty())
                items.append(item);
        }
    }
}

// The detail's table and the heading row it takes from the section above it.
struct DetailTable
{
    // Alignments are filled for every column even without headings, because the column count is
    // taken from them. `headingSection` matters only while `headingRow` is not empty.
    ContentsTable table;
    Controls headingRow;
    SectionRole headingSection = SectionRole::PageHeader;
};

// Pairs the fields of a one-line detail with the labels above them and reads one row per record.
// Without records the table still has its headings.
DetailTable detailTable(const ReportLayout& layout, const Controls& fields, const ReportRecords& records)
{
    DetailTable detail;
    Controls columns = fields;
    std::stable_sort(columns.begin(), columns.end(),
                     [](const LayoutControl* a, const LayoutControl* b) { return a->left < b->left; });
    ContentsTable& table = detail.table;
    for (const LayoutControl* c : columns)
        table.rightAligned.append(bool(c->alignment & Qt::AlignRight));

    // The first of the two sections that has texts settles the matter, whether or not its last
    // line pairs with a field; the report header is looked at only when the page header has no
    // texts.
    for (SectionRole role : {SectionRole::PageHeader, SectionRole::ReportHeader}) {
        const int s = layout.sectionIndex(role);
        const Controls texts = s < 0 ? Controls() : textControls(layout.sections[s]);
        if (texts.isEmpty())
            continue;
        const Controls row = linesOf(texts).last();
        QStringList headings(columns.size());
        QStringList caption;
        bool paired = false;
        // Each label goes to the field it overlaps most, the leftmost on a tie. With fields at
        // 0-1000 and 1000-3000, a label from 800 to 2000 shares 200 and 1000 twips and heads the
        // second. A label over no field is collected for the caption.
        for (const LayoutControl* h : row) {
            int best = -1;
            int bestOverlap = 0;
            for (int i = 0; i < columns.size(); ++i) {
                const int shared = overlap(*h, columns[i]->left, rightOf(*columns[i]));
                if (shared > bestOverlap) {
                    best = i;
                    bestOverlap = shared;
                }
            }
            const QString text = cellText(*h, records, -1);
            if (best < 0) {
                if (!text.isEmpty())
                    caption.append(text);
                continue;
            }
            paired = true;
            QString& heading = headings[best];
            heading = heading.isEmpty() ? text : heading + QLatin1Char(' ') + text;
        }
        // When no label stands over a field, nothing is taken: the row stays out of `headingRow`
        // and is printed with its own section, and the caption gathered here is dropped so that it
        // does not appear twice.
        if (paired) {
            table.headings = headings;
            table.caption = caption;
            detail.headingRow = row;
            detail.headingSection = role;
        }
        break;
    }
    for (int r = 0; r < records.rows.size(); ++r) {
        QStringList cells;
        for (const LayoutControl* c : columns)
            cells.append(cellText(*c, records, r));
        table.rows.append(cells);
    }
    return detail;
}

// A detail with labels of its own, or on several lines, reads as a card per record.
bool isCard(const Controls& fields)
{
    if (linesOf(fields).size() > 1)
        return true;
    return std::any_of(fields.begin(), fields.end(), [](const LayoutControl* c) { return c->kind == ControlKind::Label; });
}

} // namespace

// A detail without texts adds no item at all. Otherwise it is either a card, written as lines for
// each record, or one table for all records.
ReportContents reportContents(const ReportLayout& layout, const ReportRecords& records, const QString& caption)
{
    ReportContents contents;
    contents.caption = caption;
    const int detail = layout.sectionIndex(SectionRole::Detail);
    const Controls fields = detail < 0 ? Controls() : textControls(layout.sections[detail]);
    const bool card = !fields.isEmpty() && isCard(fields);
    DetailTable table;
    if (!fields.isEmpty() && !card)
        table = detailTable(layout, fields, records);
    // Must be used after detailTable has run, as it hands each header the controls that already
    // serve as table headings, so they are not printed a second time.
    const auto takenBy = [&](SectionRole role) { return table.headingSection == role ? table.headingRow : Controls(); };

    appendBlocks(contents.items, layout, SectionRole::ReportHeader, records, takenBy(SectionRole::ReportHeader));
    appendBlocks(contents.items, layout, SectionRole::PageHeader, records, takenBy(SectionRole::PageHeader));
    if (card) {
        for (int r = 0; r < records.rows.size(); ++r) {
            // An item without cells is the blank line between two cards; none comes before the
            // first.
            if (r > 0)
                contents.items.append(ContentsItem{});
            for (const Controls& line : linesOf(fields)) {
                ContentsItem item = lineItem(line, records, r);
                if (!item.line.cells.isEmpty())
                    contents.items.append(item);
            }
        }
    } else if (!fields.isEmpty()) {
        ContentsItem item;
        item.kind = ContentsItem::Kind::Table;
        item.table = table.table;
        contents.items.append(item);
    }
    appendBlocks(contents.items, layout, SectionRole::ReportFooter, records, {});
    appendBlocks(contents.items, layout, SectionRole::PageFooter, records, {});
    return contents;
}

namespace {

// Needs at least one cell. A line with several cells must stay one line of output, so there line
// breaks become blanks.
void appendTextLine(QStringList& out, const ContentsLine& line)
{
    if (line.cells.size() == 1) {
        // One text alone keeps its own lines, each at its column.
        for (const QString& part : line.cells.first().split(QLatin1Char('\n')))
            out.append(QString(line.columns.first(), QLatin1Char(' ')) + part);
        return;
    }
    QString text;
    for (int i = 0; i < line.cells.size(); ++i) {
        QString cell = line.cells[i];
        cell.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // A text starts at its own column, or one blank after the previous text if that reaches
        // too far. With columns 0 and 10 and a first text of 12 characters, the second starts at
        // 13; nothing is cut or overwritten.
        const int after = text.isEmpty() ? 0 : int(text.size()) + 1;
        text = text.leftJustified(std::max(line.columns[i], after), QLatin1Char(' ')) + cell;
    }
    out.append(text);
}

void appendTextTable(QStringList& out, const ContentsTable& table)
{
    // A blank line sets the table off, unless it opens the output or a blank line is already
    // there. As each table also ends with one, two tables in a row are separated by a single blank
    // line.
    if (!out.isEmpty() && !out.last().isEmpty())
        out.append(QString());
    out += table.caption;
    const int columns = table.columnCount();
    QList<int> widths(columns, 0);
    QList<QStringList> all;
    if (!table.headings.isEmpty())
        all.append(table.headings);
    all += table.rows;
    // Headings count towards the widths like any row, while the caption does not, so a long
    // caption cannot stretch the first column.
    for (const QStringList& row : all)
        for (int c = 0; c < columns && c < row.size(); ++c)
            widths[c] = std::max(widths[c], int(row[c].size()));
    for (const QStringList& row : all) {
        QString text;
        for (int c = 0; c < columns; ++c) {
            const QString cell = row.value(c);
            if (c > 0)
                text += QStringLiteral("  ");
            // Each cell is padded to its column's width, with two blanks between columns. For
            // widths 4 and 6, "ab" and a right-aligned "7" give "ab", four blanks, five more
            // blanks and "7". Cells hold no line breaks at this point, or the columns would fall
            // apart.
            text += table.rightAligned[c] ? cell.rightJustified(widths[c], QLatin1Char(' '))
                                          : cell.leftJustified(widths[c], QLatin1Char(' '));
        }
        // Padding after the last filled cell is taken off again, along with any blanks the text
        // itself ends in.
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        out.append(text);
    }
    out.append(QString());
}

// All three values go into one arg() call, which fills the places in a single pass. With chained
// calls, a cell text that contains "%1" would itself be taken for a place to fill.
QString htmlCell(const char* tag, const QString& text, bool right)
{
    QString escaped = text.toHtmlEscaped();
    return QStringLiteral("<%1%2>%3</%1>")
        .arg(QLatin1String(tag), right ? QStringLiteral(" class=\"r\"") : QString(), escaped);
}

} // namespace

QString contentsText(const ReportContents& contents)
{
    QStringList lines;
    for (const ContentsItem& item : contents.items) {
        if (item.kind == ContentsItem::Kind::Table)
            appendTextTable(lines, item.table);
        else if (item.line.cells.isEmpty())
            lines.append(QString());
        else
            appendTextLine(lines, item.line);
    }
    // Removes the blank line that a closing table leaves. Every remaining line then ends with a
    // line break, and a report without any output gives an empty string.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    return text;
}

QString contentsHtml(const ReportContents& contents)
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n<title>")
                   + contents.caption.toHtmlEscaped()
                   + QStringLiteral("</title>\n<style>\n"
                                    "p, td, th, caption { white-space: pre-wrap; }\n"
                                    "table { border-collapse: collapse; margin: 0.5em 0; }\n"
                                    "td, th { border: 1px solid #808080; padding: 1px 6px; text-align: left; }\n"
                                    ".r { text-align: right; }\n"
                                    "caption { text-align: left; font-weight: bold; }\n"
                                    "</style>\n</head>\n<body>\n");
    for (const ContentsItem& item : contents.items) {
        if (item.kind == ContentsItem::Kind::Line) {
            if (item.line.cells.isEmpty()) {
                html += QStringLiteral("<br/>\n");
                continue;
            }
            // Escaping comes before the line breaks are replaced, otherwise the inserted tags
            // would be escaped too. The character columns are not used here; the texts are joined
            // by one blank.
            QString text = item.line.cells.join(QLatin1Char(' ')).toHtmlEscaped();
            text.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
            const QLatin1String tag(item.line.title ? "h1" : "p");
            html += QStringLiteral("<%1>%2</%1>\n").arg(tag, text);
            continue;
        }
        const ContentsTable& table = item.table;
        html += QStringLiteral("<table>\n");
        if (!table.caption.isEmpty()) {
            // Each caption line is escaped by itself, so the breaks put between them stay markup.
            QStringList caption;
            for (const QString& line : table.caption)
                caption.append(line.toHtmlEscaped());
            html += QStringLiteral("<caption>") + caption.join(QStringLiteral("<br/>")) + QStringLiteral("</caption>\n");
        }
        if (!table.headings.isEmpty()) {
            html += QStringLiteral("<tr>");
            // Cells are counted by the table's columns and not by the row's length; value() gives
            // an empty text past the end, so a short row still gets all its cells.
            for (int c = 0; c < table.columnCount(); ++c)
                html += htmlCell("th", table.headings.value(c), table.rightAligned[c]);
            html += QStringLiteral("</tr>\n");
        }
        for (const QStringList& row : table.rows) {
            html += QStringLiteral("<tr>");
            for (int c = 0; c < table.columnCount(); ++c)
                html += htmlCell("td", row.value(c), table.rightAligned[c]);
            html += QStringLiteral("</tr>\n");
        }
        html += QStringLiteral("</table>\n");
    }
    html += QStringLiteral("</body>\n</html>\n");
    return html;
}
