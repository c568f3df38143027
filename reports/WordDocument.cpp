/*
 * Keeps a word-processor document in memory and edits it through a caret and a selection. The body
 * is a list of blocks, each a paragraph or a table, and paragraphs are made of runs of equally
 * formatted text. Typing goes in at the caret with `format_`, while `typing_` remembers the format
 * that moveDown carries into empty paragraphs. The select methods fill `selection_` and put the
 * caret in its first paragraph; the format setters then change the selected paragraphs, or act at
 * the caret when nothing is selected. Tables, rows and columns are numbered from 1 in the calls
 * and from 0 inside.
 */
#include "reports/WordDocument.h"

#include <QRegularExpression>

namespace word {

QString Paragraph::text() const
{
    QString all;
    for (const Run& run : runs)
        all += run.text;
    return all;
}

Document::Document()
{
    body.append(Block{Paragraph{}, nullptr});
}

// --- Navigation ------------------------------------------------------------------------------

Paragraph& Document::paragraphAt(const ParagraphRef& ref)
{
    // A negative row marks a paragraph of the body itself; otherwise the block must be a table and
    // all four indexes must exist.
    Block& block = body[ref.block];
    if (ref.row < 0)
        return *block.paragraph;
    return block.table->rows[ref.row].cells[ref.column].paragraphs[ref.paragraph];
}

Paragraph& Document::caretParagraph()
{
    return paragraphAt({caret_.block, caret_.row, caret_.column, caret_.paragraph});
}

QList<Paragraph>& Document::caretContainer()
{
    return body[caret_.block].table->rows[caret_.row].cells[caret_.column].paragraphs;
}

// The count goes up only at tables: in paragraph, table, paragraph, table, number 2 gives block 3.
// Numbers below 1 or above the count give -1.
int Document::tableBlock(int number) const
{
    int seen = 0;
    for (int i = 0; i < body.size(); ++i) {
        if (body[i].table && ++seen == number)
            return i;
    }
    return -1;
}

// The caret stands between runs, never inside one: run 0 is before the first, runs.size() after
// the last. `format_` is taken from the text there, or from the mark of an empty paragraph.
// `typing_` is left alone, since moveDown still needs its old value after this call.
void Document::placeCaret(const ParagraphRef& ref, bool atEnd)
{
    caret_ = {ref.block, ref.row, ref.column, ref.paragraph, 0};
    Paragraph& paragraph = caretParagraph();
    caret_.run = atEnd ? static_cast<int>(paragraph.runs.size()) : 0;
    if (paragraph.runs.isEmpty())
        format_ = paragraph.mark;
    else if (caret_.run > 0)
        format_ = paragraph.runs[caret_.run - 1].format;
    else
        format_ = paragraph.runs.first().format;
}

void Document::collapseSelection()
{
    selection_.clear();
}

// Each step goes to the next paragraph of the cell, then to the same column one row down, then out
// below the table. At the last paragraph of the body the remaining steps are dropped.
void Document::moveDown(int lines)
{
    collapseSelection();
    for (int i = 0; i < lines; ++i) {
        Block& block = body[caret_.block];
        ParagraphRef next{caret_.block, -1, -1, 0};
        if (caret_.row >= 0) {
            const Table& table = *block.table;
            const int paragraphs =
                static_cast<int>(table.rows[caret_.row].cells[caret_.column].paragraphs.size());
            if (caret_.paragraph + 1 < paragraphs) {
                next = {caret_.block, caret_.row, caret_.column, caret_.paragraph + 1};
            } else if (caret_.row + 1 < table.rows.size()) {
                next = {caret_.block, caret_.row + 1, caret_.column, 0};
            } else {
                // Out of the table: a word processor always keeps a paragraph below a table.
                next = {caret_.block + 1, -1, -1, 0};
                if (next.block >= body.size() || !body[next.block].paragraph) {
                    Paragraph empty;
                    body.insert(next.block, Block{empty, nullptr});
                }
            }
        } else {
            if (caret_.block + 1 >= body.size())
                return; // the last line: nothing below
            // A table is entered at its first cell, whichever column the caret comes from later
            // on.
            next = {caret_.block + 1, body[caret_.block + 1].table ? 0 : -1,
                    body[caret_.block + 1].table ? 0 : -1, 0};
        }
        // Moving into an empty paragraph carries the font and size along (text typed next
        // matches the text typed last); emphasis is the paragraph's own, and a paragraph with
        // text gives all of its own.
        const CharFormat carried = typing_;
        placeCaret(next, false);
        Paragraph& paragraph = caretParagraph();
        // With Arial 10 bold carried into an empty paragraph marked Times 12 regular, the result
        // is Arial 10 regular.
        if (paragraph.runs.isEmpty()) {
            paragraph.mark.font = carried.font;
            paragraph.mark.size = carried.size;
            format_ = paragraph.mark;
        }
        typing_ = format_;
    }
}

// --- Typing -----------------------------------------------------------------------------------

void Document::typeText(const QString& text)
{
    // Selected text is not replaced: typing goes on at the end of the first selected paragraph, in
    // the format found there. The reference is copied first because collapsing empties the list.
    if (!selection_.isEmpty()) {
        const ParagraphRef first = selection_.first();
        collapseSelection();
        placeCaret(first, true);
    }
    // The pair comes first so that it counts as one break; tried after the single characters, it
    // would make two paragraphs.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    const QStringList pieces = text.split(breaks);
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            typeParagraph();
        if (pieces[i].isEmpty())
            continue;
        Paragraph& paragraph = caretParagraph();
        // Text in the same format joins the run before the caret; otherwise a new run goes in and
        // the caret steps past it.
        if (caret_.run > 0 && paragraph.runs[caret_.run - 1].format == format_) {
            paragraph.runs[caret_.run - 1].text += pieces[i];
        } else {
            paragraph.runs.insert(caret_.run, Run{pieces[i], format_});
            ++caret_.run;
        }
        if (caret_.run == paragraph.runs.size())
            paragraph.mark = format_;
    }
    typing_ = format_;
}

