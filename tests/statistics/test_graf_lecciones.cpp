/*
 * Checks the screen that charts a student's net rate and errors in a course, as bars per lesson or
 * as lines per exercise. The tests store results in a StatisticsFixture, set Alumno and sometimes
 * Curso on a GrafLecciones, start it, and compare the series, labels, axis maxima and titles of
 * its two charts; perLessonCharts() and byExerciseCharts() are also called without a screen. Per
 * lesson, the rate is worked out from summed keystrokes, errors and time; per exercise, the rate
 * stored with each result is used. Openers are installed before the screen that uses them is
 * built.
 */
#include "StatisticsFixture.h"

#include "analysis/ChartWidget.h"
#include "analysis/Grafica.h"
#include "analysis/ModalPresenter.h"
#include "statistics/GrafLecciones.h"
#include "statistics/LessonCharts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>

namespace {

QStringList seriesNames(const ChartWidget* chart)
{
    QStringList names;
    for (const ChartSeries& s : chart->series())
        names << s.name;
    return names;
}

// value(k) returns an empty series when k is out of range, so an empty result does not prove that
// series k exists. Where that matters, the test compares seriesNames() as well.
QList<double> seriesValues(const ChartWidget* chart, int k = 0)
{
    return chart->series().value(k).values;
}

// Keystrokes giving a net rate of `rate` in ten minutes with `errors` errors.
void lessonResult(StatisticsFixture& f, int alumno, int curso, int leccion, int ejercicio, double rate, int errors)
{
    // The errors are added on top because the net rate takes them off again: 78.2 with 2 errors
    // gives 782 + 2 = 784 keystrokes, and (784 - 2) / 10 is 78.2. Rounding matters, since a
    // product just below a whole number would lose a keystroke if it were cut to int.
    f.result(alumno, curso, leccion, ejercicio, QStringLiteral("00:10:00"), int(std::lround(rate * 10)) + errors,
             errors);
}

} // namespace

class TestGrafLecciones : public QObject
{
    Q_OBJECT

private slots:
    void perLessonPointsAndAxes_data()
    {
        QTest::addColumn<QList<double>>("rates");       // lesson 1, 2 … of course 1
        QTest::addColumn<int>("points");
        QTest::addColumn<double>("speedMaximum");
        QTest::addColumn<double>("errorsMaximum");
        // Each lesson has two rows of ten minutes, the second with a rate of 0, so the rates are
        // halved: 98.6 becomes 49.3, and the axis ends at 49 + 10 = 59. Lesson l has l errors and
        // lesson 2 has two more, which makes 1, 4 and 3 and an axis of 4 + 10 = 14.
        QTest::newRow("three lessons") << QList<double>{98.6, 78.2, 85.0} << 10 << 59.0 << 14.0;
        QList<double> twelve;
        for (int l = 1; l <= 12; ++l)
            twelve << 50.0 + l;
        // The highest rate is 62 / 2 = 31, so the axis ends at 41; lesson 12 has the most errors,
        // 12, which gives 22. Twelve lessons also exceed the minimum of ten points.
        QTest::newRow("twelve lessons") << twelve << 12 << 41.0 << 22.0;
    }

