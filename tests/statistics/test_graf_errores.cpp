/*
 * Checks the screen that charts a student's errors in one lesson, by exercise on one chart and by
 * finger on the other, together with the ways into it. Every test body builds a StatisticsFixture,
 * stores results in it, and then calls the summing functions, starts a GrafErrores directly, or
 * opens one through the menu, the error grid or the valuation. When another part of the program
 * opens the screen, a RecordingModalPresenter created beforehand hands the dialog to onShow. The
 * printer factory and the valuation's opener are set through static functions, so the tests that
 * replace them clear them again.
 */
#include "StatisticsFixture.h"

#include "analysis/ChartPage.h"
#include "analysis/ChartWidget.h"
#include "analysis/FollowUpChartOpener.h"
#include "analysis/Valoracion.h"
#include "app/MenuActions.h"
#include "app/MenuActionsScreens.h"
#include "app/ResultScreens.h"
#include "exercise/ResultScreenOpener.h"
#include "analysis/Grafica.h"
#include "analysis/ModalPresenter.h"
#include "statistics/GrafErrores.h"
#include "statistics/ExerciseChartPoints.h"
#include "statistics/LisErrores.h"

#include <QAbstractAxis>
#include <QChart>
#include <QCheckBox>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>

namespace {

// The order is shared by the finger chart's labels and the error list given to f.result(): errors
// stored at index 5 must appear at "Pulg. Der", and those at index 9 at "Men. Der".
const QStringList SpanishFingers{"Men. Izq", "Anu. Izq", "Med. Izq", "Ind. Izq", "Pulg. Izq",
                                 "Pulg. Der", "Ind. Der", "Med. Der", "Anu. Der", "Men. Der"};

// Builds the labels a padded chart should carry: the first ones as given, then empty strings up to
// total. With 3, {"E-1", "E-2", "E-5"} and 10 the result is those three and seven empty strings. A
// list already longer than total is not cut.
QStringList labelsOf(int labelled, const QStringList& first, int total)
{
    QStringList labels = first.mid(0, labelled);
    while (labels.size() < total)
        labels << QString();
    return labels;
}

} // namespace

