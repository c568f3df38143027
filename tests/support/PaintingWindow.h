#pragma once

#include <QPainter>
#include <QWidget>

#include <atomic>

// A window that paints again as soon as it has painted, counting its paints: whether the
// program's windows stay alive while it waits (on the server, a long job).
class PaintingWindow : public QWidget
{
public:
    std::atomic<int> paints{0};

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), Qt::white);
        ++paints;
        update();
    }
};
