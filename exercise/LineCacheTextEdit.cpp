#include "exercise/LineCacheTextEdit.h"

#include "widgets/OwnPlaceCharacters.h"
#include "widgets/SteadyScrollBar.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace {

// The selections that fall in a block, in the block's own positions.
QList<QTextLayout::FormatRange> selectionsIn(const QTextBlock& block,
                                             const QAbstractTextDocumentLayout::PaintContext& context)
{
    QList<QTextLayout::FormatRange> selections;
    const int blockStart = block.position();
    const int blockLength = block.length();
    for (const QAbstractTextDocumentLayout::Selection& range : context.selections) {
        const int start = range.cursor.selectionStart() - blockStart;
        const int end = range.cursor.selectionEnd() - blockStart;
        if (start < blockLength && end > 0 && end > start) {
            QTextLayout::FormatRange o;
            o.start = start;
            o.length = end - start;
            o.format = range.format;
            selections.append(o);
        } else if (!range.cursor.hasSelection()
                   && range.format.hasProperty(QTextFormat::FullWidthSelection)
                   && block.contains(range.cursor.position())) {
            const QTextLine line = block.layout()->lineForTextPosition(range.cursor.position() - blockStart);
            QTextLayout::FormatRange o;
            o.start = line.textStart();
            o.length = line.textLength();
            if (o.start + o.length == blockLength - 1)
                ++o.length;
            o.format = range.format;
            selections.append(o);
        }
    }
    return selections;
}


// The plain-text layout, told about a change in terms that keep its repaint to the lines
// that changed. Told as it comes, it repaints the whole view for a format change that ends
// on a line end (the highlight moving onto or over one) and for a line added at the end of
// the text (Enter typed at the end), which then costs as much as a repaint of every line.
//
// It also remembers each line's bounding rectangle until the text, its layout or the width
// changes: the view measures every line from the top of the view to the one it asks about,
// several times a key, and a line's own measure walks its layout.
class LineUpdateLayout final : public QPlainTextDocumentLayout
{
public:
    explicit LineUpdateLayout(QTextDocument* document) : QPlainTextDocumentLayout(document)
    {
        // Told before the layout hears of a change too; a relayout (a new width) comes as an
        // update of the whole.
        connect(document, &QTextDocument::contentsChange, this,
                [this](int from, int, int charsAdded) { forgetChanged(from, charsAdded); });
        connect(this, &QAbstractTextDocumentLayout::update, this, [this] { forgetRects(); });
    }

    QRectF blockBoundingRect(const QTextBlock& block) const override
    {
        // While the layout takes in a change it compares a changed line's measure before and
        // after laying it out again: those lines are measured afresh then, and not remembered.
        const int index = block.isValid() ? block.fragmentIndex() : -1;
        if (index < 0 || (m_changing && beingChanged(index)))
            return QPlainTextDocumentLayout::blockBoundingRect(block);
        const auto slot = static_cast<std::size_t>(index);
        if (slot < m_rects.size() && m_rects[slot].generation == m_generation)
            return m_rects[slot].rect;
        const QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
        if (slot >= m_rects.size())
            m_rects.resize(slot + 1);
        m_rects[slot] = {rect, m_generation};
        return rect;
    }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override
    {
        // A change can come while another is taken in (a new font set as a text arrives).
        const ChangeInHand outer{m_changing, m_changedLines, m_changedLinesUncounted};
        listChanged(from, charsRemoved + charsAdded + 1);
        m_changing = true;
        changeLayout(from, charsRemoved, charsAdded);
        m_changing = outer.changing;
        m_changedLines = outer.lines;
        m_changedLinesUncounted = outer.uncounted;
        forgetChanged(from, charsAdded);
    }

private:
    struct ChangeInHand
    {
        bool changing;
        std::vector<int> lines;
        bool uncounted;
    };

    struct KnownRect
    {
        QRectF rect;
        std::uint64_t generation = 0;
    };

    void forgetRects() { ++m_generation; }

