#pragma once

#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QString>
#include <QTextBlock>

#include <limits>
#include <map>
#include <memory>

// A plain-text view that keeps each visible line block painted in a pixmap of its own and
// paints a block again only when its text, formats or selection changed, and then only the
// characters that changed where nothing else on the line moved. A key typed into a long text
// then costs the few characters it touched, a scroll moves what stays in view and paints only
// the lines that come into it, and a full repaint costs a copy of pixmaps, not a new drawing of
// every glyph in view. A line keeps its picture from before the
// highlight came onto it and shows it again when the highlight leaves it unchanged; text that
// needs no shaping is laid out without it in a fixed-pitch font. Its layout remembers each
// line's measure until the line or the width changes, for the view measures every line from
// the top of the view down to the caret several times a key. It paints what QPlainTextEdit
// paints for its plain use here (no block backgrounds, no placeholder, no overwrite cursor).
//
// Marks are formats drawn over single characters without a change to the document (the next
// character to type in bold and underlined, a pacing highlight): a line with a mark on it is
// laid out again with it and painted as the document would be with that format merged in,
// while the document, its layout and every other line stay as they were.
class LineCacheTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit LineCacheTextEdit(QWidget* parent = nullptr);

    // Drops every painted line, for a change the document does not report (its margin).
    void clearLineCache()
    {
        m_lines.clear();
        m_markedLayouts.clear();
    }

    // The marks drawn from now on, each a character (start and length 1, in document positions)
    // and the format merged over the document's there; later marks are merged over earlier
    // ones on one character. False, and the marks as they were, when a mark would move the
    // document's lines (a proportional font whose bold glyphs break a wrapped line elsewhere):
    // such a mark must go into the document.
    bool setMarks(const QList<QTextLayout::FormatRange>& marks);
    const QList<QTextLayout::FormatRange>& marks() const { return m_marks; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Characters of a line changed since it was painted, in the block's positions.
    static constexpr int toLineEnd = std::numeric_limits<int>::max();
    struct ChangedRange
    {
        int from = toLineEnd;
        int to = 0;  // one past the last changed; toLineEnd: up to the end of the line
        bool empty() const { return to <= from; }
        void add(int start, int end)
        {
            from = qMin(from, start);
            to = qMax(to, end);
        }
    };
    struct PaintedLine
    {
        QPixmap pixmap;
        QList<qint64> key;  // what was painted: geometry and pen
        QList<QTextLayout::FormatRange> selections;  // the selections painted
        ChangedRange changed;  // text or formats changed since
        qreal textWidth = -1;  // width of the text painted, when on one line
        int width = 0;  // the picture's size, rows above and below not counted
        int height = 0;
        int pad = 0;  // rows above and below the line
        // What the picture shows while the line has no selection: its text and formats.
        QString text;
        QList<QTextLayout::FormatRange> formats;
        // The picture as it was when a selection came onto the line, and what it showed: when
        // the selection leaves and the text and formats are those again, it is shown as it was.
        QPixmap unselected;
        QString unselectedText;
        QList<QTextLayout::FormatRange> unselectedFormats;
    };

    void contentsChanged(int from, int charsRemoved, int charsAdded);
    void markChanged(int blockNumber, int from, int to);
    void watchDocument();
    int overflowRoom();
    qreal sideRoom();
    static void keepShapes(QTextBlock block, const QTextBlock& last);
    static bool placedOneByOne(const QString& text);
    static bool needsNoShaping(QChar c);
    void noteShaping(int from, int charsAdded);
    void applyShaping();
    QList<QTextLayout::FormatRange> formatsOf(const QTextBlock& block) const;
    void remember(PaintedLine& line, const QTextBlock& block, const QList<QTextLayout::FormatRange>& selections) const;
    // The marks that fall in a block, in the block's own positions.
    QList<QTextLayout::FormatRange> marksIn(const QTextBlock& block) const;
    // The layout a block is painted from: its own, or with its marks laid out in (null when
    // they would move its lines).
    const QTextLayout* layoutOf(const QTextBlock& block);
    std::unique_ptr<QTextLayout> layoutWithMarks(const QTextBlock& block,
                                                 const QList<QTextLayout::FormatRange>& marks) const;
    void repaintMarkedLines(const QList<QTextLayout::FormatRange>& marks);
    // A selection coming onto or leaving a painted line, done from what the line had; false
    // where the whole line must be drawn for it.
    bool selectionArrives(PaintedLine& line, const QTextLayout& layout, const QPointF& origin);
    bool selectionLeaves(PaintedLine& line, const QTextBlock& block, int width) const;
    const PaintedLine& paintedBlock(const QTextBlock& block, const QRectF& rect,
                                const QList<QTextLayout::FormatRange>& selections, const QColor& pen);
    // Paints again only the changed characters of a painted line, where nothing else moved.
    bool repaintPart(PaintedLine& line, const QTextBlock& block, const QPointF& origin,
                     const QList<QTextLayout::FormatRange>& selections, const QColor& pen,
                     const ChangedRange& changed, int width);

    std::map<int, PaintedLine> m_lines;  // by block number
    QList<QTextLayout::FormatRange> m_marks;
    struct MarkedLayout
    {
        QList<QTextLayout::FormatRange> marks;  // in the block's positions
        std::unique_ptr<QTextLayout> layout;
    };
    std::map<int, MarkedLayout> m_markedLayouts;  // by block number, for the lines with marks
    int m_blockCount = 0;
    QFont m_overflowFont;  // the font m_overflowRoom was measured for
    int m_overflowRoom = 0;
    qreal m_sideRoom = 0;  // beyond its place a glyph may reach sideways
    int m_linesPainted = 0;  // lines drawn anew, whole or in part, in the current paint
    int m_lastShown = -1;  // the last line in view at the last paint
    QTextDocument* m_watched = nullptr;
    bool m_shapingFree = true;  // the text holds only characters that need no shaping
};
