// The charts of ChartWidget drawn with Qt Charts.
#include "analysis/ChartEngine.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLineSeries>
#include <QLocale>
#include <QObject>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// The category axis keeps one category per distinct text, but a chart may label two points
// alike (the fingers of both hands): a zero-width space keeps each label its own category.
QStringList distinctCategories(const QStringList& labels)
{
    QStringList categories;
    for (QString label : labels) {
        while (categories.contains(label))
            label += QChar(0x200B);
        categories.append(label);
    }
    return categories;
}

// Grid lines of a fixed range at a round step (1, 2 or 5 times a power of ten, about five of
// them) from the minimum, where an even split of 17 would label 4.3, 8.5 …
void setNiceTicks(QValueAxis& axis)
{
    const double span = axis.max() - axis.min();
    if (span <= 0)
        return;
    const double rough = span / 5.0;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (step >= rough)
            break;
    }
    axis.setTickType(QValueAxis::TicksDynamic);
    axis.setTickAnchor(axis.min());
    axis.setTickInterval(step);
}

QChart* buildChart(const ChartDescription& d)
{
    const QList<ChartSeries>& all = d.series;
    auto* chart = new QChart;
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale());
    chart->setTitle(d.title);
    chart->legend()->setVisible(d.legend);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // Screens place two charts and their data tables in the room of one: no rounded card
    // around the plot.
    chart->setBackgroundRoundness(0);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setMargins(QMargins(6, 4, 6, 4));

    auto* categories = new QBarCategoryAxis;
    categories->append(distinctCategories(d.labels));
    categories->setTitleText(d.categoryAxisTitle);
    // Ten labels such as "Pulg. Der" fit side by side on a screen-wide chart.
    QFont labelsFont = categories->labelsFont();
    labelsFont.setPointSizeF(std::min<qreal>(labelsFont.pointSizeF(), 8.0));
    categories->setLabelsFont(labelsFont);
    auto* axis = new QValueAxis;
    axis->setTitleText(d.valueAxisTitle);
    chart->addAxis(categories, Qt::AlignBottom);
    chart->addAxis(axis, Qt::AlignLeft);

    if (d.bars) {
        auto* bars = new QBarSeries;
        for (const ChartSeries& one : all) {
            auto* set = new QBarSet(one.name);
            set->append(one.values.mid(0, d.labels.size()));
            if (one.color.isValid())
                set->setColor(one.color);
            bars->append(set);
        }
        if (all.size() == 1)
            bars->setName(all.first().name);
        chart->addSeries(bars);
        bars->attachAxis(categories);
        bars->attachAxis(axis);
    } else {
        for (const ChartSeries& one : all) {
            auto* line = new QLineSeries;
            line->setName(one.name);
            QList<QPointF> points;
            const int count = static_cast<int>(std::min(one.values.size(), d.labels.size()));
            points.reserve(count);
            for (int i = 0; i < count; ++i)
                points.append(QPointF(i, one.values.at(i)));
            line->replace(points);
            if (one.color.isValid())
                line->setColor(one.color);
            line->setPointsVisible(d.pointSymbols);
            line->setMarkerSize(8);
            line->setPointLabelsVisible(d.valueLabels);
            line->setPointLabelsFormat(QStringLiteral("@yPoint"));
            line->setPointLabelsClipping(false);
            chart->addSeries(line);
            line->attachAxis(categories);
            line->attachAxis(axis);
        }
    }
    axis->setRange(d.minimum, d.maximum);
    if (d.automaticRange)
        axis->applyNiceNumbers();
    else
        setNiceTicks(*axis);
    // Whole steps read 5, not 5.0.
    const double step = axis->tickType() == QValueAxis::TicksDynamic
                            ? axis->tickInterval()
                            : (axis->max() - axis->min()) / std::max(1, axis->tickCount() - 1);
    const bool whole = std::floor(step) == step && std::floor(axis->min()) == axis->min();
    axis->setLabelFormat(whole ? QStringLiteral("%.0f") : QStringLiteral("%.1f"));
    return chart;
}

class QtChartsDrawing final : public ChartDrawing
{
public:
    explicit QtChartsDrawing(QWidget* parent) : m_view(new QChartView(parent))
    {
        m_view->setObjectName(QStringLiteral("ChartView"));
        m_view->setRenderHint(QPainter::Antialiasing);
    }
    ~QtChartsDrawing() override { delete m_view; }

    QWidget* view() const override { return m_view; }
    QWidget* viewport() const override { return m_view->viewport(); }
    QChart* chart() const override { return m_view->chart(); }

    void draw(const ChartDescription& description) override
    {
        QChart* previous = m_view->chart();
        m_view->setChart(buildChart(description));
        delete previous;
    }

    void render(QPainter* painter, const QRectF& target, double layoutWidth) override
    {
        // The chart is laid out again at the target's proportions (a page, half a page), so it
        // prints whole and sharp whatever size it has on screen, or if it was never shown.
        QChart* drawn = m_view->chart();
        const QRectF shown = drawn->geometry();
        drawn->setGeometry(QRectF(QPointF(0, 0), QSizeF(layoutWidth, layoutWidth * target.height() / target.width())));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        drawn->scene()->render(painter, target, drawn->geometry());
        drawn->setGeometry(shown);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

private:
    QChartView* m_view;
};

class QtChartsEngine final : public QObject, public ChartEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ChartEngine_iid)
    Q_INTERFACES(ChartEngine)

public:
    ChartDrawing* createDrawing(QWidget* parent) override { return new QtChartsDrawing(parent); }
};

} // namespace

#include "QtChartsEngine.moc"
