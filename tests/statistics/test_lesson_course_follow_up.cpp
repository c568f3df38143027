/*
 * A Qt Test program for two follow-up grids, one row per lesson (DatosGrafSegui) and one per
 * course (SeguiCursos). Each test stores results in a StatisticsFixture, sets the screen's public
 * fields where needed, calls Iniciar and compares the grid as text rows. Some go on along the
 * output path, where printRecordset supplies the rows, Construir_report the layout and
 * Report_To_Word a document made from the same rows. The chart buttons depend on handlers
 * registered in FollowUpScreens under a screen name, so these are installed before the screen is
 * created.
 */
#include "StatisticsFixture.h"

#include "reports/Report.h"
#include "reports/clsWord.h"
#include "statistics/DatosGrafSegui.h"
#include "statistics/SeguiCursos.h"
#include "widgets/GridHelpers.h"

#include <QComboBox>
#include <QPushButton>

// In both grids row 0 holds the headings, data starts at row 1 and blank rows fill up to 16. The
// numbers are text with a point for thousands and a comma for decimals.
class TestLessonCourseFollowUp : public QObject
{
    Q_OBJECT

private slots:
    // Follows the same figures through the grid, the print records, the report and the Word table.
    void lessonRowsAndCourseMean()
    {
        StatisticsFixture f;
        // Exercises of a lesson are added up before dividing: 10 minutes, 1000 keystrokes and 20
        // errors give 2,00 % errors, 100 gross and (1000 - 20) / 10 = 98 net.
        f.result(1, 1, 1, 1, "00:06:00", 600, 12);
        f.result(1, 1, 1, 2, "00:04:00", 400, 8);
        f.result(1, 1, 2, 1, "00:05:00", 400, 10);
        f.result(1, 1, 7, 1, "01:00:00", 999, 99); // a lesson missing from LECCIONES
        f.result(2, 1, 1, 3, "01:00:00", 999, 99); // another student
        DatosGrafSegui screen;
        screen.Alumno = 1;
        screen.Iniciar();
        QCOMPARE(screen.cmbCursos->currentText(), QStringLiteral("APRENDIZAJE"));
        // The mean is computed from the totals, not from the rows' rates: 1400 / 15 = 93,33 gross,
        // where averaging 100 and 80 would give 90. Errors are 30 / 1400 = 2,14 % and net is 1370
        // / 15 = 91,33. Lesson 7 appears neither as a row nor in these totals.
        QCOMPARE(gridRows(screen.grLecciones, 4),
                 QStringList({"1|Fila dominante|00:10:00|1.000|20|2,00|100,00|98,00",
                              "2|Fila superior|00:05:00|400|10|2,50|80,00|78,00",
                              "***|MEDIA DEL CURSO|00:15:00|1.400|30|2,14|93,33|91,33", "|||||||"}));
        QCOMPARE(screen.headings(), QStringList({"Lec.", "Nombre de la lección", "Tiempo", "Puls.", "Errores",
                                                 "Coef.Err.", "PPM Brut.", "PPM Net."}));
        // Two lessons plus the mean; blank rows are not counted.
        QCOMPARE(screen.filledRows(), 3);
        QCOMPARE(screen.grLecciones->rowCount(), 16);
        // Only the mean is bold: it is in row 3, below the headings and two lessons.
        QVERIFY(rowBold(screen.grLecciones, 3));
        QVERIFY(!rowBold(screen.grLecciones, 2));
        QCOMPARE(screen.lbAlumno->text(), QStringLiteral("1 - Ana Puig"));
        QVERIFY(screen.cmbCursos->isEnabled());

        Recordset print = screen.printRecordset();
        // The print records leave out the blank rows of the grid but keep the mean as the last
        // record.
        QCOMPARE(recordRows(print).size(), 3);
        QVERIFY(recordRows(print).last().startsWith(QStringLiteral("***|")));
        std::shared_ptr<Report> report = screen.Construir_report();
        QCOMPARE(report->controlCaption("Cabecera", "Etiqueta1"), QStringLiteral("SEGUIMIENTO DE LECCIONES"));
        QCOMPARE(report->controlCaption("Cabecera", "txtCurso"), QStringLiteral("1 - APRENDIZAJE"));
        report->setDataSource(print);
        // Records count from 0 and have no heading row, so 2 is the mean.
        QCOMPARE(report->records().value(2, "pulsaciones"), QStringLiteral("1.400"));
        QCOMPARE(report->records().value(2, "errores"), QStringLiteral("30"));

        clsWord writer;
        screen.Report_To_Word(writer, print);
        QVERIFY(writer.document().landscape);
        // The data grid is the last table of the document. Unlike the records it has a heading
        // row, so the mean is row 3 here.
        const word::Table* grid = lastTable(writer.document());
        QCOMPARE(tableRow(*grid, 0), QStringList({"LECCIÓN", "NOMBRE DE LA LECCIÓN", "TIEMPO", "PULSACIONES",
                                                   "ERRORES", "C. Err.(%)", "PPM BRUTAS", "PPM NETAS"}));
        QCOMPARE(tableRow(*grid, 3).mid(3, 2), QStringList({"1.400", "30"}));
        QVERIFY(grid->rows.last().cells[0].paragraphs.first().runs.first().format.bold);
    }

