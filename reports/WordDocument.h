#pragma once

#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <optional>

// A small word-processor document kept in memory: paragraphs of formatted runs and tables of
// paragraphs, with a caret and a selection that behave as a word processor's do for the few
// moves the report writer makes (typing, new paragraph, moving down a line, selecting a table,
// a row, a column or a cell). clsWord drives it; OdtPackage writes it out.
namespace word {

struct CharFormat
{
    QString font = QStringLiteral("Times New Roman");
    double size = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;

    bool operator==(const CharFormat&) const = default;
};

enum class Alignment { Left, Center, Right, Justify };

struct Run
{
    QString text;
    CharFormat format;
};

struct Paragraph
{
    QList<Run> runs;
    // What text typed at the end of the paragraph takes (a word processor's paragraph mark).
    CharFormat mark;
    Alignment alignment = Alignment::Left;
    double spaceBefore = 0; // points
    bool ruleAbove = false;

    QString text() const;
};

// The six border lines of a table, in the order top, left, bottom, right, inner horizontal,
// inner vertical.
enum Border { Top, Left, Bottom, Right, InsideHorizontal, InsideVertical, BorderCount };

struct Cell
{
    QList<Paragraph> paragraphs{Paragraph{}};
};

struct Row
{
    QList<Cell> cells;
    bool shaded = false;
};

struct Table
{
    QList<Row> rows;
    QList<double> columnWidths; // points; 0 = an equal share of what is left
    std::array<bool, BorderCount> borders{};

    int columnCount() const { return rows.isEmpty() ? 0 : static_cast<int>(rows.first().cells.size()); }
};

// One block of the main text: a paragraph or a table.
struct Block
{
    std::optional<Paragraph> paragraph;
    std::shared_ptr<Table> table;
};

// Where the caret stands: in a paragraph of the main text, or in a paragraph of a table cell.
struct Caret
{
    int block = 0;      // index into Document::body
    int row = -1;       // -1: the block is a paragraph of the main text
    int column = -1;
    int paragraph = 0;  // index inside the cell
    int run = 0;        // runs before the caret
};

class Document
{
public:
    Document();

    // --- Page ---------------------------------------------------------------------------
    bool landscape = false;
    std::optional<Paragraph> footer;

    // --- Content --------------------------------------------------------------------------
    QList<Block> body;

    // --- Caret and selection ----------------------------------------------------------------
    // Types text at the caret (a selection collapses to its start first); a carriage return
    // (alone or followed by a line feed) starts a new paragraph.
    void typeText(const QString& text);
    // A paragraph break at the caret: the new paragraph takes the current one's format.
    void typeParagraph();
    // Moves the caret down `lines` lines: inside the main text to the following paragraphs,
    // from a table's last row to the paragraph below the table, from another row to the cell
    // below.
    void moveDown(int lines);

    // Adds a table of rows × columns at the caret (below a paragraph that holds text, in place
    // of an empty one) and returns its number, i.e. the count of tables afterwards.
    int addTable(int rows, int columns);
    int tableCount() const;
    // The table of a number (1-based, in document order), nullptr when there is none.
    Table* table(int number);
    const Table* table(int number) const;
    // Appends a row to a table, the caret going to its first cell; returns the new row number.
    int appendRow(int number);

    // Selections: what the next format change applies to. The caret goes to the selection's
    // first paragraph.
    void selectTable(int number);
    void selectRow(int number, int row);
    void selectColumn(int number, int column);
    void selectCell(int number, int row, int column);
    // The caret at the start of a table's first cell, nothing selected.
    void caretToTableStart(int number);

    // Format of the selection (or, with none, of what is typed next).
    void setFont(const QString& font);
    void setSize(double size);
    void setBold(bool bold);
    void setItalic(bool italic);
    void setUnderline(bool underline);
    void setStrike(bool strike);
    void setAlignment(Alignment alignment);
    void setSpaceBefore(double points);
    CharFormat currentFormat() const { return format_; }

    // Inserts paragraphs at the caret: the first one's runs join the caret's paragraph, the
    // rest follow it (used to insert a file).
    void insertParagraphs(const QList<Paragraph>& paragraphs);

    const Caret& caret() const { return caret_; }

private:
    struct ParagraphRef
    {
        int block;
        int row;
        int column;
        int paragraph;
    };

    Paragraph& paragraphAt(const ParagraphRef& ref);
    Paragraph& caretParagraph();
    QList<Paragraph>& caretContainer();
    int tableBlock(int number) const;
    void placeCaret(const ParagraphRef& ref, bool atEnd);
    void collapseSelection();
    template <class Change>
    void applyCharacters(Change change);
    template <class Change>
    void applyParagraphs(Change change);

    Caret caret_;
    // The format at the caret (what is typed next).
    CharFormat format_;
    // The format last typed or set at a caret, as opposed to one read from a selected cell: the
    // caret carries it into an empty paragraph it moves to.
    CharFormat typing_;
    QList<ParagraphRef> selection_;
};

} // namespace word
