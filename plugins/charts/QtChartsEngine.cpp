// The charts of ChartWidget drawn with Qt Charts.
#include "analysis/ChartEngine.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLineSeries>
#include <QObject>
#include <QPainter>
#include <QResizeEvent>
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

// A round step (1, 2, 2.5 or 5 times a power of ten) of at least `rough`.
double roundStep(double rough)
{
    if (rough <= 0)
        return 1.0;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (factor * power >= rough * (1 - 1e-9))
            return factor * power;
    return 10.0 * power;
}

// Decimals a step's labels need (250 → 0, 2.5 → 1, 0.25 → 2).
int stepDecimals(double step)
{
    for (int decimals = 0; decimals < 6; ++decimals) {
        const double scaled = step * std::pow(10.0, decimals);
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled))
            return decimals;
    }
    return 6;
}

// The automatic value axis: at most `ticks` lines at a round step, from 0 (or below the lowest
// negative value) to a line above the largest value, so that no point sits on the top edge.
struct ValueScale
{
    double minimum = 0;
    double maximum = 1;
    double step = 1;
};

ValueScale automaticScale(double low, double high, int ticks, bool wholeValues)
{
    // Values all alike (all errors 0): the axis runs to 1, one unit above them.
    const bool flat = high <= low;
    if (flat)
        high = low + 1;
    const double span = high - low;
    ValueScale scale;
    scale.step = roundStep(span / std::max(1, ticks - 1));
    // Counts are not split below one.
    if (wholeValues && scale.step < 1)
        scale.step = flat ? 1 : roundStep(std::max(1.0, scale.step));
    for (;;) {
        scale.minimum = std::floor(low / scale.step) * scale.step;
        scale.maximum = flat ? std::ceil(high / scale.step) * scale.step
                             : (std::floor(high / scale.step) + 1) * scale.step;
        if ((scale.maximum - scale.minimum) / scale.step <= ticks - 1 + 1e-9)
            return scale;
        scale.step = roundStep(scale.step * 1.01);
    }
}

// Grid lines of a fixed range at a round step from its minimum, at most `ticks` of them (an
// even split of 17 would label 4.3, 8.5 …).
double fixedRangeStep(double minimum, double maximum, int ticks)
{
    return roundStep((maximum - minimum) / std::max(1, ticks - 1));
}

// Lines of the value axis the plot's height has room for: a label and a blank line between
// two of them, never fewer than three.
int ticksForHeight(double plotHeight, const QFont& labels)
{
    const double room = 2.2 * QFontMetricsF(labels).height();
    return std::clamp(int(plotHeight / room) + 1, 3, 11);
}

// The least height of the plot itself.
constexpr int MinimumPlotHeight = 140;

// What Qt Charts keeps clear on each side of an axis label, and the margin of the text item it
// measures a label with (a pixel each side, the half pixel of its document rounded up).
constexpr qreal LabelPadding = 4;
constexpr qreal LabelMargin = 1;

QChart* buildChart(const ChartDescription& d)
{
    const QList<ChartSeries>& all = d.series;
    auto* chart = new QChart;
    chart->setLocalizeNumbers(true);
    chart->setLocale(d.locale);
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
            // The values are written by placeValueLabels, clear of the markers.
            line->setPointLabelsVisible(false);
            chart->addSeries(line);
            line->attachAxis(categories);
            line->attachAxis(axis);
        }
    }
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
        m_description = description;
        QChart* chart = buildChart(description);
        QChart* previous = m_view->chart();
        m_view->setChart(chart);
        delete previous;
        m_valueLabels.clear();
        applyValueAxis();
        QObject::connect(chart, &QChart::plotAreaChanged, chart, [this] { plotAreaChanged(); });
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

    // Room for the plot and what surrounds it: title, axis labels and titles, legend.
    int leastHeight() const override
    {
        const QChart* drawn = m_view->chart();
        const QFontMetrics title(drawn->titleFont());
        const QFontMetrics labels(valueAxisFont());
        int around = labels.height() * 3 + 16;
        // Upright point labels take the height of the longest.
        const auto axes = drawn->axes(Qt::Horizontal);
        if (!axes.isEmpty() && axes.first()->labelsAngle() != 0) {
            const QFontMetrics points(axes.first()->labelsFont());
            const double slant = std::abs(std::sin(axes.first()->labelsAngle() * M_PI / 180.0));
            for (const QString& label : std::as_const(m_description.labels))
                around = std::max(around, labels.height() * 3 + 16 + int(slant * points.horizontalAdvance(label)));
        }
        if (!m_description.title.isEmpty())
            around += title.height() + 8;
        if (!m_description.categoryAxisTitle.isEmpty())
            around += labels.height() + 4;
        if (m_description.legend)
            around += labels.height() + 12;
        return MinimumPlotHeight + around;
    }

