#include "widgets/LiveTextLabel.h"

#include "widgets/OwnPlaceCharacters.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

LiveTextLabel::LiveTextLabel(QWidget* parent) : QLabel(parent)
{
    // Opaque: a new text repaints the label alone, not every widget it lies on.
    setAutoFillBackground(true);
}

void LiveTextLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        m_glyphs = QRawFont();
        m_glyphsMade = false;
        forgetPictures();
    }
    QLabel::changeEvent(event);
}

bool LiveTextLabel::drawsGlyphsOf(const QString& text) const
{
    // On a scaled screen glyphs placed one by one stand up to a device pixel from where a text
    // layout puts them.
    if (devicePixelRatioF() != 1.0)
        return false;
    if (!isEnabled() || !pixmap().isNull() || !picture().isNull() || movie() || wordWrap()
        || textFormat() == Qt::RichText || textFormat() == Qt::MarkdownText
        || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return false;
    // Characters each in a place of its own, and line breaks; no mnemonic, no control, no soft
    // hyphen (which shows only where a line breaks).
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'\n'
               || (takesItsOwnPlace(u) && u >= 0x20 && !(u >= 0x7F && u < 0xA0) && u != u'&' && u != 0xAD);
    });
}

QRect LiveTextLabel::textRect() const
{
    // The contents less the margin, and, on the sides the text is aligned to, the indent (half
    // an "x" in a frame when none was set).
    QRect rect = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    int room = indent();
    if (room < 0 && frameWidth() > 0)
        room = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin();
    if (room > 0) {
        const Qt::Alignment align = QStyle::visualAlignment(Qt::LeftToRight, alignment());
        if (align & Qt::AlignLeft)
            rect.setLeft(rect.left() + room);
        if (align & Qt::AlignRight)
            rect.setRight(rect.right() - room);
        if (align & Qt::AlignTop)
            rect.setTop(rect.top() + room);
        if (align & Qt::AlignBottom)
            rect.setBottom(rect.bottom() - room);
    }
    return rect;
}

bool LiveTextLabel::drawGlyphs(QPainter& painter, const QString& text)
{
    if (!m_glyphsMade) {
        m_glyphs = QRawFont::fromFont(font());
        m_glyphsMade = true;
    }
    if (!m_glyphs.isValid())
        return false;
    // Each line's glyphs placed one after another, each line on a whole pixel below the one
    // before. A line is aligned by its advance, blanks at its end included but those before
    // a line break.
    struct Line
    {
        QGlyphRun run;
        qreal advance = 0;
        qreal top = 0;
    };
    const QStringList pieces = text.split(QLatin1Char('\n'));
    const qreal lineHeight = m_glyphs.ascent() + m_glyphs.descent();
    const qreal leading = m_glyphs.leading();
    QList<Line> lines;
    qreal widest = 0;
    qreal height = -leading;
    for (int n = 0; n < pieces.size(); ++n) {
        const QString& piece = pieces.at(n);
        const QList<quint32> glyphs = m_glyphs.glyphIndexesForString(piece);
        if (glyphs.size() != piece.size() || glyphs.contains(0u))
            return false;
        const QList<QPointF> advances = m_glyphs.advancesForGlyphIndexes(glyphs);
        QList<QPointF> positions;
        positions.reserve(glyphs.size());
        Line line;
        const bool broken = n + 1 < pieces.size();
        qreal x = 0;
        for (int i = 0; i < advances.size(); ++i) {
            positions.append(QPointF(x, 0));
            x += advances.at(i).x();
            if (!broken || piece.at(i) != QLatin1Char(' '))
                line.advance = x;
        }
        line.run.setRawFont(m_glyphs);
        line.run.setGlyphIndexes(glyphs);
        line.run.setPositions(positions);
        height = std::ceil(height + leading);
        line.top = height;
        height += lineHeight;
        widest = qMax(widest, x);
        lines.append(line);
    }
    const QRectF room(textRect());
    const Qt::Alignment align = QStyle::visualAlignment(Qt::LeftToRight, alignment());
    qreal y = room.y();
    if (align & Qt::AlignBottom)
        y += room.height() - height;
    else if (align & Qt::AlignVCenter)
        y += (room.height() - height) / 2;
    const auto leftOf = [&](const Line& line) {
        if (align & Qt::AlignRight)
            return room.x() + room.width() - line.advance;
        if (align & Qt::AlignHCenter)
            return room.x() + (room.width() - line.advance) / 2;
        return room.x();
    };
    qreal left = room.x();
    for (const Line& line : std::as_const(lines))
        left = qMin(left, leftOf(line));
    if (!room.contains(QRectF(left, y, widest, height)))
        painter.setClipRect(room, Qt::IntersectClip);
    painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
    for (const Line& line : std::as_const(lines))
        painter.drawGlyphRun(QPointF(leftOf(line), y + line.top + m_glyphs.ascent()), line.run);
    return true;
}

void LiveTextLabel::forgetPictures()
{
    m_pictures.clear();
    m_seenOnce.clear();
}

const QPixmap* LiveTextLabel::pictureOf(const QString& text)
{
    // Only over a plain opaque background, where the picture holds exactly what painting the
    // label shows.
    const QBrush background = palette().brush(backgroundRole());
    const QBrush pen = palette().brush(foregroundRole());
    if (background.style() != Qt::SolidPattern || background.color().alpha() != 255 || pen.style() != Qt::SolidPattern)
        return nullptr;
    const PictureLook look{contentsRect(), alignment(), indent(), margin(), background.color().rgba(),
                           pen.color().rgba()};
    if (!(look == m_pictureLook)) {
        forgetPictures();
        m_pictureLook = look;
    }
    const auto kept = m_pictures.constFind(text);
    if (kept != m_pictures.constEnd())
        return &*kept;
    // A text is drawn into a picture the second time it shows: the figures of a run seldom come
    // again, the finger due and the last key do all the time.
    if (!m_seenOnce.contains(text)) {
        if (m_seenOnce.size() >= 256)
            m_seenOnce.clear();
        m_seenOnce.insert(text);
        return nullptr;
    }
    const QRect contents = contentsRect();
    QPixmap picture(contents.size());
    picture.fill(background.color());
    QPainter painter(&picture);
    painter.translate(-contents.topLeft());
    if (!drawGlyphs(painter, text))
        return nullptr;
    painter.end();
    if (m_pictures.size() >= 64)
        m_pictures.clear();
    return &*m_pictures.insert(text, picture);
}

void LiveTextLabel::paintEvent(QPaintEvent* event)
{
    const QString shown = text();
    if (!drawsGlyphsOf(shown)) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // Unscaled, the frame and the contents meet on a pixel's edge: a repaint inside the
    // contents (a new text) leaves every pixel of the frame as it was.
    if (!contentsRect().contains(event->rect()))
        drawFrame(&painter);
    if (shown.isEmpty())
        return;
    if (const QPixmap* picture = pictureOf(shown)) {
        painter.drawPixmap(contentsRect().topLeft(), *picture);
        return;
    }
    if (drawGlyphs(painter, shown))
        return;
    painter.end();
    QLabel::paintEvent(event);
}
