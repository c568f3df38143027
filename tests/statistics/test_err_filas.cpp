/*
 * Checks the errFilas screen, which lists a student's errors in one lesson by keyboard row, one
 * line per exercise and a total below. Stored results go into the fixture's database first; the
 * tests then set Alumno, and where needed Curso and Leccion, and call Iniciar, which settles the
 * selection and fills the grid. The print recordset, the report and the Word document are taken
 * from the same filled screen, so they must agree with the grid. The logged-in user, the default
 * locale and the installed follow-up screens are program-wide state.
 */
#include "StatisticsFixture.h"

#include "reports/Report.h"
#include "reports/clsWord.h"
#include "statistics/errFilas.h"
#include "widgets/GridHelpers.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

namespace {

// A result with its keyboard-row errors.
void rowResult(StatisticsFixture& f, int alumno, int curso, int leccion, int ejercicio, int errors,
               const QList<int>& rows)
{
    // The UPDATE below finds its row by student, course, lesson and exercise, so the result must
    // be inserted first. The total in errors is stored as given and not derived from rows, which
    // needs four entries in the order Superior, Dominante, Normal, Inferior.
    f.result(alumno, curso, leccion, ejercicio, QStringLiteral("00:01:00"), 100, errors);
    f.exec(QStringLiteral("UPDATE EJER_ALUM SET Superior=?, Dominante=?, Normal=?, Inferior=? WHERE Alumno=? AND "
                          "Curso=? AND Leccion=? AND Ejercicio=?"),
           {rows[0], rows[1], rows[2], rows[3], alumno, curso, leccion, ejercicio});
}

} // namespace

class TestErrFilas : public QObject
{
    Q_OBJECT

private slots:
    // The default locale belongs to the whole process. Resetting it here works even when a failed
    // comparison has left the test early.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // Results are stored as 3, 1, 2, 9 and expected in exercise order. The total leaves out
    // exercise 9, which has a result but no row in EJERCICIOS: 4 + 2 + 3000 = 3006 errors, and 1 +
    // 0 + 1000 = 1001 for Superior.
    void threeExercisesAndTheirTotals()
    {
        StatisticsFixture f;
        f.exercise(1, 2, 2);
        f.exercise(1, 2, 3);
        rowResult(f, 1, 1, 2, 3, 3000, {1000, 1000, 500, 500});
        rowResult(f, 1, 1, 2, 1, 4, {1, 1, 1, 1});
        rowResult(f, 1, 1, 2, 2, 2, {0, 2, 0, 0});
        rowResult(f, 1, 1, 2, 9, 50, {50, 0, 0, 0}); // exercise 9 does not exist
        // Set before the grid is filled: even under a Spanish locale the counts are expected
        // without a thousands separator, as 3006.
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        errFilas screen;
        screen.Alumno = 1;
        screen.Curso = 1;
        screen.Leccion = 2;
        screen.Iniciar();
        QCOMPARE(gridRows(screen.grFilas, 5),
                 QStringList({"1|qwer|4|1|1|1|1", "2|Ejercicio 2|2|0|2|0|0", "3|Ejercicio 3|3000|1000|1000|500|500",
                              "***|SUMA TOTAL|3006|1001|1003|501|501", "||||||"}));
        // The total counts as a filled row here: three exercises and the sum make 4. Row 0 lies
        // above the filled rows, so the sum stands in row 4, the one that must be bold.
        QCOMPARE(screen.filledRows(), 4);
        QCOMPARE(screen.grFilas->rowCount(), 19);
        QVERIFY(rowBold(screen.grFilas, 4));
        QCOMPARE(screen.headings(), QStringList({"Ejer. ", "Nombre ejercicio", "Errores", "Superior", "Dominante",
                                                 "Normal", "Inferior"}));
        QCOMPARE(screen.lbAlumno->text(), QStringLiteral(" 1 - Ana Puig"));

        Recordset print = screen.printRecordset();
        QCOMPARE(print.FieldNames(),
                 QStringList({"EJERCICIO", "NOM_EJER", "ERRORES", "SUPERIOR", "DOMINANTE", "NORMAL", "INFERIOR"}));
        // The printout carries the total as its last record, unlike that of ErrLetras.
        QCOMPARE(recordRows(print).size(), 4);
        QCOMPARE(recordRows(print).last(), QStringLiteral("***|SUMA TOTAL|3006|1001|1003|501|501"));

        std::shared_ptr<Report> report = screen.Construir_report();
        QCOMPARE(report->controlCaption("Cabecera", "Etiqueta1"), QStringLiteral("ERRORES POR FILAS"));
        QCOMPARE(report->controlCaption("Cabecera", "txtAlumno"), QStringLiteral("1 - Ana Puig"));
        QCOMPARE(report->controlCaption("Cabecera", "txtLeccion"), QStringLiteral("2 - FILA SUPERIOR"));

        clsWord writer;
        screen.Report_To_Word(writer, print);
        QVERIFY(writer.document().landscape);
        const word::Table* grid = lastTable(writer.document());
        QCOMPARE(tableRow(*grid, 0).at(1), QStringLiteral("NOMBRE DEL EJERCICIO"));
        // The table's last row is the total, shaded and bold; row 0 holds the headings and row 1
        // the first exercise, which stays unshaded.
        QVERIFY(grid->rows.last().shaded);
        QVERIFY(grid->rows.last().cells[1].paragraphs.first().runs.first().format.bold);
        QVERIFY(!grid->rows[1].shaded);
    }

