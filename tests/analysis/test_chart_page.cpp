/*
 * Checks how two charts share one printed page: the rectangles they get, the ink that lands in
 * them, and the PDF or message that printing leaves. twoChartRects turns a page size in twips and
 * the twips per unit into two rectangles, paintTwoCharts draws into them, and printTwoCharts
 * covers the way to a printer. That printer comes from a factory set through Grafica, so a test
 * can hand over a PDF printer, a failing one or none. The factory and the oIdioma pointer are
 * shared global state, which cleanup clears after each data row.
 */
#include "analysis/ChartPage.h"
#include "analysis/ChartWidget.h"
#include "analysis/Grafica.h"
#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A file that cannot be opened reads as empty, which then shows up as a PDF of 0 pages.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Pages of a PDF as Qt writes them: one "/Type /Page" object per page.
int pdfPages(const QByteArray& pdf)
{
    // The lookahead keeps "/Type /Pages", the node that groups the pages, from being counted as a
    // page.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

QSizeF pdfMediaBox(const QByteArray& pdf)
{
    // Takes the first box whose origin is 0 0. Without a match the result is an empty size, which
    // the caller checks before comparing width and height.
    static const QRegularExpression box(
        QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
    const auto match = box.match(QString::fromLatin1(pdf));
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble())
                            : QSizeF();
}

// How many sampled pixels of `area` are not white.
int inked(const QImage& image, const QRect& area)
{
    int count = 0;
    // Looks at every third pixel both ways, about one in nine. The bounds are inclusive because
    // QRect's right() and bottom() are the last pixels inside it.
    for (int y = area.top(); y <= area.bottom(); y += 3)
        for (int x = area.left(); x <= area.right(); x += 3)
            count += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
    return count;
}

void fillCharts(ChartWidget& upper, ChartWidget& lower)
{
    upper.setTitle(QStringLiteral("ERRORES POR EJERCICIOS"));
    upper.setPoints({3, 7, 0, 2}, {"E-1", "E-2", "E-3", "E-4"});
    lower.setKind(ChartWidget::Kind::Line);
    lower.setTitle(QStringLiteral("ERRORES POR DEDOS"));
    lower.setSeries({{QStringLiteral("Errores"), {1, 2, 3}, QColor()}}, {"a", "b", "c"});
}

} // namespace

class TestChartPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<CIdioma> idioma_;
    QTemporaryDir dir_;