    void forget(const QTextBlock& block)
    {
        const auto slot = static_cast<std::size_t>(block.fragmentIndex());
        if (block.isValid() && slot < m_rects.size())
            m_rects[slot].generation = 0;
    }

    bool beingChanged(int index) const
    {
        return m_changedLinesUncounted
               || std::find(m_changedLines.begin(), m_changedLines.end(), index) != m_changedLines.end();
    }

    // The lines a change touches, which the layout lays out again as it takes the change in.
    void listChanged(int from, int length)
    {
        QTextDocument* doc = document();
        m_changedLines.clear();
        m_changedLinesUncounted = false;
        const QTextBlock last = doc->findBlock(from + length);
        for (QTextBlock block = doc->findBlock(from); block.isValid(); block = block.next()) {
            forget(block);
            if (m_changedLines.size() == maxChangedLines) {
                m_changedLinesUncounted = true;
                break;
            }
            m_changedLines.push_back(block.fragmentIndex());
            if (block == last)
                break;
        }
    }

    // The changed lines, new ones among them. A line's measure does not depend on where it
    // stands; the last line's holds the margin below the text, and a line becomes or stops
    // being the last only by a change that reaches it.
    void forgetChanged(int from, int charsAdded)
    {
        QTextDocument* doc = document();
        const QTextBlock last = doc->findBlock(from + charsAdded);
        for (QTextBlock block = doc->findBlock(from); block.isValid(); block = block.next()) {
            forget(block);
            if (block == last)
                break;
        }
    }

    void changeLayout(int from, int charsRemoved, int charsAdded)
    {
        QTextDocument* doc = document();
        const int blockCount = doc->blockCount();
        const QTextBlock first = doc->findBlock(from);
        const QTextBlock last = doc->findBlock(from + charsAdded - 1);
        if (charsRemoved == charsAdded && charsAdded > 0 && blockCount == m_blockCount && first.isValid()
            && last.isValid() && last.blockNumber() - first.blockNumber() < 2) {
            // Formats only, on one line or across one line end (the highlight moving): each
            // line is laid out and repainted on its own. A wider change (a new run's reset
            // of the whole text) is left to the layout, which lays lines out as they show.
            QPlainTextDocumentLayout::documentChanged(first.position(), 0, 1);
            if (last != first)
                QPlainTextDocumentLayout::documentChanged(last.position(), 0, 1);
            return;
        }
        if (blockCount == m_blockCount + 1 && charsRemoved == 0 && charsAdded > 0
            && doc->findBlock(from + charsAdded) == doc->lastBlock()) {
            // A line added at the end: reported up to the new last line, the layout repaints
            // the lines of the change and no others. Enter at the end of a line leaves that
            // line as it was laid out: only the new lines are.
            m_blockCount = blockCount;
            const QTextBlock changed = doc->findBlock(from);
            if (changed.isValid() && from == changed.position() + changed.length() - 1) {
                QPlainTextDocumentLayout::documentChanged(from + 1, 0, charsAdded);
                // Repainted all the same: the caret leaves it.
                emit updateBlock(changed);
            } else
                QPlainTextDocumentLayout::documentChanged(from, 0, charsAdded + 1);
            return;
        }
        m_blockCount = blockCount;
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    }

    int m_blockCount = 1;
    // By the block's fragment index, valid in the generation they were measured in.
    mutable std::vector<KnownRect> m_rects;
    std::uint64_t m_generation = 1;
    bool m_changing = false;
    // The lines of the change the layout is taking in, by fragment index; a wide change (a new
    // text) is not listed line by line, and no line is remembered while it is taken in.
    static constexpr std::size_t maxChangedLines = 8;
    std::vector<int> m_changedLines;
    bool m_changedLinesUncounted = false;
};

} // namespace

LineCacheTextEdit::LineCacheTextEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    auto* lines = new QTextDocument(this);
    lines->setDocumentLayout(new LineUpdateLayout(lines));
    setDocument(lines);
    setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, this));
    setHorizontalScrollBar(new SteadyScrollBar(Qt::Horizontal, this));
    watchDocument();
}

