/*
 * Checks the ErrLetras screen, which adds up a student's errors by letter for one lesson and lays
 * them out three letters to a row, each with its count and its share of the total. Rows go into
 * EJER_LETRAS first; Iniciar then picks the lesson and fills the grid, and the printout, report
 * and Word document follow from it. The total is kept apart from the letters: the grid shows it in
 * a row of its own, the report in a separate control, and the print recordset leaves it out.
 */
#include "StatisticsFixture.h"

#include "reports/Report.h"
#include "reports/clsWord.h"
#include "statistics/ErrLetras.h"
#include "widgets/GridHelpers.h"

#include <QListWidget>
#include <QPushButton>

namespace {

using Stored = QList<QPair<QString, int>>;

// Stores the pairs as they come, for student 1 in course 1, lesson 1. Pairs such as "A" and "a"
// become separate records, so merging them is left to the screen under test.
void letters(StatisticsFixture& f, const QList<QPair<QString, int>>& rows, int ejercicio = 1)
{
    for (const auto& [letter, errors] : rows)
        f.exec(QStringLiteral("INSERT INTO EJER_LETRAS (Alumno, Curso, Leccion, Ejercicio, LETRA, Errores) "
                              "VALUES (1, 1, 1, ?, ?, ?)"),
               {ejercicio, letter, errors});
}

} // namespace

