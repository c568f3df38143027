#include "analysis/ChartPage.h"

#include "analysis/ChartWidget.h"
#include "analysis/Grafica.h"
#include "core/Rounding.h"
#include "localisation/MessagePresenter.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace {

constexpr double marginTwips = 100.0;
constexpr double twipsPerPoint = 20.0;
constexpr double twipsPerInch = 1440.0;

int whole(double value)
{
    return static_cast<int>(roundHalfEvenToInt(value));
}

} // namespace

TwoChartRects twoChartRects(QSizeF pageTwips, double twipsPerUnitX, double twipsPerUnitY)
{
    if (twipsPerUnitX <= 0 || twipsPerUnitY <= 0)
        return {};
    const double width = pageTwips.width() / twipsPerUnitX;
    const double height = pageTwips.height() / twipsPerUnitY;
    const double marginX = marginTwips / twipsPerUnitX;
    // The margin down is counted in twips down, so it stays 100 twips on a device whose
    // units are not square.
    const double marginY = marginTwips / twipsPerUnitY;
    const int left = whole(marginX);
    const int right = whole(width - marginX / 2);
    const int middle = whole(height / 2 - marginY);
    TwoChartRects rects;
    rects.upper = QRect(QPoint(left, whole(marginY)), QPoint(right, middle));
    rects.lower = QRect(QPoint(left, middle), QPoint(right, whole(height - marginY)));
    return rects;
}

void paintTwoCharts(QPainter& painter, ChartWidget& upper, ChartWidget& lower,
                    const TwoChartRects& rects)
{
    // Corner to corner, as the rectangles were computed.
    auto area = [](const QRect& r) {
        return QRectF(QPointF(r.left(), r.top()), QPointF(r.right(), r.bottom()));
    };
    upper.paint(&painter, area(rects.upper));
    lower.paint(&painter, area(rects.lower));
}

bool printTwoCharts(ChartWidget& upper, ChartWidget& lower, bool landscape)
{
    const QString title = upper.window() ? upper.window()->windowTitle() : QString();
    std::unique_ptr<QPrinter> printer = Grafica::createPrinter(title);
    if (!printer)
        return false;
    printer->setColorMode(QPrinter::Color);
    printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(printer.get())) {
        MsgBox(Grafica::printFailedMessage(), vbExclamation, title);
        return false;
    }
    // The page is the area the printer can print on (its painter's origin is that area's corner),
    // so no printer's unprintable edge cuts a chart.
    const QSizeF pageTwips = printer->pageLayout().paintRect(QPageLayout::Point).size() * twipsPerPoint;
    const TwoChartRects rects = twoChartRects(pageTwips, twipsPerInch / printer->logicalDpiX(),
                                              twipsPerInch / printer->logicalDpiY());
    paintTwoCharts(painter, upper, lower, rects);
    if (!painter.end() || printer->printerState() == QPrinter::Error) {
        MsgBox(Grafica::printFailedMessage(), vbExclamation, title);
        return false;
    }
    return true;
}
