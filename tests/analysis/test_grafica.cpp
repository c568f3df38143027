/*
 * Qt Test cases for a chart widget and the window around it: filling a chart and reading it back,
 * painting it, and showing, printing and labelling the window. Before each test a fresh CIdioma in
 * language 0 is published through the global oIdioma, and cleanup withdraws it again. Data-driven
 * tests get their cases from the _data slot of the same name. The window tests record what is
 * presented and replace the printer through a factory or a lookup, so pressing the print button
 * leads to files and messages that can be checked.
 */
#include "analysis/ChartWidget.h"
#include "analysis/Grafica.h"
#include "analysis/ModalPresenter.h"
#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"

#include "reports/PdfPrinter.h"
#include "support/ModalWait.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTimer>
#include <QChart>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// What an opener puts into a chart, and what the chart must give back.
struct Filling
{
    ChartWidget::Kind kind = ChartWidget::Kind::Bar;
    QList<double> values;
    QStringList labels;
    QString seriesName;
    // Invalid unless a case sets it; fill() then leaves the colour alone and the chart must report
    // an invalid colour too.
    QColor colour;
    QString title;
    // minimum and maximum mean something only when this is true.
    bool fixedRange = false;
    double minimum = 0;
    double maximum = 0;
};

// Sets the optional parts only when the filling carries them, so the read-back also shows what a
// chart reports when no colour or range was given.
void fill(ChartWidget& chart, const Filling& f)
{
    chart.setKind(f.kind);
    chart.setPoints(f.values, f.labels);
    chart.setTitle(f.title);
    chart.setSeriesName(f.seriesName);
    if (f.colour.isValid())
        chart.setSeriesColor(f.colour);
    if (f.fixedRange)
        chart.setValueRange(f.minimum, f.maximum);
}

} // namespace

// Lets QFETCH and addColumn carry a Filling in a QVariant. The macro specialises a Qt template, so
// it has to stand at global scope, after the anonymous namespace.
Q_DECLARE_METATYPE(Filling)

class TestGrafica : public QObject
{
    Q_OBJECT

    std::unique_ptr<CIdioma> idioma_;
    // Shared by every test of the run and removed with the test object, so tests need distinct
    // file names in it.
    QTemporaryDir dir_;

private slots:
    // Runs before each test and each data row, so a language chosen by one row can't reach the
    // next. oIdioma only borrows the object that idioma_ owns.
    void init()
    {
        idioma_ = std::make_unique<CIdioma>();
        idioma_->setIdioma(0);
        oIdioma = idioma_.get();
    }

    // Runs even when a check has ended the test early. The printer factory goes because its lambda
    // may refer to locals of the finished test, and oIdioma is cleared before its object is freed
    // so that it never dangles.
    void cleanup()
    {
        Grafica::setPrinterFactory({});
        oIdioma = nullptr;
        idioma_.reset();
    }

    void fillingsReadBack_data()
    {
        QTest::addColumn<Filling>("filling");
        Filling fingers;
        fingers.values = {60, 0, 0, 0, 0, 0, 12.5, 0, 27.5, 0};
        // Five finger names mirrored over two hands: ten values, but each name occurs twice, which
        // is what puts the category axis to the test.
        fingers.labels = QStringList{"Men.", "Anular", "Medio", "Índice", "Pulgar",
                                     "Pulgar", "Índice", "Medio", "Anular", "Men."};
        fingers.title = "ERRORES POR DEDOS";
        fingers.seriesName = "Errores dedos";
        QTest::newRow("fingers") << fingers;
        Filling rows;
        rows.values = {10, 20, 30, 40};
        rows.labels = QStringList{"Superior", "Dominante", "Normal", "Inferior"};
        rows.title = "ERRORES POR FILAS";
        rows.seriesName = "Errores Filas";
        QTest::newRow("rows") << rows;
        Filling zoom;
        zoom.kind = ChartWidget::Kind::Line;
        zoom.values = {150.5, 180, 175};
        zoom.labels = QStringList{"Ejer. 1", "Ejer. 2", "Ejer. 3"};
        zoom.title = "PPM BRUTAS POR EJERCICIO";
        zoom.colour = Qt::blue;
        // The minimum stays at its default, so the fixed range is 0 to 190 and lies around the
        // largest value, 180.
        zoom.fixedRange = true;
        zoom.maximum = 190;
        QTest::newRow("zoom") << zoom;
        Filling control;
        control.kind = ChartWidget::Kind::Line;
        // No values and no labels: the chart must still hold one series and a category axis with a
        // count of 0.
        control.title = "ERRORES POR LÍNEAS";
        QTest::newRow("control test without lines") << control;
    }