    void perLessonPointsAndAxes()
    {
        QFETCH(QList<double>, rates);
        StatisticsFixture f;
        for (int l = 1; l <= rates.size(); ++l) {
            f.lesson(1, l, QStringLiteral("Lección %1").arg(l));
            lessonResult(f, 1, 1, l, 1, rates[l - 1], l == 2 ? 2 : 0);
            lessonResult(f, 1, 1, l, 2, 0, l);             // one more row of the lesson: summed
            lessonResult(f, 2, 1, l, 1, 500, 0);           // another student: not counted
        }
        GrafLecciones screen;
        screen.Alumno = 1;
        QVERIFY(screen.Iniciar());
        QCOMPARE(screen.cmbCursos->currentText(), QStringLiteral("APRENDIZAJE"));
        QCOMPARE(screen.Curso, 1);
        QFETCH(int, points);
        const QList<double> speed = seriesValues(screen.GrafPPM);
        QCOMPARE(speed.size(), points);
        QCOMPARE(screen.GrafPPM->labels().size(), points);
        for (int i = 0; i < points; ++i) {
            // Both rows of the lesson summed: keystrokes, errors and twenty minutes.
            const double expected = i < rates.size() ? rates[i] / 2 : 0.0;
            // The absolute tolerance absorbs rounding in the division and also suits the padding
            // points, whose expected value is 0.
            QVERIFY2(qAbs(speed[i] - expected) < 1e-9, qPrintable(QString::number(speed[i])));
            QCOMPARE(screen.GrafPPM->labels()[i], i < rates.size() ? QStringLiteral("L-%1").arg(i + 1) : QString());
        }
        QCOMPARE(screen.GrafERROR->labels(), screen.GrafPPM->labels());
        // Index 1 is lesson 2, with 2 errors in each of its two rows.
        QCOMPARE(seriesValues(screen.GrafERROR).value(1), rates.size() > 1 ? 4.0 : 0.0);
        QTEST(screen.GrafPPM->valueMaximum(), "speedMaximum");
        QTEST(screen.GrafERROR->valueMaximum(), "errorsMaximum");
        QCOMPARE(screen.GrafPPM->kind(), ChartWidget::Kind::Bar);
        QCOMPARE(screen.GrafPPM->title(), QStringLiteral("PPM NETAS POR LECCIÓN DEL CURSO 'APRENDIZAJE'"));
        QCOMPARE(screen.GrafERROR->title(), QStringLiteral("ERRORES POR LECCIÓN DEL CURSO 'APRENDIZAJE'"));
        QCOMPARE(screen.GrafPPM->valueAxisTitle(), QStringLiteral("PPM"));
        QCOMPARE(screen.GrafERROR->categoryAxisTitle(), QStringLiteral("Lecciones"));
        QCOMPARE(screen.lbAlumno->text(), QStringLiteral(" 1 - Ana Puig"));
    }

    void theExampleRatesGiveAxis108()
    {
        StatisticsFixture f;
        f.lesson(1, 3, QStringLiteral("Tercera"));
        const QList<double> rates = {98.6, 78.2, 85.0};
        for (int l = 1; l <= 3; ++l)
            lessonResult(f, 1, 1, l, 1, rates[l - 1], 0);
        const PerLessonCharts charts = perLessonCharts(f.cliente, 1, 1);
        QCOMPARE(charts.speed.values.size(), 10);
        QCOMPARE(charts.speed.labels.mid(0, 4), QStringList({"L-1", "L-2", "L-3", ""}));
        QCOMPARE(charts.speed.values[0], 98.6);
        // The fraction is dropped, not rounded: 98.6 counts as 98, and 98 + 10 = 108, where
        // rounding up would give 109. With no errors at all the other axis still ends at 0 + 10.
        QCOMPARE(charts.speed.maximum, std::optional<double>(108.0));
        QCOMPARE(charts.errors.maximum, std::optional<double>(10.0));
    }

    void aCourseWithoutResultsShowsTenEmptyPoints()
    {
        StatisticsFixture f;
        lessonResult(f, 1, 1, 1, 1, 80, 0);
        GrafLecciones screen;
        screen.Alumno = 1;
        screen.Curso = 1;
        QVERIFY(screen.Iniciar());
        const double before = screen.GrafPPM->valueMaximum();
        screen.cmbCursos->setCurrentIndex(2);
        // QComboBox emits activated() only when the user picks an entry, so setCurrentIndex()
        // alone would not make this screen redraw. The test emits the signal by hand.
        screen.cmbCursos->activated(2);
        QCOMPARE(screen.Curso, 5);
        QCOMPARE(seriesValues(screen.GrafPPM), QList<double>(10, 0.0));
        QCOMPARE(screen.GrafPPM->labels(), QStringList(10, QString()));
        // The axis stays at the 90 of course 1 (80 + 10) and is not recalculated from the ten
        // zeros.
        QCOMPARE(screen.GrafPPM->valueMaximum(), before);
        QCOMPARE(screen.GrafPPM->title(), QStringLiteral("PPM NETAS POR LECCIÓN DEL CURSO 'CURSO PROPIO'"));
        QCOMPARE(screen.GrafERROR->title(), QStringLiteral("ERRORES POR LECCIÓN DEL CURSO 'CURSO PROPIO'"));
    }

