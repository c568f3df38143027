/*
 * Checks the screen that follows a student through the exercises of one lesson, with times,
 * errors, keystrokes and speeds, and a totals row that carries the lesson's name. The tests set no
 * student on the screen: it takes the current one and that student's current lesson, so
 * nAlumnoActual and the stored results must be ready before Iniciar. The totals are worked out
 * again from counts and times, while an exercise's row shows its stored rates. From the grid the
 * rows go on to the print recordset, the report and the Word document, and the buttons pass
 * course, lesson and student to other screens.
 */
#include "StatisticsFixture.h"

#include "reports/Report.h"
#include "reports/clsWord.h"
#include "statistics/SeguiEjer.h"
#include "widgets/GridHelpers.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

namespace {

// Fills the screen from the database as it stands at this moment, so results stored later would
// not show. The pointer returned is the caller's own object and passes no ownership.
SeguiEjer* opened(SeguiEjer& screen)
{
    screen.Iniciar();
    return &screen;
}

} // namespace

class TestSeguiEjer : public QObject
{
    Q_OBJECT

private slots:
    // Puts back the process-wide locale that totalsFromStoredCounts changes, even when a check
    // there fails.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void totalsFromStoredCounts_data()
    {
        QTest::addColumn<QString>("locale");
        // Expected totals: 100 + 300 keystrokes in 60 + 120 s give 400 / 3 = 133,33 gross; less 20
        // errors, 380 / 3 = 126,67 net; 20 of 400 is 5,00 %. Averaging the stored rates would give
        // other figures.
        QTest::addColumn<QStringList>("rows");
        // The Spanish program's figures whatever the machine's locale.
        QTest::newRow("C") << "C"
                           << QStringList{" 1|asdf|00:02:00|00:01:00|5|99,00|100|1,50|2,50",
                                          " 2|asdf jklñ|00:02:00|00:02:00|15|0,00|300|0,00|0,00",
                                          "***|FILA DOMINANTE||00:03:00|20|5,00|400|133,33|126,67"};
        QTest::newRow("es_ES") << "es_ES"
                               << QStringList{" 1|asdf|00:02:00|00:01:00|5|99,00|100|1,50|2,50",
                                              " 2|asdf jklñ|00:02:00|00:02:00|15|0,00|300|0,00|0,00",
                                              "***|FILA DOMINANTE||00:03:00|20|5,00|400|133,33|126,67"};
    }

    void totalsFromStoredCounts()
    {
        QFETCH(QString, locale);
        StatisticsFixture f;
        // The stored rates are nonsense on purpose: the totals come from the counts and times.
        f.result(1, 1, 1, 1, "00:01:00", 100, 5, {}, 1.5, 2.5, 99);
        f.result(1, 1, 1, 2, "00:02:00", 300, 15);
        // The same exercise done by another student, which must not enter the sums.
        f.result(2, 1, 1, 1, "00:02:00", 300, 15);
        // Set before the screen is built, so that both building and filling it run under the
        // foreign locale.
        QLocale::setDefault(QLocale(locale));
        SeguiEjer screen;
        opened(screen);
        QTEST(gridRows(screen.grEjercicios, 3), "rows");
        QCOMPARE(screen.filledRows(), 3);
        QCOMPARE(screen.grEjercicios->rowCount(), 19);
        QVERIFY(rowBold(screen.grEjercicios, 3));
        QVERIFY(!rowBold(screen.grEjercicios, 2));
        QCOMPARE(screen.lbAlumno->text(), QStringLiteral(" 1 - Ana Puig"));
    }