    // Covers long and zero times and the number of lessons at which the grid has to grow.
    void lessonTimesAndCounts_data()
    {
        QTest::addColumn<QStringList>("results"); // lesson:time:keys:errors in course 5
        QTest::addColumn<QString>("mean");
        QTest::addColumn<int>("rows");
        // Hours go past 24 without turning into days: 90000 keystrokes in 1500 minutes are 60 a
        // minute.
        QTest::newRow("25 hours") << QStringList{"1:25:00:00:90000:0"} << "***|MEDIA DEL CURSO|25:00:00|90.000|0|0,00|60,00|60,00" << 16;
        // Without time both rates are 0, but the error percentage needs only keystrokes: 10 / 100
        // = 10,00.
        QTest::newRow("no time") << QStringList{"1:00:00:00:100:10"} << "***|MEDIA DEL CURSO|00:00:00|100|10|10,00|0,00|0,00" << 16;
        QStringList fourteen, fifteen;
        // The list fifteen gets only the last lesson, which is why its data row below joins both
        // lists.
        for (int l = 1; l <= 15; ++l)
            (l <= 14 ? fourteen : fifteen) << QStringLiteral("%1:00:01:00:60:0").arg(l);
        // Headings, 14 lessons and the mean fill the 16 rows exactly; the next lesson makes 17.
        QTest::newRow("14 lessons") << fourteen << "***|MEDIA DEL CURSO|00:14:00|840|0|0,00|60,00|60,00" << 16;
        QTest::newRow("15 lessons") << fourteen + fifteen << "***|MEDIA DEL CURSO|00:15:00|900|0|0,00|60,00|60,00"
                                    << 17;
        QTest::newRow("none") << QStringList{} << QString() << 16;
    }

    void lessonTimesAndCounts()
    {
        QFETCH(QStringList, results);
        StatisticsFixture f;
        for (const QString& r : results) {
            // The time contains colons too, so it is split into parts 1 to 3 and joined again
            // below. Part 0 is the lesson, 4 the keystrokes and 5 the errors.
            const QStringList p = r.split(':');
            // The lesson itself has to exist, since results of a lesson missing from LECCIONES are
            // not shown.
            f.lesson(5, p[0].toInt(), QStringLiteral("Lección %1").arg(p[0]));
            f.result(1, 5, p[0].toInt(), 1, p[1] + ':' + p[2] + ':' + p[3], p[4].toInt(), p[5].toInt());
        }
        DatosGrafSegui screen;
        screen.Alumno = 1;
        screen.Curso = 5;
        screen.Iniciar();
        // QTEST compares with the column of that name in the current data row, so rows needs no
        // QFETCH.
        QTEST(screen.grLecciones->rowCount(), "rows");
        QFETCH(QString, mean);
        // The mean adds one row, except when there are no results: then not even the mean is
        // written.
        QCOMPARE(screen.filledRows(), results.isEmpty() ? 0 : int(results.size()) + 1);
        if (!mean.isEmpty())
            QCOMPARE(gridRows(screen.grLecciones, screen.filledRows()).last(), mean);
    }

