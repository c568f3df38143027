/*
 * Shows a chart in a widget with an optional table of its numbers below, and paints both into a
 * page or image. Setters store their value and mark the chart stale; a queued call, the show
 * event, chart() or paint() then hands the stored state to the drawing as one ChartDescription.
 * The table does not wait: it is refilled at once when values, labels or the series name change.
 * Without the chart plug-in m_drawing stays null and a label takes the view's place, so code that
 * uses the drawing must check it first.
 */
#include "analysis/ChartWidget.h"

#include "core/LanguageLocale.h"
#include "core/Plugins.h"
#include "widgets/GridHelpers.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The automatic value range: from 0 (or the lowest negative value) to the largest value, never
// empty.
std::pair<double, double> automaticRange(const QList<ChartSeries>& series)
{
    // Both bounds start at 0, so 0 is in the range whatever the values: 3 and 8 give 0 to 8, -4
    // and -2 give -4 to 0.
    double low = 0.0;
    double high = 0.0;
    for (const ChartSeries& one : series) {
        for (double v : one.values) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    // Reached with no values or only zeros; the range is then 0 to 1.
    if (high <= low)
        high = low + 1.0;
    return {low, high};
}

// Pixels the chart keeps above a shown data table.
constexpr int MinimumChartHeightWithTable = 170;

// Layout of a chart printed into a rectangle: the chart is laid out this wide (scene units)
// and scaled to the rectangle; the data table's rows and heading column are sized to match.
constexpr qreal layoutWidth = 900.0;
// In layout units like layoutWidth: on a target 450 wide the scale is 0.5 and a row comes out 11
// high.
constexpr qreal tableRowHeight = 22.0;
constexpr qreal tableHeadingWidth = 110.0;
constexpr int tableFontPixels = 11;

} // namespace

