#pragma once

#include <QList>
#include <QPixmap>
#include <QRect>
#include <QScrollBar>

#include <optional>

// A scroll bar that repaints only when what it shows changes, and cheaply when it does. In a
// long text a step of one line seldom moves the slider by a whole pixel; when it moves, the
// groove (one gradient over the bar's whole length, most of the cost of a repaint) comes from
// a pixmap and only the slider and arrows are drawn again.
class SteadyScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    explicit SteadyScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Look
    {
        QRect slider;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look&) const = default;
    };
    Look look() const;
    bool held() const;
    // The style paints the groove apart from the slider and arrows, under them.
    bool grooveApart() const;

    std::optional<Look> m_painted;  // what the last paint showed
    QPixmap m_groove;
    QList<qint64> m_grooveKey;  // what m_groove was painted for
};
