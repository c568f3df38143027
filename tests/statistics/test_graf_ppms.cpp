/*
 * A Qt Test program that follows typing speeds per exercise, net and gross, from stored results to
 * the two charts of a screen. The table-driven test needs no screen: it passes results through
 * lessonExerciseSpeeds and the free function speedPoints. The other tests fill a
 * StatisticsFixture, open GrafPPMS directly or through FollowUpScreens, and read its widgets. A
 * screen made directly gets setAlumno and then Iniciar before its charts are read. Where a dialog
 * opens, a RecordingModalPresenter notes its name and runs the onShow callback on it.
 */
#include "StatisticsFixture.h"

#include "analysis/ChartWidget.h"
#include "analysis/Grafica.h"
#include "analysis/ModalPresenter.h"
#include "analysis/Valoracion.h"
#include "statistics/GrafPPMS.h"
#include "statistics/ExerciseChartPoints.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>

namespace {

// One result for a data row. Student, course and lesson are not part of it, because the test
// stores each row under 1, 1, 2.
struct Stored
{
    int ejercicio;
    QString tiempo;
    int keys;
    int errors;
};

} // namespace

// Lets the list travel through the QVariant-based test table. The macro specializes a template of
// the global namespace, so it has to stay outside the anonymous one.
Q_DECLARE_METATYPE(QList<Stored>)

class TestGrafPPMS : public QObject
{
    Q_OBJECT

private slots:
    // The expected rates cover only the stored exercises; points is the full length of the chart,
    // which is padded to at least 12.
    void speedPoints_data()
    {
        QTest::addColumn<QList<Stored>>("stored");
        QTest::addColumn<QList<double>>("net");
        QTest::addColumn<QList<double>>("gross");
        QTest::addColumn<int>("points");
        QTest::newRow("none") << QList<Stored>{} << QList<double>{} << QList<double>{} << 12;
        // Net is (300 - 10) / 2 = 145 and gross is 300 / 2 = 150.
        QTest::newRow("300 keys, 10 errors, two minutes")
            << QList<Stored>{{1, "00:02:00", 300, 10}} << QList<double>{145} << QList<double>{150} << 12;
        // 301 / 2 = 150.5 goes down to 150 and 303 / 2 = 151.5 goes up to 152; rounding halves
        // upwards would give 151 for the first.
        QTest::newRow("halves to even")
            << QList<Stored>{{1, "00:02:00", 301, 0}, {2, "00:02:00", 303, 0}} << QList<double>{150, 152}
            << QList<double>{150, 152} << 12;
        // There are no minutes to divide by, so both rates are 0, but the exercise keeps its point
        // and its label E-3.
        QTest::newRow("a zero time") << QList<Stored>{{3, "00:00:00", 300, 10}} << QList<double>{0}
                                     << QList<double>{0} << 12;
        // (10 - 30) / 1 = -20: a negative net rate stays as it is in the values.
        QTest::newRow("more errors than keystrokes: no floor")
            << QList<Stored>{{1, "00:01:00", 10, 30}} << QList<double>{-20} << QList<double>{10} << 12;
        QList<Stored> five;
        QList<Stored> fifteen;
        QList<double> fiveRates;
        QList<double> fifteenRates;
        // With one minute each and no errors, the rate equals the keystrokes, 101 to 115. Five
        // exercises are padded to 12 points, while fifteen make the chart grow instead of being
        // cut.
        for (int e = 1; e <= 15; ++e) {
            const Stored s{e, "00:01:00", 100 + e, 0};
            if (e <= 5) {
                five << s;
                fiveRates << 100.0 + e;
            }
            fifteen << s;
            fifteenRates << 100.0 + e;
        }
        QTest::newRow("five") << five << fiveRates << fiveRates << 12;
        QTest::newRow("fifteen") << fifteen << fifteenRates << fifteenRates << 15;
    }