ChartWidget::ChartWidget(QWidget* parent)
    : QWidget(parent)
{
    QWidget* shown = nullptr;
    if (auto* engine = Plugins::load<ChartEngine>("charts")) {
        m_drawing.reset(engine->createDrawing(this));
        // The drawing is a member, so the captured pointer stays valid as long as the drawing can
        // call it.
        m_drawing->onLeastHeightChanged = [this] { keepPlotHeight(); };
        shown = m_drawing->view();
        // The viewport takes the chart's mouse events, so double clicks have to be caught there by
        // eventFilter().
        m_drawing->viewport()->installEventFilter(this);
    } else {
        // Screens with charts still open, saying where a chart would be that none can be drawn.
        auto* missing = new QLabel(Plugins::NotInstalledText(Plugins::Part::Charts), this);
        missing->setObjectName(QStringLiteral("chartsNotInstalled"));
        missing->setWordWrap(true);
        missing->setAlignment(Qt::AlignCenter);
        shown = missing;
    }
    m_view = shown;
    m_table = newGrid(QStringLiteral("dataTable"), this);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    // No scroll bars are needed because fillDataTable() fixes the height to the header plus all
    // rows.
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->setHidden(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch factor gives the spare height to the chart; the table keeps its fixed height.
    layout->addWidget(m_view, 1);
    layout->addWidget(m_table);
    keepPlotHeight();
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
    // From here on there are exactly as many labels as values. The table takes its column count
    // from the labels, so a shorter list would hide values.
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
    // Labels are kept as given, unlike in setPoints(). A value past the last label gets no table
    // column, though automaticRange() still counts it.
    m_labels = labels;
    fillDataTable();
    scheduleBuild();
}

QList<ChartSeries> ChartWidget::series() const
{
    return drawnSeries();
}

// Brings both ways of filling to one list, so the range, the table and the description need not
// know which setter was used. After setPoints() or clear() it holds exactly one series, even one
// without values.
QList<ChartSeries> ChartWidget::drawnSeries() const
{
    if (m_several)
        return m_series;
    return {ChartSeries{m_seriesName, m_values, m_seriesColor}};
}

void ChartWidget::setSeriesName(const QString& name)
{
    m_seriesName = name;
    // The name heads the table's row, so the table is refilled too; the colour does not appear
    // there and needs only a build.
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

void ChartWidget::setValueSuffix(const QString& suffix)
{
    m_valueSuffix = suffix;
    scheduleBuild();
}

void ChartWidget::setValueRange(double minimum, double maximum)
{
    // At most one of the two flags is set: each range setter clears the other's.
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
    // With a fixed maximum of 50 and values 10 and -5 the axis runs from -5 to 50; with a fixed
    // maximum of 0 and no negative value it runs from -1 to 0.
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

void ChartWidget::keepPlotHeight()
{
    const int least = m_drawing ? m_drawing->leastHeight() : 0;
    // The larger demand wins: with the table shown, a drawing that needs 120 gets 170 and one that
    // needs 200 keeps 200.
    m_view->setMinimumHeight(std::max(least, m_dataTableVisible ? MinimumChartHeightWithTable : 0));
}

void ChartWidget::clear()
{
    // The fields are reset directly, not through their setters, so the table is refilled once, at
    // the end, when all of them are empty.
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
    m_valueSuffix.clear();
    m_fixedRange = false;
    m_fixedMaximum = false;
    setDataTableVisible(false);
    fillDataTable();
    scheduleBuild();
}

QChart* ChartWidget::chart() const
{
    // The method is const for callers, but a stale chart has to be built before it is handed out.
    const_cast<ChartWidget*>(this)->buildIfStale();
    return m_drawing ? m_drawing->chart() : nullptr;
}

// Setters only record; the chart is built once the fill is over (a posted build), when it is
// shown (laid out once, at the size it is shown at), or when it is asked for or printed.
void ChartWidget::scheduleBuild()
{
    // Set before the early return, so a change made while a build is already posted is still drawn
    // by it. Ten setters in a row post one call.
    m_stale = true;
    if (m_buildPosted)
        return;
    m_buildPosted = true;
    // With this widget as context, Qt drops the queued call if the widget is destroyed first.
    QMetaObject::invokeMethod(this, [this] {
        m_buildPosted = false;
        // A hidden chart stays stale here, and showEvent() builds it later.
        if (isVisible())
            buildIfStale();
    }, Qt::QueuedConnection);
}

void ChartWidget::buildIfStale()
{
    if (!m_stale)
        return;
    // Cleared before the build, so that a setter called during it marks the chart stale again
    // instead of being lost.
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
    if (m_drawing && watched == m_drawing->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        emit doubleClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Receives the double clicks that do not land on the drawing's viewport, such as those on the
// label shown without the plug-in.
void ChartWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

void ChartWidget::paint(QPainter* painter, const QRectF& target)
{
    // The chart plug-in lays the chart out again at the target's proportions (a page, half a
    // page), so it prints whole and sharp whatever size it has on screen, or if never shown.
    if (target.width() <= 0 || target.height() <= 0)
        return;
    // A posted build may still be waiting, or may have been skipped because the widget is hidden.
    buildIfStale();
    const qreal scale = target.width() / layoutWidth;
    QRectF chartTarget = target;
    if (m_dataTableVisible) {
        // One row more than there are series, for the labels. A target 1800 by 1000 has scale 2,
        // so one series takes 2 * 22 * 2 = 88 and leaves 912 for the chart. The table never takes
        // more than half the height.
        const qreal tableHeight = std::min(target.height() / 2,
                                           (drawnSeries().size() + 1) * tableRowHeight * scale);
        chartTarget.setHeight(target.height() - tableHeight);
        paintDataTable(painter, QRectF(chartTarget.bottomLeft(), target.bottomRight()), scale);
    }
    if (m_drawing) {
        m_drawing->render(painter, chartTarget, layoutWidth);
    } else {
        painter->save();
        painter->drawText(chartTarget, Qt::AlignCenter | Qt::TextWordWrap, Plugins::NotInstalledText(Plugins::Part::Charts));
        painter->restore();
    }
}

void ChartWidget::paintDataTable(QPainter* painter, const QRectF& target, qreal scale) const
{
    const QList<ChartSeries> all = drawnSeries();
    const int columns = static_cast<int>(m_labels.size());
    // Back to layout units: a height of 88 at scale 2 is 44, or 22 for each of two rows. When
    // paint() has capped the table, the rows get lower instead of running out of the target.
    const qreal height = target.height() / scale;
    const qreal rowHeight = height / (all.size() + 1);
    // The columns share the 790 units beside the headings, so ten labels get 79 each.
    const qreal cellWidth = columns > 0 ? (layoutWidth - tableHeadingWidth) / columns : 0;

    painter->save();
    painter->translate(target.topLeft());
    painter->scale(scale, scale);
    QFont font = painter->font();
    // A pixel size is scaled by the painter along with the cells, so the text keeps its proportion
    // to them.
    font.setPixelSize(tableFontPixels);
    painter->setFont(font);
    // Width 0 is a cosmetic pen: the lines stay one device pixel wide at any scale.
    painter->setPen(QPen(Qt::black, 0));
    // Row 0 holds the labels and column -1 the series names; the corner where they meet is not
    // drawn.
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
            // A series shorter than the labels leaves empty boxes at its end.
            if (column < all.at(row).values.size())
                painter->drawText(place, Qt::AlignCenter, ChartValueText(all.at(row).values.at(column), programLocale()));
        }
    }
    painter->restore();
}

void ChartWidget::fillDataTable()
{
    const QList<ChartSeries> all = drawnSeries();
    // This also removes the header texts, so both headers are set again below.
    m_table->clear();
    m_table->setColumnCount(static_cast<int>(m_labels.size()));
    m_table->setRowCount(static_cast<int>(all.size()));
    m_table->setHorizontalHeaderLabels(m_labels);
    QStringList names;
    for (int row = 0; row < all.size(); ++row) {
        names << all.at(row).name;
        const QList<double>& values = all.at(row).values;
        for (int column = 0; column < m_labels.size(); ++column) {
            auto* item = new QTableWidgetItem(column < values.size() ? ChartValueText(values.at(column), programLocale())
                                                                     : QString());
            item->setTextAlignment(Qt::AlignCenter);
            // The table takes ownership of the item and deletes it at the next clear().
            m_table->setItem(row, column, item);
        }
    }
    m_table->setVerticalHeaderLabels(names);
    // Must come before the height is computed, because the vertical header's length is the sum of
    // the row heights.
    m_table->resizeRowsToContents();
    const int frame = 2 * m_table->frameWidth();
    m_table->setFixedHeight(m_table->horizontalHeader()->sizeHint().height()
                            + m_table->verticalHeader()->length() + frame);
}

void ChartWidget::rebuild()
{
    if (!m_drawing)
        return;
    ChartDescription description;
    description.bars = m_kind == Kind::Bar;
    description.series = drawnSeries();
    description.labels = m_labels;
    description.title = m_title;
    description.valueAxisTitle = m_valueAxisTitle;
    description.categoryAxisTitle = m_categoryAxisTitle;
    description.legend = legendVisible();
    description.pointSymbols = m_pointSymbols;
    description.valueLabels = m_valueLabels;
    description.valueSuffix = m_valueSuffix;
    // The bounds are worked out at build time, so they follow the latest values whichever order
    // the setters were called in.
    description.minimum = valueMinimum();
    description.maximum = valueMaximum();
    description.automaticRange = !m_fixedRange && !m_fixedMaximum;
    description.locale = programLocale();
    m_drawing->draw(description);
    // The new content can need another least height, and the drawing's callback reports only
    // changes that happen without a draw.
    keepPlotHeight();
}
