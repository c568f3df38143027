/*
 * Checks the EvolucionGraf screen, which charts a student's gross rates, net rates and errors over
 * the exercises of a lesson, along with its zoom windows and the screens that lead to it or are
 * opened from it. Results are stored first; then course, lesson and student are set and Iniciar
 * loads the three charts. Where dialogs open, a RecordingModalPresenter notes their names and
 * hands each to onShow, which reads it or clicks on as a user would. The follow-up screens and
 * result openers are program-wide: the fixture restores the former, while tests that install the
 * latter clear them.
 */
#include "StatisticsFixture.h"

#include "analysis/ChartWidget.h"
#include "analysis/FollowUpChartOpener.h"
#include "analysis/Grafica.h"
#include "analysis/ModalPresenter.h"
#include "analysis/Valoracion.h"
#include "app/ResultScreens.h"
#include "exercise/ResultScreenOpener.h"
#include "statistics/EvolucionGraf.h"
#include "statistics/ExerciseEvolution.h"
#include "statistics/GrafLecciones.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

namespace {

// Course 3 with five lessons; Ana (1) stands in course 1 lesson 1, Joan (2) in course 1 lesson 2.
void speedCourse(StatisticsFixture& f)
{
    // The names are stored in mixed case, but the screen's lists show them in capitals, hence
    // "VELOCIDAD 5" in the expectations.
    f.exec(QStringLiteral("INSERT INTO CURSOS (Curso, Nombre, tipo) VALUES (3, 'Velocidad', 3)"));
    for (int l = 1; l <= 5; ++l)
        f.lesson(3, l, QStringLiteral("Velocidad %1").arg(l));
}

// A stored result with its rates and errors.
void rates(StatisticsFixture& f, int alumno, int curso, int leccion, int ejercicio, double gross, double net,
           int errors)
{
    // Time and keystrokes are the same for all results, so differing values in a chart must come
    // from the stored rates. The empty list stands for ten finger counts of 0.
    f.result(alumno, curso, leccion, ejercicio, QStringLiteral("00:01:00"), 100, errors, {}, gross, net);
}

// What a zoom window showed, copied while it was open so that it can be compared after the window
// has closed. It is filled by position in zoom(), so the order of the fields matters.
struct Shown
{
    QString caption;
    QList<double> values;
    QStringList labels;
    double minimum = 0;
    double maximum = 0;
    QString title, left, bottom;
    QColor colour;
    bool valueLabels = false;
};

} // namespace

class TestEvolucionGraf : public QObject
{
    Q_OBJECT

private slots:
    // Results are stored out of order and expected by exercise number: the gross rate is 10 +
    // exercise, so 4, 1, 2 give 11, 12, 14. The labels count the points rather than name the
    // exercises, so exercise 4 becomes "Ejer. 3".
    void pointsInExerciseOrder_data()
    {
        QTest::addColumn<QList<int>>("exercises");
        QTest::addColumn<QList<double>>("gross");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("exercises 4, 1, 2") << QList<int>{4, 1, 2} << QList<double>{11, 12, 14}
                                           << QStringList{"Ejer. 1", "Ejer. 2", "Ejer. 3"};
        // Without results a chart still has one point, at 0, with its label.
        QTest::newRow("none") << QList<int>{} << QList<double>{0} << QStringList{"Ejer. 1"};
    }

