/*
 * Stores error counts per character and checks how the chart groups, sorts and scales them. Upper
 * and lower case are added together, the two halves of the space bar share one point at the end,
 * and the axis ends ten above the largest point. Other tests follow the data check for the current
 * user, the course and lesson the chart starts with, and the requests exchanged with the grid and
 * the valuation screen. Rows and the current user must be set before Iniciar, Activar or an
 * opening, and the installed openers are shared state that is reset around each test.
 */
#include "StatisticsFixture.h"

#include "analysis/ChartWidget.h"
#include "analysis/ModalPresenter.h"
#include "analysis/Valoracion.h"
#include "app/ResultScreens.h"
#include "analysis/FollowUpChartOpener.h"
#include "exercise/ResultScreenOpener.h"
#include "statistics/GrafErrLetras.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

namespace {

using Stored = QList<QPair<QString, int>>;

// Adds error counts for one lesson, with exercise 1 throughout. By default they belong to user 1
// in course 1, lesson 1, the place most tests look at. Repeated calls add rows and delete none.
void letters(StatisticsFixture& f, const Stored& rows, int alumno = 1, int curso = 1, int leccion = 1)
{
    for (const auto& [letter, errors] : rows)
        f.exec(QStringLiteral("INSERT INTO EJER_LETRAS (Alumno, Curso, Leccion, Ejercicio, LETRA, Errores) "
                              "VALUES (?, ?, ?, 1, ?, ?)"),
               {alumno, curso, leccion, letter, errors});
}

// Extends the values with zeros to the chart's number of points. An empty list with a count of 10
// gives ten zeros, the picture of an empty chart.
QList<double> doubles(std::initializer_list<double> values, int count)
{
    QList<double> list(values);
    while (list.size() < count)
        list << 0.0;
    return list;
}

// The same for the labels: points without a character have an empty one.
QStringList padded(QStringList labels, int count)
{
    while (labels.size() < count)
        labels << QString();
    return labels;
}

} // namespace

class TestGrafErrLetras : public QObject
{
    Q_OBJECT

private slots:
    void init() { FollowUpScreens::restoreDefaults(); }
    // Runs after each test, even a failed one. It takes away the openers that valuationButtons
    // installs, as a Valoracion built without them is expected to have its buttons disabled.
    void cleanup()
    {
        ResultScreenOpener::install(nullptr);
        FollowUpChartOpener::install({}, {});
    }

    void points_data()
    {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("axis");
        // The halves _DRET with 2 and _ESQ with 1 become 3 under one label, placed after the
        // letters whatever the order of storing. The largest point is 10, so the axis ends at 20.
        // Five points are in use and the chart is filled up to ten.
        QTest::newRow("worked example")
            << Stored{{"a", 10}, {"_DRET", 2}, {"e", 7}, {"s", 5}, {"n", 3}, {"_ESQ", 1}}
            << padded({"a", "e", "n", "s", "Esp"}, 10) << doubles({10, 7, 3, 5, 3}, 10) << 20.0;
        // The axis follows the largest count and is not rounded: 7 + 10 is 17.
        QTest::newRow("largest count 7") << Stored{{"b", 7}, {"a", 2}} << padded({"a", "b"}, 10)
                                         << doubles({2, 7}, 10) << 17.0;
        // Ten characters and both halves: twelve groups, the halves share the eleventh point.
        QTest::newRow("both halves among 12 rows")
            << Stored{{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}, {"e", 1}, {"f", 1}, {"g", 1}, {"h", 1}, {"i", 1},
                      {"j", 1}, {"_DRET", 1}, {"_ESQ", 1}}
            << padded({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "Esp"}, 12)
            << doubles({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}, 12) << 12.0;
        // One half alone still gets the common label, and no letter is needed before it.
        QTest::newRow("only the space bar") << Stored{{"_ESQ", 4}} << padded({"Esp"}, 10) << doubles({4}, 10) << 14.0;
        // Case folded, accents apart and in the language's order, a line end shown.
        QTest::newRow("cases, accents, line end")
            << Stored{{"b", 1}, {"A", 2}, {"a", 3}, {"á", 1}, {"\r", 6}}
            << padded({"↵", "a", "á", "b"}, 10) << doubles({6, 5, 1, 1}, 10) << 16.0;
    }