    void fills_data()
    {
        QTest::addColumn<QStringList>("results"); // exercise:time:keys:errors
        QTest::addColumn<QString>("totals");
        QTest::addColumn<int>("filled");
        QTest::addColumn<int>("rows");
        QTest::newRow("none") << QStringList{} << QString() << 0 << 19;
        // 50 keystrokes in half a minute are 100 a minute; without the 5 errors 45 remain, 90 a
        // minute; 5 of 50 is 10 %.
        QTest::newRow("one") << QStringList{"1:00:00:30:50:5"} << "***|FILA DOMINANTE||00:00:30|5|10,00|50|100,00|90,00"
                             << 2 << 19;
        // No time means no speed, 0,00, while the coefficient is still worked out.
        QTest::newRow("zero time") << QStringList{"1:00:00:00:50:5"}
                                   << "***|FILA DOMINANTE||00:00:00|5|10,00|50|0,00|0,00" << 2 << 19;
        QTest::newRow("no keystrokes") << QStringList{"1:00:01:00:0:0"}
                                       << "***|FILA DOMINANTE||00:01:00|0|0,00|0|0,00|0,00" << 2 << 19;
        // Stored out of order to show that the grid sorts by exercise. The result of 99 has no
        // exercise behind it and is left out, so 180 keystrokes in 3 minutes remain, 60 a minute.
        QTest::newRow("1, 2 and 4; 3 not stored, 99 deleted")
            << QStringList{"4:00:01:00:60:0", "2:00:01:00:60:0", "1:00:01:00:60:0", "99:00:01:00:60:0"}
            << "***|FILA DOMINANTE||00:03:00|0|0,00|180|60,00|60,00" << 4 << 19;
        QStringList many;
        for (int e = 1; e <= 17; ++e)
            many << QStringLiteral("%1:00:01:00:10:0").arg(e);
        // Heading, 17 exercises and totals fill the minimum of 19 rows exactly.
        QTest::newRow("seventeen") << many << "***|FILA DOMINANTE||00:17:00|0|0,00|170|10,00|10,00" << 18 << 19;
        // An exercise of 25 hours takes the sum to 25:17:00: hours run on past 24 instead of
        // starting again at 0. 90170 keystrokes in 1517 minutes are 59,44 a minute.
        many << QStringLiteral("18:25:00:00:90000:0");
        QTest::newRow("eighteen, past a day") << many << "***|FILA DOMINANTE||25:17:00|0|0,00|90.170|59,44|59,44"
                                              << 19 << 20;
    }

    void fills()
    {
        QFETCH(QStringList, results);
        StatisticsFixture f;
        for (const QString& r : results) {
            // The time has colons of its own, so a result splits into six parts, and parts 1 to 3
            // are joined again for the time.
            const QStringList p = r.split(':');
            const int exercise = p[0].toInt();
            // Exercise 99 gets a result but no exercise, as if it had been deleted after it was
            // done.
            if (exercise != 99)
                f.exercise(1, 1, exercise, exercise > 2 ? QString() : (exercise == 1 ? "asdf" : "asdf jklñ"));
            f.result(1, 1, 1, exercise, p[1] + ':' + p[2] + ':' + p[3], p[4].toInt(), p[5].toInt());
        }
        SeguiEjer screen;
        opened(screen);
        QTEST(screen.filledRows(), "filled");
        QTEST(screen.grEjercicios->rowCount(), "rows");
        QFETCH(QString, totals);
        if (!totals.isEmpty()) {
            QCOMPARE(gridRows(screen.grEjercicios, screen.filledRows()).last(), totals);
            QVERIFY(rowBold(screen.grEjercicios, screen.filledRows()));
        } else {
            // With nothing stored even the first row below the heading is blank: nine empty cells,
            // no totals.
            QCOMPARE(gridRows(screen.grEjercicios, 1), QStringList{"||||||||"});
        }
        // Exercise 3 leaves no gap: 4 moves up to the third row.
        if (QByteArray(QTest::currentDataTag()).startsWith("1, 2 and 4"))
            QCOMPARE(Llegir_Cela(screen.grEjercicios, 0, 3), QStringLiteral(" 4"));
        QCOMPARE(screen.printRecordset().RecordCount(), screen.filledRows());
    }