    void pointsInExerciseOrder()
    {
        QFETCH(QList<int>, exercises);
        StatisticsFixture f;
        for (int e : exercises) {
            rates(f, 1, 1, 1, e, 10 + e, 5 + e, e);
            rates(f, 2, 1, 1, e, 99, 99, 99);  // another student
        }
        EvolucionGraf screen;
        screen.setCurso(1);
        screen.setLeccion(1);
        screen.Alumno = 1;
        screen.Iniciar();
        QTEST(screen.GrafBrutas->values(), "gross");
        QTEST(screen.GrafBrutas->labels(), "labels");
        QCOMPARE(screen.GrafNetas->labels(), screen.GrafBrutas->labels());
        // The net rate is stored as 5 + exercise and the errors as the exercise number, so
        // exercises 1, 2, 4 give 6, 7, 9 and 1, 2, 4. The 99s of the other student must not turn
        // up.
        if (!exercises.isEmpty()) {
            QCOMPARE(screen.GrafNetas->values(), QList<double>({6, 7, 9}));
            QCOMPARE(screen.GrafErrores->values(), QList<double>({1, 2, 4}));
        }
        QCOMPARE(screen.GrafBrutas->seriesName(), QStringLiteral("PPM Brutas"));
        QCOMPARE(screen.GrafNetas->seriesName(), QStringLiteral("PPM Netas"));
        QCOMPARE(screen.GrafErrores->seriesName(), QStringLiteral("Errores"));
        QCOMPARE(screen.GrafErrores->valueAxisTitle(), QStringLiteral("Errores"));
        QCOMPARE(screen.GrafNetas->categoryAxisTitle(), QStringLiteral("Ejercicios"));
        QCOMPARE(screen.GrafNetas->kind(), ChartWidget::Kind::Line);
        QVERIFY(screen.GrafNetas->pointSymbolsVisible());
        // The axis has no fixed range here; the zoom window sets one.
        QVERIFY(!screen.GrafNetas->hasValueRange());
        QCOMPARE(screen.lbAlumno->text(), QStringLiteral(" 1 - Ana Puig"));
    }

    // The gross rate tells which lesson was loaded, as each stored result has its own: 35 is
    // course 3, lesson 5, and 31 its lesson 1; 22 is student 2 in course 1, lesson 2, and 21 in
    // lesson 1.
    void setterSequences_data()
    {
        QTest::addColumn<int>("curso");
        QTest::addColumn<int>("leccion");
        QTest::addColumn<int>("alumno");
        QTest::addColumn<QString>("course");
        QTest::addColumn<QString>("lesson");
        QTest::addColumn<double>("firstGross");
        QTest::newRow("course 3, lesson 5") << 3 << 5 << 1 << "VELOCIDAD" << "VELOCIDAD 5" << 35.0;
        QTest::newRow("0, 0: the student's position") << 0 << 0 << 2 << "APRENDIZAJE" << "FILA SUPERIOR" << 22.0;
        // Without a lesson the course is dropped too and the student's own position is used.
        // Student 1 has no result there, so the chart shows 0. errFilas differs: it keeps the
        // course.
        QTest::newRow("course 3, lesson 0") << 3 << 0 << 1 << "APRENDIZAJE" << "FILA DOMINANTE" << 0.0;
        // Nobody's position can be used, so both lists show no text, yet the chart keeps its
        // single point at 0.
        QTest::newRow("the teacher") << 0 << 0 << 0 << "" << "" << 0.0;
    }

    void setterSequences()
    {
        StatisticsFixture f;
        speedCourse(f);
        rates(f, 1, 3, 1, 1, 31, 30, 0);
        rates(f, 1, 3, 5, 1, 35, 30, 0);
        rates(f, 2, 1, 2, 1, 22, 20, 0);
        rates(f, 2, 1, 1, 1, 21, 20, 0);
        QFETCH(int, alumno);
        // The fixture has logged in student 1, so the program-wide user must be changed as well as
        // the screen's Alumno.
        if (alumno == 0)
            nAlumnoActual = 0;
        EvolucionGraf screen;
        QFETCH(int, curso);
        QFETCH(int, leccion);
        // Both setters run before Alumno is known, so the selection is checked after Iniciar.
        screen.setCurso(curso);
        screen.setLeccion(leccion);
        screen.Alumno = alumno;
        screen.Iniciar();
        QTEST(screen.cmbCursos->currentText(), "course");
        QTEST(screen.cmbLecciones->currentText(), "lesson");
        QTEST(screen.GrafBrutas->values().first(), "firstGross");
        // Holds in each case, with or without a result, and rules out points from a second lesson.
        QCOMPARE(screen.GrafBrutas->values().size(), 1);
    }

