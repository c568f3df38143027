/*
 * Checks the screen that lists a student's errors in the exercises of one lesson, finger by
 * finger, with a row of totals below. A test stores exercises and results through
 * StatisticsFixture, sets the student and, where it matters, the course and lesson, and then calls
 * Iniciar, which fills the grid. The grid's rows are then followed into the print recordset, the
 * report and the Word document, which must agree with it. The default locale, the current student
 * and the registry of follow-up screens are shared by the whole process, so a test sets what it
 * needs before it builds or opens the screen.
 */
#include "StatisticsFixture.h"

#include "exercise/FigureFormats.h"
#include "exercise/Formulas.h"
#include "reports/Report.h"
#include "reports/clsWord.h"
#include "statistics/LisErrores.h"

#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QApplication>

#include "widgets/GridHelpers.h"
#include "support/ModalWait.h"

class TestLisErrores : public QObject
{
    Q_OBJECT

private slots:
    void summaryMeasures_data()
    {
        QTest::addColumn<qint64>("keys");
        QTest::addColumn<qint64>("errors");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<double>("gross");
        QTest::addColumn<double>("net");
        QTest::addColumn<double>("coefficient");
        // 400 keystrokes in 180 s are 133.33 a minute gross; without the 20 errors 380 remain,
        // 126.67 net; 20 of 400 is a coefficient of 5 %.
        QTest::newRow("example") << qint64(400) << qint64(20) << qint64(180) << 400 * 60 / 180.0 << 380 * 60 / 180.0
                                 << 5.0;
        // Zero seconds give zero speeds instead of a division by zero. The coefficient needs no
        // time and stays 5.
        QTest::newRow("no time") << qint64(400) << qint64(20) << qint64(0) << 0.0 << 0.0 << 5.0;
        QTest::newRow("no keystrokes") << qint64(0) << qint64(0) << qint64(60) << 0.0 << 0.0 << 0.0;
        // Net speed may go below zero, (10 - 30) * 60 / 60 = -20, and the coefficient may pass
        // 100: 30 errors on 10 keystrokes are 300 %.
        QTest::newRow("errors above keystrokes: no floor") << qint64(10) << qint64(30) << qint64(60) << 10.0 << -20.0
                                                           << 300.0;
    }

    void summaryMeasures()
    {
        QFETCH(qint64, keys);
        QFETCH(qint64, errors);
        QFETCH(qint64, seconds);
        // QTEST compares with the data column of the given name, and doubles with a tolerance, so
        // quotients such as 133.33... need no rounding.
        QTEST(grossKpm(keys, seconds), "gross");
        QTEST(storedNetKpm(keys, errors, seconds), "net");
        QTEST(errorCoefficient(keys, errors), "coefficient");
        // The (Spanish) program's form, whatever the machine's locale.
        QCOMPARE(formatFigure(-11.111, 2), QStringLiteral("-11,11"));
        // A number of four digits already gets its thousands point.
        QCOMPARE(formatFigure(1234.5, 2), QStringLiteral("1.234,50"));
    }

