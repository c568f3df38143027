#pragma once

#include <QList>
#include <QPixmap>
#include <QRect>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include <optional>

// A scroll bar that repaints only when what it shows changes, and cheaply when it does. In a
// long text a step of one line seldom moves the slider by a whole pixel; when it moves, only
// where the slider was and where it is are repainted: the groove and arrows (one gradient over
// the bar's whole length, most of the cost of a repaint) come from a pixmap, and so does the
// slider, drawn once for its length and laid over the groove where it now stands.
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
    // The style paints the groove and arrows apart from the slider, under it.
    bool grooveApart() const;

    struct Background
    {
        QPixmap pixmap;
        QList<qint64> key;  // what the pixmap was painted for
        bool opaque = false;  // it covers every pixel of the bar
    };
    // The groove, with or without the arrows, painted once for the bar's size and state.
    const Background& background(QStyleOptionSlider option, bool withArrows);

    // The slider alone, on a transparent ground, as the style draws it at the given place.
    const QPixmap& slider(const QStyleOptionSlider& option, const QRect& area);

    void repaintIfMoved();

    std::optional<Look> m_painted;  // what the last paint showed
    bool m_comparePending = false;
    Background m_groove;
    Background m_grooveAndArrows;
    Background m_slider;  // its key holds the slider's size, not where it stands
};
