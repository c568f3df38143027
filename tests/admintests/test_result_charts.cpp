/*
 * Checks the charts that follow a student's results in the three administrative tests. A test
 * stores rows in a temporary database, sets the global nAlumnoActual, and only then lets
 * TestResultChart read them with Iniciar(), or with Activar(), which also shows the screen. The
 * expected points come from summed keys, errors and seconds per stored date and time, and are
 * padded to ten slots. The later tests follow the ways in and out of the chart: its twin listing,
 * the buttons on the test screens, the menu and the printer.
 */
#include "../reports/ReportsFixture.h"

#include "admintests/BaseDatos.h"
#include "admintests/PruebasNumericas.h"
#include "admintests/TestResultChart.h"
#include "admintests/TestResultListing.h"
#include "analysis/ChartWidget.h"
#include "analysis/Grafica.h"
#include "analysis/ModalPresenter.h"
#include "app/MenuActions.h"
#include "app/MenuActionsScreens.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QPdfWriter>
#include <QPrinter>

namespace {

// The PPM column receives the key count, and PPM_BRUTAS and PPM_NETAS are filled with 999, a value
// no expected point has, so a chart that read the stored speeds instead of working them out would
// fail. The table name is put into the text because SQL cannot bind an identifier as a parameter.
void store(ReportsFixture& f, const QString& table, const QString& fecha, int alumno, int seconds, int keys,
           int errors)
{
    // The table name is one of the program's result tables, given by the test.
    f.exec(QStringLiteral("INSERT INTO %1 (fecha, Alumno, tiempo, PPM, PPM_BRUTAS, PPM_NETAS, Errores, Coef_Err) "
                          "VALUES (?, ?, ?, ?, 999, 999, ?, 0)")
               .arg(table),
           {fecha, alumno, seconds, keys, errors});
}

// Pads the labels with empty strings up to `count`; a list that is already that long comes back
// unchanged.
QStringList withEmptySlots(const QStringList& dates, int count = 10)
{
    QStringList labels = dates;
    while (labels.size() < count)
        labels.append(QString());
    return labels;
}

// The values of the dates, then 0 in every empty slot up to `count`.
QList<double> withZeros(const QList<double>& values, int count = 10)
{
    QList<double> points = values;
    while (points.size() < count)
        points.append(0.0);
    return points;
}

} // namespace

