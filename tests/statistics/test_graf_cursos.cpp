/*
 * Stores typing results, opens the chart screen per course and checks what its two charts hold:
 * the mean net rate, and the performance against the course listed before. Rows are written first
 * through StatisticsFixture, because the screen reads them when Iniciar or Activar runs. Further
 * tests check the refusal without data, the texts in another language, the data tables, the path
 * to and from the course grid, and the printed PDF. The openers in FollowUpScreens and the printer
 * factory in Grafica are shared by the tests of the program, so they are set back between uses.
 */
#include "StatisticsFixture.h"

#include "analysis/ChartWidget.h"
#include "analysis/Grafica.h"
#include "analysis/ModalPresenter.h"
#include "statistics/GrafCursos.h"
#include "statistics/SeguiCursos.h"

#include <QCheckBox>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Results of user 1: (course, name, time, keystrokes, errors).
struct Course
{
    // Course number, which the cases use as the key. Two entries with the same number stand for
    // two results in one course.
    int curso;
    QString nombre;
    QString tiempo;
    int keys;
    int errors;
};
using Courses = QList<Course>;

// Replaces the course table with the given courses and adds one result of user 1 for each entry.
// Results are added to what the fixture already holds, so this is meant for a fresh one.
void store(StatisticsFixture& f, const Courses& courses)
{
    f.exec(QStringLiteral("DELETE FROM CURSOS"));
    int ejercicio = 0;
    for (const Course& c : courses) {
        // A course may come twice in the list, as course 1 does in the 25 hours case. Removing its
        // row first leaves one course row, while both of its results stay.
        f.exec(QStringLiteral("DELETE FROM CURSOS WHERE Curso=?"), {c.curso});
        f.exec(QStringLiteral("INSERT INTO CURSOS (Curso, Nombre, tipo) VALUES (?, ?, 1)"),
               {c.curso, c.nombre});
        // The exercise number runs on across the whole list, so two results of the same course get
        // different keys and are both counted.
        f.result(1, c.curso, 1, ++ejercicio, c.tiempo, c.keys, c.errors);
    }
}

// Fills up with empty labels to the number of points the chart has. A list that is already long
// enough comes back unchanged.
QStringList padded(QStringList labels, int count)
{
    while (labels.size() < count)
        labels << QString();
    return labels;
}

// Compares point by point with a tolerance, since the expected figures are rounded to two
// decimals: 16.6667 against 16.67 differs by 0.0033 and passes.
void compareValues(const QList<double>& actual, const QList<double>& expected)
{
    // A failed comparison returns from this function here, so the loop never reads past the
    // shorter list.
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i)
        QVERIFY2(qAbs(actual[i] - expected[i]) < 0.005,
                 qPrintable(QStringLiteral("point %1: %2, not %3").arg(i).arg(actual[i]).arg(expected[i])));
}

} // namespace

