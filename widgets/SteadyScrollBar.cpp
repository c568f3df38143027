#include "widgets/SteadyScrollBar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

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
    const bool sameLook = change != SliderOrientationChange && !held() && m_painted == look();
    if (!sameLook)
        QScrollBar::sliderChange(change);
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
    option.subControls = QStyle::SC_ScrollBarGroove;
    const qreal ratio = devicePixelRatioF();
    const QList<qint64> key{width(), height(), qRound64(ratio * 64), qint64(palette().cacheKey()),
                            qint64(option.state), qint64(option.direction),
                            qint64(reinterpret_cast<quintptr>(style()))};
    if (key != m_grooveKey || m_groove.isNull()) {
        m_groove = QPixmap(size() * ratio);
        m_groove.setDevicePixelRatio(ratio);
        m_groove.fill(Qt::transparent);
        QPainter groovePainter(&m_groove);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &groovePainter, this);
        m_grooveKey = key;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_groove);
    option.subControls = QStyle::SC_ScrollBarSlider | QStyle::SC_ScrollBarSubLine | QStyle::SC_ScrollBarAddLine;
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
}