class TestResultCharts : public QObject
{
    Q_OBJECT

private slots:
    // The default locale is global to the process, so it is set before each test and put back
    // after it.
    void init() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }
    void cleanup()
    {
        QLocale::setDefault(QLocale::c());
        // The factory is static in Grafica; without this reset, the PDF printer set by
        // printsBothChartsOnOnePage() would stay in use for later tests.
        Grafica::setPrinterFactory({});
    }

    void speedsByDate()
    {
        ReportsFixture f;
        // Across months and years, two at 9:30 and 10:30 of one day, two within one minute.
        store(f, "ALUM_BD", "02/01/05 10:30", 1, 60, 300, 30);
        // This row and the other one of 15/12/04 9:30 share a minute and must become one point.
        // The rows are stored out of calendar order, so neither insertion order nor text order
        // gives the expected sequence.
        store(f, "ALUM_BD", "15/12/04 9:30", 1, 120, 400, 0);
        store(f, "ALUM_BD", "02/01/05 9:30", 1, 60, 100, 10);
        store(f, "ALUM_BD", "15/12/04 9:30", 1, 120, 200, 20);
        store(f, "ALUM_BD", "01/01/04 9:00", 2, 60, 9999, 0);
        nAlumnoActual = 1;
        TestResultChart chart(TestResultMember::BaseDatos);
        QVERIFY(chart.Iniciar());
        QCOMPARE(chart.objectName(), QStringLiteral("GrafBaseDatos"));
        QCOMPARE(chart.windowTitle(), QStringLiteral("Seguimiento de entrada de base de datos"));
        QCOMPARE(chart.lbAlumno->text(), QStringLiteral(" 1 - Ana Puig"));

        // The day 02/01/05 appears twice because its results at 9:30 and 10:30 remain separate
        // points, while the label shows just the date.
        const QStringList labels = withEmptySlots({"15/12/04", "02/01/05", "02/01/05"});
        ChartWidget* gross = chart.GrafPPMBrutas;
        ChartWidget* net = chart.GrafPPMNetas;
        QCOMPARE(gross->kind(), ChartWidget::Kind::Line);
        QCOMPARE(gross->title(), QStringLiteral("SEGUIMIENTO PPM BRUTAS BASE DE DATOS"));
        QCOMPARE(net->title(), QStringLiteral("SEGUIMIENTO PPM NETAS BASE DE DATOS"));
        QCOMPARE(gross->valueAxisTitle(), QStringLiteral("PPM Brutas"));
        QCOMPARE(net->valueAxisTitle(), QStringLiteral("PPM Netas"));
        QCOMPARE(gross->categoryAxisTitle(), QStringLiteral("Fechas"));
        QCOMPARE(net->categoryAxisTitle(), QStringLiteral("Fechas"));
        QCOMPARE(gross->series().size(), 1);
        QCOMPARE(gross->series().first().name, QStringLiteral("Seg. PPM Brutas "));
        QCOMPARE(net->series().first().name, QStringLiteral("Seg. PPM Netas "));
        // The shared minute sums to 600 keys in 240 seconds, so 600 / 4 = 150 a minute. The 9999
        // keys of user 2 must not appear.
        QCOMPARE(gross->series().first().values, withZeros({150, 100, 300}));
        // Errors come off before dividing: (600 - 20) / 4 = 145, then 100 - 10 = 90 and 300 - 30 =
        // 270.
        QCOMPARE(net->series().first().values, withZeros({145, 90, 270}));
        QCOMPARE(gross->labels(), labels);
        QCOMPARE(net->labels(), labels);
        // The axis ends at four thirds of the highest point: 300 gives 400, and 270 gives 360 on
        // the net chart.
        QCOMPARE(gross->valueMaximum(), 400.0);
        QCOMPARE(net->valueMaximum(), 360.0);
        QVERIFY(!chart.chComparar->isChecked());
        QVERIFY(!gross->dataTableVisible());
    }

    void oneDate_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("errors");
        QTest::addColumn<double>("grossPoint");
        QTest::addColumn<double>("netPoint");
        QTest::addColumn<double>("grossMaximum");
        QTest::addColumn<double>("netMaximum");
        // 600 keys in two minutes give 300 gross, and (600 - 12) / 2 = 294 net; the axes end a
        // third higher, at 400 and 392.
        QTest::newRow("a run") << 120 << 12 << 300.0 << 294.0 << 400.0 << 392.0;
        // A run of 0 seconds has no speed, so both points are 0 instead of a division by zero.
        QTest::newRow("no time") << 0 << 12 << 0.0 << 0.0 << 0.0 << 0.0;
        // The net speed may be negative, 600 - 900 = -300, and is charted as it is; the net axis
        // then ends at 0, not at -400.
        QTest::newRow("more errors than keys") << 60 << 900 << 600.0 << -300.0 << 800.0 << 0.0;
    }

    void oneDate()
    {
        QFETCH(int, seconds);
        QFETCH(int, errors);
        QFETCH(double, grossPoint);
        QFETCH(double, netPoint);
        QFETCH(double, grossMaximum);
        QFETCH(double, netMaximum);
        ReportsFixture f;
        store(f, "ALUM_PNUMER", "05/03/04 09:30", 1, seconds, 600, errors);
        nAlumnoActual = 1;
        TestResultChart chart(TestResultMember::PruebasNumericas);
        QVERIFY(chart.Iniciar());
        // One date: its point, then nine empty slots at 0.
        QCOMPARE(chart.GrafPPMBrutas->series().first().values, withZeros({grossPoint}));
        QCOMPARE(chart.GrafPPMNetas->series().first().values, withZeros({netPoint}));
        QCOMPARE(chart.GrafPPMBrutas->series().first().values.size(), 10);
        QCOMPARE(chart.GrafPPMBrutas->labels(), withEmptySlots({"05/03/04"}));
        QCOMPARE(chart.GrafPPMBrutas->valueMaximum(), grossMaximum);
        QCOMPARE(chart.GrafPPMNetas->valueMaximum(), netMaximum);
    }

    // Ten is a minimum, not a limit: with twelve dates there is no padding and no date is dropped.
    void oneSlotPerDateFromTen()
    {
        ReportsFixture f;
        QStringList dates;
        for (int day = 1; day <= 12; ++day) {
            const QString date = QStringLiteral("%1/06/04").arg(day, 2, 10, QLatin1Char('0'));
            store(f, "ALUM_ALB", date + QStringLiteral(" 09:30"), 1, 60, day * 10, 0);
            dates << date;
        }
        nAlumnoActual = 1;
        TestResultChart chart(TestResultMember::Albaranes);
        QVERIFY(chart.Iniciar());
        QCOMPARE(chart.GrafPPMBrutas->labels(), dates);
        QCOMPARE(chart.GrafPPMBrutas->series().first().values.size(), 12);
        // The last day has the most keys, 12 * 10 = 120 in one minute, and a third more gives 160.
        QCOMPARE(chart.GrafPPMBrutas->valueMaximum(), 160.0);
        QCOMPARE(chart.GrafPPMNetas->title(), QStringLiteral("SEGUIMIENTO PPM NETAS ALBARANES DE VENTA"));
    }

    void noResultsSaysSoAndShowsNothing()
    {
        ReportsFixture f;
        store(f, "ALUM_BD", "05/03/04 9:30", 2, 60, 100, 0);
        // User 0 is the current one and the only stored row belongs to user 2, so the chart has
        // nothing to draw.
        nAlumnoActual = 0;
        RecordingModalPresenter screens;
        TestResultChart chart(TestResultMember::BaseDatos);
        // With no results Activar() must stop at the message: the recording presenter sees no
        // screen, and the message carries the title of the chart's window.
        chart.Activar();
        QVERIFY(screens.shown.isEmpty());
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.messages.shown.first().text, QStringLiteral("No hay datos para este alumno"));
        QCOMPARE(f.messages.shown.first().style, 48);
        QCOMPARE(f.messages.shown.first().title, QStringLiteral("Seguimiento de entrada de base de datos"));
    }

    void theTeachersOwnResults()
    {
        ReportsFixture f;
        store(f, "ALUM_BD", "05/03/04 9:30", 0, 60, 100, 0);
        // User number 0 is a real user here, shown as PROFESOR, and must not be taken for "nobody
        // selected".
        nAlumnoActual = 0;
        TestResultChart chart(TestResultMember::BaseDatos);
        QVERIFY(chart.Iniciar());
        QCOMPARE(chart.lbAlumno->text(), QStringLiteral(" 0 - PROFESOR"));
        QCOMPARE(chart.GrafPPMBrutas->series().first().values, withZeros({100}));
    }

    void dataTablesOfBothCharts()
    {
        ReportsFixture f;
        store(f, "ALUM_BD", "05/03/04 9:30", 1, 60, 100, 0);
        nAlumnoActual = 1;
        TestResultChart chart(TestResultMember::BaseDatos);
        QVERIFY(chart.Iniciar());
        // One check box governs the data tables of both charts, so each click is checked on the
        // two of them.
        chart.chComparar->click();
        QVERIFY(chart.GrafPPMBrutas->dataTableVisible());
        QVERIFY(chart.GrafPPMNetas->dataTableVisible());
        chart.chComparar->click();
        QVERIFY(!chart.GrafPPMBrutas->dataTableVisible());
        QVERIFY(!chart.GrafPPMNetas->dataTableVisible());
    }

    void printsBothChartsOnOnePage()
    {
        ReportsFixture f;
        store(f, "ALUM_BD", "05/03/04 9:30", 1, 60, 100, 0);
        nAlumnoActual = 1;
        const QString pdf = f.dir.filePath(QStringLiteral("charts.pdf"));
        // Replaces the printer with one that writes a PDF into the fixture's directory. The path
        // is captured by value because Grafica keeps the factory until cleanup(), after this
        // function's locals are gone.
        Grafica::setPrinterFactory([pdf] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return printer;
        });
        TestResultChart chart(TestResultMember::BaseDatos);
        QVERIFY(chart.Iniciar());
        chart.cmdImprimir->click();
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        // Counts page objects by the character after the name, a line feed, a carriage return or a
        // blank, so that the /Type /Pages node of the page tree is not counted as a page.
        QCOMPARE(content.count("/Type /Page\n") + content.count("/Type /Page\r") + content.count("/Type /Page "), 1);
        QVERIFY(f.messages.shown.isEmpty());
    }

    // The listing and the chart of a test open each other; the one opened from the other closes
    // itself on its button back, so the user returns to the screen below.
    void twinsOpenEachOther()
    {
        ReportsFixture f;
        store(f, "ALUM_BD", "05/03/04 9:30", 1, 60, 100, 0);
        nAlumnoActual = 1;
        RecordingModalPresenter screens;
        // Starts at a value that is neither Accepted nor Rejected, so the check below also fails
        // if the hook did not run to its end.
        int chartResult = -1;
        screens.onShow = [&](QDialog& shown) {
            auto* chart = qobject_cast<TestResultChart*>(&shown);
            QVERIFY(chart);
            QCOMPARE(chart->GrafPPMBrutas->series().first().values, withZeros({100}));
            // This chart was opened from the listing, so its button back must close it with
            // Accepted; a new listing would add a second name to screens.shown.
            chart->cmdDatos->click();
            chartResult = chart->result();
        };
        TestResultListing listing(TestResultMember::BaseDatos);
        listing.Iniciar();
        listing.cmdGrafica->click();
        QCOMPARE(screens.shown, QStringList({"GrafBaseDatos"}));
        QCOMPARE(chartResult, int(QDialog::Accepted));

        screens.shown.clear();
        int listingResult = -1;
        screens.onShow = [&](QDialog& shown) {
            auto* opened = qobject_cast<TestResultListing*>(&shown);
            QVERIFY(opened);
            // One stored date fills two rows, the date itself and the average row.
            QCOMPARE(opened->filledRows(), 2);
            opened->cmdGrafica->click();
            listingResult = opened->result();
        };
        TestResultChart chart(TestResultMember::BaseDatos);
        QVERIFY(chart.Iniciar());
        chart.cmdDatos->click();
        QCOMPARE(screens.shown, QStringList({"LisBaseDatos"}));
        QCOMPARE(listingResult, int(QDialog::Accepted));
    }

    void testScreenButtons()
    {
        ReportsFixture f;
        // Both tables need a result of the current user, because a chart without data shows a
        // message instead of its screen.
        store(f, "ALUM_PNUMER", "05/03/04 09:30", 1, 60, 100, 0);
        store(f, "ALUM_BD", "05/03/04 9:30", 1, 60, 100, 0);
        nAlumnoActual = 1;
        RecordingModalPresenter screens;
        BaseDatos datos;
        datos.cmdBaseDatos->click();
        datos.cmdGrafica->click();
        PruebasNumericas numericas;
        numericas.cmdPruebas->click();
        numericas.cmdGrafica->click();
        QCOMPARE(screens.shown,
                 QStringList({"LisBaseDatos", "GrafBaseDatos", "LisPruebasNumericas", "GrafPruebasNumericas"}));
    }

    void menuItemsOpenTheSixScreens()
    {
        ReportsFixture f;
        // Gives each test one result, since the three chart items would otherwise end in a message
        // and be absent from the recorded list.
        for (const char* table : {"ALUM_BD", "ALUM_ALB", "ALUM_PNUMER"})
            store(f, table, "05/03/04 09:30", 1, 60, 100, 0);
        nAlumnoActual = 1;
        RecordingModalPresenter screens;
        ProgramScreens program(nullptr, {});
        MenuActions actions(program, MenuActionHost{});
        // The first menu array opens the listings and the second the charts; within both, 10, 20
        // and 30 stand for database, delivery notes and numeric tests, which fixes the order
        // expected below.
        for (const char* array : {"mnuSeguiAd", "mnuGrafSeguiAdmin"})
            for (int index : {10, 20, 30}) {
                QVERIFY(actions.available(array, index));
                QVERIFY(actions.run(array, index));
            }
        QCOMPARE(screens.shown, QStringList({"LisBaseDatos", "LisAlbaranes", "LisPruebasNumericas", "GrafBaseDatos",
                                             "GrafAlbVenta", "GrafPruebasNumericas"}));
    }
};

QTEST_MAIN(TestResultCharts)
#include "test_result_charts.moc"