// Splits the paragraph at the caret: with runs A, B, C and the caret after A, A stays and B and C
// move to the new paragraph. `current` must not be used after the insert, which can move the
// paragraphs in memory.
void Document::typeParagraph()
{
    collapseSelection();
    Paragraph& current = caretParagraph();
    Paragraph next;
    next.alignment = current.alignment;
    next.spaceBefore = current.spaceBefore;
    next.mark = format_;
    next.runs = current.runs.mid(caret_.run);
    current.runs = current.runs.mid(0, caret_.run);
    current.mark = format_;
    if (caret_.row < 0) {
        body.insert(caret_.block + 1, Block{next, nullptr});
        caret_ = {caret_.block + 1, -1, -1, 0, 0};
    } else {
        caretContainer().insert(caret_.paragraph + 1, next);
        ++caret_.paragraph;
        caret_.run = 0;
    }
}

void Document::insertParagraphs(const QList<Paragraph>& paragraphs)
{
    // The runs typed below overwrite `format_`, so the format in force before is put back at the
    // end.
    const CharFormat kept = format_;
    for (int i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            typeParagraph();
        caretParagraph().alignment = paragraphs[i].alignment;
        for (const Run& run : paragraphs[i].runs) {
            format_ = run.format;
            typeText(run.text);
        }
    }
    format_ = kept;
}

// --- Tables -----------------------------------------------------------------------------------

int Document::addTable(int rows, int columns)
{
    collapseSelection();
    auto table = std::make_shared<Table>();
    table->borders.fill(true);
    Cell cell;
    cell.paragraphs.first().mark = format_;
    // At least one row and one cell are made, which the caret placement below and appendRow's use
    // of the last row depend on.
    for (int r = 0; r < std::max(rows, 1); ++r) {
        Row row;
        for (int c = 0; c < std::max(columns, 1); ++c)
            row.cells.append(cell);
        table->rows.append(row);
    }
    int at = caret_.block;
    // An empty body paragraph is pushed down and serves as the paragraph below the table. After a
    // paragraph with text, the new empty one goes in first and the table then takes its index,
    // giving text, table, empty.
    const bool inEmptyParagraph = caret_.row < 0 && caretParagraph().runs.isEmpty();
    if (!inEmptyParagraph) {
        // Below the paragraph with text (or below the table the caret is in), with an empty
        // paragraph after it to go on typing in.
        at = caret_.block + 1;
        Paragraph empty;
        empty.mark = format_;
        body.insert(at, Block{empty, nullptr});
    }
    body.insert(at, Block{std::nullopt, table});
    placeCaret({at, 0, 0, 0}, false);
    return tableCount();
}

int Document::tableCount() const
{
    int count = 0;
    for (const Block& block : body)
        count += block.table ? 1 : 0;
    return count;
}

// The pointer belongs to the document. Numbers follow the order in the body, so a table added
// above shifts those below it.
Table* Document::table(int number)
{
    const int block = tableBlock(number);
    return block < 0 ? nullptr : body[block].table.get();
}

const Table* Document::table(int number) const
{
    const int block = tableBlock(number);
    return block < 0 ? nullptr : body[block].table.get();
}

// Takes over the last row's shading and each cell's closing text format, alignment and spacing,
// but no text. The row count returned is also the new row's number for selectRow; 0 means no such
// table.
int Document::appendRow(int number)
{
    const int block = tableBlock(number);
    if (block < 0)
        return 0;
    Table& t = *body[block].table;
    Row row;
    row.shaded = t.rows.last().shaded;
    for (const Cell& last : t.rows.last().cells) {
        Cell cell;
        const Paragraph& lastParagraph = last.paragraphs.last();
        cell.paragraphs.first().mark = lastParagraph.runs.isEmpty()
                                           ? lastParagraph.mark
                                           : lastParagraph.runs.last().format;
        cell.paragraphs.first().alignment = lastParagraph.alignment;
        cell.paragraphs.first().spaceBefore = lastParagraph.spaceBefore;
        row.cells.append(cell);
    }
    t.rows.append(row);
    collapseSelection();
    placeCaret({block, static_cast<int>(t.rows.size()) - 1, 0, 0}, false);
    return static_cast<int>(t.rows.size());
}