class TestGrafCursos : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row. Openers replaced by one test
    // hold references to its local lists, so they must not be left for the next.
    void init() { FollowUpScreens::restoreDefaults(); }

    void charts_data()
    {
        QTest::addColumn<Courses>("courses");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<double>>("netas");
        QTest::addColumn<QList<double>>("rendimientos");
        // The rate is keystrokes less errors per minute: 180 in two minutes give 90. Performance
        // is the change divided by the new rate: (120 - 100) / 120 is 16.67 and (90 - 120) / 90 is
        // -33.33. The first course has nothing before it and gets 100. Three courses still fill
        // seven points.
        QTest::newRow("nets 100, 120, 90")
            << Courses{{1, "Uno", "00:01:00", 100, 0}, {2, "Dos", "00:01:00", 120, 0}, {3, "Tres", "00:02:00", 180, 0}}
            << padded({"Uno", "Dos", "Tres"}, 7) << QList<double>{100, 120, 90, 0, 0, 0, 0}
            << QList<double>{100, 16.67, -33.33, 0, 0, 0, 0};
        // With course 2 absent, course 3 is measured against course 1: (30 - 60) / 30 gives -100,
        // the lower end of the axis. The gap leaves no empty point between them.
        QTest::newRow("courses 1 and 3 only")
            << Courses{{1, "Aprendizaje", "00:01:00", 60, 0}, {3, "Tercero", "00:01:00", 30, 0}}
            << padded({"Aprendizaje", "Tercero"}, 7) << QList<double>{60, 30, 0, 0, 0, 0, 0}
            << QList<double>{100, -100, 0, 0, 0, 0, 0};
        // 11 characters as they are, 12 and more cut to 12 and a point.
        QTest::newRow("name lengths")
            << Courses{{1, "Mecanografi", "00:01:00", 10, 0}, {2, "Mecanografia", "00:01:00", 10, 0},
                       {3, "Mecanografia basica", "00:01:00", 10, 0}}
            << padded({"Mecanografi", "Mecanografia.", "Mecanografia."}, 7) << QList<double>{10, 10, 10, 0, 0, 0, 0}
            << QList<double>{100, 0, 0, 0, 0, 0, 0};
        // 25 hours are 90,000 seconds, not one hour; no time gives no rate; a rate of 0 has no
        // performance; more errors than keystrokes give a negative rate.
        QTest::newRow("25 hours, no time, negative")
            << Courses{{1, "Largo", "12:30:00", 45000, 0}, {1, "Largo", "12:30:00", 45000, 0},
                       {2, "Nada", "00:00:00", 50, 0},
                       {3, "Malo", "00:01:00", 10, 30}}
            << padded({"Largo", "Nada", "Malo"}, 7) << QList<double>{60, 0, -20, 0, 0, 0, 0}
            << QList<double>{100, 0, 100, 0, 0, 0, 0};
        Courses nine;
        // The first course's 100 is put in beforehand; the loop adds a 0 for each later course, as
        // the rate does not change from 10.
        QList<double> nets, performances{100};
        QStringList names;
        for (int c = 1; c <= 9; ++c) {
            nine << Course{c, QStringLiteral("C%1").arg(c), "00:01:00", 10, 0};
            names << QStringLiteral("C%1").arg(c);
            nets << 10;
            if (c > 1)
                performances << 0;
        }
        // More courses than the seven points of the other cases: the chart grows to nine, and no
        // padding is expected.
        QTest::newRow("nine courses") << nine << names << nets << performances;
    }

    void charts()
    {
        QFETCH(Courses, courses);
        StatisticsFixture f;
        store(f, courses);
        f.result(2, 1, 1, 1, "00:01:00", 999, 0); // another student's
        GrafCursos screen;
        QVERIFY(screen.Iniciar());
        // Looking the chart up by object name and comparing it with the member checks that the
        // name leads to the same widget.
        auto* upper = screen.findChild<ChartWidget*>(QStringLiteral("GrafCursos"));
        QCOMPARE(upper, screen.grafCursos);
        QTEST(upper->labels(), "labels");
        QTEST(screen.GrafRto->labels(), "labels");
        QFETCH(QList<double>, netas);
        QFETCH(QList<double>, rendimientos);
        compareValues(upper->values(), netas);
        compareValues(screen.GrafRto->values(), rendimientos);
        // The performance axis is fixed at -100 to 100 whatever the data, so it must hold in each
        // row of the table.
        QCOMPARE(screen.GrafRto->valueMinimum(), -100.0);
        QCOMPARE(screen.GrafRto->valueMaximum(), 100.0);
        QCOMPARE(upper->title(), QStringLiteral("MEDIA DE PPM NETAS POR CURSO"));
        QCOMPARE(upper->valueAxisTitle(), QStringLiteral("Media PPM"));
        QCOMPARE(upper->categoryAxisTitle(), QStringLiteral("Cursos"));
        QCOMPARE(screen.GrafRto->title(), QStringLiteral("RENDIMIENTO POR CURSO"));
        QVERIFY(screen.GrafRto->valueAxisTitle().isEmpty());
        QCOMPARE(screen.GrafRto->categoryAxisTitle(), QStringLiteral("Cursos"));
        QCOMPARE(screen.lbAlumno->text(), QStringLiteral(" 1 - Ana Puig"));
    }

    void teacherAndNoData()
    {
        StatisticsFixture f;
        // User 0 is the teacher, who has no results yet at this point.
        nAlumnoActual = 0;
        RecordingModalPresenter screens;
        {
            // Without data Activar gives the message and does not present the dialog. The block
            // ends this screen before the data is added, so the second one starts afresh.
            GrafCursos screen;
            screen.Activar();
            QCOMPARE(f.messages.shown.size(), 1);
            QCOMPARE(f.messages.shown[0].text, QStringLiteral("No hay datos para este alumno"));
            QCOMPARE(f.messages.shown[0].title, QStringLiteral("Gráfica de seguimiento por cursos"));
            QVERIFY(screens.shown.isEmpty());
        }
        f.result(0, 5, 1, 1, "00:01:00", 60, 0);
        GrafCursos screen;
        screen.Activar();
        QCOMPARE(screens.shown, QStringList{"GrafCursos"});
        QCOMPARE(screen.lbAlumno->text(), QStringLiteral(" 0 - PROFESOR"));
        // The name is cut after its twelfth character and gets a point, as in the name length
        // cases.
        QCOMPARE(screen.grafCursos->labels().first(), QStringLiteral("Curso propio."));
    }

    void dataTablesAndCaptions()
    {
        StatisticsFixture f(2);
        f.result(1, 1, 1, 1, "00:01:00", 60, 0);
        GrafCursos screen;
        QVERIFY(screen.Iniciar());
        // Expected texts come from the same language table that the screen uses. The check box and
        // the series names are compared with Spanish literals instead, since they stay the same in
        // this language.
        const CGrafCursos* t = f.idioma.frmGrafCursos();
        QCOMPARE(screen.windowTitle(), t->Caption());
        QCOMPARE(screen.grafCursos->title(), t->Media_PPM_Netas());
        QCOMPARE(screen.GrafRto->title(), t->Rendimiento_Curso());
        QCOMPARE(screen.GrafRto->categoryAxisTitle(), t->Cursos());
        QCOMPARE(screen.chPresentar->text(), QStringLiteral("Presentar datos de las gráficas"));
        QVERIFY(!screen.grafCursos->dataTableVisible());
        QTest::mouseClick(screen.chPresentar, Qt::LeftButton);
        QVERIFY(screen.grafCursos->dataTableVisible());
        QVERIFY(screen.GrafRto->dataTableVisible());
        QCOMPARE(screen.grafCursos->seriesName(), QStringLiteral("PPM"));
        QCOMPARE(screen.GrafRto->seriesName(), QStringLiteral("Rendimiento"));
        QTest::mouseClick(screen.chPresentar, Qt::LeftButton);
        QVERIFY(!screen.grafCursos->dataTableVisible());
        QVERIFY(!screen.GrafRto->dataTableVisible());
    }

    void dataButtonPerOpener()
    {
        StatisticsFixture f;
        f.result(1, 1, 1, 1, "00:01:00", 60, 0);
        RecordingModalPresenter screens;
        QList<bool> dataEnabled;
        // The button is read while the dialog is being presented, because the dialog opened by the
        // click is not reachable from here afterwards. The cast holds as long as the test opens no
        // other kind of dialog.
        screens.onShow = [&dataEnabled](QDialog& dialog) {
            dataEnabled << static_cast<GrafCursos&>(dialog).cmdDatos->isEnabled();
        };
        // The course grid's chart button, then the menu (or the speed charts).
        SeguiCursos grid;
        grid.Iniciar();
        QVERIFY(grid.cmdGrafica->isEnabled());
        QTest::mouseClick(grid.cmdGrafica, Qt::LeftButton);
        FollowUpScreens::open({QStringLiteral("GrafCursos")});
        QCOMPARE(dataEnabled, (QList<bool>{false, true}));

        QList<FollowUpRequest> grids;
        // Replaced after the grid's own part of the test, so that the data button leaves a request
        // to inspect instead of opening a real grid.
        FollowUpScreens::install(QStringLiteral("SeguiCursos"),
                                 [&grids](const FollowUpRequest& request) { grids << request; });
        GrafCursos screen;
        QVERIFY(screen.Iniciar());
        QTest::mouseClick(screen.cmdDatos, Qt::LeftButton);
        QCOMPARE(grids.size(), 1);
        // The grid is asked for with its chart button disabled, the mirror of the chart opened
        // from the grid with its data button disabled. The two screens cannot open each other in
        // an endless chain.
        QCOMPARE(grids[0].disabledButtons, QStringList{"cmdGrafica"});
    }

    void printsBothChartsOnOnePage()
    {
        StatisticsFixture f;
        f.result(1, 1, 1, 1, "00:01:00", 60, 0);
        const QString pdf = f.dir.filePath(QStringLiteral("cursos.pdf"));
        // Printing goes to a file in the fixture's directory instead of a real printer. The path
        // is captured by value, so the factory does not depend on the local variable.
        Grafica::setPrinterFactory([pdf] {
            auto printer = std::make_unique<QPrinter>();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return printer;
        });
        GrafCursos screen;
        QVERIFY(screen.Iniciar());
        QTest::mouseClick(screen.cmdImprimir, Qt::LeftButton);
        // The factory is reset before the checks that follow, as a failing one would return at
        // once and leave it in place.
        Grafica::setPrinterFactory({});
        QVERIFY(f.messages.shown.isEmpty());
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Counts page objects in the PDF's text. The word boundary keeps out /Type /Pages, the
        // node that holds the page tree.
        static const QRegularExpression page(QStringLiteral("/Type\\s*/Page\\b(?!s)"));
        int pages = 0;
        // Latin-1 turns each byte into one character, so the binary parts of the PDF do not upset
        // the search.
        for (auto match = page.globalMatch(QString::fromLatin1(file.readAll())); match.hasNext(); match.next())
            ++pages;
        QCOMPARE(pages, 1);
    }
};

QTEST_MAIN(TestGrafCursos)
#include "test_graf_cursos.moc"