    void fillingsReadBack()
    {
        QFETCH(Filling, filling);
        ChartWidget chart;
        fill(chart, filling);
        QCOMPARE(chart.kind(), filling.kind);
        QCOMPARE(chart.values(), filling.values);
        QCOMPARE(chart.labels(), filling.labels);
        QCOMPARE(chart.title(), filling.title);
        QCOMPARE(chart.seriesName(), filling.seriesName);
        QCOMPARE(chart.seriesColor(), filling.colour);
        QCOMPARE(chart.hasValueRange(), filling.fixedRange);
        if (filling.fixedRange) {
            QCOMPARE(chart.valueMinimum(), filling.minimum);
            QCOMPARE(chart.valueMaximum(), filling.maximum);
        }
        // Changing the kind or the points must replace the series, not add a second one.
        QCOMPARE(chart.chart()->series().size(), 1);
        QCOMPARE(chart.chart()->title(), filling.title);
        // Every point has its own place on the category axis, even under a repeated label.
        const auto axes = chart.chart()->axes(Qt::Horizontal);
        QCOMPARE(axes.size(), 1);
        // QBarCategoryAxis skips a category it already has, so the ten finger labels count as ten
        // only if the widget makes repeated ones distinct. The cast is unchecked and relies on the
        // horizontal axis being of this type.
        QCOMPARE(static_cast<QBarCategoryAxis*>(axes.first())->count(), filling.labels.size());
    }

    // Spanish writes 12,5 with a comma, so a value that passed through localised text on its way
    // in could come back changed.
    void valuesStayAsGivenInAnyLocale()
    {
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        ChartWidget chart;
        chart.setPoints({12.5}, {QStringLiteral("a")});
        // Restored before the comparison, because a failing QCOMPARE returns at once and would
        // leave later tests in the Spanish locale.
        QLocale::setDefault(previous);
        QCOMPARE(chart.values(), QList<double>{12.5});
    }

    void refillingLeavesNothingStale()
    {
        ChartWidget chart;
        chart.setKind(ChartWidget::Kind::Line);
        chart.setPoints({1, 2, 3}, {"a", "b", "c"});
        chart.setSeriesColor(Qt::red);
        chart.clear();
        chart.setPoints({5}, {"x"});
        // No kind was set after clear(), so Bar here shows that clear() also resets the kind, not
        // just the points and colour.
        QCOMPARE(chart.kind(), ChartWidget::Kind::Bar);
        QCOMPARE(chart.labels(), QStringList{"x"});
        QVERIFY(!chart.seriesColor().isValid());
        QCOMPARE(chart.chart()->series().size(), 1);
    }

    // Paints into an image without ever calling show(), so the drawing can't depend on a layout
    // made when the widget first appears.
    void aChartNeverShownStillPaints()
    {
        ChartWidget chart;
        chart.setPoints({1, 2, 3}, {"a", "b", "c"});
        QImage page(800, 400, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        chart.paint(&painter, QRectF(0, 0, 800, 400));
        painter.end();
        int coloured = 0;
        // Samples every fourth pixel both ways, 200 x 100 = 20000 points; more than 500 of them,
        // 2.5 percent, must differ from the white background.
        for (int y = 0; y < page.height(); y += 4)
            for (int x = 0; x < page.width(); x += 4)
                coloured += QColor(page.pixel(x, y)) != QColor(Qt::white) ? 1 : 0;
        QVERIFY(coloured > 500);
    }

    void eachOpeningShowsItsOwnerOnly()
    {
        RecordingModalPresenter presenter;
        QStringList captions;
        QList<QList<double>> values;
        // Runs for each window presented and notes its state at that moment. The cast holds
        // because this test opens nothing but Grafica windows.
        presenter.onShow = [&](QDialog& dialog) {
            auto& window = static_cast<Grafica&>(dialog);
            captions << window.windowTitle();
            values << window.Chart->values();
        };
        {
            // Each window lives in its own block, so the first is destroyed before the second is
            // made.
            Grafica first;
            first.setWindowTitle(QStringLiteral("Gráfica de errores por filas"));
            first.Chart->setPoints({1, 2, 3, 4}, {"a", "b", "c", "d"});
            first.Mostrar();
        }
        {
            Grafica second;
            second.Chart->setPoints({7}, {"x"});
            second.Mostrar();
        }
        QCOMPARE(presenter.shown, QStringList({"Grafica", "Grafica"}));
        // The second window sets no caption, so its entry is the default one and not what the
        // first window was given.
        QCOMPARE(captions, QStringList({"Gráfica de errores por filas",
                                        "Gráfica de errores en los dedos"}));
        QCOMPARE(values.at(1), QList<double>{7});
    }

    void eachPressPrintsAgain()
    {
        int printed = 0;
        // Called once per print: the counter goes up inside the file name, so two presses give
        // chart1.pdf and chart2.pdf and neither overwrites the other.
        Grafica::setPrinterFactory([&] {
            auto printer = std::make_unique<QPrinter>();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(dir_.filePath(QStringLiteral("chart%1.pdf").arg(++printed)));
            return printer;
        });
        RecordingPresenter messages;
        Grafica window;
        window.Chart->setPoints({10, 20}, {"a", "b"});
        window.show();
        window.cmdImprimir->click();
        window.cmdImprimir->click();
        QCOMPARE(printed, 2);
        for (int i = 1; i <= 2; ++i)
            QVERIFY(QFileInfo(dir_.filePath(QStringLiteral("chart%1.pdf").arg(i))).size() > 0);
        // Success is silent, and printing neither closes the window nor changes its chart.
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(window.isVisible());
        QCOMPARE(window.Chart->values(), QList<double>({10, 20}));
    }

    void printFailuresAreReported_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("message");
        QTest::newRow("ca") << 1 << "No s'ha pogut imprimir la gràfica.";
        QTest::newRow("en") << 2 << "The chart could not be printed.";
    }

