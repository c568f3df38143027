#pragma once

#include <QRect>
#include <QSizeF>

class ChartWidget;
class QPainter;

// Two charts on one printed page, one above the other.

// Where the two charts go on a page of `pageTwips`, in device units of twipsPerUnitX across
// and twipsPerUnitY down: 100 twips of margin left, top and bottom, 50 at the right; the upper
// chart from the top margin down to half the page less the margin, the lower one from there to
// the bottom margin. Every coordinate is rounded to the nearest unit, a half to the even one.
struct TwoChartRects
{
    QRect upper;
    QRect lower;
};
TwoChartRects twoChartRects(QSizeF pageTwips, double twipsPerUnitX, double twipsPerUnitY);

// Paints both charts (with their data tables when shown) into their rectangles.
void paintTwoCharts(QPainter& painter, ChartWidget& upper, ChartWidget& lower,
                    const TwoChartRects& rects);

// Prints `upper` above `lower` on one colour page of the printer that Grafica's printer
// factory gives (Grafica::setPrinterFactory), portrait unless `landscape`. With no printer or a
// failed print, shows a message titled with the upper chart's window caption and answers false;
// the charts stay as they are.
bool printTwoCharts(ChartWidget& upper, ChartWidget& lower, bool landscape = false);