private:
    void plotAreaChanged()
    {
        // The lines the axis has room for follow the plot's height; the labels follow the points.
        if (ticksForHeight(chart()->plotArea().height(), valueAxisFont()) != m_ticks)
            applyValueAxis();
        fitCategoryLabels();
        placeValueLabels();
    }

    QFont valueAxisFont() const
    {
        const auto axes = chart()->axes(Qt::Vertical);
        return axes.isEmpty() ? m_view->font() : axes.first()->labelsFont();
    }

    // The value axis's range, lines and label format, from the values and the plot's height.
    void applyValueAxis()
    {
        const auto axes = chart()->axes(Qt::Vertical);
        auto* axis = axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.first());
        if (!axis)
            return;
        const double plot = chart()->plotArea().height() > 0 ? chart()->plotArea().height() : MinimumPlotHeight;
        m_ticks = ticksForHeight(plot, axis->labelsFont());
        double minimum = m_description.minimum;
        double maximum = m_description.maximum;
        double step = 1;
        if (m_description.automaticRange) {
            double low = 0;
            double high = 0;
            bool whole = true;
            for (const ChartSeries& one : std::as_const(m_description.series))
                for (double v : one.values) {
                    low = std::min(low, v);
                    high = std::max(high, v);
                    whole = whole && v == std::floor(v);
                }
            const ValueScale scale = automaticScale(low, high, m_ticks, whole);
            minimum = scale.minimum;
            maximum = scale.maximum;
            step = scale.step;
        } else {
            step = fixedRangeStep(minimum, maximum, m_ticks);
        }
        axis->setRange(minimum, maximum);
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(minimum);
        axis->setTickInterval(step);
        // As many decimals as the step has: 5, not 5.0; 2.5, not 3.
        const int decimals = std::max(stepDecimals(step), stepDecimals(minimum));
        QString format = QStringLiteral("%.") + QString::number(decimals) + QLatin1Char('f');
        // The numbers are localised, so what follows the number is written as it stands.
        format += m_description.valueSuffix;
        axis->setLabelFormat(format);
    }

    // Point labels side by side while each has the room Qt Charts gives it, else upright, so that
    // none is cut short ("Ejer. 1" … "Ejer. 30" on a half-screen chart, "Anul. Dret" on a full
    // one). Qt Charts does not give a label its point's width: it shares the axis among one place
    // more than there are points on each side (the axis's ends), takes its padding off both
    // sides, and measures the text as a text item does, with a margin round it.
    void fitCategoryLabels()
    {
        const auto axes = chart()->axes(Qt::Horizontal);
        auto* categories = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis*>(axes.first());
        const QStringList& labels = m_description.labels;
        if (!categories || labels.isEmpty())
            return;
        const QFontMetricsF metrics(categories->labelsFont());
        qreal widest = 0;
        for (const QString& label : labels)
            widest = std::max(widest, metrics.horizontalAdvance(label));
        const qreal room = chart()->plotArea().width() / (labels.size() + 2) - 2 * LabelPadding;
        const int angle = std::ceil(widest) + 2 * LabelMargin > room ? -90 : 0;
        if (categories->labelsAngle() != angle) {
            categories->setLabelsAngle(angle);
            if (onLeastHeightChanged)
                onLeastHeightChanged();
            // A view made taller for upright labels is resized inside this layout pass, which
            // leaves its chart and the part that shows it at the old height (the rest of the view
            // empty, the labels and the axis title cut): the view takes its resize again after.
            QMetaObject::invokeMethod(m_view, [this] { fitChartToView(); }, Qt::QueuedConnection);
        }
    }

    void fitChartToView()
    {
        QResizeEvent resize(m_view->size(), chart()->size().toSize());
        QCoreApplication::sendEvent(m_view, &resize);
    }

    // The values beside the points of a line chart, rounded as the data table shows them, each
    // where it covers neither a marker nor another value: above its point, else below, right or
    // left; a value with no such place is left out (the data table still shows it).
    void placeValueLabels()
    {
        QChart* drawn = chart();
        if (m_description.bars || !m_description.valueLabels || drawn->plotArea().isEmpty()) {
            for (QGraphicsSimpleTextItem* label : std::as_const(m_valueLabels))
                label->hide();
            return;
        }
        const QList<ChartSeries>& all = m_description.series;
        const QStringList& labels = m_description.labels;
        const QString& suffix = m_description.valueSuffix;
        const auto lines = drawn->series();
        const qreal half = m_description.pointSymbols ? 4.0 + 2.0 : 2.0;
        QList<QRectF> taken;
        QList<std::pair<QPointF, QString>> points;
        for (int s = 0; s < all.size() && s < lines.size(); ++s)
            for (int i = 0; i < all.at(s).values.size() && i < labels.size(); ++i) {
                const QPointF at = drawn->mapToPosition(QPointF(i, all.at(s).values.at(i)), lines.at(s));
                taken.append(QRectF(at.x() - half, at.y() - half, 2 * half, 2 * half));
                points.append({at, ChartValueText(all.at(s).values.at(i), m_description.locale) + suffix});
            }
        while (m_valueLabels.size() < points.size()) {
            auto* label = new QGraphicsSimpleTextItem(drawn);
            label->setZValue(10);
            label->setFont(valueAxisFont());
            m_valueLabels.append(label);
        }
        const QRectF room = drawn->plotArea().adjusted(-half, -drawn->plotArea().top() + 2, half, 0);
        for (int k = 0; k < m_valueLabels.size(); ++k) {
            QGraphicsSimpleTextItem* label = m_valueLabels.at(k);
            if (k >= points.size()) {
                label->hide();
                continue;
            }
            label->setText(points.at(k).second);
            const QSizeF size = label->boundingRect().size();
            const QPointF at = points.at(k).first;
            const QList<QPointF> corners{{at.x() - size.width() / 2, at.y() - half - size.height()},
                                         {at.x() - size.width() / 2, at.y() + half},
                                         {at.x() + half, at.y() - size.height() / 2},
                                         {at.x() - half - size.width(), at.y() - size.height() / 2}};
            bool placed = false;
            for (const QPointF& corner : corners) {
                const QRectF rect(corner, size);
                if (!room.contains(rect))
                    continue;
                if (std::any_of(taken.begin(), taken.end(), [&](const QRectF& t) { return t.intersects(rect); }))
                    continue;
                label->setPos(corner);
                taken.append(rect);
                placed = true;
                break;
            }
            label->setVisible(placed);
        }
    }

    QChartView* m_view;
    ChartDescription m_description;
    QList<QGraphicsSimpleTextItem*> m_valueLabels;  // children of the chart
    int m_ticks = 0;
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