void LineCacheTextEdit::watchDocument()
{
    if (m_watched == document())
        return;
    if (m_watched)
        disconnect(m_watched, nullptr, this, nullptr);
    m_watched = document();
    clearLineCache();
    m_blockCount = m_watched->blockCount();
    keepShapes(m_watched->firstBlock(), m_watched->lastBlock());
    connect(m_watched, &QTextDocument::contentsChange, this, &LineCacheTextEdit::contentsChanged);
    noteShaping(0, m_watched->characterCount() - 1);
}

void LineCacheTextEdit::keepShapes(QTextBlock block, const QTextBlock& last)
{
    // A block's layout otherwise drops its shaped glyphs once laid out, and every caret
    // measure and every repaint of the line shapes its text again.
    for (; block.isValid(); block = block.next()) {
        block.layout()->setCacheEnabled(true);
        if (block == last)
            break;
    }
}

void LineCacheTextEdit::contentsChanged(int from, int charsRemoved, int charsAdded)
{
    m_markedLayouts.clear();
    if (charsAdded > 0)
        noteShaping(from, charsAdded);
    const QTextBlock first = document()->findBlock(from);
    if (!first.isValid()) {
        m_lines.clear();
        return;
    }
    const int firstNumber = first.blockNumber();
    keepShapes(first, document()->findBlock(from + charsAdded));
    // Characters added or removed move what follows them on their line.
    const bool textMoved = charsRemoved != charsAdded;
    if (document()->blockCount() != m_blockCount) {
        // Blocks after an added or removed line end have new numbers: they all go. The first
        // changed from the change on, unless the change only added lines after its end (Enter
        // at the end of a line).
        m_blockCount = document()->blockCount();
        m_lines.erase(m_lines.upper_bound(firstNumber), m_lines.end());
        if (charsRemoved != 0 || from != first.position() + first.length() - 1)
            markChanged(firstNumber, from - first.position(), toLineEnd);
        return;
    }
    const int changeEnd = from + qMax(charsRemoved, charsAdded);
    for (QTextBlock block = first; block.isValid() && block.position() < qMax(changeEnd, from + 1);
         block = block.next()) {
        const int start = qMax(from, block.position()) - block.position();
        const int end = textMoved ? toLineEnd : qMin(changeEnd, block.position() + block.length()) - block.position();
        markChanged(block.blockNumber(), start, end);
    }
}

void LineCacheTextEdit::markChanged(int blockNumber, int from, int to)
{
    const auto line = m_lines.find(blockNumber);
    if (line != m_lines.end())
        line->second.changed.add(from, to);
}

void LineCacheTextEdit::resizeEvent(QResizeEvent* event)
{
    clearLineCache();
    QPlainTextEdit::resizeEvent(event);
}

void LineCacheTextEdit::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        clearLineCache();
        break;
    default:
        break;
    }
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange)
        applyShaping();
}

bool LineCacheTextEdit::needsNoShaping(QChar c)
{
    // The characters typing texts are made of (Windows-1252), but the soft hyphen, which
    // shaping hides. In a fixed-pitch font shaping places each of them in its own cell, as the
    // font alone does, whatever its neighbours.
    static constexpr char16_t windows1252[] = {0x0152, 0x0153, 0x0160, 0x0161, 0x0178, 0x017D, 0x017E, 0x0192,
                                              0x02C6, 0x02DC, 0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C,
                                              0x201D, 0x201E, 0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x2039,
                                              0x203A, 0x20AC, 0x2122};
    const char16_t u = c.unicode();
    if ((u >= 0x20 && u < 0x7F) || u == u'\t' || (u >= 0xA0 && u <= 0xFF && u != 0xAD))
        return true;
    return std::find(std::begin(windows1252), std::end(windows1252), u) != std::end(windows1252);
}