    void printFailuresAreReported()
    {
        QFETCH(int, language);
        QFETCH(QString, message);
        idioma_->setIdioma(language);
        Grafica::setPrinterFactory([&]() -> std::unique_ptr<QPrinter> {
            auto printer = std::make_unique<QPrinter>();
            printer->setOutputFormat(QPrinter::PdfFormat);
            // The folder doesn't exist, so the printer can't open its output and the print fails.
            printer->setOutputFileName(QStringLiteral("/nonexistent-folder/chart.pdf"));
            return printer;
        });
        RecordingPresenter messages;
        Grafica window;
        window.setWindowTitle(QStringLiteral("ZOOM Gráfica de PPM Netas"));
        window.Chart->setPoints({3}, {"a"});
        window.show();
        window.cmdImprimir->click();
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown[0].text, message);
        // The message carries the window's current caption, not a fixed title.
        QCOMPARE(messages.shown[0].title, QStringLiteral("ZOOM Gráfica de PPM Netas"));
        QVERIFY(window.isVisible());
        QCOMPARE(window.Chart->values(), QList<double>{3});
    }

    // Without a printer Imprimir asks where to save a PDF, named after the window; cancelling
    // prints nothing and says nothing.
    void withoutAPrinterItSavesAPdf()
    {
        // A lookup that returns null means no printer. No factory is set here, since cleanup
        // clears it after each test.
        setSystemPrinterLookup([] { return std::unique_ptr<QPrinter>(); });
        QStandardPaths::setTestModeEnabled(true);
        RecordingPresenter messages;
        Grafica window;
        window.setWindowTitle(QStringLiteral("ZOOM Gráfica de PPM Netas"));
        window.Chart->setPoints({3, 5}, {"a", "b"});
        window.show();
        QString proposed;
        const QString pdf = dir_.filePath(QStringLiteral("zoom.pdf"));
        for (const QString& answer : {QString(), pdf}) {
            // Queued before the click, because click() doesn't return until the file dialog
            // closes; the lambda runs inside the dialog's own event loop. The empty answer
            // cancels, the second one saves.
            QTimer::singleShot(0, [&, answer] {
                const ModalsEndedOnFailure ending;
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                // Read before selectFile replaces the proposal.
                proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
                if (answer.isEmpty()) {
                    dialog->reject();
                } else {
                    dialog->selectFile(answer);
                    // accept() is protected in QFileDialog but public in QDialog, hence the cast.
                    static_cast<QDialog*>(dialog)->accept();
                }
            });
            window.cmdImprimir->click();
        }
        // cleanup doesn't reset this lookup, so it is done before the first check that could
        // return early.
        setSystemPrinterLookup({});
        QCOMPARE(proposed, QStringLiteral("ZOOM Gráfica de PPM Netas.pdf"));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(window.isVisible());
    }

    void buttonsSpeakTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("imprimir");
        QTest::addColumn<QString>("salir");
        QTest::newRow("Spanish") << 0 << "&Imprimir" << "&Salir";
        QTest::newRow("Catalan") << 1 << "&Imprimir" << "&Sortir";
        QTest::newRow("English") << 2 << "Pr&int" << "E&xit";
    }

    void buttonsSpeakTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, imprimir);
        QFETCH(QString, salir);
        idioma_->setIdioma(language);
        for (int opening = 0; opening < 2; ++opening) {
            Grafica window;
            window.setWindowTitle(QStringLiteral("Caption"));
            // The ampersand is part of the comparison, as it fixes the shortcut letter in each
            // language.
            QCOMPARE(window.cmdImprimir->text(), imprimir);
            QCOMPARE(window.cmdSalir->text(), salir);
            QCOMPARE(window.windowTitle(), QStringLiteral("Caption"));
        }
    }
};

// Creates the QApplication that widgets need; the moc file is included because the Q_OBJECT class
// is defined in this source file.
QTEST_MAIN(TestGrafica)
#include "test_grafica.moc"