    // Normally the two rate charts stand side by side with the errors below; comparing hides the
    // errors and stacks the rates at full width. The check box and setComparar_PPM must lead to
    // the same layouts.
    void compareLayout()
    {
        StatisticsFixture f;
        EvolucionGraf screen;
        screen.Alumno = 1;
        screen.Iniciar();
        screen.resize(1000, 700);
        screen.show();
        // Visibility and positions mean something only once the window is shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // Pending events are processed first so that a changed layout has been applied before it
        // is measured. A failed comparison leaves just this lambda: the failure is recorded and
        // the test goes on.
        const auto check = [&](bool compare) {
            QCoreApplication::processEvents();
            QCOMPARE(screen.frErrores->isVisible(), !compare);
            QVERIFY(screen.frBrutas->isVisible() && screen.frNetas->isVisible());
            if (compare) {
                QCOMPARE(screen.frBrutas->width(), screen.frNetas->width());
                QVERIFY(screen.frNetas->y() > screen.frBrutas->y());
                // At 1000 pixels wide, a compared chart must exceed 900, while side by side it
                // must stay below 500.
                QVERIFY(screen.GrafBrutas->width() > screen.width() * 9 / 10);
            } else {
                QCOMPARE(screen.frNetas->y(), screen.frBrutas->y());
                QVERIFY(screen.frNetas->x() > screen.frBrutas->x());
                QVERIFY(screen.GrafBrutas->width() < screen.width() / 2);
                QVERIFY(screen.frErrores->y() > screen.frBrutas->y());
            }
        };
        check(false);
        // Clicks near the left edge, where the box itself is drawn: a check box does not react
        // across its whole width, so the centre of a wide one could miss.
        QTest::mouseClick(screen.chComparar, Qt::LeftButton, {}, QPoint(5, screen.chComparar->height() / 2));
        QVERIFY(screen.chComparar->isChecked());
        check(true);
        QTest::mouseClick(screen.chPresentarDatos, Qt::LeftButton, {},
                          QPoint(5, screen.chPresentarDatos->height() / 2));
        for (ChartWidget* chart : {screen.GrafBrutas, screen.GrafNetas, screen.GrafErrores})
            QVERIFY(chart->dataTableVisible());  // the hidden error chart too
        QTest::mouseClick(screen.chComparar, Qt::LeftButton, {}, QPoint(5, screen.chComparar->height() / 2));
        check(false);
        // Comparing is already off, so this must change nothing.
        screen.setComparar_PPM(false);
        check(false);
        screen.setComparar_PPM(true);
        check(true);
    }

    // Values are rounded to whole numbers, halves to the even neighbour: 152.5 becomes 152 and
    // 153.5 becomes 154. The axis ends 10 above the largest rounded value, so 154 gives 164, 37
    // gives 47, and an empty lesson's 0 gives 10.
    void zoom_data()
    {
        QTest::addColumn<QList<double>>("gross");  // exercises 1, 2 …
        QTest::addColumn<QList<double>>("zoomed");
        QTest::addColumn<double>("maximum");
        QTest::newRow("halves to even") << QList<double>{152.5, 153.5, 37} << QList<double>{152, 154, 37} << 164.0;
        QTest::newRow("largest 37") << QList<double>{36.6, 37.4, 2} << QList<double>{37, 37, 2} << 47.0;
        QTest::newRow("empty lesson") << QList<double>{} << QList<double>{0} << 10.0;
    }