    void fingerRowsAndTotals()
    {
        StatisticsFixture f;
        f.exercise(1, 1, 5, QStringLiteral("Quinto"));
        // The ten counts run from the left little finger to the right one, in the order of the
        // headings: the 1 lands in the first finger column and the 2 in the last.
        f.result(1, 1, 1, 1, "00:01:00", 100, 3, {1, 0, 0, 0, 0, 0, 0, 0, 0, 2});
        // Fingers missing from the list count as 0. The 12000 is there to show the thousands point
        // in an exercise's row.
        f.result(1, 1, 1, 2, "00:01:00", 100, 12000, {0, 12000});
        f.result(1, 1, 1, 5, "00:01:00", 100, 4, {0, 0, 1, 1, 0, 0, 1, 1, 0, 0});
        f.result(2, 1, 1, 3, "00:01:00", 100, 9); // another student
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        LisErrores screen;
        screen.Alumno = 1;
        screen.Iniciar();
        // Put back before the first check: a failing QCOMPARE leaves the function at once and
        // would carry the Spanish locale into the next tests.
        QLocale::setDefault(QLocale::c());
        // Neither course nor lesson was set, so Iniciar has chosen both and written them back to
        // the screen.
        QCOMPARE(screen.Curso, 1);
        QCOMPARE(screen.Leccion, 1);
        // Four filled rows and one blank. The totals add up each column, 3 + 12000 + 4 = 12007,
        // and are written with a leading space and no thousands point, unlike the 12.000 of
        // exercise 2.
        QCOMPARE(gridRows(screen.grEjercicios, 5),
                 QStringList({"1|asdf|3|1|0|0|0|0|0|0|0|0|2", "2|asdf jklñ|12.000|0|12.000|0|0|0|0|0|0|0|0",
                              "5|Quinto|4|0|0|1|1|0|0|1|1|0|0",
                              "***|SUMA TOTAL| 12007| 1| 12000| 1| 1| 0| 0| 1| 1| 0| 2", "||||||||||||"}));
        // Filled rows are the three exercises and the totals; the heading in row 0 is not counted.
        QCOMPARE(screen.filledRows(), 4);
        QCOMPARE(screen.grEjercicios->rowCount(), 19);
        QVERIFY(rowBold(screen.grEjercicios, 4));
        QVERIFY(!rowBold(screen.grEjercicios, 3));
        // The screen opens with the totals as its current row.
        QCOMPARE(screen.grEjercicios->currentRow(), 4);
        QCOMPARE(screen.lbAlumno->text(), QStringLiteral(" 1 - Ana Puig"));
        QCOMPARE(screen.headings(),
                 QStringList({"Eje. ", "Nombre del ejercicio ", "Errores ", "Meñique ", "Anular ", "Medio ",
                              "Índice ", "Pulgar ", "Pulgar ", "Índice ", "Medio ", "Anular ", "Meñique "}));
        // An item's alignment also carries its vertical part, so the mask keeps only the
        // horizontal one for the comparison.
        QCOMPARE(screen.grEjercicios->item(1, 0)->textAlignment() & Qt::AlignHorizontal_Mask, int(Qt::AlignLeft));
        QCOMPARE(screen.grEjercicios->item(1, 2)->textAlignment() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));