void LineCacheTextEdit::noteShaping(int from, int charsAdded)
{
    QTextDocument* doc = document();
    const bool whole = from == 0 && charsAdded >= doc->characterCount() - 1;
    if (!whole && !m_shapingFree)
        return;
    bool free = true;
    if (charsAdded <= 16 && !whole) {
        for (int i = from; i < from + charsAdded && free; ++i) {
            const QChar c = doc->characterAt(i);
            free = c == QChar::ParagraphSeparator || needsNoShaping(c);
        }
    } else {
        const QTextBlock last = doc->findBlock(from + charsAdded);
        for (QTextBlock block = doc->findBlock(from); block.isValid() && free; block = block.next()) {
            const QString text = block.text();
            free = std::all_of(text.begin(), text.end(), needsNoShaping);
            if (block == last)
                break;
        }
    }
    if (free != m_shapingFree || whole) {
        m_shapingFree = free;
        applyShaping();
    }
}

void LineCacheTextEdit::applyShaping()
{
    // Text that needs no shaping is laid out without it in a fixed-pitch font: the same glyphs
    // in the same places, for a fraction of the work each time a line is laid out again.
    QFont font = this->font();
    if (m_shapingFree && QFontInfo(font).fixedPitch())
        font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    if (document()->defaultFont().styleStrategy() == font.styleStrategy())
        return;
    clearLineCache();
    document()->setDefaultFont(font);
}

const LineCacheTextEdit::PaintedLine& LineCacheTextEdit::paintedBlock(const QTextBlock& block, const QRectF& rect,
                                               const QList<QTextLayout::FormatRange>& selections,
                                               const QColor& pen)
{
    const qreal top = std::floor(rect.top());
    const qreal fraction = rect.top() - top;
    // As high as the text: the last line's extra margin below is background, so the line keeps
    // its picture when a line is added after it.
    const QTextLayout* textLayout = layoutOf(block);
    const qreal textHeight = textLayout->lineCount() > 0
                                 ? qMin(rect.height(), textLayout->lineAt(textLayout->lineCount() - 1).rect().bottom())
                                 : rect.height();
    const int height = qMax(1, static_cast<int>(std::ceil(rect.top() + textHeight - top)));
    const qreal ratio = devicePixelRatioF();
    // As wide as the text and a selected line end; the rest of the row is background.
    bool fullWidth = false;
    for (const QTextLayout::FormatRange& range : selections)
        fullWidth = fullWidth || range.format.hasProperty(QTextFormat::FullWidthSelection);
    int width = viewport()->width();
    if (!fullWidth) {
        qreal right = 0;
        for (int i = 0; i < textLayout->lineCount(); ++i) {
            const QTextLine textLine = textLayout->lineAt(i);
            right = qMax(right, textLine.x() + textLine.naturalTextWidth());
        }
        const int room = 2 * fontMetrics().height();
        width = qMin(width, static_cast<int>(std::ceil(rect.left() + right)) + room);
    }

    const QList<qint64> key{height, qRound64(rect.left() * 64), qRound64(fraction * 256), pen.rgba(),
                            qRound64(ratio * 64), fullWidth};
    const QPointF origin(rect.left(), overflowRoom() + fraction);
    PaintedLine& line = m_lines[block.blockNumber()];
    if (line.key == key && !line.pixmap.isNull()) {
        ChangedRange changed = line.changed;
        if (selections != line.selections) {
            for (const QTextLayout::FormatRange& range : line.selections)
                changed.add(range.start, range.start + range.length);
            for (const QTextLayout::FormatRange& range : selections)
                changed.add(range.start, range.start + range.length);
        }
        if (changed.empty())
            return line;
        ++m_linesPainted;
        if (repaintPart(line, block, origin, selections, pen, changed, width))
            return line;
    } else {
        ++m_linesPainted;
    }

    // Transparent around the glyphs, with room above and below: accents and descenders
    // that reach into the next line show over it as they would drawn directly.
    const int pad = overflowRoom();
    const QSize size = QSize(width, height + 2 * pad) * ratio;
    if (line.pixmap.size() != size)
        line.pixmap = QPixmap(size);
    line.pixmap.setDevicePixelRatio(ratio);
    line.pixmap.fill(Qt::transparent);
    line.key = key;
    line.pad = pad;
    line.width = width;
    line.height = height;
    line.selections = selections;
    line.changed = ChangedRange();
    line.textWidth = textLayout->lineCount() == 1 ? textLayout->lineAt(0).naturalTextWidth() : -1;
    line.unselected = QPixmap();
    remember(line, block, selections);
    QPainter painter(&line.pixmap);
    painter.setPen(pen);
    painter.setBrushOrigin(origin);
    textLayout->draw(&painter, origin, selections, QRectF(0, 0, width, height + 2 * pad));
    return line;
}

