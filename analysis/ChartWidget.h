#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QChart;
class QChartView;
class QPainter;
class QRectF;

// The program's chart: one series of values, one label per point on a category axis, drawn as
// bars or as a line with a marked point and its value beside it. Every screen that draws a
// chart embeds this widget; the chart window prints it through paint().
//
// Every setter redraws the chart from what is set, so a refilled chart shows nothing stale.
class ChartWidget : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { Bar, Line };

    explicit ChartWidget(QWidget* parent = nullptr);
    ~ChartWidget() override;

    void setKind(Kind kind);
    Kind kind() const { return m_kind; }

    // The points: a value and a label each (a missing label is empty, extra labels are dropped).
    void setPoints(const QList<double>& values, const QStringList& labels);
    QList<double> values() const { return m_values; }
    QStringList labels() const { return m_labels; }

    void setSeriesName(const QString& name);
    QString seriesName() const { return m_seriesName; }
    // An invalid colour leaves the chart's own.
    void setSeriesColor(const QColor& color);
    QColor seriesColor() const { return m_seriesColor; }

    void setTitle(const QString& title);
    QString title() const { return m_title; }
    void setValueAxisTitle(const QString& title);
    QString valueAxisTitle() const { return m_valueAxisTitle; }
    void setCategoryAxisTitle(const QString& title);
    QString categoryAxisTitle() const { return m_categoryAxisTitle; }

    // The value axis runs from `minimum` to `maximum`; until set it follows the values.
    void setValueRange(double minimum, double maximum);
    void clearValueRange();
    bool hasValueRange() const { return m_fixedRange; }
    double valueMinimum() const;
    double valueMaximum() const;

    // Back to an empty bar chart with nothing set.
    void clear();

    // Paints the chart into `target` of `painter` (a printer page, an image).
    void paint(QPainter* painter, const QRectF& target);

    // The chart as drawn now.
    QChart* chart() const;

private:
    void rebuild();

    QChartView* m_view = nullptr;
    Kind m_kind = Kind::Bar;
    QList<double> m_values;
    QStringList m_labels;
    QString m_seriesName;
    QColor m_seriesColor;
    QString m_title;
    QString m_valueAxisTitle;
    QString m_categoryAxisTitle;
    bool m_fixedRange = false;
    double m_minimum = 0.0;
    double m_maximum = 0.0;
};