    // Curso set before Iniciar ties the screen to that course; left unset, the user can choose
    // among the courses.
    void openedOnACourse()
    {
        StatisticsFixture f;
        // The chart has a handler, so the disabled button below is due to the fixed course and not
        // to a missing chart.
        FollowUpScreens::install(QStringLiteral("GrafLecciones"), [](const FollowUpRequest&) {});
        DatosGrafSegui fixed;
        fixed.Curso = 5;
        fixed.Alumno = 2;
        fixed.Iniciar();
        QCOMPARE(fixed.cmbCursos->count(), 1);
        QCOMPARE(fixed.cmbCursos->currentText(), QStringLiteral("Curso propio"));
        QVERIFY(!fixed.cmbCursos->isEnabled());
        QVERIFY(!fixed.cmdGrafica->isEnabled());
        QCOMPARE(fixed.lbAlumno->text(), QStringLiteral("2 - Joan d'Arc"));

        QList<FollowUpRequest> opened;
        // Replaces the handler above with one that records the requests.
        FollowUpScreens::install(QStringLiteral("GrafLecciones"),
                                 [&opened](const FollowUpRequest& request) { opened << request; });
        nAlumnoActual = -1; // the teacher: no course of his own, the first one
        DatosGrafSegui free;
        free.Alumno = 1;
        free.Iniciar();
        QCOMPARE(free.Curso, 1);
        QVERIFY(free.cmdGrafica->isEnabled());
        // Index 2 is course 5, so the request must carry the course chosen now and not the 1 the
        // screen opened with.
        free.cmbCursos->setCurrentIndex(2);
        QTest::mouseClick(free.cmdGrafica, Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        // The extra parentheses keep the commas of the type and of the braces from being taken as
        // separate macro arguments.
        QCOMPARE(opened[0].values, (QList<QPair<QString, QVariant>>{{"Alumno", 1}, {"Curso", 5}}));
        QCOMPARE(opened[0].disabledButtons, QStringList{"cmdDatos"});
    }

    void catalanLessonFollowUp()
    {
        StatisticsFixture f(1);
        f.result(1, 1, 1, 1, "00:01:00", 60, 0);
        DatosGrafSegui screen;
        screen.Alumno = 1;
        screen.Iniciar();
        // The expected captions come from the fixture's language object, so this checks that the
        // screen uses them, not their wording.
        const CSeguiLec* t = f.idioma.frmSeguiLec();
        const QStringList catalan = {t->Leccion(), t->Nombre(), t->Tiempo(), t->Puls(), t->Errores(), t->CErr(),
                                     t->PPM_Brutas(), t->PPM_Netas()};
        QCOMPARE(screen.headings(), catalan);
        // Changing the course loads the grid again, here for a course without results, and the
        // headings must stay translated.
        screen.cmbCursos->setCurrentIndex(2);
        QCOMPARE(screen.headings(), catalan);
        screen.cmbCursos->setCurrentIndex(0);
        // The column comes first, then the row: with a single lesson the mean is in row 2 and its
        // name in column 1.
        QCOMPARE(Llegir_Cela(screen.grLecciones, 1, 2), QStringLiteral("MITJANA DEL CURS"));
        std::shared_ptr<Report> report = screen.Construir_report();
        QCOMPARE(report->controlCaption("Cabecera", "Etiqueta1"), t->Caption().toUpper());
        QCOMPARE(report->controlCaption("Detalle", "Etiqueta8"), t->Puls());
    }

    // No results are stored, so this also shows that both reports can be built from empty grids.
    void englishReportTitles()
    {
        StatisticsFixture f(2);
        DatosGrafSegui lessons;
        lessons.Alumno = 1;
        lessons.Iniciar();
        QCOMPARE(lessons.Construir_report()->controlCaption("Cabecera", "Etiqueta1"),
                 QStringLiteral("LESSON FOLLOW-UP"));
        SeguiCursos courses;
        courses.Iniciar();
        QCOMPARE(courses.Construir_report()->controlCaption("Cabecera", "Etiqueta1"),
                 QStringLiteral("COURSE ASSESSMENT"));
        // The grid heading ends in blanks, while the report below shows the same caption without
        // them.
        QCOMPARE(courses.headings().last(), QStringLiteral("Rto(%)   "));
        QCOMPARE(courses.Construir_report()->controlCaption("Detalle", "Etiqueta5"), QStringLiteral("Rto(%)"));
    }

    // The last column compares a course's net speed with that of the course before it in the grid,
    // as a percentage of its own net speed.
    void coursePerformance()
    {
        StatisticsFixture f;
        f.exec(QStringLiteral("INSERT INTO CURSOS (Curso, Nombre, tipo) VALUES (6, 'Sexto', 1)"));
        f.result(1, 1, 1, 1, "00:01:00", 40, 0);
        f.result(1, 5, 1, 1, "00:00:30", 20, 0);
        f.result(1, 5, 1, 2, "00:00:30", 30, 0);
        f.result(1, 6, 1, 1, "00:02:00", 100, 10);
        // Course 2 has results only from another student, so it must not appear in the grid.
        f.result(2, 2, 1, 1, "00:02:00", 100, 10);
        SeguiCursos screen;
        screen.Iniciar();
        // Course 5 gives (50 - 40) / 50 = 20,00 and course 6 gives (45 - 50) / 45 = -11,11,
        // negative because the speed fell. The first course has nothing before it, which counts as
        // 0: (40 - 0) / 40 = 100,00.
        QCOMPARE(gridRows(screen.grCursos, 4),
                 QStringList({"1|Aprendizaje|00:01:00|0|0,00|40|40,00|40,00|100,00",
                              "5|Curso propio|00:01:00|0|0,00|50|50,00|50,00|20,00",
                              "6|Sexto|00:02:00|10|10,00|100|50,00|45,00|-11,11", "||||||||"}));
        QCOMPARE(screen.filledRows(), 3);
        QCOMPARE(screen.grCursos->rowCount(), 16);
        // This grid has no mean, so the last filled row is an ordinary course and is not bold.
        QVERIFY(!rowBold(screen.grCursos, 3));
        // The label on the screen begins with a blank; the report's txtAlumno does not.
        QCOMPARE(screen.lbAlumno->text(), QStringLiteral(" 1 - Ana Puig"));

        Recordset print = screen.printRecordset();
        QCOMPARE(print.FieldNames().last(), QStringLiteral("RTO"));
        QCOMPARE(recordRows(print), gridRows(screen.grCursos, 3));
        std::shared_ptr<Report> report = screen.Construir_report();
        QCOMPARE(report->controlCaption("Cabecera", "Etiqueta1"), QStringLiteral("SEGUIMIENTO DE CURSOS"));
        QCOMPARE(report->controlCaption("Cabecera", "txtAlumno"), QStringLiteral("1 - Ana Puig"));
        clsWord writer;
        screen.Report_To_Word(writer, print);
        const word::Document& document = writer.document();
        QVERIFY(document.landscape);
        QCOMPARE(document.table(2)->rows.size(), 1); // the student's line only
        const word::Table* grid = lastTable(document);
        QCOMPARE(tableRow(*grid, 0).last(), QStringLiteral("RTO(%)"));
        // Row 3 is course 6, after the headings and courses 1 and 5; the negative sign must reach
        // the document.
        QCOMPARE(tableRow(*grid, 3).last(), QStringLiteral("-11,11"));
        QVERIFY(!grid->rows.last().cells[0].paragraphs.first().runs.first().format.bold);
    }

    // Without a mean row, 15 courses and the headings fill the 16 rows, and the 16th course adds
    // one.
    void courseRowsAndZeroes_data()
    {
        QTest::addColumn<int>("courses");
        QTest::addColumn<int>("rows");
        QTest::newRow("none") << 0 << 16;
        QTest::newRow("15") << 15 << 16;
        QTest::newRow("16") << 16 << 17;
    }

    void courseRowsAndZeroes()
    {
        QFETCH(int, courses);
        StatisticsFixture f;
        // Numbering starts at 10, so these courses don't mix with the lower numbers used in the
        // other tests.
        for (int c = 10; c < 10 + courses; ++c) {
            f.exec(QStringLiteral("INSERT INTO CURSOS (Curso, Nombre, tipo) VALUES (?, 'C', 1)"), {c});
            // The first course: no time at all; the second: no keystrokes.
            f.result(1, c, 1, 1, c == 10 ? "00:00:00" : "00:01:00", c == 11 ? 0 : 60, 0);
        }
        SeguiCursos screen;
        screen.Iniciar();
        QTEST(screen.grCursos->rowCount(), "rows");
        QCOMPARE(screen.filledRows(), courses);
        if (courses > 0) {
            // Each division by zero yields 0,00: the speeds without time, the error percentage
            // without keystrokes, and the last column when the course's own net speed is 0.
            QCOMPARE(gridRows(screen.grCursos, 2),
                     QStringList({"10|C|00:00:00|0|0,00|60|0,00|0,00|0,00", "11|C|00:01:00|0|0,00|0|0,00|0,00|0,00"}));
            // Column 8, row 3 is course 12, the first with a speed. The course before it has 0, so
            // (60 - 0) / 60 gives 100,00.
            QCOMPARE(Llegir_Cela(screen.grCursos, 8, 3), QStringLiteral("100,00"));
        }
    }

    // The button is enabled only when a handler for GrafCursos is registered, and a click sends
    // that handler one request.
    void courseChartButton()
    {
        StatisticsFixture f;
        {
            // A program without the chart.
            FollowUpScreens::install(QStringLiteral("GrafCursos"), {});
            SeguiCursos bare;
            QVERIFY(!bare.cmdGrafica->isEnabled());
        }
        QList<FollowUpRequest> opened;
        FollowUpScreens::install(QStringLiteral("GrafCursos"),
                                 [&opened](const FollowUpRequest& request) { opened << request; });
        SeguiCursos screen;
        screen.Iniciar();
        QTest::mouseClick(screen.cmdGrafica, Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        // The request asks for cmdDatos to be disabled on the chart it opens.
        QCOMPARE(opened[0].disabledButtons, QStringList{"cmdDatos"});
    }
};

QTEST_MAIN(TestLessonCourseFollowUp)
#include "test_lesson_course_follow_up.moc"