bool LineCacheTextEdit::repaintPart(PaintedLine& line, const QTextBlock& block, const QPointF& origin,
                                    const QList<QTextLayout::FormatRange>& selections, const QColor& pen,
                                    const ChangedRange& changed, int width)
{
    const QTextLayout* layout = layoutOf(block);
    if (selections.isEmpty() && !line.selections.isEmpty() && selectionLeaves(line, block, width)) {
        line.selections = selections;
        line.changed = ChangedRange();
        line.textWidth = layout->lineCount() == 1 ? layout->lineAt(0).naturalTextWidth() : -1;
        return true;
    }
    // Only a single line of left-to-right text whose characters each take their own place:
    // there a change moves nothing before it, and nothing after it when the line's width stays.
    if (layout->lineCount() != 1 || line.textWidth < 0 || block.textDirection() != Qt::LeftToRight
        || (layout->textOption().alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignLeft) != 0
        || !placedOneByOne(block.text()))
        return false;
    const QTextLine textLine = layout->lineAt(0);
    const int length = block.length() - 1;
    const bool toEnd = changed.to > length;
    if (!toEnd && textLine.naturalTextWidth() != line.textWidth)
        return false;

    if (width > line.width) {
        // The line grew past its picture: a wider picture, the old one copied in.
        const qreal ratio = line.pixmap.devicePixelRatio();
        QPixmap wider(QSize(width, line.height + 2 * line.pad) * ratio);
        wider.setDevicePixelRatio(ratio);
        wider.fill(Qt::transparent);
        QPainter copy(&wider);
        copy.setCompositionMode(QPainter::CompositionMode_Source);
        copy.drawPixmap(0, 0, line.pixmap);
        copy.end();
        line.pixmap = wider;
        line.width = width;
    }
    // From two characters before the change (a pair drawn as one glyph, a kerning pair) to
    // one after it, with a character's room on each side for glyphs wider than their place.
    const qreal room = sideRoom();
    const qreal left = origin.x() + textLine.cursorToX(qBound(0, changed.from - 2, length)) - room;
    const qreal right = toEnd ? line.width : origin.x() + textLine.cursorToX(qMin(changed.to + 1, length)) + room;
    const int fullHeight = line.height + 2 * line.pad;
    const QRect picture(0, 0, line.width, fullHeight);
    QRegion part(QRect(QPoint(static_cast<int>(std::floor(left)), 0), QPoint(static_cast<int>(std::ceil(right)), fullHeight)));
    if (selections.isEmpty() != line.selections.isEmpty()
        && !(line.selections.isEmpty() && selectionArrives(line, *layout, origin))) {
        // A line with a selection keeps its glyphs inside the text's bounds; without one,
        // accents and descenders reach past them. Where they reach is painted again too.
        const QRectF bounds = layout->boundingRect().translated(origin);
        part += QRect(QPoint(0, 0), QPoint(line.width, static_cast<int>(std::ceil(bounds.top())) + 1));
        part += QRect(QPoint(0, static_cast<int>(std::floor(bounds.bottom())) - 1), QPoint(line.width, fullHeight));
        part += QRect(QPoint(0, 0), QPoint(static_cast<int>(std::ceil(bounds.left())) + 1, fullHeight));
    }
    part &= picture;
    // One drawing of the line, clipped to the changed part: its cost is in walking the glyphs.
    QPainter painter(&line.pixmap);
    painter.setClipRegion(part);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rect : part)
        painter.fillRect(rect, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(pen);
    painter.setBrushOrigin(origin);
    layout->draw(&painter, origin, selections, QRectF(picture));
    line.selections = selections;
    line.changed = ChangedRange();
    line.textWidth = textLine.naturalTextWidth();
    remember(line, block, selections);
    return true;
}