    void zoom()
    {
        QFETCH(QList<double>, gross);
        StatisticsFixture f;
        // Exercises count from 1. Gross and net rates are stored alike, so the zooms of both
        // charts must show the same values.
        for (int e = 0; e < gross.size(); ++e)
            rates(f, 1, 1, 1, e + 1, gross[e], gross[e], 0);
        RecordingModalPresenter screens;
        QList<Shown> shown;
        // Runs while the zoom window is open. The cast is unchecked and relies on double clicks
        // opening nothing but Grafica, which the list of shown names confirms afterwards.
        screens.onShow = [&shown](QDialog& dialog) {
            auto& window = static_cast<Grafica&>(dialog);
            ChartWidget* c = window.Chart;
            shown.append({window.windowTitle(), c->values(), c->labels(), c->valueMinimum(), c->valueMaximum(),
                          c->title(), c->valueAxisTitle(), c->categoryAxisTitle(), c->seriesColor(),
                          c->valueLabelsVisible()});
        };
        EvolucionGraf screen;
        screen.setCurso(1);
        screen.setLeccion(1);
        screen.Alumno = 1;
        screen.Iniciar();
        // The order of the double clicks fixes the indices below: shown[0] is gross, shown[1]
        // errors, shown[2] net.
        QTest::mouseDClick(screen.GrafBrutas, Qt::LeftButton);
        QTest::mouseDClick(screen.GrafErrores, Qt::LeftButton);
        QTest::mouseDClick(screen.GrafNetas, Qt::LeftButton);
        QCOMPARE(screens.shown, QStringList({"Grafica", "Grafica", "Grafica"}));
        QTEST(shown[0].values, "zoomed");
        QTEST(shown[0].maximum, "maximum");
        QCOMPARE(shown[0].minimum, 0.0);
        QCOMPARE(shown[0].labels.first(), QStringLiteral("Ejer. 1"));
        QVERIFY(shown[0].valueLabels);
        QCOMPARE(shown[0].caption, QStringLiteral("ZOOM Gráfica de PPM Brutas"));
        QCOMPARE(shown[0].title, QStringLiteral("PPM BRUTAS POR EJERCICIO"));
        QCOMPARE(shown[0].left, QStringLiteral("PPM"));
        QCOMPARE(shown[0].bottom, QStringLiteral("Ejercicios"));
        QCOMPARE(shown[0].colour, QColor(0, 0, 255));
        QCOMPARE(shown[1].caption, QStringLiteral("ZOOM Gráfica de Errores por ejercicio"));
        QCOMPARE(shown[1].left, QStringLiteral("Errores"));
        QCOMPARE(shown[1].colour, QColor(255, 0, 0));
        QCOMPARE(shown[2].title, QStringLiteral("PPM NETAS POR EJERCICIO"));
        QCOMPARE(shown[2].colour, QColor(0, 255, 0));
        QCOMPARE(shown[2].values, shown[0].values);
    }

