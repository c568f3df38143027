#pragma once

#include <QColor>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QtPlugin>

#include <functional>

class QChart;
class QPainter;
class QRectF;
class QWidget;

// One series of a chart: its values share the chart's point labels.
struct ChartSeries
{
    QString name;          // the legend's text and the data table's row heading
    QList<double> values;  // one per label; fewer leave the remaining points empty (no value)
    QColor color;          // invalid = the chart's own
};

// Everything a chart draws, as ChartWidget was told it.
struct ChartDescription
{
    bool bars = true;  // else lines
    QList<ChartSeries> series;
    QStringList labels;
    QString title;
    QString valueAxisTitle;
    QString categoryAxisTitle;
    bool legend = false;
    bool pointSymbols = true;
    bool valueLabels = true;
    QString valueSuffix;  // after every value of the axis and of the points (" %")
    double minimum = 0.0;
    double maximum = 1.0;
    bool automaticRange = true;  // else the range (or its maximum) was fixed
    QLocale locale{QLocale::c()};  // the number form of the axis and the values: the program's language
};

// A value as the chart writes it beside a point and in its data table, in `locale`'s number
// form: at most two decimals, none written when they are zeros, no grouping.
inline QString ChartValueText(double value, QLocale locale)
{
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'f', 2);
    const QString point = locale.decimalPoint();
    if (text.contains(point)) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// One chart on the screen, drawn by the chart plug-in (Qt Charts) so that the program itself
// does not load the charts' library until a chart is shown.
class ChartDrawing
{
public:
    virtual ~ChartDrawing() = default;
    // The widget that shows the chart, and the one that takes its mouse events.
    virtual QWidget* view() const = 0;
    virtual QWidget* viewport() const = 0;
    // Builds the chart anew from the description.
    virtual void draw(const ChartDescription& description) = 0;
    // The chart as drawn now.
    virtual QChart* chart() const = 0;
    // Paints the chart, laid out `layoutWidth` wide at the target's proportions, into `target`.
    virtual void render(QPainter* painter, const QRectF& target, double layoutWidth) = 0;
    // The least height of the view that keeps the plot readable with what surrounds it.
    virtual int leastHeight() const = 0;
    // Called when that height changes without a new draw (point labels turned upright).
    std::function<void()> onLeastHeightChanged;
};

// The chart plug-in's instance (Plugins::load<ChartEngine>("charts")).
class ChartEngine
{
public:
    virtual ~ChartEngine() = default;
    // A drawing whose view is a child of `parent`; the caller owns it.
    virtual ChartDrawing* createDrawing(QWidget* parent) = 0;
};

#define ChartEngine_iid "org.pulsoria.ChartEngine/1"
Q_DECLARE_INTERFACE(ChartEngine, ChartEngine_iid)