QList<QTextLayout::FormatRange> LineCacheTextEdit::formatsOf(const QTextBlock& block) const
{
    // Neighbouring pieces of one format count as one range, however the document keeps them.
    QList<QTextLayout::FormatRange> formats;
    for (const QTextLayout::FormatRange& range : block.textFormats()) {
        if (!formats.isEmpty() && formats.last().format == range.format
            && formats.last().start + formats.last().length == range.start)
            formats.last().length += range.length;
        else
            formats.append(range);
    }
    // A mark is part of what a line shows.
    formats += marksIn(block);
    return formats;
}

void LineCacheTextEdit::remember(PaintedLine& line, const QTextBlock& block,
                                 const QList<QTextLayout::FormatRange>& selections) const
{
    if (selections.isEmpty()) {
        line.text = block.text();
        line.formats = formatsOf(block);
    } else {
        line.text.clear();
        line.formats.clear();
    }
}

bool LineCacheTextEdit::selectionLeaves(PaintedLine& line, const QTextBlock& block, int width) const
{
    // The picture from before the selection came shows the line exactly when its text and
    // formats are back to what they were then.
    if (line.unselected.isNull() || width > line.width || line.unselected.size() != line.pixmap.size()
        || line.unselected.devicePixelRatio() != line.pixmap.devicePixelRatio())
        return false;
    QString text = block.text();
    if (text != line.unselectedText)
        return false;
    QList<QTextLayout::FormatRange> formats = formatsOf(block);
    if (formats != line.unselectedFormats)
        return false;
    line.pixmap = line.unselected;
    line.unselected = QPixmap();
    line.text = std::move(text);
    line.formats = std::move(formats);
    return true;
}

bool LineCacheTextEdit::selectionArrives(PaintedLine& line, const QTextLayout& layout, const QPointF& origin)
{
    // A line with a selection keeps every glyph inside the text's bounds: what reached past them
    // is cleared, and the rest of the picture stays. The bounds must fall on whole pixels.
    const QRectF bounds = layout.boundingRect().translated(origin);
    const auto whole = [](qreal v) { return v == std::floor(v); };
    if (!whole(bounds.top()) || !whole(bounds.bottom()) || !whole(bounds.left()))
        return false;
    line.unselected = line.pixmap;
    line.unselectedText = line.text;
    line.unselectedFormats = line.formats;
    const int top = qMax(0, static_cast<int>(bounds.top()));
    const int fullHeight = line.height + 2 * line.pad;
    const int bottom = qMin(fullHeight, static_cast<int>(bounds.bottom()));
    const int left = qMax(0, static_cast<int>(bounds.left()));
    QPainter painter(&line.pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(0, 0, line.width, top), Qt::transparent);
    painter.fillRect(QRect(0, bottom, line.width, fullHeight - bottom), Qt::transparent);
    painter.fillRect(QRect(0, top, left, bottom - top), Qt::transparent);
    return true;
}

namespace {

// Document formats of a block with a mark merged over its character.
QList<QTextLayout::FormatRange> mergedOver(const QList<QTextLayout::FormatRange>& formats,
                                           const QTextLayout::FormatRange& mark)
{
    QList<QTextLayout::FormatRange> merged;
    const int markEnd = mark.start + mark.length;
    for (const QTextLayout::FormatRange& range : formats) {
        const int end = range.start + range.length;
        if (end <= mark.start || range.start >= markEnd) {
            merged.append(range);
            continue;
        }
        if (range.start < mark.start)
            merged.append({range.start, mark.start - range.start, range.format});
        QTextLayout::FormatRange inside{qMax(range.start, mark.start), qMin(end, markEnd) - qMax(range.start, mark.start),
                                        range.format};
        inside.format.merge(mark.format);
        merged.append(inside);
        if (end > markEnd)
            merged.append({markEnd, end - markEnd, range.format});
    }
    return merged;
}

} // namespace