    // The grid grows past its usual 19 rows and shrinks back: 25 exercises and their total fill 26
    // rows, and row 0 makes 27. A lesson without results gets no total, so nothing is filled and
    // nothing printed.
    void manyExercisesThenAnEmptyLesson()
    {
        StatisticsFixture f;
        for (int e = 1; e <= 25; ++e) {
            f.exercise(1, 1, e);
            rowResult(f, 1, 1, 1, e, 1, {1, 0, 0, 0});
        }
        errFilas screen;
        screen.Alumno = 1;
        screen.Iniciar();
        QCOMPARE(screen.Curso, 1);
        QCOMPARE(screen.Leccion, 1);
        QCOMPARE(screen.grFilas->rowCount(), 27);
        QCOMPARE(screen.filledRows(), 26);
        // The list counts from 0, so row 1 is lesson 2. Changing the selection alone must reload
        // the grid, with no second Iniciar.
        screen.lstLecciones->setCurrentRow(1);
        QCOMPARE(screen.Leccion, 2);
        QCOMPARE(screen.grFilas->rowCount(), 19);
        QCOMPARE(screen.filledRows(), 0);
        QCOMPARE(screen.printRecordset().RecordCount(), 0);
        QCOMPARE(gridRows(screen.grFilas, 1), QStringList{"||||||"});
    }

    // A 0 in curso or leccion means that the caller chose none. Without a course, a student starts
    // at the stored position and the teacher (-1) at course 1, lesson 1. With a course but no
    // lesson, its first lesson is taken; course 2 has none, so the course stays and the lesson
    // remains 0.
    void startingSelection_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("curso");
        QTest::addColumn<int>("leccion");
        QTest::addColumn<int>("shownCurso");
        QTest::addColumn<int>("shownLeccion");
        QTest::newRow("menu, student in lesson 2") << 2 << 0 << 0 << 1 << 2;
        QTest::newRow("menu, teacher") << -1 << 0 << 0 << 1 << 1;
        QTest::newRow("course and lesson") << 1 << 1 << 2 << 1 << 2;
        QTest::newRow("course, lesson 0") << 1 << 1 << 0 << 1 << 1;
        QTest::newRow("course without lessons") << 1 << 2 << 0 << 2 << 0;
    }

    void startingSelection()
    {
        QFETCH(int, user);
        StatisticsFixture f;
        // Must follow the fixture, whose constructor logs in student 1.
        nAlumnoActual = user;
        errFilas screen;
        screen.Alumno = user;
        QFETCH(int, curso);
        QFETCH(int, leccion);
        screen.Curso = curso;
        screen.Leccion = leccion;
        screen.Iniciar();
        QTEST(screen.Curso, "shownCurso");
        QTEST(screen.Leccion, "shownLeccion");
        QCOMPARE(screen.grFilas->rowCount(), 19);
    }

    void chartTwinAndCatalan()
    {
        StatisticsFixture f(1);
        QList<FollowUpRequest> opened;
        // The handler stands in for the chart screen and records the request. The fixture's
        // destructor restores the defaults, so it does not reach the next test.
        FollowUpScreens::install(QStringLiteral("GrafErrFilas"),
                                 [&opened](const FollowUpRequest& request) { opened << request; });
        rowResult(f, 1, 1, 1, 1, 2, {0, 0, 2, 0});
        errFilas screen;
        screen.Alumno = 1;
        screen.Iniciar();
        const CErrFilas* t = f.idioma.frmErrFilas();
        // Llegir_Cela takes the column before the row: the one exercise fills row 1, so the
        // total's label is in column 1 of row 2.
        QCOMPARE(Llegir_Cela(screen.grFilas, 1, 2), t->Final());
        QCOMPARE(screen.headings().at(4), t->Dominante());
        std::shared_ptr<Report> report = screen.Construir_report();
        QCOMPARE(report->controlCaption("Cabecera", "Etiqueta1"), t->Caption().toUpper());
        QCOMPARE(report->controlCaption("Detalle", "Etiqueta11"), t->Superior());
        QVERIFY(screen.cmdGrafica->isEnabled());
        QTest::mouseClick(screen.cmdGrafica, Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        // Lists compare in order, so the sequence of the names is checked as well as the values.
        QCOMPARE(opened[0].values, (QList<QPair<QString, QVariant>>{{"Alumno", 1}, {"Curso", 1}, {"Leccion", 1}}));
        QCOMPARE(opened[0].disabledButtons, QStringList{"cmdDatos"});
    }
};

QTEST_MAIN(TestErrFilas)
#include "test_err_filas.moc"