        Recordset print = screen.printRecordset();
        QCOMPARE(print.FieldNames().size(), 13);
        // The printout gets the texts as the grid shows them, totals included, but not the blank
        // rows below.
        QCOMPARE(recordRows(print), gridRows(screen.grEjercicios, 4));
    }

    void rowCounts_data()
    {
        QTest::addColumn<int>("results");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("filled");
        // Without results there is no totals row either, so nothing counts as filled.
        QTest::newRow("none") << 0 << 19 << 0;
        QTest::newRow("one") << 1 << 19 << 2;
        QTest::newRow("sixteen") << 16 << 19 << 17;
        // The last case that fits the minimum of 19 rows: the heading, 17 exercises and the
        // totals.
        QTest::newRow("seventeen") << 17 << 19 << 18;
        // From here on the grid grows: 1 + 20 + 1 = 22 rows, with no blank one left.
        QTest::newRow("twenty") << 20 << 22 << 21;
    }

    void rowCounts()
    {
        QFETCH(int, results);
        StatisticsFixture f;
        for (int e = 1; e <= results; ++e) {
            f.exercise(1, 2, e);
            f.result(1, 1, 2, e, "00:01:00", 10, 1);
        }
        LisErrores screen;
        screen.Alumno = 1;
        screen.Curso = 1;
        screen.Leccion = 2;
        screen.Iniciar();
        QTEST(screen.grEjercicios->rowCount(), "rows");
        QTEST(screen.filledRows(), "filled");
        QCOMPARE(screen.printRecordset().RecordCount(), screen.filledRows());
        if (results > 0) {
            // Llegir_Cela takes the column before the row. Exercises fill rows 1 to results, so
            // the totals stand in row results + 1.
            QCOMPARE(Llegir_Cela(screen.grEjercicios, 0, results + 1), QStringLiteral("***"));
            QVERIFY(rowBold(screen.grEjercicios, results + 1));
        }
    }

    void openedOnALessonShowsThatLesson()
    {
        StatisticsFixture f;
        f.result(1, 1, 2, 1, "00:01:00", 10, 7);
        LisErrores screen;
        screen.Alumno = 1;
        screen.Curso = 1;
        screen.Leccion = 2;
        screen.Iniciar();
        // List rows count from 0, so row 1 is lesson 2.
        QCOMPARE(screen.lstLecciones->currentRow(), 1);
        QCOMPARE(screen.Leccion, 2);
        QCOMPARE(Llegir_Cela(screen.grEjercicios, 2, 1), QStringLiteral("7"));
        // Another course: its first lesson; a course without lessons: an empty grid.
        screen.cmbCursos->setCurrentIndex(2);
        // The position in the combo box is not the course's code: index 2 holds course 5 and index
        // 1 holds course 2.
        QCOMPARE(screen.Curso, 5);
        QCOMPARE(screen.Leccion, 1);
        screen.cmbCursos->setCurrentIndex(1);
        QCOMPARE(screen.Curso, 2);
        // 0 stands for no lesson, and the rows of the course shown before must be gone.
        QCOMPARE(screen.Leccion, 0);
        QCOMPARE(screen.filledRows(), 0);
        QCOMPARE(screen.grEjercicios->rowCount(), 19);
    }

    void unknownCourseOrLessonTakesTheFirst()
    {
        StatisticsFixture f;
        LisErrores screen;
        screen.Alumno = 1;
        screen.Curso = 99;
        screen.Leccion = 7;
        screen.Iniciar();
        // Course 99 does not exist, so the first one is taken, and lesson 7 is not carried over to
        // it: the lesson becomes the first as well.
        QCOMPARE(screen.Curso, 1);
        QCOMPARE(screen.Leccion, 1);
        nAlumnoActual = -1; // the teacher has no course of his own
        LisErrores teacher;
        teacher.Alumno = -1;
        teacher.Iniciar();
        QCOMPARE(teacher.Curso, 1);
        QCOMPARE(teacher.lbAlumno->text(), QStringLiteral(" -1 - PROFESOR"));
    }

    void headingRowStaysInView()
    {
        StatisticsFixture f;
        // 40 exercises make 42 rows with heading and totals, more than the window shows, so the
        // grid can scroll.
        for (int e = 1; e <= 40; ++e) {
            f.exercise(1, 2, e);
            f.result(1, 1, 2, e, "00:01:00", 10, 1);
        }
        LisErrores screen;
        screen.Alumno = 1;
        screen.Curso = 1;
        screen.Leccion = 2;
        screen.Iniciar();
        screen.show();
        // Positions and visibility mean something only once the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        screen.grEjercicios->scrollToBottom();
        // Without a real scroll the heading would be in view anyway, and the checks below would
        // prove nothing.
        QVERIFY(screen.grEjercicios->verticalScrollBar()->value() > 0);
        // The fixed heading is a second table view inside the grid, found by its object name. It
        // shows one row and must match the grid's widths and row height so that its captions stand
        // over their columns.
        auto* heading = screen.grEjercicios->findChild<QTableView*>(QStringLiteral("grEjercicios_heading"));
        QVERIFY(heading);
        QVERIFY(heading->isVisible());
        QCOMPARE(heading->geometry().top(), screen.grEjercicios->viewport()->geometry().top());
        QCOMPARE(heading->model()->rowCount(), 1);
        QCOMPARE(heading->model()->index(0, 1).data().toString(), QStringLiteral("Nombre del ejercicio "));
        QCOMPARE(heading->columnWidth(1), screen.grEjercicios->columnWidth(1));
        QCOMPARE(heading->height(), screen.grEjercicios->rowHeight(0));
    }

    void chartButtonFollowsItsScreen()
    {
        StatisticsFixture f;
        {
            // The registry's own chart screen enables the button.
            LisErrores screen;
            QVERIFY(screen.cmdGrafica->isEnabled());
        }
        // An empty opener counts as no screen at all. The button takes its state when the screen
        // is built, hence a new LisErrores after each install.
        FollowUpScreens::install(QStringLiteral("GrafErrores"), {});
        {
            LisErrores screen;
            QVERIFY(!screen.cmdGrafica->isEnabled());
        }
        QList<FollowUpRequest> opened;
        FollowUpScreens::install(QStringLiteral("GrafErrores"),
                                 [&opened](const FollowUpRequest& request) { opened << request; });
        LisErrores screen;
        screen.Alumno = 2;
        screen.Curso = 1;
        screen.Leccion = 2;
        screen.Iniciar();
        QVERIFY(screen.cmdGrafica->isEnabled());
        QTest::mouseClick(screen.cmdGrafica, Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        // The request names student 1 although Alumno was set to 2 above, so it does not simply
        // repeat that value. Course and lesson are those on show.
        QCOMPARE(opened[0].values, (QList<QPair<QString, QVariant>>{{"Alumno", 1}, {"Curso", 1}, {"Leccion", 2}}));
        QCOMPARE(opened[0].disabledButtons, QStringList{"cmdDatos"});
    }

    void menuAndGridOpenersHandTheirValues()
    {
        StatisticsFixture f;
        f.result(1, 5, 1, 1, "00:01:00", 10, 2);
        bool shown = false;
        // With no hook the dialog really runs modally, and open() below returns only when it is
        // closed. The checks therefore sit in a timer that fires inside the dialog's own event
        // loop.
        ListingScreen::setDialogHook({});
        // The registry's own opener: the values land in the screen, a disabled chart button stays so.
        QTimer::singleShot(0, [&shown] {
            // Declared ahead of the checks, because a failed one leaves the lambda before cmdSalir
            // is clicked.
            const ModalsEndedOnFailure ending;
            auto* screen = qobject_cast<LisErrores*>(QApplication::activeModalWidget());
            QVERIFY(screen);
            QCOMPARE(screen->Curso, 5);
            QCOMPARE(screen->Leccion, 1);
            QCOMPARE(screen->lbAlumno->text(), QStringLiteral(" 1 - Ana Puig"));
            // An opener for the chart is installed below before the dialog opens, so only the
            // request's disabledButtons can have switched this button off.
            QVERIFY(!screen->cmdGrafica->isEnabled());
            shown = true;
            screen->cmdSalir->click();
        });
        FollowUpScreens::install(QStringLiteral("GrafErrores"), [](const FollowUpRequest&) {});
        FollowUpRequest request;
        request.screen = QStringLiteral("LisErrores");
        request.values = {{"Curso", 5}, {"Leccion", 1}, {"Alumno", 1}};
        request.disabledButtons = {QStringLiteral("cmdGrafica")};
        FollowUpScreens::open(request);
        // Set after the last check in the dialog, so it also shows that the lambda ran through to
        // its end.
        QVERIFY(shown);
    }

    void catalanAndEnglishCaptions_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("totals");
        QTest::addColumn<QString>("title");
        // Catalan and Spanish share the words of the totals row; the report's title tells them
        // apart.
        QTest::newRow("Catalan") << 1 << "SUMA TOTAL" << "ERRORS PER LLIÇÓ";
        QTest::newRow("English") << 2 << "TOTAL" << "ERRORS PER LESSON";
    }

    void catalanAndEnglishCaptions()
    {
        QFETCH(int, language);
        StatisticsFixture f(language);
        f.result(1, 1, 1, 1, "00:01:00", 10, 2);
        LisErrores screen;
        screen.Alumno = 1;
        screen.Iniciar();
        QTEST(Llegir_Cela(screen.grEjercicios, 1, 2), "totals");
        QCOMPARE(screen.headings().at(3), f.idioma.frmErrLec()->Menique());
        // Columns 3 and 12 are the little fingers of the two hands and carry the same caption.
        QCOMPARE(screen.headings().at(12), f.idioma.frmErrLec()->Menique());
        std::shared_ptr<Report> report = screen.Construir_report();
        QTEST(report->controlCaption("Cabecera", "Etiqueta1"), "title");
        QCOMPARE(report->controlCaption("Cabecera", "lbIzquierda"), f.idioma.frmErrLec()->Mano_Izquierda());
        QCOMPARE(report->controlCaption("Cabecera", "lbCodEjer"), QStringLiteral("Nº. Ejer."));
        QCOMPARE(report->controlCaption("Cabecera", "lbCurso"), f.idioma.Curso().trimmed().toUpper());
    }

    void printout()
    {
        StatisticsFixture f;
        for (int e = 1; e <= 3; ++e) {
            f.exercise(1, 2, e);
            // All errors go to the first finger, so the totals 1 + 2 + 3 = 6 appear both under the
            // errors and under that finger.
            f.result(1, 1, 2, e, "00:01:00", 10, e, {e});
        }
        LisErrores screen;
        screen.Alumno = 1;
        screen.Curso = 1;
        screen.Leccion = 2;
        screen.Iniciar();
        Recordset print = screen.printRecordset();
        const QStringList records = recordRows(print);
        QCOMPARE(records.size(), 4);
        QVERIFY(records.last().startsWith(QStringLiteral("***|SUMA TOTAL| 6| 6|")));

        std::shared_ptr<Report> report = screen.Construir_report();
        QCOMPARE(report->controlCaption("Cabecera", "Etiqueta1"), QStringLiteral("LISTADO DE ERRORES POR LECCIÓN"));
        QCOMPARE(report->controlCaption("Cabecera", "txtAlumno"), QStringLiteral("1 - Ana Puig"));
        QCOMPARE(report->controlCaption("Cabecera", "txtCurso"), QStringLiteral("1 - APRENDIZAJE"));
        QCOMPARE(report->controlCaption("Cabecera", "txtLeccion"), QStringLiteral("2 - FILA SUPERIOR"));
        report->setDataSource(print);
        QCOMPARE(report->records().rows.size(), 4);
        // Record 3 is the totals, after the three exercises at 0 to 2; a zero there keeps the
        // leading space of the totals.
        QCOMPARE(report->records().value(3, QStringLiteral("menique_dret")), QStringLiteral(" 0"));

        nAlumnoActual = 2; // the document names the current user
        clsWord writer;
        screen.Report_To_Word(writer, print);
        const word::Document& document = writer.document();
        QVERIFY(document.landscape);
        const word::Table* grid = lastTable(document);
        QVERIFY(grid);
        // Heading, three exercises and totals: the Word table has one row more than the recordset
        // has records.
        QCOMPARE(grid->rows.size(), 5);
        QCOMPARE(tableRow(*grid, 0).first(), QStringLiteral("EJER."));
        QCOMPARE(tableRow(*grid, 4).first(), QStringLiteral("***"));
        QVERIFY(grid->rows.last().cells[1].paragraphs.first().runs.first().format.bold);
        QVERIFY(!grid->rows[1].cells[1].paragraphs.first().runs.first().format.bold);
        QStringList texts;
        // The texts of all tables in the body are gathered, so the search does not depend on which
        // table holds the name. The lesson keeps its small letters here, while the report prints
        // it in capitals.
        for (const word::Block& block : document.body)
            if (block.table)
                for (int r = 0; r < block.table->rows.size(); ++r)
                    texts << tableRow(*block.table, r).join(QLatin1Char('|'));
        QVERIFY(texts.join('\n').contains(QStringLiteral("Joan d'Arc")));
        QVERIFY(texts.join('\n').contains(QStringLiteral("2 - Fila superior")));
    }
};

QTEST_MAIN(TestLisErrores)
#include "test_lis_errores.moc"