    void byExercise()
    {
        StatisticsFixture f;
        f.lesson(1, 3, QStringLiteral("Tercera"));
        // Lesson 1: no result for exercise 1; 13 results in lesson 3; lesson 2 only by student 2.
        f.result(1, 1, 1, 2, "00:01:00", 100, 3, {}, 0, 152.5);
        f.result(1, 1, 1, 3, "00:01:00", 100, 1, {}, 0, 40);
        for (int e = 1; e <= 13; ++e)
            f.result(1, 1, 3, e, "00:01:00", 100, e == 13 ? 9 : 0, {}, 0, 10.0 * e);
        f.result(2, 1, 2, 1, "00:01:00", 900, 50, {}, 0, 300);
        GrafLecciones screen;
        screen.Alumno = 1;
        QVERIFY(screen.Iniciar());
        QTest::mouseClick(screen.chCompara, Qt::LeftButton);
        QVERIFY(screen.chCompara->isChecked());
        QCOMPARE(screen.GrafPPM->kind(), ChartWidget::Kind::Line);
        QVERIFY(screen.GrafPPM->pointSymbolsVisible());
        QVERIFY(screen.GrafPPM->legendVisible());
        // A lesson has a series as soon as some student has a result in it. Lesson 2 has only a
        // result of student 2, so student 1 still sees "Lec.2" in the legend, with no points.
        QCOMPARE(seriesNames(screen.GrafPPM), QStringList({"Lec.1", "Lec.2", "Lec.3"}));
        QCOMPARE(seriesNames(screen.GrafERROR), QStringList({"Lec.1", "Lec.2", "Lec.3"}));
        // Points follow the order of the results, not the exercise number: exercises 2 and 3 of
        // lesson 1 take the first two places. The rates are the stored ones, not what 100
        // keystrokes in a minute would give.
        QCOMPARE(seriesValues(screen.GrafPPM, 0), QList<double>({152.5, 40}));
        QCOMPARE(seriesValues(screen.GrafERROR, 0), QList<double>({3, 1}));
        QCOMPARE(seriesValues(screen.GrafPPM, 1), QList<double>());
        QCOMPARE(seriesValues(screen.GrafPPM, 2).size(), 13);
        // The labels run to the longest series when that passes twelve; here lesson 3 has 13
        // results.
        QCOMPARE(screen.GrafPPM->labels().size(), 13);
        QCOMPARE(screen.GrafPPM->labels().first(), QStringLiteral("E-1"));
        QCOMPARE(screen.GrafPPM->labels().last(), QStringLiteral("E-13"));
        QCOMPARE(screen.GrafPPM->valueMaximum(), 152.0 + 15);  // 152.5 to the even neighbour
        // The margin differs between the charts, 15 above the highest rate and 10 above the most
        // errors.
        QCOMPARE(screen.GrafERROR->valueMaximum(), 9.0 + 10);
        QCOMPARE(screen.GrafPPM->title(), QStringLiteral("PPM NETAS POR EJERCICIOS DEL CURSO 'APRENDIZAJE'"));
        QCOMPARE(screen.GrafERROR->title(), QStringLiteral("ERRORES POR EJERCICIOS DEL CURSO 'APRENDIZAJE'"));

        // Fewer results: twelve points all the same.
        const ByExerciseCharts few = byExerciseCharts(f.cliente, 2, 1);
        QCOMPARE(few.labels.size(), 12);
        QCOMPARE(few.speed, (QList<QList<double>>{{}, {300}, {}}));
        QCOMPARE(few.speedMaximum, 315.0);

        // Another course while ticked: per lesson, the box keeps its tick; clicks switch.
        screen.cmbCursos->setCurrentIndex(1);
        screen.cmbCursos->activated(1);
        QVERIFY(screen.chCompara->isChecked());
        // The kind of chart follows the click on the box, not its tick. After the change of course
        // the box is still ticked over bars, so the next click unticks it and keeps the bars, and
        // only the one after that brings the lines.
        QCOMPARE(screen.GrafPPM->kind(), ChartWidget::Kind::Bar);
        QTest::mouseClick(screen.chCompara, Qt::LeftButton);
        QVERIFY(!screen.chCompara->isChecked());
        QCOMPARE(screen.GrafPPM->kind(), ChartWidget::Kind::Bar);
        QTest::mouseClick(screen.chCompara, Qt::LeftButton);
        QCOMPARE(screen.GrafPPM->kind(), ChartWidget::Kind::Line);
        QVERIFY(seriesNames(screen.GrafPPM).isEmpty());  // no results of anyone in course 2
    }