class TestGrafErrores : public QObject
{
    Q_OBJECT

private slots:
    // The expected number of points is the larger of ten and the number of exercises with results:
    // none or five give 10, twelve give 12. The row with 1, 2 and 5 checks that a gap in the
    // numbering is closed and not charted as zeros.
    void exercisePoints_data()
    {
        QTest::addColumn<QList<int>>("exercises");
        QTest::addColumn<int>("points");
        QTest::newRow("none") << QList<int>{} << 10;
        QTest::newRow("1, 2 and 5") << QList<int>{1, 2, 5} << 10;
        QTest::newRow("five") << QList<int>{1, 2, 3, 4, 5} << 10;
        QTest::newRow("twelve") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12} << 12;
        QTest::newRow("fifteen") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15} << 15;
    }

    // Exercise e is stored with 3e errors in total, e of them for the first finger and 1 for the
    // last, so the expected sums follow from the list alone. For 1, 2 and 5 the points are 3, 6
    // and 15, the largest is 15, the first finger sums to 8 and the last to 3.
    void exercisePoints()
    {
        QFETCH(QList<int>, exercises);
        QFETCH(int, points);
        StatisticsFixture f;
        // Stored out of order: the points follow the exercises.
        for (qsizetype i = exercises.size() - 1; i >= 0; --i)
            f.result(1, 1, 2, exercises[i], "00:01:00", 100, exercises[i] * 3,
                     {exercises[i], 0, 0, 0, 0, 0, 0, 0, 0, 1});
        f.result(2, 1, 2, 1, "00:01:00", 100, 99, {99}); // another student
        // One set of sums feeds both the exercise points and the finger totals. If the query did
        // not select by student, the 99 errors of student 2 would show in both.
        const QList<ExerciseErrorSums> sums = lessonExerciseErrors(f.cliente, 1, 1, 2);
        const ExerciseChartPoints chart = exerciseErrorPoints(sums);
        QCOMPARE(chart.values.size(), points);
        QCOMPARE(chart.labels.size(), points);
        QStringList labels;
        for (int e : exercises)
            labels << QStringLiteral("E-%1").arg(e);
        QCOMPARE(chart.labels, labelsOf(int(exercises.size()), labels, points));
        for (qsizetype k = 0; k < exercises.size(); ++k)
            QCOMPARE(chart.values[k], exercises[k] * 3.0);
        for (qsizetype k = exercises.size(); k < points; ++k)
            QCOMPARE(chart.values[k], 0.0);
        // The lists are ascending and the errors grow with the exercise number, so the last
        // exercise holds the largest value. The empty list is handled apart because last() needs
        // at least one element.
        QCOMPARE(chart.largest, exercises.isEmpty() ? 0.0 : exercises.last() * 3.0);
        const auto fingers = fingerErrorSums(sums);
        int firstFinger = 0;
        for (int e : exercises)
            firstFinger += e;
        QCOMPARE(fingers[0], qint64(firstFinger));
        QCOMPARE(fingers[9], qint64(exercises.size()));
    }

    void noResultsOfTheCurrentUserShowsMessage17()
    {
        StatisticsFixture f;
        // The charted student has results; the current user has none, and he decides.
        f.result(2, 1, 1, 1, "00:01:00", 100, 3);
        RecordingModalPresenter presenter;
        GrafErrores screen;
        screen.setAlumno(2);
        screen.Activar();
        QVERIFY(presenter.shown.isEmpty());
        // Activar() has to stop at the message, before anything reaches the presenter. The number
        // of messages is compared first: a failed QCOMPARE leaves the test, which keeps shown[0]
        // from being read on an empty list.
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.messages.shown[0].text, QStringLiteral("No hay datos para este alumno"));
        QCOMPARE(f.messages.shown[0].style, 48);
        QCOMPARE(f.messages.shown[0].title, QStringLiteral("Seguimiento de errores por lección"));
    }

    void fromTheMenuTheUsersLessonIsCharted()
    {
        StatisticsFixture f;
        // A finger list may be shorter than ten; the fingers left out count as zero. Added
        // position by position, the three lists give 2, 2, 0, 0, 0, 5, 0, 0, 0, 3 for the finger
        // chart, while the totals 4, 7 and 2 go to the exercise chart.
        f.result(1, 1, 1, 1, "00:01:00", 100, 4, {1, 0, 0, 0, 0, 0, 0, 0, 0, 3});
        f.result(1, 1, 1, 2, "00:01:00", 100, 7, {0, 2, 0, 0, 0, 5});
        f.result(1, 1, 1, 5, "00:01:00", 100, 2, {1});
        RecordingModalPresenter presenter;
        GrafErrores* shown = nullptr;
        // The checks run while the dialog is open. A failed QCOMPARE in here returns from the
        // lambda only, so the pointer set first tells the outer test that the callback ran at all.
        // The cast relies on the request naming GrafErrores.
        presenter.onShow = [&](QDialog& dialog) {
            auto& screen = static_cast<GrafErrores&>(dialog);
            shown = &screen;
            QCOMPARE(screen.lbAlumno->text(), QStringLiteral("1 - Ana Puig"));
            QCOMPARE(screen.cmbCursos->currentText(), QStringLiteral("APRENDIZAJE"));
            QCOMPARE(screen.lstLecciones->currentItem()->text(), QStringLiteral("FILA DOMINANTE"));
            QCOMPARE(screen.GrafErrors->title(),
                     QStringLiteral("ERRORES POR EJERCICIOS DE LA LECCIÓN 'FILA DOMINANTE'"));
            QCOMPARE(screen.GrafErrors->values(), QList<double>({4, 7, 2, 0, 0, 0, 0, 0, 0, 0}));
            QCOMPARE(screen.GrafErrors->labels(), labelsOf(3, {"E-1", "E-2", "E-5"}, 10));
            // The axis ends ten above the largest exercise value, 7 + 10 = 17. The finger chart is
            // given no maximum of its own, as checked below.
            QCOMPARE(screen.GrafErrors->valueMaximum(), 17.0);
            QCOMPARE(screen.GrafDits->title(), QStringLiteral("ERRORES POR DEDOS DE LA LECCIÓN 'FILA DOMINANTE'"));
            QCOMPARE(screen.GrafDits->values(), QList<double>({2, 2, 0, 0, 0, 5, 0, 0, 0, 3}));
            QCOMPARE(screen.GrafDits->labels(), SpanishFingers);
            QVERIFY(!screen.GrafDits->hasValueMaximum());
            // Spanish charts have no axis titles.
            QVERIFY(screen.GrafErrors->valueAxisTitle().isEmpty());
            QVERIFY(screen.GrafDits->categoryAxisTitle().isEmpty());
            QVERIFY(screen.cmdDatos->isEnabled());
            QVERIFY(!screen.chPresentar->isChecked());
            QCOMPARE(screen.objectName(), QStringLiteral("GrafErrores"));
            for (const char* name : {"Frame1", "Frame2", "Label1", "Label8", "lbAlumno", "cmbCursos",
                                     "lstLecciones", "cmdDatos", "cmdImprimir", "cmdSalir", "chPresentar",
                                     "GrafErrors", "GrafDits"})
                QVERIFY2(screen.findChild<QWidget*>(QLatin1String(name)), name);
            screen.cmdSalir->click();
            // Curso must read 0 once the button has closed the screen, although a course is
            // selected in the combo box.
            QCOMPARE(screen.Curso, 0);
        };
        FollowUpRequest request;
        request.screen = QStringLiteral("GrafErrores");
        // Only the student is passed, so the screen has to find the course and lesson by itself.
        request.values = {{QStringLiteral("Alumno"), 1}};
        FollowUpScreens::open(request);
        QVERIFY(shown);
        QCOMPARE(presenter.shown, QStringList{"GrafErrores"});
        QVERIFY(f.messages.shown.isEmpty());
    }

    // The maximum is the largest value plus ten: 30 + 10 = 40 for lesson 1 and 5 + 10 = 15 for
    // lesson 2. A lesson without results must not turn the axis into 0 + 10.
    void switchingLessonsKeepsTheAxisOfALessonWithoutResults()
    {
        StatisticsFixture f;
        f.result(1, 1, 1, 1, "00:01:00", 100, 30);
        f.result(1, 1, 2, 1, "00:01:00", 100, 5);
        GrafErrores screen;
        screen.setAlumno(1);
        screen.Curso = 1;
        screen.Leccion = 1;
        QVERIFY(screen.Iniciar());
        QCOMPARE(screen.GrafErrors->valueMaximum(), 40.0);
        // Course 5 has no results: ten zero points, the axis as it was.
        screen.cmbCursos->setCurrentIndex(screen.cmbCursos->findText(QStringLiteral("CURSO PROPIO")));
        // The change of index alone has to refill the lesson list, select a lesson and redraw both
        // charts; the test makes no further call.
        QCOMPARE(screen.lstLecciones->currentItem()->text(), QStringLiteral("REPASO"));
        QCOMPARE(screen.GrafErrors->values(), QList<double>(10, 0.0));
        QCOMPARE(screen.GrafErrors->labels(), QStringList(10, QString()));
        QCOMPARE(screen.GrafErrors->valueMaximum(), 40.0);
        QCOMPARE(screen.GrafDits->labels(), SpanishFingers);
        QCOMPARE(screen.GrafDits->values(), QList<double>(10, 0.0));
        // Back to course 1, lesson 2: its own maximum.
        screen.cmbCursos->setCurrentIndex(0);
        screen.lstLecciones->setCurrentRow(1);
        QCOMPARE(screen.GrafErrors->title(), QStringLiteral("ERRORES POR EJERCICIOS DE LA LECCIÓN 'FILA SUPERIOR'"));
        QCOMPARE(screen.GrafErrors->valueMaximum(), 15.0);
        // Curso and Leccion still hold what the caller asked for, 1 and 1, even though lesson 2 is
        // now the one on display.
        QCOMPARE(screen.Curso, 1);
        QCOMPARE(screen.Leccion, 1);
    }

    // Each row holds the texts that depend on the language. The lesson's name, 'FILA SUPERIOR', is
    // data and reads the same inside both translated titles.
    void catalanCaptionsAndLabels_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("exercisesTitle");
        QTest::addColumn<QString>("fingersTitle");
        QTest::addColumn<QString>("firstFinger");
        QTest::addColumn<QString>("lastFinger");
        QTest::addColumn<QString>("valueAxis");
        QTest::newRow("Catalan") << 1 << "Seguiment d'errors per exercicis"
                                 << "ERRORS PER EXERCICIS DE LA LLIÇÓ 'FILA SUPERIOR'"
                                 << "ERRORS PER DITS DE LA LLIÇÓ 'FILA SUPERIOR'" << "Men. Esq" << "Men. Dret"
                                 << "Errors";
        QTest::newRow("English") << 2 << "Errors per exercise follow-up"
                                 << "ERRORS PER EXERCISE OF THE LESSON 'FILA SUPERIOR'"
                                 << "ERRORS PER FINGER OF THE LESSON 'FILA SUPERIOR'" << "Little Left"
                                 << "Little Right" << "Errors";
    }

    void catalanCaptionsAndLabels()
    {
        QFETCH(int, language);
        StatisticsFixture f(language);
        f.result(1, 1, 2, 3, "00:01:00", 100, 2);
        GrafErrores screen;
        screen.setAlumno(1);
        screen.Curso = 1;
        screen.Leccion = 2;
        QVERIFY(screen.Iniciar());
        // QTEST compares with the column of this name in the current row, so these strings must
        // match the names given to addColumn.
        QTEST(screen.windowTitle(), "caption");
        QTEST(screen.GrafErrors->title(), "exercisesTitle");
        QTEST(screen.GrafDits->title(), "fingersTitle");
        QTEST(screen.GrafDits->labels().first(), "firstFinger");
        QTEST(screen.GrafDits->labels().last(), "lastFinger");
        QTEST(screen.GrafErrors->valueAxisTitle(), "valueAxis");
        QVERIFY(!screen.GrafDits->categoryAxisTitle().isEmpty());
        // This caption stays Spanish in both languages, unlike the window's and the charts'
        // titles.
        QCOMPARE(screen.chPresentar->text(), QStringLiteral("Presentar datos de las gráficas"));
        // Exercise 3 is the only one with a result, so the first point is labelled with its stored
        // number and not with its position, which would give "E-1".
        QCOMPARE(screen.GrafErrors->labels().first(), QStringLiteral("E-3"));
    }

    // Shown on a 1024x768 desktop (the test's screen), the screen fits it without scrolling and
    // each chart fills its view: no point label is cut short by Qt Charts ("Anul. D...") or by
    // the chart's edge, the axes' titles show whole, and nothing overlaps. A label without the
    // room is turned upright, and the chart grows for it; short labels stay level.
    void chartsShowWholeOnTheDesktop_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("ringRight");
        QTest::addColumn<QString>("fingersAxis");
        QTest::newRow("Spanish") << 0 << "Anu. Der" << "";
        QTest::newRow("Catalan") << 1 << "Anul. Dret" << "Dits";
        QTest::newRow("English") << 2 << "Ring Right" << "Fingers";
    }
    void chartsShowWholeOnTheDesktop()
    {
        QFETCH(int, language);
        QFETCH(QString, ringRight);
        QFETCH(QString, fingersAxis);
        StatisticsFixture f(language);
        f.result(1, 1, 2, 3, "00:01:00", 100, 2);
        GrafErrores screen;
        screen.setAlumno(1);
        screen.Curso = 1;
        screen.Leccion = 2;
        QVERIFY(screen.Iniciar());
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QCOMPARE(screen.GrafDits->labels().at(8), ringRight);
        QCOMPARE(screen.GrafDits->categoryAxisTitle(), fingersAxis);
        // Layout counts as finished when the plot area is not empty, the chart is as large as its
        // view and the viewport is as large as the view. The last condition also rules out scroll
        // bars or a frame taking room from the viewport.
        const auto settled = [](ChartWidget* chart) {
            auto* view = chart->findChild<QGraphicsView*>();
            return view && chart->chart() && !chart->chart()->plotArea().isEmpty()
                   && chart->chart()->size().toSize() == view->size() && view->viewport()->size() == view->size();
        };
        // Each chart fills its view: no empty band below it, nothing drawn past its view.
        QTRY_VERIFY(settled(screen.GrafDits) && settled(screen.GrafErrors));
        // QTRY_VERIFY stops at the first moment both charts fit. The pause lets pending layout
        // work run, and the second check catches a chart that is resized after that moment.
        QTest::qWait(50);
        QVERIFY(settled(screen.GrafDits) && settled(screen.GrafErrors));
        QVERIFY(screen.screen()->availableGeometry().contains(screen.frameGeometry()));
        // A maximum of 0 means the content is no taller than the scroll area's viewport.
        QCOMPARE(screen.findChild<QScrollArea*>()->verticalScrollBar()->maximum(), 0);
        for (ChartWidget* chart : {screen.GrafDits, screen.GrafErrors}) {
            const QRectF whole = chart->chart()->rect();
            QList<std::pair<QString, QRectF>> shown;
            for (QGraphicsItem* item : chart->chart()->scene()->items()) {
                auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item);
                // Zero-width spaces (0x200B) are removed before the test for empty text, so an
                // item that shows nothing is neither taken for a label nor counted as an overlap.
                // sceneBoundingRect() includes an item's rotation, so upright labels are measured
                // as they are drawn.
                if (text && text->isVisible() && !text->toPlainText().remove(QChar(0x200B)).isEmpty())
                    shown.append({text->toPlainText(), text->sceneBoundingRect()});
            }
            QStringList wanted = chart->labels();
            wanted << chart->categoryAxisTitle() << chart->valueAxisTitle() << chart->title();
            // Empty texts have nothing to look for, such as the nine padding labels of the
            // exercise chart or the axis titles in Spanish.
            for (const QString& text : std::as_const(wanted)) {
                if (text.isEmpty())
                    continue;
                // The match is on the whole text, so a label shortened with dots is not found and
                // fails here by name.
                const auto at = std::find_if(shown.cbegin(), shown.cend(), [&](const auto& s) { return s.first == text; });
                QVERIFY2(at != shown.cend(), qPrintable(text + QStringLiteral(" not shown whole in ") + chart->objectName()));
                QVERIFY2(whole.contains(at->second), qPrintable(text + QStringLiteral(" leaves the chart")));
            }
            for (const auto& [text, place] : std::as_const(shown))
                QVERIFY2(!text.contains(QStringLiteral("...")) && !text.contains(QChar(0x2026)), qPrintable(text));
            // Starting j after i compares each pair once and never an item with itself. Rectangles
            // that only share an edge do not intersect, so labels may touch.
            for (qsizetype i = 0; i < shown.size(); ++i)
                for (qsizetype j = i + 1; j < shown.size(); ++j)
                    QVERIFY2(!shown[i].second.intersects(shown[j].second),
                             qPrintable(shown[i].first + QStringLiteral(" over ") + shown[j].first));
        }
        // The exercises' short labels ("E-3") have room side by side.
        const auto axes = screen.GrafErrors->chart()->axes(Qt::Horizontal);
        QVERIFY(!axes.isEmpty());
        QCOMPARE(axes.first()->labelsAngle(), 0);
    }

    void dataTablesOnBothCharts()
    {
        StatisticsFixture f;
        f.result(1, 1, 1, 2, "00:01:00", 100, 6, {6});
        GrafErrores screen;
        screen.setAlumno(1);
        QVERIFY(screen.Iniciar());
        // isVisible() is false for every child of a window that is not shown, so without this call
        // the tables could not be seen to appear after the click.
        screen.show();
        QVERIFY(!screen.GrafErrors->dataTable()->isVisible());
        screen.chPresentar->click();
        for (ChartWidget* chart : {screen.GrafErrors, screen.GrafDits}) {
            QVERIFY(chart->dataTable()->isVisible());
            QCOMPARE(chart->series().first().name, QStringLiteral("Errores"));
            QCOMPARE(chart->dataTable()->verticalHeaderItem(0)->text(), QStringLiteral("Errores"));
        }
        // The table's columns are the chart's points: column 0 here is exercise 2, the only one
        // with a result, and column 4 of the other table is the fifth finger. The value 6.0 is
        // written without decimals.
        QCOMPARE(screen.GrafErrors->dataTable()->item(0, 0)->text(), QStringLiteral("6"));
        QCOMPARE(screen.GrafDits->dataTable()->horizontalHeaderItem(4)->text(), QStringLiteral("Pulg. Izq"));
        screen.chPresentar->click();
        QVERIFY(!screen.GrafErrors->dataTable()->isVisible());
        QVERIFY(!screen.GrafDits->dataTable()->isVisible());
    }

    void datosOpensTheGridOfTheChosenLesson()
    {
        StatisticsFixture f;
        f.result(1, 1, 1, 1, "00:01:00", 100, 6);
        QList<FollowUpRequest> opened;
        // The recorder takes the place of the grid's opener, so the click yields the request
        // itself and no LisErrores is built.
        FollowUpScreens::install(QStringLiteral("LisErrores"),
                                 [&opened](const FollowUpRequest& request) { opened << request; });
        GrafErrores screen;
        // Student 2 has no results, and Iniciar() still succeeds because the current user has one.
        // The request must carry student 2 with the chosen course and lesson, not the student
        // whose results let the screen start.
        screen.setAlumno(2);
        screen.Curso = 1;
        screen.Leccion = 2;
        QVERIFY(screen.Iniciar());
        screen.cmdDatos->click();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].values, (QList<QPair<QString, QVariant>>{{"Alumno", 2}, {"Curso", 1}, {"Leccion", 2}}));
        // With its chart button disabled, the grid opened from here cannot open the charts again.
        QCOMPARE(opened[0].disabledButtons, QStringList{"cmdGrafica"});
    }

    void theChartMenuItemOpensThisScreen()
    {
        StatisticsFixture f;
        f.result(1, 1, 1, 1, "00:01:00", 100, 6);
        RecordingModalPresenter presenter;
        // Starting from 0 shows that the 1 compared below was read from the opened screen.
        int alumno = 0;
        presenter.onShow = [&alumno](QDialog& dialog) { alumno = static_cast<GrafErrores&>(dialog).Alumno(); };
        ProgramScreens program(nullptr, {});
        MenuActions actions(program, MenuActionHost{});
        QVERIFY(actions.available("mnuGrafico", 20));
        QVERIFY(actions.run("mnuGrafico", 20));
        QCOMPARE(presenter.shown, QStringList{"GrafErrores"});
        QCOMPARE(alumno, 1);
    }

    void theGridsChartButtonOpensThisScreen()
    {
        StatisticsFixture f;
        // The only result lies in course 5, so the screen must take the course from the grid;
        // falling back on course 1 would fail the checks in the callback.
        f.result(1, 5, 1, 1, "00:01:00", 100, 6);
        RecordingModalPresenter presenter;
        presenter.onShow = [](QDialog& dialog) {
            auto& screen = static_cast<GrafErrores&>(dialog);
            QCOMPARE(screen.Alumno(), 1);
            QCOMPARE(screen.cursoSeleccionado(), 5);
            QCOMPARE(screen.leccionSeleccionada(), 1);
            // Coming from the grid, the button that leads back to it is disabled, the counterpart
            // of cmdGrafica being disabled in the other direction.
            QVERIFY(!screen.cmdDatos->isEnabled());
            QCOMPARE(screen.GrafErrors->labels().first(), QStringLiteral("E-1"));
        };
        LisErrores grid;
        grid.Alumno = 1;
        grid.Curso = 5;
        grid.Leccion = 1;
        grid.Iniciar();
        QVERIFY(grid.cmdGrafica->isEnabled());
        grid.cmdGrafica->click();
        QCOMPARE(presenter.shown, QStringList{"GrafErrores"});
    }

    void theValuationsFingerButtonOpensThisScreen()
    {
        StatisticsFixture f;
        f.result(1, 1, 2, 3, "00:01:00", 100, 6);
        {
            // With empty openers the finger button of a new valuation is disabled. The bridge is
            // therefore installed before the second Valoracion is built, and that one must have
            // the button enabled.
            FollowUpChartOpener::install({}, {});
            Valoracion valuation;
            QVERIFY(!valuation.cmdDedos->isEnabled());
        }
        // The program's bridge from the valuation to the follow-up screens.
        installProgramResultScreens();
        RecordingModalPresenter presenter;
        QList<int> shown;
        presenter.onShow = [&shown](QDialog& dialog) {
            auto& screen = static_cast<GrafErrores&>(dialog);
            shown = {screen.Alumno(), screen.cursoSeleccionado(), screen.leccionSeleccionada()};
            QVERIFY(screen.cmdDatos->isEnabled());
        };
        {
            Valoracion valuation;
            valuation.setCurso(1);
            valuation.setLeccion(2);
            valuation.setAlumno(2);
            QVERIFY(valuation.cmdDedos->isEnabled());
            valuation.cmdDedos->click();
        }
        // Both openers are cleared ahead of the last comparisons, because a failed QCOMPARE
        // returns at once and would leave them installed for the following tests.
        FollowUpChartOpener::install({}, {});
        ResultScreenOpener::install(nullptr);
        QCOMPARE(presenter.shown, QStringList{"GrafErrores"});
        QCOMPARE(shown, QList<int>({2, 1, 2}));
    }

    void printsBothChartsOnOnePage()
    {
        StatisticsFixture f;
        f.result(1, 1, 1, 1, "00:01:00", 100, 6, {6});
        const QString file = f.dir.filePath(QStringLiteral("graf.pdf"));
        // The factory supplies a printer that writes a PDF into the fixture's directory. It
        // captures the local file name by reference, so it must not outlive this function; it is
        // cleared right after the click, ahead of the checks on the output.
        Grafica::setPrinterFactory([&] {
            auto printer = std::make_unique<QPrinter>();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(file);
            return printer;
        });
        GrafErrores screen;
        screen.setAlumno(1);
        QVERIFY(screen.Iniciar());
        screen.cmdImprimir->click();
        Grafica::setPrinterFactory({});
        QVERIFY(f.messages.shown.isEmpty());
        QFile pdf(file);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(pdf.readAll());
        // The lookahead skips the "/Type /Pages" node of the page tree and counts page objects
        // only, so 1 means that both charts share a page. Latin-1 turns each byte into one
        // character, so the binary parts of the PDF do not disturb the search.
        QCOMPARE(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))), 1);
        // No printer and no PDF named: nothing said, and the screen keeps its charts.
        Grafica::setPrinterFactory([] { return std::unique_ptr<QPrinter>(); });
        screen.cmdImprimir->click();
        Grafica::setPrinterFactory({});
        QVERIFY(f.messages.shown.isEmpty());
        QCOMPARE(screen.GrafErrors->values().first(), 6.0);
    }
};

// QTEST_MAIN supplies main() with the application object that widgets need. The class with
// Q_OBJECT is defined in this .cpp, so its moc output has to be included after the definition.
QTEST_MAIN(TestGrafErrores)
#include "test_graf_errores.moc"