private slots:
    void init()
    {
        idioma_ = std::make_unique<CIdioma>();
        idioma_->setIdioma(0);
        oIdioma = idioma_.get();
    }

    void cleanup()
    {
        // The factories set by the tests capture local variables by reference, so they must not
        // outlive the test function that set them.
        Grafica::setPrinterFactory({});
        // The global pointer is cleared before the object it points to is destroyed.
        oIdioma = nullptr;
        idioma_.reset();
    }

    void rectangles_data()
    {
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<double>("tx");
        QTest::addColumn<double>("ty");
        QTest::addColumn<QRect>("upper");
        QTest::addColumn<QRect>("lower");
        // QRect built from two points includes both corners, so the lower chart's top row is the
        // upper chart's bottom row.
        auto corners = [](int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r, b)); };
        // In twips the edges are 100 from the left and top, 50 from the right and 100 from the
        // bottom, with the split 100 above the middle. Here 100 / 2.4 gives 42, (11906 - 50) / 2.4
        // gives 4940, (16838 / 2 - 100) / 2.4 gives 3466 and (16838 - 100) / 2.4 gives 6974.
        QTest::newRow("A4 portrait, 2.4 twips per unit")
            << QSizeF(11906, 16838) << 2.4 << 2.4 << corners(42, 42, 4940, 3466)
            << corners(42, 3466, 4940, 6974);
        QTest::newRow("A4 landscape")
            << QSizeF(16838, 11906) << 2.4 << 2.4 << corners(42, 42, 6995, 2439)
            << corners(42, 2439, 6995, 4919);
        // The margin down is 100 twips in units down: 50 here, not 100.
        QTest::newRow("units twice as tall as wide, half rounds to even up")
            << QSizeF(11906, 16838) << 1.0 << 2.0 << corners(100, 50, 11856, 4160)
            << corners(100, 4160, 11856, 8369);
        // The split is (16834 / 2 - 100) / 2 = 4158.5 and goes down to the even 4158. In the row
        // above it is 4159.5 and goes up to 4160; plain rounding of halves upwards would give 4159
        // here.
        QTest::newRow("half rounds to even down")
            << QSizeF(11906, 16834) << 1.0 << 2.0 << corners(100, 50, 11856, 4158)
            << corners(100, 4158, 11856, 8367);
        QTest::newRow("units twice as wide as tall")
            << QSizeF(11906, 16838) << 2.0 << 1.0 << corners(50, 100, 5928, 8319)
            << corners(50, 8319, 5928, 16738);
    }

    void rectangles()
    {
        QFETCH(QSizeF, page);
        QFETCH(double, tx);
        QFETCH(double, ty);
        QFETCH(QRect, upper);
        QFETCH(QRect, lower);
        const TwoChartRects rects = twoChartRects(page, tx, ty);
        QCOMPARE(rects.upper, upper);
        QCOMPARE(rects.lower, lower);
    }

    void bothChartsLandInTheirHalves()
    {
        ChartWidget upper;
        ChartWidget lower;
        fillCharts(upper, lower);
        QImage page(600, 800, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        // A page of 600 x 800 units at 1 twip per unit.
        const TwoChartRects rects = twoChartRects(QSizeF(600, 800), 1.0, 1.0);
        paintTwoCharts(painter, upper, lower, rects);
        painter.end();
        // The rectangles are (100, 100) to (550, 300) and (100, 300) to (550, 700). Shrinking them
        // by 5 keeps ink on the shared edge from counting for the wrong chart.
        QVERIFY(inked(page, rects.upper.adjusted(5, 5, -5, -5)) > 200);
        QVERIFY(inked(page, rects.lower.adjusted(5, 5, -5, -5)) > 200);
        QCOMPARE(inked(page, QRect(0, 0, 600, 90)), 0);      // the top margin
        QCOMPARE(inked(page, QRect(0, 710, 600, 90)), 0);    // the bottom margin
    }

    void printsOnePageHoldingTwoCharts_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<bool>("dataTables");
        QTest::newRow("portrait") << false << false;
        QTest::newRow("landscape with data tables") << true << true;
    }

    void printsOnePageHoldingTwoCharts()
    {
        QFETCH(bool, landscape);
        QFETCH(bool, dataTables);
        // The row's name goes into the file name, so one row cannot pass on the PDF left by
        // another.
        const QString file = dir_.filePath(QStringLiteral("two-%1.pdf").arg(QTest::currentDataTag()));
        Grafica::setPrinterFactory([&] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(file);
            printer->setPageSize(QPageSize(QPageSize::A4));
            return printer;
        });
        RecordingPresenter messages;
        ChartWidget upper;
        ChartWidget lower;
        fillCharts(upper, lower);
        upper.setDataTableVisible(dataTables);
        lower.setDataTableVisible(dataTables);
        QVERIFY(printTwoCharts(upper, lower, landscape));
        QVERIFY(messages.shown.isEmpty());
        const QByteArray pdf = readAll(file);
        QCOMPARE(pdfPages(pdf), 1);
        const QSizeF box = pdfMediaBox(pdf);
        QVERIFY(!box.isEmpty());
        // Comparing with the flag checks both ways: landscape must be wider than tall, and
        // portrait must not be.
        QCOMPARE(box.width() > box.height(), landscape);
        // Printing leaves the charts as they were.
        QCOMPARE(upper.values(), QList<double>({3, 7, 0, 2}));
        QCOMPARE(lower.dataTableVisible(), dataTables);
    }

    void printFailuresAreReported_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("noPrinter");
        QTest::addColumn<QString>("message");
        // No printer and the PDF's save dialog cancelled: nothing printed, nothing said.
        QTest::newRow("cancelled") << 0 << true << "";
        QTest::newRow("refused, Catalan") << 1 << false << "No s'ha pogut imprimir la gràfica.";
    }

    void printFailuresAreReported()
    {
        QFETCH(int, language);
        QFETCH(bool, noPrinter);
        QFETCH(QString, message);
        idioma_->setIdioma(language);
        // The return type is spelled out because the two return statements have different types,
        // which a lambda cannot deduce from.
        Grafica::setPrinterFactory([&]() -> std::unique_ptr<QPrinter> {
            if (noPrinter)
                return nullptr;
            auto printer = std::make_unique<QPrinter>();
            printer->setOutputFormat(QPrinter::PdfFormat);
            // The folder does not exist, so the printer cannot open its output and printing fails
            // with a message.
            printer->setOutputFileName(QStringLiteral("/nonexistent-folder/two.pdf"));
            return printer;
        });
        RecordingPresenter messages;
        // The charts are children of this window, whose title is expected as the title of the
        // message.
        QWidget screen;
        screen.setWindowTitle(QStringLiteral("Seguimiento de errores por lección"));
        auto* upper = new ChartWidget(&screen);
        auto* lower = new ChartWidget(&screen);
        fillCharts(*upper, *lower);
        // Both rows return false, so only the message tells a refused print from a cancelled one.
        QVERIFY(!printTwoCharts(*upper, *lower));
        QCOMPARE(messages.shown.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            QCOMPARE(messages.shown[0].text, message);
            QCOMPARE(messages.shown[0].title, QStringLiteral("Seguimiento de errores por lección"));
        }
        QCOMPARE(upper->values(), QList<double>({3, 7, 0, 2}));
    }
};

QTEST_MAIN(TestChartPage)
#include "test_chart_page.moc"