    void dataTablesAndSeriesNames()
    {
        StatisticsFixture f;
        lessonResult(f, 1, 1, 1, 1, 80, 2);
        GrafLecciones screen;
        screen.Alumno = 1;
        QVERIFY(screen.Iniciar());
        QTest::mouseClick(screen.chCompara, Qt::LeftButton);
        QTest::mouseClick(screen.chPresentar, Qt::LeftButton);
        // dataTableVisible() is asked here on a screen that is never shown, so the answer cannot
        // depend on the window being visible.
        for (ChartWidget* chart : {screen.GrafPPM, screen.GrafERROR})
            QVERIFY(chart->dataTableVisible());
        // With the data tables on, the first series is named after the quantity and no longer
        // after its lesson, "Lec.1".
        QCOMPARE(seriesNames(screen.GrafPPM).first(), QStringLiteral("PPM Netas"));
        QCOMPARE(seriesNames(screen.GrafERROR).first(), QStringLiteral("Errores"));
        // lessonResult() passes no rate to f.result(), so the stored one is 0, although the
        // keystrokes would give 80.
        QCOMPARE(seriesValues(screen.GrafPPM), QList<double>({0.0}));  // the stored rate kept
        QTest::mouseClick(screen.chPresentar, Qt::LeftButton);
        for (ChartWidget* chart : {screen.GrafPPM, screen.GrafERROR})
            QVERIFY(!chart->dataTableVisible());
    }

