#include "analysis/ChartWidget.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The automatic value range: from 0 (or the lowest negative value) to the largest value, never
// empty.
std::pair<double, double> automaticRange(const QList<double>& values)
{
    double low = 0.0;
    double high = 0.0;
    for (double v : values) {
        low = std::min(low, v);
        high = std::max(high, v);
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

} // namespace

ChartWidget::ChartWidget(QWidget* parent)
    : QWidget(parent)
{
    m_view = new QChartView(this);
    m_view->setObjectName(QStringLiteral("ChartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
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
    m_values = values;
    m_labels = labels.mid(0, values.size());
    while (m_labels.size() < m_values.size())
        m_labels.append(QString());
    rebuild();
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

void ChartWidget::setValueRange(double minimum, double maximum)
{
    m_fixedRange = true;
    m_minimum = minimum;
    m_maximum = maximum;
    rebuild();
}

void ChartWidget::clearValueRange()
{
    m_fixedRange = false;
    rebuild();
}

double ChartWidget::valueMinimum() const
{
    return m_fixedRange ? m_minimum : automaticRange(m_values).first;
}

double ChartWidget::valueMaximum() const
{
    return m_fixedRange ? m_maximum : automaticRange(m_values).second;
}

void ChartWidget::clear()
{
    m_kind = Kind::Bar;
    m_values.clear();
    m_labels.clear();
    m_seriesName.clear();
    m_seriesColor = QColor();
    m_title.clear();
    m_valueAxisTitle.clear();
    m_categoryAxisTitle.clear();
    m_fixedRange = false;
    rebuild();
}

QChart* ChartWidget::chart() const
{
    return m_view->chart();
}

void ChartWidget::paint(QPainter* painter, const QRectF& target)
{
    // The chart is laid out again at the target's proportions (a page, half a page), so it
    // prints whole and sharp whatever size it has on screen, or if it was never shown.
    constexpr qreal layoutWidth = 900.0;
    if (target.width() <= 0 || target.height() <= 0)
        return;
    QChart* drawn = m_view->chart();
    const QRectF shown = drawn->geometry();
    drawn->setGeometry(QRectF(QPointF(0, 0), QSizeF(layoutWidth, layoutWidth * target.height() / target.width())));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    drawn->scene()->render(painter, target, drawn->geometry());
    drawn->setGeometry(shown);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void ChartWidget::rebuild()
{
    auto* chart = new QChart;
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale());
    chart->setTitle(m_title);
    chart->legend()->setVisible(!m_seriesName.isEmpty());
    chart->legend()->setAlignment(Qt::AlignBottom);

    auto* categories = new QBarCategoryAxis;
    categories->append(distinctCategories(m_labels));
    categories->setTitleText(m_categoryAxisTitle);
    auto* axis = new QValueAxis;
    axis->setTitleText(m_valueAxisTitle);
    chart->addAxis(categories, Qt::AlignBottom);
    chart->addAxis(axis, Qt::AlignLeft);

    if (m_kind == Kind::Bar) {
        auto* set = new QBarSet(m_seriesName);
        for (double v : m_values)
            set->append(v);
        if (m_seriesColor.isValid())
            set->setColor(m_seriesColor);
        auto* series = new QBarSeries;
        series->append(set);
        series->setName(m_seriesName);
        chart->addSeries(series);
        series->attachAxis(categories);
        series->attachAxis(axis);
    } else {
        auto* series = new QLineSeries;
        series->setName(m_seriesName);
        for (int i = 0; i < m_values.size(); ++i)
            series->append(i, m_values.at(i));
        if (m_seriesColor.isValid())
            series->setColor(m_seriesColor);
        series->setPointsVisible(true);
        series->setMarkerSize(8);
        series->setPointLabelsVisible(true);
        series->setPointLabelsFormat(QStringLiteral("@yPoint"));
        series->setPointLabelsClipping(false);
        chart->addSeries(series);
        series->attachAxis(categories);
        series->attachAxis(axis);
    }
    axis->setRange(valueMinimum(), valueMaximum());
    if (!m_fixedRange)
        axis->applyNiceNumbers();

    QChart* previous = m_view->chart();
    m_view->setChart(chart);
    delete previous;
}
