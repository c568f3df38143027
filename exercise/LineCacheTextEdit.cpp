#include "exercise/LineCacheTextEdit.h"

#include "widgets/SteadyScrollBar.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>

#include <cmath>
#include <limits>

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
class LineUpdateLayout final : public QPlainTextDocumentLayout
{
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override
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
            // the lines of the change and no others.
            m_blockCount = blockCount;
            QPlainTextDocumentLayout::documentChanged(from, 0, charsAdded + 1);
            return;
        }
        m_blockCount = blockCount;
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    }

private:
    int m_blockCount = 1;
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
    m_lines.clear();
    m_blockCount = m_watched->blockCount();
    keepShapes(m_watched->firstBlock(), m_watched->lastBlock());
    connect(m_watched, &QTextDocument::contentsChange, this, &LineCacheTextEdit::contentsChanged);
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
    const QTextBlock first = document()->findBlock(from);
    const int firstNumber = first.isValid() ? first.blockNumber() : 0;
    keepShapes(first, document()->findBlock(from + charsAdded));
    if (document()->blockCount() != m_blockCount) {
        // Blocks after an added or removed line end have new numbers: they all go. So does the
        // first, unless the change only added lines after its end (Enter at the end of a line).
        m_blockCount = document()->blockCount();
        const bool firstKept = charsRemoved == 0 && first.isValid() && from == first.position() + first.length() - 1;
        m_lines.erase(m_lines.lower_bound(firstKept ? firstNumber + 1 : firstNumber), m_lines.end());
        return;
    }
    // The changed lines are painted again; their pixmaps are kept for that.
    const QTextBlock last = document()->findBlock(from + qMax(0, qMax(charsRemoved, charsAdded) - 1));
    const int lastNumber = last.isValid() ? last.blockNumber() : std::numeric_limits<int>::max();
    for (auto line = m_lines.lower_bound(firstNumber); line != m_lines.end() && line->first <= lastNumber; ++line)
        line->second.key.clear();
}

void LineCacheTextEdit::resizeEvent(QResizeEvent* event)
{
    m_lines.clear();
    QPlainTextEdit::resizeEvent(event);
}

void LineCacheTextEdit::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        m_lines.clear();
        break;
    default:
        break;
    }
    QPlainTextEdit::changeEvent(event);
}

const LineCacheTextEdit::PaintedLine& LineCacheTextEdit::paintedBlock(const QTextBlock& block, const QRectF& rect,
                                               const QList<QTextLayout::FormatRange>& selections,
                                               const QColor& pen)
{
    const qreal top = std::floor(rect.top());
    const qreal fraction = rect.top() - top;
    // As high as the text: the last line's extra margin below is background, so the line keeps
    // its picture when a line is added after it.
    const QTextLayout* textLayout = block.layout();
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

    QList<qint64> key{width, height, qRound64(rect.left() * 64), qRound64(fraction * 256), pen.rgba(),
                      qRound64(ratio * 64)};
    for (const QTextLayout::FormatRange& range : selections)
        key << range.start << range.length << range.format.background().color().rgba()
            << range.format.background().style() << range.format.foreground().color().rgba()
            << range.format.foreground().style()
            << range.format.hasProperty(QTextFormat::FullWidthSelection);

    PaintedLine& line = m_lines[block.blockNumber()];
    if (line.key == key && !line.pixmap.isNull())
        return line;
    ++m_linesPainted;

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
    QPainter painter(&line.pixmap);
    painter.setPen(pen);
    const QPointF origin(rect.left(), pad + fraction);
    painter.setBrushOrigin(origin);
    block.layout()->draw(&painter, origin, selections, QRectF(0, 0, width, height + 2 * pad));
    return line;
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
    // The line below the view is painted ahead, on a paint that painted at most one line: the
    // key that scrolls it into view then copies it instead of drawing it among its other work.
    const QTextBlock below = block.isValid() ? block.next() : QTextBlock();
    int kept = lastNumber;
    if (below.isValid() && below.isVisible()) {
        kept = below.blockNumber();
        if (m_linesPainted <= 1)
            paintedBlock(below, blockBoundingRect(below).translated(offset), selectionsIn(below, context),
                         context.palette.text().color());
    }
    m_linesPainted = 0;
    // Only the lines in view, and the one ahead, are kept.
    m_lines.erase(m_lines.begin(), m_lines.lower_bound(firstNumber));
    m_lines.erase(m_lines.upper_bound(kept), m_lines.end());
}
