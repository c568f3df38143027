/*
 * Exercises ChartWidget from its setters to what is drawn, listed in its data table and painted
 * for print. Setters gather changes that one later build applies, and asking for chart() also
 * brings it up to date, so a test can set something and read the result without showing the
 * widget. The helpers turn the live Qt objects back into plain texts: value labels, scene texts,
 * table cells and headings. Where labels are placed only after the event loop has run, the tests
 * wait with the QTRY macros.
 */
#include "analysis/ChartWidget.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QImage>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QSignalSpy>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <QtTest>

// Lets the kind stand in a test data column. It has to be at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(ChartWidget::Kind)

namespace {

// Looks the axis up on every call, so a caller gets the current one after a rebuild. The cast is
// unchecked and relies on the vertical axis being a value axis.
QValueAxis* valueAxis(const ChartWidget& chart)
{
    return static_cast<QValueAxis*>(chart.chart()->axes(Qt::Vertical).first());
}

// The values written beside the points, as shown.
QList<QGraphicsSimpleTextItem*> valueLabelItems(const ChartWidget& chart)
{
    // Only simple text items directly under the chart count. The cast gives null for other item
    // types, among them the QGraphicsTextItem that sceneTexts looks for, so the two helpers never
    // return the same item.
    QList<QGraphicsSimpleTextItem*> labels;
    for (QGraphicsItem* item : chart.chart()->childItems())
        if (auto* label = qgraphicsitem_cast<QGraphicsSimpleTextItem*>(item); label && label->isVisible())
            labels << label;
    return labels;
}

QStringList valueLabels(const ChartWidget& chart)
{
    QStringList texts;
    for (QGraphicsSimpleTextItem* label : valueLabelItems(chart))
        texts << label->text();
    return texts;
}

// Every text the chart's scene draws (axis labels and titles among them).
QStringList sceneTexts(const ChartWidget& chart)
{
    QStringList texts;
    // Goes through the whole scene, since axis texts are nested deeper than the chart's direct
    // children.
    for (QGraphicsItem* item : chart.chart()->scene()->items())
        if (auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item); text && text->isVisible())
            texts << text->toPlainText();
    return texts;
}

QStringList tableRow(const QTableWidget& table, int row)
{
    QStringList cells;
    // A cell without an item reads as an empty text, so a missing value can be compared like the
    // others.
    for (int column = 0; column < table.columnCount(); ++column)
        cells << (table.item(row, column) ? table.item(row, column)->text() : QString());
    return cells;
}

QStringList headings(const QTableWidget& table, Qt::Orientation orientation)
{
    QStringList texts;
    const int count = orientation == Qt::Horizontal ? table.columnCount() : table.rowCount();
    for (int i = 0; i < count; ++i) {
        auto* item = orientation == Qt::Horizontal ? table.horizontalHeaderItem(i)
                                                   : table.verticalHeaderItem(i);
        texts << (item ? item->text() : QString());
    }
    return texts;
}

// The second series is one value short of the three labels and has an invalid colour, so the tests
// that use this data also cover a gap at the end of a series.
const QList<ChartSeries> twoSeries{{QStringLiteral("PPM Netas"), {145, 150, 152}, Qt::blue},
                                   {QStringLiteral("PPM Brutas"), {150, 151.5}, QColor()}};
const QStringList threeLabels{"E-1", "E-2", "E-3"};

} // namespace

class TestChartWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The C locale writes a decimal point, so the commas expected below, as in "151,5", must
        // come from the widget and not from the machine's settings.
        QLocale::setDefault(QLocale::c());
    }

    // A screen fills its chart through many setters, then shows it: the chart is built once,
    // at the size it is shown at, and again only when something is set afterwards.
    void aFillThroughEverySetterBuildsOnce_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown after the fill") << true;
        QTest::newRow("asked for, never shown") << false;
    }
    void aFillThroughEverySetterBuildsOnce()
    {
        QFETCH(bool, shown);
        // The chart sits in a window that is not shown yet, as on a real screen that fills its
        // chart first.
        QWidget screen;
        auto* chart = new ChartWidget(&screen);
        chart->resize(500, 300);
        // Counted from here, so builds made while constructing and resizing the widget do not
        // matter.
        const int before = chart->builds();
        chart->clear();
        chart->setKind(ChartWidget::Kind::Line);
        chart->setPoints({1, 2, 3}, threeLabels);
        // Replaces the points set just before. The later setSeriesName must not undo it: two
        // series are expected at the end.
        chart->setSeries(twoSeries, threeLabels);
        chart->setSeriesName(QStringLiteral("PPM"));
        chart->setSeriesColor(Qt::red);
        chart->setTitle(QStringLiteral("Evolución"));
        chart->setValueAxisTitle(QStringLiteral("PPM"));
        chart->setCategoryAxisTitle(QStringLiteral("Ejercicio"));
        chart->setLegendVisible(true);
        chart->setPointSymbolsVisible(false);
        chart->setValueLabelsVisible(false);
        chart->setValueSuffix(QStringLiteral(" %"));
        chart->setValueRange(0, 200);
        chart->setValueMaximum(300);
        chart->clearValueRange();
        chart->setDataTableVisible(true);
        // Gives a queued build its chance while the chart is still hidden. A build here and
        // another one on showing would make the count 2.
        QCoreApplication::processEvents();
        if (shown) {
            screen.show();
            QVERIFY(QTest::qWaitForWindowExposed(&screen));
        } else {
            // Asking for the chart is enough to apply the fill, even though the window is never
            // shown.
            QCOMPARE(chart->chart()->title(), QStringLiteral("Evolución"));
        }
        QCoreApplication::processEvents();
        QCOMPARE(chart->builds() - before, 1);
        QCOMPARE(chart->chart()->series().size(), 2);
        chart->setTitle(QStringLiteral("Otra"));
        chart->setValueMaximum(250);
        QCoreApplication::processEvents();
        QCOMPARE(chart->chart()->title(), QStringLiteral("Otra"));
        // Two setters after the first build cost one more build together, not one each.
        QCOMPARE(chart->builds() - before, 2);
    }

    void severalSeriesShareTheLabels_data()
    {
        QTest::addColumn<ChartWidget::Kind>("kind");
        QTest::newRow("bars") << ChartWidget::Kind::Bar;
        QTest::newRow("lines") << ChartWidget::Kind::Line;
    }

    void severalSeriesShareTheLabels()
    {
        QFETCH(ChartWidget::Kind, kind);
        ChartWidget chart;
        chart.setKind(kind);
        chart.setLegendVisible(true);
        chart.setSeries(twoSeries, threeLabels);
        QCOMPARE(chart.series().size(), 2);
        QCOMPARE(chart.series().at(1).name, QStringLiteral("PPM Brutas"));
        // With several series, values() gives those of the first.
        QCOMPARE(chart.values(), QList<double>({145, 150, 152}));
        QCOMPARE(chart.labels(), threeLabels);
        QVERIFY(chart.chart()->legend()->isVisible());
        if (kind == ChartWidget::Kind::Bar) {
            // Bars are drawn as one QBarSeries holding a set per series, whereas lines need a
            // QLineSeries for each.
            const auto drawn = chart.chart()->series();
            QCOMPARE(drawn.size(), 1);
            const auto sets = static_cast<QBarSeries*>(drawn.first())->barSets();
            QCOMPARE(sets.size(), 2);
            QCOMPARE(sets.at(0)->label(), QStringLiteral("PPM Netas"));
            QCOMPARE(sets.at(0)->color(), QColor(Qt::blue));
            QCOMPARE(sets.at(1)->count(), 2);  // the third point has no value
        } else {
            const auto drawn = chart.chart()->series();
            QCOMPARE(drawn.size(), 2);
            auto* netas = static_cast<QLineSeries*>(drawn.at(0));
            auto* brutas = static_cast<QLineSeries*>(drawn.at(1));
            QCOMPARE(netas->name(), QStringLiteral("PPM Netas"));
            QCOMPARE(netas->color(), QColor(Qt::blue));
            QCOMPARE(netas->count(), 3);
            QCOMPARE(brutas->count(), 2);
            // A point's x is the index of its label, so the second value stands at 1.
            QCOMPARE(brutas->at(1), QPointF(1, 151.5));
        }
        // Back to one series: the one named by setSeriesName.
        chart.setSeriesName(QStringLiteral("Errores"));
        chart.setPoints({4}, {"x"});
        QCOMPARE(chart.series().size(), 1);
        QCOMPARE(chart.series().first().name, QStringLiteral("Errores"));
    }

    // The legend follows the last call that touched it: naming the single series turns it on,
    // setSeries turns it off again even though its series have names, an explicit request turns it
    // on, and clear returns to off.
    void legendDefaults()
    {
        ChartWidget chart;
        QVERIFY(!chart.legendVisible());
        chart.setSeriesName(QStringLiteral("Errores dedos"));
        QVERIFY(chart.legendVisible());
        chart.setSeries(twoSeries, threeLabels);
        QVERIFY(!chart.legendVisible());
        QVERIFY(!chart.chart()->legend()->isVisible());
        chart.setLegendVisible(true);
        QVERIFY(chart.chart()->legend()->isVisible());
        chart.clear();
        QVERIFY(!chart.legendVisible());
    }

    void symbolsAndValueLabelsOfLines()
    {
        ChartWidget chart;
        chart.setKind(ChartWidget::Kind::Line);
        chart.setPoints({1, 2}, {"a", "b"});
        chart.resize(400, 300);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        auto* line = static_cast<QLineSeries*>(chart.chart()->series().first());
        QVERIFY(line->pointsVisible());
        // The labels appear once the chart has been laid out, so the check retries instead of
        // reading them once.
        QTRY_COMPARE(valueLabels(chart), QStringList({"1", "2"}));
        chart.setValueLabelsVisible(false);
        // The line is fetched again after each setter, because the rebuild may have replaced the
        // series and the old pointer must not be used.
        line = static_cast<QLineSeries*>(chart.chart()->series().first());
        QVERIFY(line->pointsVisible());
        QTRY_VERIFY(valueLabels(chart).isEmpty());
        // Symbols and value labels are separate switches: the markers were still there after the
        // labels went, and go only now.
        chart.setPointSymbolsVisible(false);
        line = static_cast<QLineSeries*>(chart.chart()->series().first());
        QVERIFY(!line->pointsVisible());
        QVERIFY(!chart.pointSymbolsVisible());
    }

    // The evolution charts at the size they have on their screen: all errors 0, speeds up to
    // 986.67. No axis label is cut short, the axis ends above the largest value, the plot
    // keeps its height, and the values, rounded as the data table has them, cover no marker and
    // no other value.
    void evolutionChartsReadWhole_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("all errors 0") << QList<double>{0, 0, 0, 0} << QStringList{"0", "0", "0", "0"};
        QTest::newRow("four errors") << QList<double>{4, 1, 0, 2} << QStringList{"4", "1", "0", "2"};
        // Labels are rounded to two decimals with a decimal comma and no trailing zeros:
        // 250.666666 reads "250,67", 12.5 reads "12,5" and 251 stays "251".
        QTest::newRow("speeds") << QList<double>{986.67, 250.666666, 251, 12.5}
                                << QStringList{"986,67", "250,67", "251", "12,5"};
    }

    void evolutionChartsReadWhole()
    {
        QFETCH(QList<double>, values);
        QFETCH(QStringList, shown);
        QWidget screen;
        auto* chart = new ChartWidget(&screen);
        chart->setKind(ChartWidget::Kind::Line);
        chart->setPoints(values, {"Ejer. 1", "Ejer. 2", "Ejer. 3", "Ejer. 4"});
        chart->setValueAxisTitle(QStringLiteral("PPM Brutas"));
        chart->setCategoryAxisTitle(QStringLiteral("Ejercicios"));
        chart->setSeriesName(QStringLiteral("PPM Brutas"));
        chart->setDataTableVisible(true);
        auto* layout = new QVBoxLayout(&screen);
        layout->addWidget(chart);
        screen.resize(420, 200);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // The plot must keep 140 pixels of height with both axis titles and the data table
        // switched on. Layout takes a few events to settle, hence the retry.
        QTRY_VERIFY(chart->chart()->plotArea().height() >= 140);
        // A shortened label may end in three dots or in the single ellipsis character, so both are
        // looked for.
        for (const QString& text : sceneTexts(*chart))
            QVERIFY2(!text.contains(QStringLiteral("...")) && !text.contains(QChar(0x2026)), qPrintable(text));
        const double largest = *std::max_element(values.begin(), values.end());
        // Strictly above, also in the row of zeros, where an axis ending at its largest value
        // would have no height.
        QVERIFY(valueAxis(*chart)->max() > largest);
        QTRY_COMPARE(valueLabels(*chart).size(), values.size());
        QStringList texts = valueLabels(*chart);
        QCOMPARE(texts, shown);
        const auto labels = valueLabelItems(*chart);
        const auto* line = chart->chart()->series().first();
        for (int i = 0; i < labels.size(); ++i) {
            // Label rectangles are in scene coordinates and marker positions in chart coordinates.
            // Comparing them directly relies on the chart lying at the scene's origin.
            const QRectF rect = labels[i]->sceneBoundingRect();
            for (int j = 0; j < values.size(); ++j) {
                const QPointF marker = chart->chart()->mapToPosition(QPointF(j, values[j]), const_cast<QAbstractSeries*>(line));
                // A marker is taken as a square of 8 by 8 centred on its point. Each label is
                // tested against every marker, not only its own.
                QVERIFY(!rect.intersects(QRectF(marker - QPointF(4, 4), QSizeF(8, 8))));
            }
            // Starting at i + 1 tests each pair of labels once and never a label against itself.
            for (int j = i + 1; j < labels.size(); ++j)
                QVERIFY(!rect.intersects(labels[j]->sceneBoundingRect()));
        }
    }

    // A chart of shares reads "%" on its axis and beside its values.
    void sharesReadPercent()
    {
        ChartWidget chart;
        chart.setKind(ChartWidget::Kind::Line);
        chart.setPoints({75, 25}, {"a", "b"});
        chart.setValueSuffix(QStringLiteral(" %"));
        chart.resize(400, 300);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        QTRY_COMPARE(valueLabels(chart), QStringList({"75 %", "25 %"}));
        const QStringList texts = sceneTexts(chart);
        // sceneTexts leaves out the labels beside the points, which are simple text items, and no
        // title is set here, so a match has to come from the axis.
        QVERIFY(std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.endsWith(QStringLiteral(" %")); }));
    }

    void valueMaximumLeavesTheMinimumAutomatic_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("minimum");
        QTest::newRow("positive values") << QList<double>{3, 5} << 0.0;
        QTest::newRow("a negative value") << QList<double>{-4, 5} << -4.0;
    }

    void valueMaximumLeavesTheMinimumAutomatic()
    {
        QFETCH(QList<double>, values);
        QFETCH(double, minimum);
        ChartWidget chart;
        // Set before the points on purpose: the maximum has to hold when the values arrive later.
        chart.setValueMaximum(15);
        chart.setPoints(values, {"a", "b"});
        QVERIFY(!chart.hasValueRange());
        QVERIFY(chart.hasValueMaximum());
        QCOMPARE(chart.valueMaximum(), 15.0);
        // The automatic minimum starts at 0 for positive values, so 3 and 5 give 0 and not 3, and
        // follows the smallest value below that, so -4 and 5 give -4.
        QCOMPARE(chart.valueMinimum(), minimum);
        QCOMPARE(valueAxis(chart)->max(), 15.0);
        QCOMPARE(valueAxis(chart)->min(), minimum);
        // Refilling keeps the maximum; clearing the range lets it follow the values again.
        chart.setPoints({1, 2}, {"a", "b"});
        QCOMPARE(valueAxis(chart)->max(), 15.0);
        chart.clearValueRange();
        QVERIFY(!chart.hasValueMaximum());
        // With the maximum released, the axis fits the values 1 and 2 again and ends below 15.
        QVERIFY(valueAxis(chart)->max() < 15.0);
        chart.setValueRange(1, 30);
        QCOMPARE(valueAxis(chart)->min(), 1.0);
        QCOMPARE(valueAxis(chart)->max(), 30.0);
    }

    void dataTableShowsEverySeries()
    {
        ChartWidget chart;
        QTableWidget* table = chart.findChild<QTableWidget*>(QStringLiteral("dataTable"));
        QVERIFY(table);
        QCOMPARE(chart.dataTable(), table);
        chart.resize(600, 400);
        chart.show();
        QVERIFY(!chart.dataTableVisible());
        QVERIFY(!table->isVisible());
        chart.setSeries(twoSeries, threeLabels);
        chart.setDataTableVisible(true);
        // Checked without running the event loop: the table has to show as soon as it is switched
        // on.
        QVERIFY(table->isVisible());
        QCOMPARE(headings(*table, Qt::Horizontal), threeLabels);
        QCOMPARE(headings(*table, Qt::Vertical), QStringList({"PPM Netas", "PPM Brutas"}));
        QCOMPARE(tableRow(*table, 0), QStringList({"145", "150", "152"}));
        // The third cell is empty because the second series has no value for the third label.
        QCOMPARE(tableRow(*table, 1), QStringList({"150", "151,5", ""}));
        // A refill shows in the table at once, and the table never scrolls its rows away.
        chart.setPoints({7, 1000000}, {"Men. Izq", "Anu. Izq"});
        QCOMPARE(headings(*table, Qt::Horizontal), QStringList({"Men. Izq", "Anu. Izq"}));
        // A million is written out in full, not in exponent form.
        QCOMPARE(tableRow(*table, 0), QStringList({"7", "1000000"}));
        // The header's length is the height of the rows together, so a table at least that tall
        // has room for them without scrolling.
        QVERIFY(table->height() >= table->verticalHeader()->length());
        chart.setDataTableVisible(false);
        QVERIFY(!table->isVisible());
    }

    void aShownDataTableIsPrintedUnderTheChart()
    {
        // Paints a chart that is never shown and counts the pure black pixels in the bottom 70
        // rows of the 600, where the table's texts and lines would fall.
        auto paintBottom = [](bool table) {
            ChartWidget chart;
            chart.setSeries(twoSeries, threeLabels);
            chart.setDataTableVisible(table);
            QImage image(900, 600, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            chart.paint(&painter, QRectF(0, 0, 900, 600));
            painter.end();
            int black = 0;
            for (int y = 530; y < 600; ++y)
                for (int x = 0; x < 900; ++x)
                    black += image.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
            return black;
        };
        // The margin of 900 pixels equals one black line across the whole width, so a few stray
        // dark pixels cannot pass for a table.
        QVERIFY(paintBottom(true) > paintBottom(false) + 900);
    }

    void aDoubleClickAnywhereIsSignalled()
    {
        ChartWidget chart;
        chart.setPoints({1, 2}, {"a", "b"});
        chart.resize(400, 300);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        QSignalSpy spy(&chart, &ChartWidget::doubleClicked);
        // Mouse events of a scroll area arrive at its viewport, so the click goes there and the
        // widget has to turn it into its own signal.
        auto* view = chart.findChild<QChartView*>();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(200, 150));
        QCOMPARE(spy.size(), 1);
        // A point near the corner, away from the middle of the plot, must signal too.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(spy.size(), 2);
    }
};

// Supplies main with a QApplication, which widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in a .cpp and not in a header.
QTEST_MAIN(TestChartWidget)
#include "test_chart_widget.moc"
