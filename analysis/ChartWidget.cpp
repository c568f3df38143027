#include "analysis/ChartWidget.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsLayout>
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

// Pixels the chart keeps above a shown data table.
constexpr int MinimumChartHeightWithTable = 170;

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
    scheduleBuild();
}

ChartWidget::~ChartWidget() = default;

void ChartWidget::setKind(Kind kind)
{
    m_kind = kind;
    scheduleBuild();
}

void ChartWidget::setPoints(const QList<double>& values, const QStringList& labels)
{
    m_several = false;
    m_series.clear();
    m_values = values;
    m_labels = labels.mid(0, values.size());
    while (m_labels.size() < m_values.size())
        m_labels.append(QString());
    fillDataTable();
    scheduleBuild();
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
    fillDataTable();
    scheduleBuild();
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
    fillDataTable();
    scheduleBuild();
}

void ChartWidget::setSeriesColor(const QColor& color)
{
    m_seriesColor = color;
    scheduleBuild();
}

void ChartWidget::setTitle(const QString& title)
{
    m_title = title;
    scheduleBuild();
}

void ChartWidget::setValueAxisTitle(const QString& title)
{
    m_valueAxisTitle = title;
    scheduleBuild();
}

void ChartWidget::setCategoryAxisTitle(const QString& title)
{
    m_categoryAxisTitle = title;
    scheduleBuild();
}

void ChartWidget::setLegendVisible(bool visible)
{
    m_legend = visible ? 1 : 0;
    scheduleBuild();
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
    scheduleBuild();
}

void ChartWidget::setValueLabelsVisible(bool visible)
{
    m_valueLabels = visible;
    scheduleBuild();
}

void ChartWidget::setValueRange(double minimum, double maximum)
{
    m_fixedRange = true;
    m_fixedMaximum = false;
    m_minimum = minimum;
    m_maximum = maximum;
    scheduleBuild();
}

void ChartWidget::setValueMaximum(double maximum)
{
    m_fixedRange = false;
    m_fixedMaximum = true;
    m_maximum = maximum;
    scheduleBuild();
}

void ChartWidget::clearValueRange()
{
    m_fixedRange = false;
    m_fixedMaximum = false;
    scheduleBuild();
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
    m_view->setMinimumHeight(visible ? MinimumChartHeightWithTable : 0);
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
    m_valueLabels = true;
    m_fixedRange = false;
    m_fixedMaximum = false;
    setDataTableVisible(false);
    fillDataTable();
    scheduleBuild();
}

QChart* ChartWidget::chart() const
{
    const_cast<ChartWidget*>(this)->buildIfStale();
    return m_view->chart();
}

// Setters only record; the chart is built once the fill is over (a posted build), when it is
// shown (laid out once, at the size it is shown at), or when it is asked for or printed.
void ChartWidget::scheduleBuild()
{
    m_stale = true;
    if (m_buildPosted)
        return;
    m_buildPosted = true;
    QMetaObject::invokeMethod(this, [this] {
        m_buildPosted = false;
        if (isVisible())
            buildIfStale();
    }, Qt::QueuedConnection);
}

void ChartWidget::buildIfStale()
{
    if (!m_stale)
        return;
    m_stale = false;
    ++m_builds;
    rebuild();
}

void ChartWidget::showEvent(QShowEvent* event)
{
    buildIfStale();
    QWidget::showEvent(event);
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
    buildIfStale();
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
            line->setPointLabelsVisible(m_valueLabels);
            line->setPointLabelsFormat(QStringLiteral("@yPoint"));
            line->setPointLabelsClipping(false);
            chart->addSeries(line);
            line->attachAxis(categories);
            line->attachAxis(axis);
        }
    }
    axis->setRange(valueMinimum(), valueMaximum());
    if (!m_fixedRange && !m_fixedMaximum)
        axis->applyNiceNumbers();
    else
        setNiceTicks(*axis);
    // Whole steps read 5, not 5.0.
    const double step = axis->tickType() == QValueAxis::TicksDynamic
                            ? axis->tickInterval()
                            : (axis->max() - axis->min()) / std::max(1, axis->tickCount() - 1);
    const bool whole = std::floor(step) == step && std::floor(axis->min()) == axis->min();
    axis->setLabelFormat(whole ? QStringLiteral("%.0f") : QStringLiteral("%.1f"));

    QChart* previous = m_view->chart();
    m_view->setChart(chart);
    delete previous;
}
