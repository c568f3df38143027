#pragma once

#include <QApplication>
#include <QHash>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

#include <utility>

// The regions painted in one window while the recorder lives: by widget, in each widget's
// coordinates (`painted`), and all together in the window's (take()). Header-only: a test or a
// benchmark includes "support/PaintRecorder.h".
class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(QWidget* window) : m_window(window) { QApplication::instance()->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->window() == m_window) {
                const QRegion region = static_cast<QPaintEvent*>(event)->region();
                painted[widget] += region;
                m_inWindow += region.translated(widget->mapTo(m_window, QPoint()));
            }
        }
        return false;
    }

    // What was painted since the last take, in the window's coordinates; recording starts afresh.
    QRegion take()
    {
        painted.clear();
        return std::exchange(m_inWindow, QRegion());
    }

    QHash<QWidget*, QRegion> painted;

private:
    QWidget* m_window;
    QRegion m_inWindow;
};