bool LineCacheTextEdit::setMarks(const QList<QTextLayout::FormatRange>& marks)
{
    if (marks == m_marks)
        return true;
    const QList<QTextLayout::FormatRange> previous = m_marks;
    m_marks = marks;
    // Each line a mark comes onto is laid out with it now: it must keep the document's lines.
    for (const QTextLayout::FormatRange& mark : marks) {
        const QTextBlock block = document()->findBlock(mark.start);
        if (!block.isValid())
            continue;
        document()->documentLayout()->blockBoundingRect(block);
        layoutOf(block);
        const auto kept = m_markedLayouts.find(block.blockNumber());
        if (kept != m_markedLayouts.end() && !kept->second.layout) {
            m_marks = previous;
            m_markedLayouts.erase(kept);
            return false;
        }
    }
    repaintMarkedLines(previous);
    repaintMarkedLines(marks);
    for (auto it = m_markedLayouts.begin(); it != m_markedLayouts.end();) {
        const QTextBlock block = document()->findBlockByNumber(it->first);
        it = block.isValid() && it->second.marks == marksIn(block) ? std::next(it) : m_markedLayouts.erase(it);
    }
    return true;
}

void LineCacheTextEdit::repaintMarkedLines(const QList<QTextLayout::FormatRange>& marks)
{
    for (const QTextLayout::FormatRange& mark : marks) {
        const QTextBlock block = document()->findBlock(mark.start);
        if (!block.isValid())
            continue;
        markChanged(block.blockNumber(), mark.start - block.position(), mark.start - block.position() + mark.length);
        viewport()->update(blockBoundingGeometry(block).translated(contentOffset()).toAlignedRect());
    }
}

QList<QTextLayout::FormatRange> LineCacheTextEdit::marksIn(const QTextBlock& block) const
{
    QList<QTextLayout::FormatRange> inBlock;
    const int textEnd = block.position() + block.length() - 1;  // a line end is drawn as no glyph
    for (const QTextLayout::FormatRange& mark : m_marks) {
        if (mark.start >= block.position() && mark.start < textEnd)
            inBlock.append({mark.start - block.position(), qMin(mark.length, textEnd - mark.start), mark.format});
    }
    return inBlock;
}

const QTextLayout* LineCacheTextEdit::layoutOf(const QTextBlock& block)
{
    const QList<QTextLayout::FormatRange> marks = marksIn(block);
    if (marks.isEmpty())
        return block.layout();
    MarkedLayout& kept = m_markedLayouts[block.blockNumber()];
    if (kept.marks != marks || !kept.layout) {
        kept.marks = marks;
        kept.layout = layoutWithMarks(block, marks);
    }
    return kept.layout ? kept.layout.get() : block.layout();
}

std::unique_ptr<QTextLayout> LineCacheTextEdit::layoutWithMarks(const QTextBlock& block,
                                                                const QList<QTextLayout::FormatRange>& marks) const
{
    const QTextLayout* original = block.layout();
    if (original->lineCount() == 0)
        return nullptr;
    QList<QTextLayout::FormatRange> formats = block.textFormats();
    for (const QTextLayout::FormatRange& mark : marks)
        formats = mergedOver(formats, mark);
    auto layout = std::make_unique<QTextLayout>(block.text(), document()->defaultFont());
    layout->setTextOption(original->textOption());
    layout->setFormats(formats);
    layout->setCacheEnabled(true);
    // The document's lines, each as wide and where it is; the same breaks, or no layout.
    bool same = true;
    layout->beginLayout();
    for (int i = 0; i < original->lineCount() && same; ++i) {
        const QTextLine from = original->lineAt(i);
        QTextLine line = layout->createLine();
        if (!line.isValid()) {
            same = false;
            break;
        }
        line.setLeadingIncluded(from.leadingIncluded());
        line.setLineWidth(from.width());
        line.setPosition(from.position());
        same = line.textStart() == from.textStart() && line.textLength() == from.textLength()
               && line.height() == from.height();
    }
    same = same && !layout->createLine().isValid();
    layout->endLayout();
    return same ? std::move(layout) : nullptr;
}

