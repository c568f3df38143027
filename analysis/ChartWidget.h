#pragma once

#include "analysis/ChartEngine.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QChart;
class QPainter;
class QRectF;
class QTableWidget;

// The program's chart: one or more series of values, one label per point on a category axis,
// drawn as 2-D bars (one bar set per series) or as lines with a marked point and its value
// beside it, optionally with a legend and a data table underneath. Every screen that draws a
// chart embeds this widget; the chart window and the two-chart page print it through paint().
// The chart itself is drawn by the chart plug-in (ChartEngine); without it, the widget says
// in the chart's place that charts are not installed.
//
// Setters record what is set; the chart is built from all of it once, when the fill is over,
// so a refilled chart shows nothing stale and is not built for each setter.
class ChartWidget : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { Bar, Line };

    explicit ChartWidget(QWidget* parent = nullptr);
    ~ChartWidget() override;

    void setKind(Kind kind);
    Kind kind() const { return m_kind; }

    // One series named seriesName(): a value and a label per point (a missing label is empty,
    // extra labels are dropped).
    void setPoints(const QList<double>& values, const QStringList& labels);
    // The first series' values.
    QList<double> values() const;
    QStringList labels() const { return m_labels; }

    // Several series sharing the point labels, set in one call and drawn once. There are as
    // many points as labels.
    void setSeries(const QList<ChartSeries>& series, const QStringList& labels);
    QList<ChartSeries> series() const;

    // The single series of setPoints(): its name and colour (an invalid colour leaves the
    // chart's own).
    void setSeriesName(const QString& name);
    QString seriesName() const { return m_seriesName; }
    void setSeriesColor(const QColor& color);
    QColor seriesColor() const { return m_seriesColor; }

    void setTitle(const QString& title);
    QString title() const { return m_title; }
    void setValueAxisTitle(const QString& title);
    QString valueAxisTitle() const { return m_valueAxisTitle; }
    void setCategoryAxisTitle(const QString& title);
    QString categoryAxisTitle() const { return m_categoryAxisTitle; }

    // Until set, a single named series shows its legend and several series show none.
    void setLegendVisible(bool visible);
    bool legendVisible() const;
    // Line charts: a marker on each point and the value beside it (both shown by default).
    void setPointSymbolsVisible(bool visible);
    bool pointSymbolsVisible() const { return m_pointSymbols; }
    void setValueLabelsVisible(bool visible);
    bool valueLabelsVisible() const { return m_valueLabels; }
    // Written after every value of the axis and of the points (" %" on a chart of shares).
    void setValueSuffix(const QString& suffix);
    QString valueSuffix() const { return m_valueSuffix; }

    // The value axis runs from `minimum` to `maximum`; until set it follows the values.
    void setValueRange(double minimum, double maximum);
    // Fixes the maximum only; the minimum keeps following the values.
    void setValueMaximum(double maximum);
    void clearValueRange();
    bool hasValueRange() const { return m_fixedRange; }
    bool hasValueMaximum() const { return m_fixedRange || m_fixedMaximum; }
    double valueMinimum() const;
    double valueMaximum() const;

    // A table under the chart: one column per point label, one row per series headed by its
    // name.
    void setDataTableVisible(bool visible);
    bool dataTableVisible() const { return m_dataTableVisible; }
    QTableWidget* dataTable() const { return m_table; }

    // Back to an empty bar chart with nothing set.
    void clear();

    // Paints the chart and, when shown, its data table into `target` of `painter` (a printer
    // page, an image).
    void paint(QPainter* painter, const QRectF& target);

    // The chart as drawn now (built first when something was set since); nullptr when charts
    // are not installed.
    QChart* chart() const;
    // How many times the chart has been built.
    int builds() const { return m_builds; }

signals:
    // A double click anywhere on the chart.
    void doubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void scheduleBuild();
    void buildIfStale();
    void rebuild();
    // The least height that keeps the plot readable.
    void keepPlotHeight();
    void fillDataTable();
    QList<ChartSeries> drawnSeries() const;
    void paintDataTable(QPainter* painter, const QRectF& target, qreal scale) const;

    std::unique_ptr<ChartDrawing> m_drawing;
    QWidget* m_view = nullptr;  // the drawing's view, or the words that charts are not installed
    QTableWidget* m_table = nullptr;
    Kind m_kind = Kind::Bar;
    // setPoints() keeps one series in the fields below; setSeries() several in m_series.
    bool m_several = false;
    QList<double> m_values;
    QList<ChartSeries> m_series;
    QStringList m_labels;
    QString m_seriesName;
    QColor m_seriesColor;
    QString m_title;
    QString m_valueAxisTitle;
    QString m_categoryAxisTitle;
    int m_legend = -1;  // -1 = not set
    bool m_pointSymbols = true;
    bool m_valueLabels = true;
    QString m_valueSuffix;
    bool m_dataTableVisible = false;
    bool m_fixedRange = false;
    bool m_fixedMaximum = false;
    double m_minimum = 0.0;
    double m_maximum = 0.0;
    bool m_stale = false;       // something was set since the chart was built
    bool m_buildPosted = false;
    int m_builds = 0;
};