    void anotherCourseShowsItsFirstLesson()
    {
        StatisticsFixture f;
        // The result lies in course 5 while the screen opens on course 1, so it shows only after
        // the course is changed.
        f.result(1, 5, 1, 1, "00:01:00", 60, 0);
        SeguiEjer screen;
        opened(screen);
        QCOMPARE(screen.lstLecciones->currentRow(), 0);
        QCOMPARE(screen.cmbCursos->currentText(), QStringLiteral("APRENDIZAJE"));
        screen.cmbCursos->setCurrentIndex(2);
        QCOMPARE(screen.lstLecciones->currentItem()->text(), QStringLiteral("REPASO"));
        QCOMPARE(Llegir_Cela(screen.grEjercicios, 1, 1), QStringLiteral("Repaso 1"));
        // A list can be left without a current row; the screen has to bear the change to -1.
        screen.lstLecciones->setCurrentRow(-1);
        // Joan's current lesson is the second of course 1.
        nAlumnoActual = 2;
        SeguiEjer joan;
        opened(joan);
        QCOMPARE(joan.lstLecciones->currentRow(), 1);
    }

    void buttonsHandTheirValues()
    {
        StatisticsFixture f;
        {
            // Iniciar is not called here: the buttons already have their state when the screen is
            // built.
            SeguiEjer bare;
            QVERIFY(bare.cmdDedos->isEnabled());
            QVERIFY(bare.cmdFilas->isEnabled());
            QVERIFY(bare.cmdLetras->isEnabled());
            QVERIFY(bare.cmdGrafica->isEnabled());  // the evolution charts are this folder's own
        }
        // An empty opener takes the chart out of the registry, and a screen built afterwards has
        // its button disabled.
        FollowUpScreens::install(QStringLiteral("EvolucionGraf"), {});
        {
            SeguiEjer waiting;
            QVERIFY(!waiting.cmdGrafica->isEnabled());
        }
        QList<FollowUpRequest> requests;
        // All four openers write to one list, so the order of the requests is the order of the
        // clicks below.
        for (const char* screen : {"LisErrores", "errFilas", "ErrLetras", "EvolucionGraf"})
            FollowUpScreens::install(QLatin1String(screen),
                                     [&requests](const FollowUpRequest& request) { requests << request; });
        nAlumnoActual = 2;
        SeguiEjer screen;
        opened(screen);
        for (QPushButton* b : {screen.cmdDedos, screen.cmdFilas, screen.cmdLetras, screen.cmdGrafica})
            QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(requests.size(), 4);
        // Flattens a request to one line: the screen, the values in the order they were handed
        // over, then the boxes to tick. The comparisons below therefore check the order of the
        // values too.
        auto describe = [](const FollowUpRequest& r) {
            QStringList parts{r.screen};
            for (const auto& v : r.values)
                parts << v.first + '=' + v.second.toString();
            return (parts + r.tickedBoxes).join(' ');
        };
        QCOMPARE(describe(requests[0]), QStringLiteral("LisErrores Curso=1 Leccion=2 Alumno=2"));
        QCOMPARE(describe(requests[1]), QStringLiteral("errFilas Alumno=2 Curso=1 Leccion=2"));
        QCOMPARE(describe(requests[2]), QStringLiteral("ErrLetras Alumno=2 Curso=1 Leccion=2"));
        // Only the chart is also asked to tick a box, chComparar.
        QCOMPARE(describe(requests[3]), QStringLiteral("EvolucionGraf Curso=1 Leccion=2 Alumno=2 chComparar"));
    }