    // Runs each data row twice through the same sums, once for the net chart and once for the
    // gross one.
    void speedPoints()
    {
        QFETCH(QList<Stored>, stored);
        QFETCH(QList<double>, net);
        QFETCH(QList<double>, gross);
        QFETCH(int, points);
        StatisticsFixture f;
        // Stored from last to first, so the expected ascending order can't come from the order of
        // insertion.
        for (qsizetype i = stored.size() - 1; i >= 0; --i)
            f.result(1, 1, 2, stored[i].ejercicio, stored[i].tiempo, stored[i].keys, stored[i].errors);
        f.result(2, 1, 2, 1, "00:01:00", 999, 0); // another student
        const QList<ExerciseSpeedSums> sums = lessonExerciseSpeeds(f.cliente, 1, 1, 2);
        for (bool isNet : {true, false}) {
            // The leading :: is needed because this test method has the same name and hides the
            // free function.
            const ExerciseChartPoints chart = ::speedPoints(sums, isNet);
            const QList<double>& expected = isNet ? net : gross;
            QCOMPARE(chart.values.size(), points);
            QCOMPARE(chart.values.mid(0, expected.size()), expected);
            // Past the real exercises the values are 0.0 and, further down, the labels are empty
            // strings.
            QCOMPARE(chart.values.mid(expected.size()), QList<double>(points - expected.size(), 0.0));
            for (qsizetype k = 0; k < stored.size(); ++k)
                QCOMPARE(chart.labels[k], QStringLiteral("E-%1").arg(stored[k].ejercicio));
            QCOMPARE(chart.labels.mid(stored.size()), QStringList(points - stored.size(), QString()));
            // Starts at 0, so a chart with only negative rates has 0 as its largest value: for -20
            // the result is 0, not -20.
            double largest = 0;
            for (double v : expected)
                largest = std::max(largest, v);
            QCOMPARE(chart.largest, largest);
        }
    }

    // Opens the screen by name through FollowUpScreens and checks it inside the presenter's
    // callback, for a user whose lesson is not the first of the list.
    void opensOnTheUsersLessonWithItsOwnAxes()
    {
        StatisticsFixture f(1); // Spanish captions in every language
        f.result(2, 1, 2, 1, "00:02:00", 300, 10);
        f.result(2, 1, 2, 4, "00:02:00", 303, 0);
        nAlumnoActual = 2; // Joan, in course 1 lesson 2
        RecordingModalPresenter presenter;
        // Proves that the callback ran. Without it, a screen that never opened would skip the
        // checks in the lambda unnoticed.
        bool seen = false;
        presenter.onShow = [&](QDialog& dialog) {
            auto& screen = static_cast<GrafPPMS&>(dialog);
            seen = true;
            QCOMPARE(screen.windowTitle(), QStringLiteral("Velocidad PPM Netas y Brutas"));
            QCOMPARE(screen.cmdDatos->text(), QStringLiteral("&Datos"));
            QCOMPARE(screen.cmdDatos->toolTip(), QStringLiteral("Ver datos de las gráficas"));
            QCOMPARE(screen.lbAlumno->text(), QStringLiteral("2 - Joan d'Arc"));
            QCOMPARE(screen.lstLecciones->currentItem()->text(), QStringLiteral("FILA SUPERIOR"));
            QCOMPARE(screen.GrafNetas->title(), QStringLiteral("PPM NETAS POR EJERCICIOS DE LA LECCIÓN 'FILA SUPERIOR'"));
            QCOMPARE(screen.GrafBrutas->title(),
                     QStringLiteral("PPM BRUTAS POR EJERCICIOS DE LA LECCIÓN 'FILA SUPERIOR'"));
            // Exercise 1 gives 145 and 150; exercise 4 gives 303 / 2 = 151.5, rounded to 152 on
            // both charts. Points are packed by position, so E-4 comes right after E-1 with no gap
            // for 2 and 3.
            QCOMPARE(screen.GrafNetas->values().mid(0, 3), QList<double>({145, 152, 0}));
            QCOMPARE(screen.GrafBrutas->values().mid(0, 3), QList<double>({150, 152, 0}));
            QCOMPARE(screen.GrafNetas->labels().mid(0, 3), QStringList({"E-1", "E-4", ""}));
            // The axis ends 10 above the largest value, here 152 + 10 on both charts.
            QCOMPARE(screen.GrafNetas->valueMaximum(), 162.0);
            QCOMPARE(screen.GrafBrutas->valueMaximum(), 162.0);
            // findChild searches by object name, so renaming one of these widgets breaks the test
            // even if the member keeps its name.
            for (const char* name : {"Frame1", "Frame2", "Label1", "Label8", "lbAlumno", "cmbCursos",
                                     "lstLecciones", "cmdDatos", "cmdImprimir", "cmdSalir", "chPresentar",
                                     "GrafNetas", "GrafBrutas"})
                QVERIFY2(screen.findChild<QWidget*>(QLatin1String(name)), name);
            // Another lesson without results: 12 empty points, the axes as they were.
            screen.lstLecciones->setCurrentRow(0);
            QCOMPARE(screen.GrafNetas->values(), QList<double>(12, 0.0));
            QCOMPARE(screen.GrafNetas->labels(), QStringList(12, QString()));
            QCOMPARE(screen.GrafNetas->valueMaximum(), 162.0);
        };
        FollowUpRequest request;
        request.screen = QStringLiteral("GrafPPMS");
        request.values = {{QStringLiteral("Alumno"), 2}};
        FollowUpScreens::open(request);
        QVERIFY(seen);
        QCOMPARE(presenter.shown, QStringList{"GrafPPMS"});
    }

