#include "analysis/ChartWidget.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QHeaderView>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The automatic value range: from 0 (or the lowest negative value) to the largest value, never
// empty.
std::pair<double, double> automaticRange(const QList<ChartSeries>& series)
{
    double low = 0.0;
    double high = 0.0;
    for (const ChartSeries& one : series) {
        for (double v : one.values) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    if (high <= low)
        high = low + 1.0;
    return {low, high};
}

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

// Pixels the chart keeps above a shown data table.
constexpr int MinimumChartHeightWithTable = 170;
// The least height of the plot itself.
constexpr int MinimumPlotHeight = 140;

// A value of the data table: at most two decimals, none written when they are zeros.
QString valueText(double value)
{
    const QLocale locale;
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

// Layout of a chart printed into a rectangle: the chart is laid out this wide (scene units)
// and scaled to the rectangle; the data table's rows and heading column are sized to match.
constexpr qreal layoutWidth = 900.0;
constexpr qreal tableRowHeight = 22.0;
constexpr qreal tableHeadingWidth = 110.0;
constexpr int tableFontPixels = 11;

} // namespace

ChartWidget::ChartWidget(QWidget* parent)
    : QWidget(parent)
{
    m_view = new QChartView(this);
    m_view->setObjectName(QStringLiteral("ChartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->viewport()->installEventFilter(this);
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("dataTable"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->setHidden(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_table);
    rebuild();
}

ChartWidget::~ChartWidget() = default;

void ChartWidget::setKind(Kind kind)
{
    m_kind = kind;
    rebuild();
}

void ChartWidget::setPoints(const QList<double>& values, const QStringList& labels)
{
    m_several = false;
    m_series.clear();
    m_values = values;
    m_labels = labels.mid(0, values.size());
    while (m_labels.size() < m_values.size())
        m_labels.append(QString());
    rebuild();
}

QList<double> ChartWidget::values() const
{
    if (!m_several)
        return m_values;
    return m_series.isEmpty() ? QList<double>() : m_series.first().values;
}

void ChartWidget::setSeries(const QList<ChartSeries>& series, const QStringList& labels)
{
    m_several = true;
    m_values.clear();
    m_series = series;
    m_labels = labels;
    rebuild();
}

QList<ChartSeries> ChartWidget::series() const
{
    return drawnSeries();
}

QList<ChartSeries> ChartWidget::drawnSeries() const
{
    if (m_several)
        return m_series;
    return {ChartSeries{m_seriesName, m_values, m_seriesColor}};
}

void ChartWidget::setSeriesName(const QString& name)
{
    m_seriesName = name;
    rebuild();
}

void ChartWidget::setSeriesColor(const QColor& color)
{
    m_seriesColor = color;
    rebuild();
}

void ChartWidget::setTitle(const QString& title)
{
    m_title = title;
    rebuild();
}

void ChartWidget::setValueAxisTitle(const QString& title)
{
    m_valueAxisTitle = title;
    rebuild();
}

void ChartWidget::setCategoryAxisTitle(const QString& title)
{
    m_categoryAxisTitle = title;
    rebuild();
}

void ChartWidget::setLegendVisible(bool visible)
{
    m_legend = visible ? 1 : 0;
    rebuild();
}

bool ChartWidget::legendVisible() const
{
    if (m_legend >= 0)
        return m_legend == 1;
    return !m_several && !m_seriesName.isEmpty();
}

void ChartWidget::setPointSymbolsVisible(bool visible)
{
    m_pointSymbols = visible;
    rebuild();
}

void ChartWidget::setValueLabelsVisible(bool visible)
{
    m_valueLabelsShown = visible;
    rebuild();
}

void ChartWidget::setValueSuffix(const QString& suffix)
{
    m_valueSuffix = suffix;
    rebuild();
}

void ChartWidget::setValueRange(double minimum, double maximum)
{
    m_fixedRange = true;
    m_fixedMaximum = false;
    m_minimum = minimum;
    m_maximum = maximum;
    rebuild();
}

void ChartWidget::setValueMaximum(double maximum)
{
    m_fixedRange = false;
    m_fixedMaximum = true;
    m_maximum = maximum;
    rebuild();
}

void ChartWidget::clearValueRange()
{
    m_fixedRange = false;
    m_fixedMaximum = false;
    rebuild();
}

double ChartWidget::valueMinimum() const
{
    if (m_fixedRange)
        return m_minimum;
    const double low = automaticRange(drawnSeries()).first;
    // A fixed maximum at or below the values' floor would leave an empty axis.
    if (m_fixedMaximum && m_maximum <= low)
        return m_maximum - 1.0;
    return low;
}

double ChartWidget::valueMaximum() const
{
    return (m_fixedRange || m_fixedMaximum) ? m_maximum : automaticRange(drawnSeries()).second;
}

void ChartWidget::setDataTableVisible(bool visible)
{
    m_dataTableVisible = visible;
    m_table->setHidden(!visible);
    // The table takes its rows' height from the chart: keep the plot readable, the screen
    // grows instead.
    keepPlotHeight();
}

void ChartWidget::clear()
{
    m_kind = Kind::Bar;
    m_several = false;
    m_values.clear();
    m_series.clear();
    m_labels.clear();
    m_seriesName.clear();
    m_seriesColor = QColor();
    m_title.clear();
    m_valueAxisTitle.clear();
    m_categoryAxisTitle.clear();
    m_legend = -1;
    m_pointSymbols = true;
    m_valueLabelsShown = true;
    m_valueSuffix.clear();
    m_fixedRange = false;
    m_fixedMaximum = false;
    setDataTableVisible(false);
    rebuild();
}

QChart* ChartWidget::chart() const
{
    return m_view->chart();
}

bool ChartWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Taken here, so it does not reach this widget a second time through the view.
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        emit doubleClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ChartWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

void ChartWidget::paint(QPainter* painter, const QRectF& target)
{
    // The chart is laid out again at the target's proportions (a page, half a page), so it
    // prints whole and sharp whatever size it has on screen, or if it was never shown.
    if (target.width() <= 0 || target.height() <= 0)
        return;
    const qreal scale = target.width() / layoutWidth;
    QRectF chartTarget = target;
    if (m_dataTableVisible) {
        const qreal tableHeight = std::min(target.height() / 2,
                                           (drawnSeries().size() + 1) * tableRowHeight * scale);
        chartTarget.setHeight(target.height() - tableHeight);
        paintDataTable(painter, QRectF(chartTarget.bottomLeft(), target.bottomRight()), scale);
    }
    QChart* drawn = m_view->chart();
    const QRectF shown = drawn->geometry();
    drawn->setGeometry(QRectF(QPointF(0, 0), QSizeF(layoutWidth, layoutWidth * chartTarget.height() / chartTarget.width())));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    drawn->scene()->render(painter, chartTarget, drawn->geometry());
    drawn->setGeometry(shown);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void ChartWidget::paintDataTable(QPainter* painter, const QRectF& target, qreal scale) const
{
    const QList<ChartSeries> all = drawnSeries();
    const int columns = static_cast<int>(m_labels.size());
    const qreal height = target.height() / scale;
    const qreal rowHeight = height / (all.size() + 1);
    const qreal cellWidth = columns > 0 ? (layoutWidth - tableHeadingWidth) / columns : 0;

    painter->save();
    painter->translate(target.topLeft());
    painter->scale(scale, scale);
    QFont font = painter->font();
    font.setPixelSize(tableFontPixels);
    painter->setFont(font);
    painter->setPen(QPen(Qt::black, 0));
    auto cell = [&](int row, int column) {
        const qreal left = column < 0 ? 0 : tableHeadingWidth + column * cellWidth;
        const qreal width = column < 0 ? tableHeadingWidth : cellWidth;
        return QRectF(left, row * rowHeight, width, rowHeight);
    };
    for (int column = 0; column < columns; ++column) {
        painter->drawRect(cell(0, column));
        painter->drawText(cell(0, column), Qt::AlignCenter, m_labels.at(column));
    }
    for (int row = 0; row < all.size(); ++row) {
        const QRectF heading = cell(row + 1, -1);
        painter->drawRect(heading);
        painter->drawText(heading.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          all.at(row).name);
        for (int column = 0; column < columns; ++column) {
            const QRectF place = cell(row + 1, column);
            painter->drawRect(place);
            if (column < all.at(row).values.size())
                painter->drawText(place, Qt::AlignCenter, valueText(all.at(row).values.at(column)));
        }
    }
    painter->restore();
}

void ChartWidget::fillDataTable()
{
    const QList<ChartSeries> all = drawnSeries();
    m_table->clear();
    m_table->setColumnCount(static_cast<int>(m_labels.size()));
    m_table->setRowCount(static_cast<int>(all.size()));
    m_table->setHorizontalHeaderLabels(m_labels);
    QStringList names;
    for (int row = 0; row < all.size(); ++row) {
        names << all.at(row).name;
        const QList<double>& values = all.at(row).values;
        for (int column = 0; column < m_labels.size(); ++column) {
            auto* item = new QTableWidgetItem(column < values.size() ? valueText(values.at(column))
                                                                     : QString());
            item->setTextAlignment(Qt::AlignCenter);
            m_table->setItem(row, column, item);
        }
    }
    m_table->setVerticalHeaderLabels(names);
    m_table->resizeRowsToContents();
    const int frame = 2 * m_table->frameWidth();
    m_table->setFixedHeight(m_table->horizontalHeader()->sizeHint().height()
                            + m_table->verticalHeader()->length() + frame);
}

void ChartWidget::rebuild()
{
    const QList<ChartSeries> all = drawnSeries();
    auto* chart = new QChart;
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale());
    chart->setTitle(m_title);
    chart->legend()->setVisible(legendVisible());
    chart->legend()->setAlignment(Qt::AlignBottom);
    // Screens place two charts and their data tables in the room of one: no rounded card
    // around the plot.
    chart->setBackgroundRoundness(0);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setMargins(QMargins(6, 4, 6, 4));

    auto* categories = new QBarCategoryAxis;
    categories->append(distinctCategories(m_labels));
    categories->setTitleText(m_categoryAxisTitle);
    // Ten labels such as "Pulg. Der" fit side by side on a screen-wide chart.
    QFont labelsFont = categories->labelsFont();
    labelsFont.setPointSizeF(std::min<qreal>(labelsFont.pointSizeF(), 8.0));
    categories->setLabelsFont(labelsFont);
    auto* axis = new QValueAxis;
    axis->setTitleText(m_valueAxisTitle);
    chart->addAxis(categories, Qt::AlignBottom);
    chart->addAxis(axis, Qt::AlignLeft);

    if (m_kind == Kind::Bar) {
        auto* bars = new QBarSeries;
        for (const ChartSeries& one : all) {
            auto* set = new QBarSet(one.name);
            set->append(one.values.mid(0, m_labels.size()));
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
            const int count = static_cast<int>(std::min(one.values.size(), m_labels.size()));
            points.reserve(count);
            for (int i = 0; i < count; ++i)
                points.append(QPointF(i, one.values.at(i)));
            line->replace(points);
            if (one.color.isValid())
                line->setColor(one.color);
            line->setPointsVisible(m_pointSymbols);
            line->setMarkerSize(8);
            // The values are written by placeValueLabels, clear of the markers.
            line->setPointLabelsVisible(false);
            chart->addSeries(line);
            line->attachAxis(categories);
            line->attachAxis(axis);
        }
    }
    QChart* previous = m_view->chart();
    m_view->setChart(chart);
    delete previous;
    m_valueLabels.clear();
    applyValueAxis();
    connect(chart, &QChart::plotAreaChanged, this, &ChartWidget::plotAreaChanged);
    fillDataTable();
    keepPlotHeight();
}

void ChartWidget::plotAreaChanged()
{
    // The lines the axis has room for follow the plot's height; the labels follow the points.
    if (ticksForHeight(chart()->plotArea().height(), valueAxisFont()) != m_ticks)
        applyValueAxis();
    fitCategoryLabels();
    placeValueLabels();
}

// Point labels side by side while each has the room of its point, else upright, so that none
// is cut short ("Ejer. 1" … "Ejer. 30" on a half-screen chart).
void ChartWidget::fitCategoryLabels()
{
    const auto axes = chart()->axes(Qt::Horizontal);
    auto* categories = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis*>(axes.first());
    if (!categories || m_labels.isEmpty())
        return;
    const QFontMetricsF metrics(categories->labelsFont());
    qreal widest = 0;
    for (const QString& label : std::as_const(m_labels))
        widest = std::max(widest, metrics.horizontalAdvance(label));
    const qreal room = chart()->plotArea().width() / m_labels.size();
    const int angle = widest + metrics.averageCharWidth() > room ? -90 : 0;
    if (categories->labelsAngle() != angle) {
        categories->setLabelsAngle(angle);
        keepPlotHeight();
    }
}

QFont ChartWidget::valueAxisFont() const
{
    const auto axes = chart()->axes(Qt::Vertical);
    return axes.isEmpty() ? font() : axes.first()->labelsFont();
}

void ChartWidget::applyValueAxis()
{
    const auto axes = chart()->axes(Qt::Vertical);
    auto* axis = axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.first());
    if (!axis)
        return;
    const double plot = chart()->plotArea().height() > 0 ? chart()->plotArea().height() : MinimumPlotHeight;
    m_ticks = ticksForHeight(plot, axis->labelsFont());
    double minimum = valueMinimum();
    double maximum = valueMaximum();
    double step = 1;
    if (!m_fixedRange && !m_fixedMaximum) {
        double low = 0;
        double high = 0;
        bool whole = true;
        for (const ChartSeries& one : drawnSeries())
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
    format += m_valueSuffix;
    axis->setLabelFormat(format);
}

// The plot keeps its least height: the widget asks for room for it and what surrounds it.
void ChartWidget::keepPlotHeight()
{
    const QChart* drawn = chart();
    const QFontMetrics title(drawn->titleFont());
    const QFontMetrics labels(valueAxisFont());
    int around = labels.height() * 3 + 16;
    // Upright point labels take the height of the longest.
    const auto axes = drawn->axes(Qt::Horizontal);
    if (!axes.isEmpty() && axes.first()->labelsAngle() != 0) {
        const QFontMetrics points(axes.first()->labelsFont());
        const double slant = std::abs(std::sin(axes.first()->labelsAngle() * M_PI / 180.0));
        for (const QString& label : std::as_const(m_labels))
            around = std::max(around, labels.height() * 3 + 16 + int(slant * points.horizontalAdvance(label)));
    }
    if (!m_title.isEmpty())
        around += title.height() + 8;
    if (!m_categoryAxisTitle.isEmpty())
        around += labels.height() + 4;
    if (legendVisible())
        around += labels.height() + 12;
    const int least = MinimumPlotHeight + around;
    m_view->setMinimumHeight(std::max(least, m_dataTableVisible ? MinimumChartHeightWithTable : 0));
}

// The values beside the points of a line chart, rounded as the data table shows them, each
// where it covers neither a marker nor another value: above its point, else below, right or
// left; a value with no such place is left out (the data table still shows it).
void ChartWidget::placeValueLabels()
{
    QChart* drawn = chart();
    if (m_kind != Kind::Line || !m_valueLabelsShown || drawn->plotArea().isEmpty()) {
        for (QGraphicsSimpleTextItem* label : std::as_const(m_valueLabels))
            label->hide();
        return;
    }
    const QList<ChartSeries> all = drawnSeries();
    const auto lines = drawn->series();
    const qreal half = m_pointSymbols ? 4.0 + 2.0 : 2.0;
    QList<QRectF> taken;
    QList<std::pair<QPointF, QString>> points;
    for (int s = 0; s < all.size() && s < lines.size(); ++s)
        for (int i = 0; i < all.at(s).values.size() && i < m_labels.size(); ++i) {
            const QPointF at = drawn->mapToPosition(QPointF(i, all.at(s).values.at(i)), lines.at(s));
            taken.append(QRectF(at.x() - half, at.y() - half, 2 * half, 2 * half));
            points.append({at, valueText(all.at(s).values.at(i)) + m_valueSuffix});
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