// --- Selections -------------------------------------------------------------------------------

void Document::selectTable(int number)
{
    const int block = tableBlock(number);
    if (block < 0)
        return;
    const Table& t = *body[block].table;
    selection_.clear();
    for (int r = 0; r < t.rows.size(); ++r)
        for (int c = 0; c < t.rows[r].cells.size(); ++c)
            for (int p = 0; p < t.rows[r].cells[c].paragraphs.size(); ++p)
                selection_.append({block, r, c, p});
    placeCaret(selection_.first(), true);
}

void Document::selectRow(int number, int row)
{
    const int block = tableBlock(number);
    // A number out of range leaves both the selection and the caret as they were.
    if (block < 0 || row < 1 || row > body[block].table->rows.size())
        return;
    const Row& r = body[block].table->rows[row - 1];
    selection_.clear();
    for (int c = 0; c < r.cells.size(); ++c)
        for (int p = 0; p < r.cells[c].paragraphs.size(); ++p)
            selection_.append({block, row - 1, c, p});
    placeCaret(selection_.first(), true);
}

void Document::selectColumn(int number, int column)
{
    const int block = tableBlock(number);
    if (block < 0)
        return;
    const Table& t = *body[block].table;
    selection_.clear();
    for (int r = 0; r < t.rows.size(); ++r) {
        // Rows too short for the column are skipped. If none has it, the selection ends up empty
        // and the caret stays put.
        if (column < 1 || column > t.rows[r].cells.size())
            continue;
        for (int p = 0; p < t.rows[r].cells[column - 1].paragraphs.size(); ++p)
            selection_.append({block, r, column - 1, p});
    }
    if (!selection_.isEmpty())
        placeCaret(selection_.first(), true);
}

void Document::selectCell(int number, int row, int column)
{
    const int block = tableBlock(number);
    if (block < 0)
        return;
    const Table& t = *body[block].table;
    if (row < 1 || row > t.rows.size() || column < 1 || column > t.rows[row - 1].cells.size())
        return;
    selection_.clear();
    for (int p = 0; p < t.rows[row - 1].cells[column - 1].paragraphs.size(); ++p)
        selection_.append({block, row - 1, column - 1, p});
    placeCaret(selection_.first(), true);
}

void Document::caretToTableStart(int number)
{
    const int block = tableBlock(number);
    if (block < 0)
        return;
    collapseSelection();
    placeCaret({block, 0, 0, 0}, false);
    // Makes a following moveDown carry this cell's font, which the select methods do not do.
    typing_ = format_;
}

// --- Formats ----------------------------------------------------------------------------------

template <class Change>
void Document::applyCharacters(Change change)
{
    // Without a selection, existing runs keep their format and only text typed next is affected;
    // the mark follows when the caret is at the paragraph's end.
    if (selection_.isEmpty()) {
        change(format_);
        change(typing_);
        Paragraph& paragraph = caretParagraph();
        if (caret_.run == paragraph.runs.size())
            change(paragraph.mark);
        return;
    }
    // `change` sets a single property, so runs that differ in others, such as one bold word, keep
    // those differences.
    for (const ParagraphRef& ref : selection_) {
        Paragraph& paragraph = paragraphAt(ref);
        for (Run& run : paragraph.runs)
            change(run.format);
        change(paragraph.mark);
    }
    change(format_);
}

template <class Change>
void Document::applyParagraphs(Change change)
{
    if (selection_.isEmpty()) {
        change(caretParagraph());
        return;
    }
    for (const ParagraphRef& ref : selection_)
        change(paragraphAt(ref));
}

void Document::setFont(const QString& font)
{
    applyCharacters([&](CharFormat& f) { f.font = font; });
}

void Document::setSize(double size)
{
    applyCharacters([&](CharFormat& f) { f.size = size; });
}

void Document::setBold(bool bold)
{
    applyCharacters([&](CharFormat& f) { f.bold = bold; });
}

void Document::setItalic(bool italic)
{
    applyCharacters([&](CharFormat& f) { f.italic = italic; });
}

void Document::setUnderline(bool underline)
{
    applyCharacters([&](CharFormat& f) { f.underline = underline; });
}

void Document::setStrike(bool strike)
{
    applyCharacters([&](CharFormat& f) { f.strike = strike; });
}

void Document::setAlignment(Alignment alignment)
{
    applyParagraphs([&](Paragraph& p) { p.alignment = alignment; });
}

// typeParagraph and appendRow copy this value, so it carries on into the paragraphs and rows made
// from this one until it is set again.
void Document::setSpaceBefore(double points)
{
    applyParagraphs([&](Paragraph& p) { p.spaceBefore = points; });
}

} // namespace word