    // The two rates differ here, 145 net and 150 gross, so an axis shared by both charts would
    // fail: the maxima are 145 + 10 and 150 + 10.
    void eachChartHasItsOwnMaximum()
    {
        StatisticsFixture f;
        f.result(1, 1, 1, 1, "00:02:00", 300, 10);
        GrafPPMS screen;
        screen.setAlumno(1);
        screen.Iniciar();
        QCOMPARE(screen.GrafNetas->valueMaximum(), 155.0);
        QCOMPARE(screen.GrafBrutas->valueMaximum(), 160.0);
    }

    void dataTablesOnBothCharts()
    {
        StatisticsFixture f;
        f.result(1, 1, 1, 1, "00:02:00", 300, 10);
        GrafPPMS screen;
        screen.setAlumno(1);
        screen.Iniciar();
        // isVisible is false for children of a window that is not shown, so the table checks below
        // depend on this call.
        screen.show();
        screen.chPresentar->click();
        QVERIFY(screen.GrafNetas->dataTable()->isVisible());
        QVERIFY(screen.GrafBrutas->dataTable()->isVisible());
        QCOMPARE(screen.GrafNetas->dataTable()->verticalHeaderItem(0)->text(), QStringLiteral("PPM Netas"));
        QCOMPARE(screen.GrafBrutas->dataTable()->verticalHeaderItem(0)->text(), QStringLiteral("PPM Brutas"));
        QCOMPARE(screen.GrafNetas->dataTable()->item(0, 0)->text(), QStringLiteral("145"));
        QCOMPARE(screen.GrafBrutas->dataTable()->horizontalHeaderItem(0)->text(), QStringLiteral("E-1"));
        // A second click unchecks the box and hides the tables again.
        screen.chPresentar->click();
        QVERIFY(!screen.GrafNetas->dataTable()->isVisible());
    }

    void datosOpensTheValuationOfTheChosenLesson()
    {
        StatisticsFixture f;
        f.result(1, 1, 2, 1, "00:02:00", 300, 10);
        RecordingModalPresenter presenter;
        QList<int> valuation;
        // The three values are copied out while the callback runs, so the checks after the click
        // don't need the dialog.
        presenter.onShow = [&](QDialog& dialog) {
            auto& screen = static_cast<Valoracion&>(dialog);
            valuation = {screen.Alumno(), screen.Curso(), screen.Leccion()};
        };
        GrafPPMS screen;
        screen.setAlumno(1);
        screen.Iniciar();
        QVERIFY(screen.cmdDatos->isEnabled());
        // Row 1 is lesson 2, since rows count from 0. Moving off the first row shows that the
        // button uses the chosen lesson.
        screen.lstLecciones->setCurrentRow(1);
        screen.cmdDatos->click();
        QCOMPARE(presenter.shown, QStringList{"Valoracion"});
        QCOMPARE(valuation, QList<int>({1, 1, 2}));
    }

    void printsBothChartsOnOnePage()
    {
        StatisticsFixture f;
        f.result(1, 1, 1, 1, "00:02:00", 300, 10);
        const QString file = f.dir.filePath(QStringLiteral("ppms.pdf"));
        // Sends the print job to a PDF in the fixture's directory, so no real printer is needed
        // and the output can be read back.
        Grafica::setPrinterFactory([&] {
            auto printer = std::make_unique<QPrinter>();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(file);
            return printer;
        });
        GrafPPMS screen;
        screen.setAlumno(1);
        screen.Iniciar();
        screen.cmdImprimir->click();
        // Cleared before the checks: a failing one returns from the method at once, and the
        // factory refers to the local variable file.
        Grafica::setPrinterFactory({});
        QVERIFY(f.messages.shown.isEmpty());
        QFile pdf(file);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // Counts page objects in the raw PDF. The lookahead skips the /Pages node of the page
        // tree, so one match means one page.
        QCOMPARE(QString::fromLatin1(pdf.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))),
                 1);
    }
};

QTEST_MAIN(TestGrafPPMS)
#include "test_graf_ppms.moc"
