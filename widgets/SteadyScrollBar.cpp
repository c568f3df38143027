#include "widgets/SteadyScrollBar.h"

#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace {

// How far the style draws the slider beyond the rectangle it gives for it.
const QMargins sliderEdge(1, 1, 1, 1);

} // namespace

SteadyScrollBar::SteadyScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
{
}

SteadyScrollBar::Look SteadyScrollBar::look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    Look shown;
    shown.slider = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    // The arrow at an end may be drawn disabled.
    shown.atMinimum = value() == minimum();
    shown.atMaximum = value() == maximum();
    return shown;
}

bool SteadyScrollBar::held() const
{
    return isSliderDown() || repeatAction() != SliderNoAction;
}

bool SteadyScrollBar::grooveApart() const
{
    // Fusion draws the groove, then the slider, then the arrows, each only when asked for.
    // Styles that draw the page areas on either side of the slider instead are painted whole.
    return style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

void SteadyScrollBar::sliderChange(SliderChange change)
{
    // While the student holds the slider or a page area, the bar follows every step.
    if (change == SliderOrientationChange || held() || !m_painted) {
        QScrollBar::sliderChange(change);
        return;
    }
    // A text view changes the range and then the value: the look is compared once both are
    // set, so that a slider that moves and comes back costs no repaint. The comparison comes
    // with the next round of events and paints at once, in the same round.
    if (!m_comparePending) {
        m_comparePending = true;
        QMetaObject::invokeMethod(this, &SteadyScrollBar::repaintIfMoved, Qt::QueuedConnection);
    }
}

void SteadyScrollBar::repaintIfMoved()
{
    m_comparePending = false;
    if (!m_painted)
        return;
    const Look shown = look();
    if (*m_painted == shown)
        return;
    // Only the slider moved: the bar repaints where it was and where it is (its edge is drawn
    // a pixel beyond its rectangle).
    if (shown.atMinimum == m_painted->atMinimum && shown.atMaximum == m_painted->atMaximum && !underMouse()
        && grooveApart())
        repaint(m_painted->slider.united(shown.slider) + sliderEdge);
    else
        repaint();
}

const SteadyScrollBar::Background& SteadyScrollBar::background(QStyleOptionSlider option, bool withArrows)
{
    option.subControls = QStyle::SC_ScrollBarGroove;
    if (withArrows)
        option.subControls |= QStyle::SC_ScrollBarSubLine | QStyle::SC_ScrollBarAddLine;
    const qreal ratio = devicePixelRatioF();
    const QList<qint64> key{width(), height(), qRound64(ratio * 64), qint64(palette().cacheKey()),
                            qint64(option.state), qint64(option.direction),
                            qint64(reinterpret_cast<quintptr>(style())), m_painted->atMinimum, m_painted->atMaximum};
    Background& cached = withArrows ? m_grooveAndArrows : m_groove;
    if (key != cached.key || cached.pixmap.isNull()) {
        cached.pixmap = QPixmap(size() * ratio);
        cached.pixmap.setDevicePixelRatio(ratio);
        cached.pixmap.fill(Qt::transparent);
        QPainter painter(&cached.pixmap);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
        painter.end();
        const QImage picture = cached.pixmap.toImage();
        cached.opaque = true;
        for (int y = 0; y < picture.height() && cached.opaque; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            cached.opaque = std::all_of(row, row + picture.width(), [](QRgb pixel) { return qAlpha(pixel) == 255; });
        }
        cached.key = key;
    }
    return cached;
}

const QPixmap& SteadyScrollBar::slider(const QStyleOptionSlider& option, const QRect& area)
{
    const qreal ratio = devicePixelRatioF();
    const QList<qint64> key{area.width(), area.height(), qRound64(ratio * 64), qint64(palette().cacheKey()),
                            qint64(option.state), qint64(option.direction), qint64(option.orientation),
                            qint64(reinterpret_cast<quintptr>(style()))};
    if (key != m_slider.key || m_slider.pixmap.isNull()) {
        m_slider.pixmap = QPixmap(area.size() * ratio);
        m_slider.pixmap.setDevicePixelRatio(ratio);
        m_slider.pixmap.fill(Qt::transparent);
        QPainter painter(&m_slider.pixmap);
        painter.translate(-area.topLeft());
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
        m_slider.key = key;
    }
    return m_slider.pixmap;
}

void SteadyScrollBar::paintEvent(QPaintEvent* event)
{
    m_painted = look();
    // Hovered or pressed parts are drawn by the bar itself, which knows which part it is.
    if (underMouse() || held() || !grooveApart()) {
        QScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.activeSubControls = QStyle::SC_None;
    // The arrows are drawn over the slider's edge: where the slider reaches one, they are drawn
    // after it, as the style draws them.
    const QRect subLine =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, this) + sliderEdge;
    const QRect addLine =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, this) + sliderEdge;
    const bool arrowsOver = m_painted->slider.intersects(subLine) || m_painted->slider.intersects(addLine);
    const Background& ground = background(option, !arrowsOver);
    // A bar that covers itself spares its parent a repaint under it each time it moves.
    setAttribute(Qt::WA_OpaquePaintEvent, ground.opaque);
    QPainter painter(this);
    painter.drawPixmap(0, 0, ground.pixmap);
    option.subControls = QStyle::SC_ScrollBarSlider;
    if (arrowsOver) {
        option.subControls |= QStyle::SC_ScrollBarSubLine | QStyle::SC_ScrollBarAddLine;
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
        return;
    }
    // The style draws the slider from its own rectangle only: the same picture wherever it stands.
    const QRect area = m_painted->slider + sliderEdge;
    painter.drawPixmap(area.topLeft(), slider(option, area));
}