    void printout()
    {
        StatisticsFixture f;
        // Exercises 1 and 2 come with the fixture; the third has to be added.
        f.exercise(1, 1, 3);
        for (int e = 1; e <= 3; ++e)
            f.result(1, 1, 1, e, "00:01:00", 100, e);
        SeguiEjer screen;
        opened(screen);
        Recordset print = screen.printRecordset();
        QCOMPARE(print.FieldNames(), QStringList({"EJERCICIO", "NOM_EJER", "T_ESTIMADO", "T_REAL", "ERRORES", "C_ERR",
                                                  "PULSACIONES", "PPM_BRUTAS", "PPM_NETAS"}));
        const QStringList records = recordRows(print);
        QCOMPARE(records.size(), 4);
        // Errors 1 + 2 + 3 = 6 on 300 keystrokes are 2,00 %; in 3 minutes that makes 100,00 gross
        // and 294 / 3 = 98,00 net.
        QCOMPARE(records.last(), QStringLiteral("***|FILA DOMINANTE||00:03:00|6|2,00|300|100,00|98,00"));

        std::shared_ptr<Report> report = screen.Construir_report();
        QCOMPARE(report->controlCaption("Cabecera", "Etiqueta1"), QStringLiteral("SEGUIMIENTO DE EJERCICIOS"));
        QCOMPARE(report->controlCaption("Cabecera", "txtAlumno"), QStringLiteral("1 - Ana Puig"));
        QCOMPARE(report->controlCaption("Cabecera", "txtLeccion"), QStringLiteral("1 - FILA DOMINANTE"));
        QCOMPARE(report->controlCaption("Pie", "txtFecha"), QDate::currentDate().toString("dd/MM/yy"));
        report->setDataSource(print);
        // The report finds the field in small letters although the recordset names it C_ERR;
        // record 3 is the totals.
        QCOMPARE(report->records().value(3, "c_err"), QStringLiteral("2,00"));

        clsWord writer;
        screen.Report_To_Word(writer, print);
        const word::Document& document = writer.document();
        QVERIFY(document.landscape);
        const word::Table* grid = lastTable(document);
        QCOMPARE(grid->rows.size(), 5);
        QCOMPARE(tableRow(*grid, 0),
                 QStringList({"EJER.", "NOMBRE DEL EJERCICIO", "T.ESTIMADO", "T.REAL", "ERRORES", "C. Err.(%)",
                              "PULSACIONES", "PPM BRUTAS", "PPM NETAS"}));
        QVERIFY(grid->rows.last().cells[0].paragraphs.first().runs.first().format.bold);
        // Row 3 is the last exercise: bold belongs to the totals alone.
        QVERIFY(!grid->rows[3].cells[0].paragraphs.first().runs.first().format.bold);
        QCOMPARE(document.table(1)->rows.first().cells.first().paragraphs.first().text(),
                 QStringLiteral("SEGUIMIENTO DE EJERCICIOS"));
        QStringList header;
        for (int r = 0; r < document.table(2)->rows.size(); ++r)
            header << tableRow(*document.table(2), r).join(' ');
        // Word writes course and lesson in small letters, while the report's caption has the
        // lesson in capitals.
        QCOMPARE(header, QStringList({"ALUMNO: 1 - Ana Puig", "CURSO: 1 - Aprendizaje", "LECCION: 1 - Fila dominante"}));
    }

    void catalanScreenAndReport()
    {
        StatisticsFixture f(1);
        f.result(1, 1, 1, 1, "00:01:00", 100, 1);
        SeguiEjer screen;
        opened(screen);
        // The texts belong to the fixture's language object, so the pointer holds only as long as
        // f does.
        const CSeguiEjer* t = f.idioma.frmSeguiEjer();
        QCOMPARE(screen.windowTitle(), t->Caption());
        QCOMPARE(screen.headings().at(3), t->TReal());
        QCOMPARE(screen.cmdDedos->text(), t->BotonErroresDedos());
        std::shared_ptr<Report> report = screen.Construir_report();
        QCOMPARE(report->controlCaption("Cabecera", "Etiqueta1"), QStringLiteral("SEGUIMENT D'EXERCICIS"));
        QCOMPARE(report->controlCaption("Cabecera", "lbLeccion"), f.idioma.Leccion().trimmed().toUpper());
        QCOMPARE(report->controlCaption("Detalle", "Etiqueta8"), t->Puls());
        Recordset print = screen.printRecordset();
        clsWord writer;
        // The writer gets its language separately from the screen, before the document is written.
        writer.setTraduccio(&f.idioma);
        screen.Report_To_Word(writer, print);
        QCOMPARE(tableRow(*lastTable(writer.document()), 0).first(), QStringLiteral("EJER."));
    }
};

QTEST_MAIN(TestSeguiEjer)
#include "test_segui_ejer.moc"