    void noResultsGiveMessage17()
    {
        StatisticsFixture f(2);
        RecordingModalPresenter screens;
        GrafLecciones screen;
        screen.Alumno = 2;
        screen.Activar();
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.messages.shown[0].text, QStringLiteral("There is no data for this student"));
        QCOMPARE(f.messages.shown[0].style, 48);
        QVERIFY(screens.shown.isEmpty());
        // The course list is still empty, so Activar() gives up before it fills the screen.
        QCOMPARE(screen.cmbCursos->count(), 0);
    }

    void catalanTitlesAndCaptions()
    {
        StatisticsFixture f(1);
        lessonResult(f, 1, 1, 1, 1, 80, 2);
        GrafLecciones screen;
        screen.Alumno = 1;
        QVERIFY(screen.Iniciar());
        // Expected texts are taken from the fixture's own language object, so the test checks
        // which text goes where and does not repeat the translations.
        const CGrafLec* t = f.idioma.frmGrafLec();
        QCOMPARE(screen.windowTitle(), t->Caption());
        QCOMPARE(screen.Label2[1]->text(), t->Titol_2());
        QCOMPARE(screen.chCompara->text(), QStringLiteral("Por ejercicios"));
        QCOMPARE(screen.GrafPPM->title(), t->PPMNetas_Por_Leccion() + QStringLiteral(" 'APRENDIZAJE'"));
        QCOMPARE(screen.GrafERROR->valueAxisTitle(), t->Errores());
        QTest::mouseClick(screen.chCompara, Qt::LeftButton);
        // The two legends differ: the error chart takes its prefix from the language, while the
        // rate chart keeps the fixed "Lec." in Catalan too.
        QCOMPARE(seriesNames(screen.GrafERROR), QStringList{t->Lec() + QStringLiteral("1")});
        QCOMPARE(seriesNames(screen.GrafPPM), QStringList{QStringLiteral("Lec.1")});
    }

    void openersReceiveTheirValues()
    {
        StatisticsFixture f;
        lessonResult(f, 1, 1, 1, 1, 80, 2);
        QList<FollowUpRequest> opened;
        const auto record = [&opened](const FollowUpRequest& r) { opened << r; };
        // An empty function counts as no opener, and the data button is then disabled on a new
        // screen. The recorders are installed before the next screen is built, which must have the
        // button enabled.
        FollowUpScreens::install(QStringLiteral("DatosGrafSegui"), {});
        {
            GrafLecciones waiting;
            QVERIFY(!waiting.cmdDatos->isEnabled());
        }
        for (const char* name : {"GrafPPMS", "GrafErrores", "DatosGrafSegui"})
            FollowUpScreens::install(QLatin1String(name), record);
        GrafLecciones screen;
        screen.Alumno = 2;  // names the student; the charts stay the current user's
        screen.Curso = 5;
        f.result(2, 5, 1, 1, "00:01:00", 10, 0);
        QVERIFY(screen.Iniciar());
        QCOMPARE(screen.cmbCursos->currentText(), QStringLiteral("CURSO PROPIO"));
        QVERIFY(screen.cmdDatos->isEnabled());
        QTest::mouseDClick(screen.GrafPPM, Qt::LeftButton);
        QTest::mouseDClick(screen.GrafERROR, Qt::LeftButton);
        QTest::mouseClick(screen.cmdDatos, Qt::LeftButton);
        QCOMPARE(opened.size(), 3);
        QCOMPARE(opened[0].screen, QStringLiteral("GrafPPMS"));
        // A double click on a chart passes the student only. The data button below adds the
        // selected course and asks for cmdGrafica to be disabled on the screen it opens.
        QCOMPARE(opened[0].values, (QList<QPair<QString, QVariant>>{{"Alumno", 2}}));
        QCOMPARE(opened[1].screen, QStringLiteral("GrafErrores"));
        QCOMPARE(opened[1].values, (QList<QPair<QString, QVariant>>{{"Alumno", 2}}));
        QCOMPARE(opened[2].screen, QStringLiteral("DatosGrafSegui"));
        QCOMPARE(opened[2].values, (QList<QPair<QString, QVariant>>{{"Alumno", 2}, {"Curso", 5}}));
        QCOMPARE(opened[2].disabledButtons, QStringList{"cmdGrafica"});
    }

    void theRegistryOpensAFreshScreen()
    {
        StatisticsFixture f;
        lessonResult(f, 1, 5, 1, 1, 80, 2);
        RecordingModalPresenter screens;
        // Each opening adds two entries, the course shown and the state of the data button, where
        // "0" means disabled by the request. Equal pairs show that the second opening again starts
        // from the request's values.
        QStringList state;
        screens.onShow = [&state](QDialog& dialog) {
            auto& s = static_cast<GrafLecciones&>(dialog);
            state << s.cmbCursos->currentText() << QString::number(s.cmdDatos->isEnabled());
        };
        FollowUpRequest request;
        request.screen = QStringLiteral("GrafLecciones");
        request.values = {{"Alumno", 1}, {"Curso", 5}, {"Leccion", 1}};
        request.disabledButtons = {QStringLiteral("cmdDatos")};
        FollowUpScreens::open(request);
        FollowUpScreens::open(request);
        QCOMPARE(screens.shown, QStringList({"GrafLecciones", "GrafLecciones"}));
        QCOMPARE(state, QStringList({"CURSO PROPIO", "0", "CURSO PROPIO", "0"}));
    }

    void printsBothChartsOnOnePage()
    {
        StatisticsFixture f;
        lessonResult(f, 1, 1, 1, 1, 80, 2);
        const QString pdf = f.dir.filePath(QStringLiteral("charts.pdf"));
        // The path is captured by value, so the factory does not depend on this function's local
        // variable. It is cleared right after the click, before the checks that could leave the
        // test early.
        Grafica::setPrinterFactory([pdf] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return printer;
        });
        GrafLecciones screen;
        screen.Alumno = 1;
        QVERIFY(screen.Iniciar());
        QTest::mouseClick(screen.cmdImprimir, Qt::LeftButton);
        Grafica::setPrinterFactory({});
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The character after "/Page" tells a page object from the "/Type /Pages" node, so both
        // possible separators, newline and space, are counted. A sum of 1 means the two charts are
        // on the same page.
        QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), 1);
        QVERIFY(f.messages.shown.isEmpty());
    }
};

QTEST_MAIN(TestGrafLecciones)
#include "test_graf_lecciones.moc"