    void points()
    {
        QFETCH(Stored, stored);
        StatisticsFixture f;
        letters(f, stored);
        GrafErrLetras screen;
        screen.Alumno = 1;
        // With no course or lesson chosen, the chart starts at the lesson where letters stores its
        // rows by default.
        QVERIFY(screen.Iniciar());
        QTEST(screen.GrafLetras->labels(), "labels");
        QTEST(screen.GrafLetras->values(), "values");
        QTEST(screen.GrafLetras->valueMaximum(), "axis");
        QCOMPARE(screen.GrafLetras->title(), QStringLiteral("ERRORES POR LETRAS DE LA LECCIÓN 'FILA DOMINANTE'"));
        QCOMPARE(screen.GrafLetras->kind(), ChartWidget::Kind::Bar);
        QVERIFY(screen.GrafLetras->valueAxisTitle().isEmpty());
        QCOMPARE(screen.lbAlumno->text(), QStringLiteral("1 - Ana Puig"));
    }

    void emptyLessonKeepsTheAxis()
    {
        StatisticsFixture f;
        letters(f, {{"a", 30}});
        GrafErrLetras screen;
        screen.Alumno = 1;
        QVERIFY(screen.Iniciar());
        // 30 errors and the margin of ten.
        QCOMPARE(screen.GrafLetras->valueMaximum(), 40.0);
        screen.lstLecciones->setCurrentRow(1);
        QCOMPARE(screen.GrafLetras->values(), doubles({}, 10));
        QCOMPARE(screen.GrafLetras->labels(), padded({}, 10));
        // A lesson without errors has no largest count to scale by, so the axis of the lesson
        // shown before is kept.
        QCOMPARE(screen.GrafLetras->valueMaximum(), 40.0);
        QCOMPARE(screen.GrafLetras->title(), QStringLiteral("ERRORES POR LETRAS DE LA LECCIÓN 'FILA SUPERIOR'"));
        // A course without lessons: nothing to choose, an empty chart.
        screen.cmbCursos->setCurrentIndex(1);
        QCOMPARE(screen.lstLecciones->count(), 0);
        QCOMPARE(screen.GrafLetras->values(), doubles({}, 10));
    }