class TestErrLetras : public QObject
{
    Q_OBJECT

private slots:
    // The expected percentages are written with a decimal comma, as in 35,71, so the locale must
    // be Spanish before the screen fills its grid.
    void init()
    {
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // An expected row holds three groups of letter, errors and percentage; unused groups stay
    // blank. _DRET and _ESQ are summed into one entry for the space bar, placed after the letters
    // whatever its count. In the worked example the total is 28, so "a" has 10 / 28 = 35,71 and
    // the space bar 2 + 1 = 3, which is 10,71.
    void grid_data()
    {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<QStringList>("rows");
        using L = QList<QPair<QString, int>>;
        QTest::newRow("worked example")
            << L{{"a", 10}, {"_DRET", 2}, {"e", 7}, {"s", 5}, {"n", 3}, {"_ESQ", 1}}
            << QStringList{"a|10|35,71|e|7|25,00|s|5|17,86", "n|3|10,71|Espacio|3|10,71|||",
                           "*** ERRORES|28|||||||", "||||||||"};
        // Three letters fill the first row, so the space bar opens a second one, last although its
        // 4 errors of 10 are the most.
        QTest::newRow("three letters and the space bar")
            << L{{"a", 3}, {"b", 2}, {"c", 1}, {"_ESQ", 4}}
            << QStringList{"a|3|30,00|b|2|20,00|c|1|10,00", "Espacio|4|40,00||||||", "*** ERRORES|10|||||||",
                           "||||||||"};
        // With neither _DRET nor _ESQ stored there is no space bar entry. The two letters left
        // over after the first row still get a row: "d" has 1 / 8 = 12,50.
        QTest::newRow("two pending letters, no space bar")
            << L{{"a", 3}, {"b", 2}, {"c", 1}, {"d", 1}, {"e", 1}}
            << QStringList{"a|3|37,50|b|2|25,00|c|1|12,50", "d|1|12,50|e|1|12,50|||", "*** ERRORES|8|||||||",
                           "||||||||"};
        QTest::newRow("only the space bar") << L{{"_DRET", 1}, {"_ESQ", 1}}
                                            << QStringList{"Espacio|2|100,00||||||", "*** ERRORES|2|||||||"};
        // "A" and "a" are added together, 2 + 3 = 5 of 10, while the accented letter stays
        // separate and the carriage return is shown as an arrow.
        QTest::newRow("upper and lower case, a line end, accents")
            << L{{"A", 2}, {"a", 3}, {"\r", 4}, {"á", 1}}
            << QStringList{"a|5|50,00|↵|4|40,00|á|1|10,00", "*** ERRORES|10|||||||"};
        // With no errors there is no total row either, and no percentage to work out from a total
        // of 0.
        QTest::newRow("no rows") << L{} << QStringList{"||||||||"};
    }

    void grid()
    {
        QFETCH(Stored, stored);
        StatisticsFixture f;
        // Leaves the pairs of the data row as the sole source of the counts.
        f.exec(QStringLiteral("DELETE FROM EJER_LETRAS"));
        letters(f, stored);
        ErrLetras screen;
        screen.Alumno = 1;
        screen.Iniciar();
        QFETCH(QStringList, rows);
        QCOMPARE(gridRows(screen.grLetras, int(rows.size())), rows);
        QCOMPARE(screen.grLetras->rowCount(), 19);
        QCOMPARE(screen.headings(),
                 QStringList({"Letra ", "Errores", "% ", "Letras", "Errores", "% ", "Letra", "Errores", " %"}));
        // totalsRow gives 0 when there is no total, which is unambiguous because row 0 lies above
        // the filled rows. Unlike errFilas, filledRows counts the letter rows alone: with two of
        // them the total stands in row 3.
        const int totals = screen.totalsRow();
        QCOMPARE(totals, stored.isEmpty() ? 0 : screen.filledRows() + 1);
        if (totals > 0) {
            QVERIFY(screen.grLetras->item(totals, 0)->font().bold());
            QVERIFY(screen.grLetras->item(totals, 1)->font().bold());
            QVERIFY(!screen.grLetras->item(totals, 2)->font().bold());
            // In the grid's own font, as its other rows: not the program's larger default one.
            for (int c : {0, 1})
                QCOMPARE(screen.grLetras->item(totals, c)->font().pointSizeF(), screen.grLetras->font().pointSizeF());
        }
        // The printout: every letter row, never the totals row.
        Recordset print = screen.printRecordset();
        QCOMPARE(print.FieldNames().first(), QStringLiteral("LETRA_1"));
        QCOMPARE(recordRows(print), gridRows(screen.grLetras, screen.filledRows()));
        std::shared_ptr<Report> report = screen.Construir_report();
        // Added up from the input rather than read from the grid, so the report's total is checked
        // independently; it is "0" when nothing is stored.
        qint64 sum = 0;
        for (const auto& s : stored)
            sum += s.second;
        QCOMPARE(report->controlCaption("Resumen", "txtTotal"), QString::number(sum));
    }

    void catalanTotalsAndDocument()
    {
        StatisticsFixture f(1);
        f.exec(QStringLiteral("DELETE FROM EJER_LETRAS"));
        letters(f, {{"a", 1}, {"_ESQ", 1}});
        ErrLetras screen;
        screen.Alumno = 1;
        screen.Iniciar();
        QCOMPARE(gridRows(screen.grLetras, 2), QStringList({"a|1|50,00|Espai|1|50,00|||", "*** ERRORS|2|||||||"}));
        QCOMPARE(screen.headings().at(3), f.idioma.frmErrLetras()->Letra());
        // The grid's heading keeps a trailing space, while the report's caption for the same
        // column, checked below, has none.
        QCOMPARE(screen.headings().at(2), QStringLiteral("% "));
        Recordset print = screen.printRecordset();
        QCOMPARE(print.RecordCount(), 1);
        std::shared_ptr<Report> report = screen.Construir_report();
        QCOMPARE(report->controlCaption("Resumen", "Etiqueta37"), f.idioma.frmErrLetras()->Final());
        QCOMPARE(report->controlCaption("Detalle", "Etiqueta20"), QStringLiteral("%"));
        clsWord writer;
        screen.Report_To_Word(writer, print);
        QVERIFY(!writer.document().landscape);
        const word::Table* grid = lastTable(writer.document());
        // A heading and one letter row: the document has no total row, so its last row must not be
        // bold.
        QCOMPARE(grid->rows.size(), 2);
        QCOMPARE(tableRow(*grid, 0).first(), QStringLiteral("LETRA"));
        QVERIFY(!grid->rows.last().cells[0].paragraphs.first().runs.first().format.bold);
    }

    void startingSelectionAndTwin()
    {
        StatisticsFixture f;
        // Replaces the student whom the fixture logged in; as in the screen's own Alumno, -1 is
        // the teacher, who starts at the first lesson.
        nAlumnoActual = -1;
        {
            ErrLetras teacher;
            teacher.Alumno = -1;
            teacher.Iniciar();
            QCOMPARE(teacher.Curso, 1);
            QCOMPARE(teacher.lstLecciones->currentRow(), 0);
        }
        {
            // A course without lessons: an empty grid, whatever rows carry no lesson.
            f.exec(QStringLiteral("INSERT INTO EJER_LETRAS (Alumno, Curso, Leccion, Ejercicio, LETRA, Errores) "
                                  "VALUES (1, 2, 0, 1, 'a', 1)"));
            // The record just stored has lesson 0, which a search without a selected lesson could
            // match. The chosen course must stay at 2 and the grid blank, without a total.
            ErrLetras empty;
            empty.Alumno = 1;
            empty.Curso = 2;
            empty.Iniciar();
            QCOMPARE(empty.Curso, 2);
            QCOMPARE(empty.lstLecciones->count(), 0);
            QCOMPARE(empty.totalsRow(), 0);
            QCOMPARE(empty.grLetras->rowCount(), 19);
            QCOMPARE(gridRows(empty.grLetras, 1), QStringList{"||||||||"});
        }
        // Student 2 stands in lesson 2, which is row 1 of the list, counted from 0. The same
        // lesson must reach the chart screen's request.
        nAlumnoActual = 2;
        QList<FollowUpRequest> opened;
        FollowUpScreens::install(QStringLiteral("GrafErrLetras"),
                                 [&opened](const FollowUpRequest& request) { opened << request; });
        ErrLetras screen;
        screen.Alumno = 2;
        screen.Iniciar();
        QCOMPARE(screen.lstLecciones->currentRow(), 1);
        QTest::mouseClick(screen.cmdGrafica, Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].values, (QList<QPair<QString, QVariant>>{{"Alumno", 2}, {"Curso", 1}, {"Leccion", 2}}));
        QCOMPARE(opened[0].disabledButtons, QStringList{"cmdDatos"});
    }
};

QTEST_MAIN(TestErrLetras)
#include "test_err_letras.moc"