    void buttonsOpenTheirScreens()
    {
        StatisticsFixture f;
        QList<FollowUpRequest> opened;
        {
            // An empty handler marks the screen as unavailable. The buttons are set when
            // EvolucionGraf is built, so the handler has to be installed before it; Iniciar is not
            // needed.
            FollowUpScreens::install(QStringLiteral("GrafCursos"), {});  // a program without course charts
            EvolucionGraf waiting;
            QVERIFY(!waiting.cmdCursos->isEnabled());
            QVERIFY(waiting.cmdLecciones->isEnabled());
        }
        // Real handlers now replace the empty one, and a new screen is built to pick them up.
        for (const char* name : {"GrafCursos", "GrafLecciones"})
            FollowUpScreens::install(QLatin1String(name), [&opened](const FollowUpRequest& r) { opened << r; });
        speedCourse(f);
        EvolucionGraf screen;
        screen.setCurso(3);
        screen.setLeccion(4);
        screen.Alumno = 2;
        screen.Iniciar();
        QTest::mouseClick(screen.cmdLecciones, Qt::LeftButton);
        QTest::mouseClick(screen.cmdCursos, Qt::LeftButton);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[0].screen, QStringLiteral("GrafLecciones"));
        // The selected course and lesson are passed on, not student 2's own position in course 1,
        // lesson 2. The course charts get no values at all.
        QCOMPARE(opened[0].values, (QList<QPair<QString, QVariant>>{{"Alumno", 2}, {"Curso", 3}, {"Leccion", 4}}));
        QCOMPARE(opened[1].screen, QStringLiteral("GrafCursos"));
        QVERIFY(opened[1].values.isEmpty());
    }

    void captions()
    {
        // Each language needs its own fixture, since the screens take their texts from it.
        for (int language : {0, 2}) {
            StatisticsFixture f(language);
            RecordingModalPresenter screens;
            QStringList seen;
            screens.onShow = [&seen](QDialog& dialog) {
                auto& s = static_cast<EvolucionGraf&>(dialog);
                seen << s.windowTitle() << s.Label1->text() << s.Label3->text() << s.chPresentarDatos->text()
                     << QString::number(s.chComparar->isChecked()) << s.GrafBrutas->labels().first();
            };
            // As the main window's toolbar button opens it.
            FollowUpRequest request;
            // The values are applied by name to the screen's properties and widgets: chComparar 1
            // arrives as a ticked box, seen as "1". In language 2 the screen's own caption wins
            // over the Spanish one passed here, while the check box text stays Spanish.
            request.screen = QStringLiteral("EvolucionGraf");
            request.values = {{"Caption", QStringLiteral("Gráfica seguimiento por ejercicios")},
                              {"chComparar", 1}, {"Curso", 1}, {"Leccion", 2}, {"Alumno", 1}};
            FollowUpScreens::open(request);
            const CGrafExer* t = f.idioma.frmGrafExer();
            if (language == 0)
                QCOMPARE(seen, QStringList({"Gráfica seguimiento por ejercicios", "Curso:", "Lección:",
                                            "Presentar datos de las gráficas", "1", "Ejer. 1"}));
            else
                QCOMPARE(seen, QStringList({t->Caption(), f.idioma.Curso(), f.idioma.Leccion(),
                                            "Presentar datos de las gráficas", "1", t->Ejer() + " 1"}));
        }
    }

    // The exercise screens' chart button and the valuation's reach a fresh screen through the
    // program's openers.
    void openedFromAnExerciseScreenAndTheValuation()
    {
        StatisticsFixture f;
        speedCourse(f);
        rates(f, 1, 3, 5, 1, 35, 30, 0);
        rates(f, 1, 3, 1, 1, 31, 30, 0);
        // Registers the program's openers, through which both the request below and the
        // valuation's chart button reach their screens.
        installProgramResultScreens();
        RecordingModalPresenter screens;
        QStringList seen;
        // Clicking cmdGraficas opens the chart screen while the valuation is still shown, so this
        // callback is entered again before the outer call returns.
        screens.onShow = [&seen](QDialog& dialog) {
            if (auto* s = qobject_cast<EvolucionGraf*>(&dialog))
                seen << s->cmbLecciones->currentText() << QString::number(s->GrafBrutas->values().first());
            else if (auto* v = qobject_cast<Valoracion*>(&dialog))
                v->cmdGraficas->click();
        };
        QVERIFY(ResultScreenOpener::available(ResultScreen::Graficos));
        ResultScreenRequest request;
        request.screen = ResultScreen::Graficos;
        request.alumno = 1;
        request.curso = 3;
        request.leccion = 5;
        ResultScreenOpener::current()->open(request);
        QCOMPARE(seen, QStringList({"VELOCIDAD 5", "35"}));

        QVERIFY(FollowUpChartOpener::exists(QStringLiteral("EvolucionGraf")));
        // The same request is reused with another screen and lesson: lesson 1 has a gross rate of
        // 31 where lesson 5 had 35, so a screen that kept the earlier selection would show.
        request.screen = ResultScreen::Valoracion;
        request.leccion = 1;
        ResultScreenOpener::current()->open(request);
        QCOMPARE(screens.shown, QStringList({"EvolucionGraf", "Valoracion", "EvolucionGraf"}));
        QCOMPARE(seen.mid(2), QStringList({"VELOCIDAD 1", "31"}));
        // The valuation's other chart buttons: by their screens' names, the same values.
        QList<FollowUpRequest> opened;
        for (const char* name : {"GrafErrores", "GrafErrFilas"})
            FollowUpScreens::install(QLatin1String(name), [&opened](const FollowUpRequest& r) { opened << r; });
        // With an empty handler the letters button must be disabled; the other two are clicked and
        // recorded.
        FollowUpScreens::install(QStringLiteral("GrafErrLetras"), {});
        screens.onShow = [](QDialog& dialog) {
            auto& v = static_cast<Valoracion&>(dialog);
            QVERIFY(!v.cmdLetras->isEnabled());
            QTest::mouseClick(v.cmdDedos, Qt::LeftButton);
            QTest::mouseClick(v.cmdFilas, Qt::LeftButton);
        };
        ResultScreenOpener::current()->open(request);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[0].screen, QStringLiteral("GrafErrores"));
        QCOMPARE(opened[1].screen, QStringLiteral("GrafErrFilas"));
        // Here the student comes last, whereas the screens' own chart buttons send it first; the
        // comparison depends on that order.
        QCOMPARE(opened[1].values, (QList<QPair<QString, QVariant>>{{"Curso", 3}, {"Leccion", 1}, {"Alumno", 1}}));

        // The fixture does not reset these openers, so they are cleared here. That also sets up
        // the last case: without openers, a new valuation has its four chart buttons disabled.
        ResultScreenOpener::install(nullptr);
        FollowUpChartOpener::install({}, {});
        Valoracion alone;
        for (QPushButton* b : {alone.cmdGraficas, alone.cmdDedos, alone.cmdFilas, alone.cmdLetras})
            QVERIFY(!b->isEnabled());
    }

    // Evolution charts → lesson charts → lesson speed charts → valuation → evolution charts:
    // each opening is a new modal screen, none is entered twice.
    void theChainOpensFreshScreens()
    {
        StatisticsFixture f;
        rates(f, 1, 1, 1, 1, 31, 30, 2);
        installProgramResultScreens();
        RecordingModalPresenter screens;
        QList<QDialog*> evolutions;
        // Each dialog clicks its way to the next, so the calls nest. The kind of dialog decides
        // what is clicked, and a failed cast passes on to the next branch.
        screens.onShow = [&](QDialog& dialog) {
            if (auto* e = qobject_cast<EvolucionGraf*>(&dialog)) {
                evolutions << e;
                // Only the first evolution screen clicks on; without this limit the second would
                // start the chain again, endlessly.
                if (evolutions.size() == 1)
                    QTest::mouseClick(e->cmdLecciones, Qt::LeftButton);
            } else if (auto* l = qobject_cast<GrafLecciones*>(&dialog)) {
                QTest::mouseDClick(l->GrafPPM, Qt::LeftButton);
            } else if (auto* v = qobject_cast<Valoracion*>(&dialog)) {
                QTest::mouseClick(v->cmdGraficas, Qt::LeftButton);
            } else if (auto* datos = dialog.findChild<QPushButton*>(QStringLiteral("cmdDatos"))) {
                QTest::mouseClick(datos, Qt::LeftButton);
            }
        };
        EvolucionGraf first;
        first.setCurso(1);
        first.setLeccion(1);
        first.Alumno = 1;
        // Unlike Iniciar alone, Activar also shows the screen through the presenter, which is why
        // the list below begins with it.
        first.Activar();
        // Cleared before the comparisons, because a failed one returns at once and would leave the
        // openers installed for later tests.
        ResultScreenOpener::install(nullptr);
        FollowUpChartOpener::install({}, {});
        QCOMPARE(screens.shown,
                 QStringList({"EvolucionGraf", "GrafLecciones", "GrafPPMS", "Valoracion", "EvolucionGraf"}));
        QCOMPARE(evolutions.size(), 2);
        // The second screen opens while the first still exists, so different addresses prove that
        // they are two objects.
        QVERIFY(evolutions[0] != evolutions[1]);
    }

    // Tests the rounding without a screen: 2.5 goes to 2 and -0.5 to 0, the even neighbours. The
    // maximum is 154 + 10 = 164.
    void zoomValuesRoundHalfToEven()
    {
        const ZoomValues z = zoomValues({152.5, 153.5, -0.5, 2.5});
        QCOMPARE(z.values, QList<int>({152, 154, 0, 2}));
        QCOMPARE(z.maximum, 164);
        // The maximum starts from 0 when no value is above it: -3 gives 10, not 7.
        QCOMPARE(zoomValues({-3}).maximum, 10);
    }
};

QTEST_MAIN(TestEvolucionGraf)
#include "test_evolucion_graf.moc"