    void noDataOfTheCurrentUser()
    {
        StatisticsFixture f;
        // The rows belong to user 2, whom the screen is to show, while the current user has none.
        // The data check looks at the current user, so the screen is refused all the same.
        letters(f, {{"a", 3}}, 2);
        RecordingModalPresenter screens;
        GrafErrLetras screen;
        screen.Alumno = 2;
        screen.Activar();
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.messages.shown[0].text, QStringLiteral("No hay datos para este alumno"));
        QCOMPARE(f.messages.shown[0].title, QStringLiteral("Gráfica de errores por letras"));
        QVERIFY(screens.shown.isEmpty());
        // Rows of the current user in another lesson are enough.
        letters(f, {{"a", 1}}, 1, 5, 1);
        // The same screen object is activated again after the refusal. The new rows lie in course
        // 5, so the check asks for no particular course or lesson.
        screen.Activar();
        QCOMPARE(screens.shown, QStringList{"GrafErrLetras"});
    }

    void catalanAndDataTable()
    {
        StatisticsFixture f(1);
        letters(f, {{"a", 1}, {"_ESQ", 2}});
        GrafErrLetras screen;
        screen.Alumno = 1;
        QVERIFY(screen.Iniciar());
        const CGrafErrLetras* t = f.idioma.frmGrafErrLetras();
        QCOMPARE(screen.windowTitle(), t->Caption());
        // The space bar's label comes from the language table. Only the first two labels are
        // compared, as the rest are padding.
        QCOMPARE(screen.GrafLetras->labels().mid(0, 2), QStringList({"a", t->Espacio()}));
        QCOMPARE(screen.GrafLetras->valueAxisTitle(), t->Errores());
        QCOMPARE(screen.GrafLetras->categoryAxisTitle(), t->Letras());
        QVERIFY(screen.GrafLetras->title().startsWith(t->Errores_Letras() + QStringLiteral(" '")));
        // This text and the series name below are Spanish in the Catalan screen as well.
        QCOMPARE(screen.chPresentarDatos->text(), QStringLiteral("Presentar datos de la gráfica"));
        QVERIFY(!screen.GrafLetras->dataTableVisible());
        QTest::mouseClick(screen.chPresentarDatos, Qt::LeftButton);
        QVERIFY(screen.GrafLetras->dataTableVisible());
        QCOMPARE(screen.GrafLetras->seriesName(), QStringLiteral("Errores"));
        QTest::mouseClick(screen.chPresentarDatos, Qt::LeftButton);
        QVERIFY(!screen.GrafLetras->dataTableVisible());
    }

    void twinsAndStart()
    {
        StatisticsFixture f;
        letters(f, {{"a", 1}}, 1, 1, 2);
        // The current user is changed to student 2, because both the data check and the opening
        // depend on who is logged in.
        nAlumnoActual = 2;
        letters(f, {{"b", 1}}, 2, 1, 2);
        QList<FollowUpRequest> grids;
        FollowUpScreens::install(QStringLiteral("ErrLetras"),
                                 [&grids](const FollowUpRequest& request) { grids << request; });
        RecordingModalPresenter screens;
        // The checks run while the dialog is being presented. A failing one returns from the
        // lambda before the click, and the count of grid requests then fails too.
        screens.onShow = [](QDialog& dialog) {
            auto& chart = static_cast<GrafErrLetras&>(dialog);
            // The menu's opening: the student's own course and lesson.
            QCOMPARE(chart.cursoMostrado(), 1);
            QCOMPARE(chart.leccionMostrada(), 2);
            QVERIFY(chart.cmdDatos->isEnabled());
            QTest::mouseClick(chart.cmdDatos, Qt::LeftButton);
        };
        FollowUpRequest menu;
        menu.screen = QStringLiteral("GrafErrLetras");
        menu.values = {{QStringLiteral("Alumno"), 2}};
        FollowUpScreens::open(menu);
        QCOMPARE(screens.shown, QStringList{"GrafErrLetras"});
        QCOMPARE(grids.size(), 1);
        QCOMPARE(grids[0].values, (QList<QPair<QString, QVariant>>{{"Alumno", 2}, {"Curso", 1}, {"Leccion", 2}}));
        // The grid opened from the chart gets its chart button disabled, so the two cannot keep
        // opening each other.
        QCOMPARE(grids[0].disabledButtons, QStringList{"cmdGrafica"});

        // From the grid: its course and lesson, no way back.
        screens.onShow = [](QDialog& dialog) {
            auto& chart = static_cast<GrafErrLetras&>(dialog);
            QCOMPARE(chart.cursoMostrado(), 1);
            QCOMPARE(chart.leccionMostrada(), 1);
            QVERIFY(!chart.cmdDatos->isEnabled());
        };
        // Course and lesson in the request take precedence over the student's own: the chart now
        // starts at lesson 1 where the menu led to lesson 2.
        FollowUpRequest fromGrid = menu;
        fromGrid.values << qMakePair(QStringLiteral("Curso"), QVariant(1))
                        << qMakePair(QStringLiteral("Leccion"), QVariant(1));
        fromGrid.disabledButtons = {QStringLiteral("cmdDatos")};
        FollowUpScreens::open(fromGrid);
        QCOMPARE(screens.shown.size(), 2);

        // The teacher from the menu: the first course and lesson.
        nAlumnoActual = 0;
        // The teacher's errors are in course 5. They satisfy the data check, but do not move the
        // start away from course 1, lesson 1.
        letters(f, {{"c", 1}}, 0, 5, 1);
        GrafErrLetras teacher;
        teacher.Alumno = 0;
        QVERIFY(teacher.Iniciar());
        QCOMPARE(teacher.cursoMostrado(), 1);
        QCOMPARE(teacher.leccionMostrada(), 1);
    }

    void valuationButtons()
    {
        StatisticsFixture f;
        {
            // Built before any opener is installed, and both chart buttons are disabled. The block
            // ends it before the installation below.
            Valoracion bare;
            QVERIFY(!bare.cmdLetras->isEnabled());
            QVERIFY(!bare.cmdFilas->isEnabled());
        }
        installProgramResultScreens();
        QList<FollowUpRequest> charts;
        // Both names record into the same list, so the order of the clicks can be checked as well.
        for (const char* name : {"GrafErrLetras", "GrafErrFilas"})
            FollowUpScreens::install(QLatin1String(name),
                                     [&charts](const FollowUpRequest& request) { charts << request; });
        Valoracion valuation;
        // These values are set before the clicks, since the requests carry them on to the charts.
        valuation.setCurso(1);
        valuation.setLeccion(2);
        valuation.setAlumno(2);
        QVERIFY(valuation.cmdLetras->isEnabled());
        QTest::mouseClick(valuation.cmdLetras, Qt::LeftButton);
        QTest::mouseClick(valuation.cmdFilas, Qt::LeftButton);
        QCOMPARE(charts.size(), 2);
        QCOMPARE(charts[0].screen, QStringLiteral("GrafErrLetras"));
        QCOMPARE(charts[1].screen, QStringLiteral("GrafErrFilas"));
        QCOMPARE(charts[1].value("Alumno").toInt(), 2);
        QCOMPARE(charts[1].value("Curso").toInt(), 1);
        QCOMPARE(charts[1].value("Leccion").toInt(), 2);
        // The valuation screen disables nothing in the chart it opens, unlike the grid, which
        // switches off the data button.
        QVERIFY(charts[0].disabledButtons.isEmpty());
    }
};

QTEST_MAIN(TestGrafErrLetras)
#include "test_graf_err_letras.moc"