bool LineCacheTextEdit::placedOneByOne(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return takesItsOwnPlace(c.unicode()); });
}

qreal LineCacheTextEdit::sideRoom()
{
    overflowRoom();
    return m_sideRoom;
}

int LineCacheTextEdit::overflowRoom()
{
    const QFont font = document()->defaultFont();
    if (m_overflowRoom > 0 && font == m_overflowFont)
        return m_overflowRoom;
    m_overflowFont = font;
    const QFontMetricsF metrics(font);
    const QRectF marks = metrics.boundingRect(QStringLiteral("ÀÁÂÃÄÅÇÉÊÍÑÓÖÚÜ€gjpqyçÿ|"));
    const qreal beyond = qMax(-marks.top() - metrics.ascent(), marks.bottom() - metrics.descent());
    m_overflowRoom = qMax(3, static_cast<int>(std::ceil(beyond)) + 3);
    m_sideRoom = std::ceil(metrics.maxWidth()) + 2;
    return m_overflowRoom;
}

void LineCacheTextEdit::paintEvent(QPaintEvent* event)
{
    watchDocument();
    QPainter painter(viewport());
    QPointF offset = contentOffset();
    QRect exposed = event->rect();
    const QRect viewportRect = viewport()->rect();
    const qreal maximumWidth = document()->documentLayout()->documentSize().width();

    // The right margin stays clear of a full-width selection.
    const int maxX = static_cast<int>(offset.x() + qMax(static_cast<qreal>(viewportRect.width()), maximumWidth)
                                      - document()->documentMargin() + cursorWidth());
    exposed.setRight(qMin(exposed.right(), maxX));
    painter.setClipRect(exposed);

    const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
    const bool showsCursor = !isReadOnly() || (textInteractionFlags() & Qt::TextSelectableByKeyboard);

    QTextBlock block = firstVisibleBlock();
    const int firstNumber = block.isValid() ? block.blockNumber() : 0;
    int lastNumber = firstNumber;
    while (block.isValid()) {
        const QRectF rect = blockBoundingRect(block).translated(offset);
        if (block.isVisible()) {
            lastNumber = block.blockNumber();
            if (rect.bottom() >= exposed.top() && rect.top() <= exposed.bottom()) {
                const PaintedLine& line = paintedBlock(block, rect, selectionsIn(block, context),
                                                      context.palette.text().color());
                painter.drawPixmap(QPointF(0, std::floor(rect.top()) - line.pad), line.pixmap);
                const int blockStart = block.position();
                if (showsCursor && context.cursorPosition >= blockStart
                    && context.cursorPosition < blockStart + block.length()) {
                    painter.setPen(context.palette.text().color());
                    block.layout()->drawCursor(&painter, rect.topLeft(), context.cursorPosition - blockStart,
                                               cursorWidth());
                }
            }
        }
        offset.ry() += rect.height();
        if (offset.y() > viewportRect.height())
            break;
        block = block.next();
    }
    // The line below the view is painted ahead, on a paint that painted at most one line and
    // did not come with a scroll (a key that scrolls has the scroll's cost already): the key
    // that scrolls it into view then copies it instead of drawing it among its other work.
    const QTextBlock below = block.isValid() ? block.next() : QTextBlock();
    int kept = lastNumber;
    if (below.isValid() && below.isVisible()) {
        kept = below.blockNumber();
        if (m_linesPainted <= 1 && lastNumber == m_lastShown)
            paintedBlock(below, blockBoundingRect(below).translated(offset), selectionsIn(below, context),
                         context.palette.text().color());
    }
    m_lastShown = lastNumber;
    m_linesPainted = 0;
    // Only the lines in view, and the one ahead, are kept.
    m_lines.erase(m_lines.begin(), m_lines.lower_bound(firstNumber));
    m_lines.erase(m_lines.upper_bound(kept), m_lines.end());
}
