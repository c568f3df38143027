/*
 * Drives the listings of courses, lessons and exercises against the fixture database and checks
 * that what is printed matches what the grid shows. The screens are filled by Iniciar or
 * Llistat_Cursos and refilled through their combo boxes or check box, after which the tests
 * compare the grid text with printRecordset(), the report, the Word document or an exported text
 * file. Every test creates its ReportsFixture before a screen, because the fixture opens the
 * database and sets the global pointers the screens read, and being declared first it is also
 * destroyed last.
 */
#include "ReportsFixture.h"
#include "support/ModalWait.h"

#include "app/MenuActionsScreens.h"
#include "reports/LisCursos.h"
#include "reports/LisEjercicios.h"
#include "reports/LisLecciones.h"
#include "reports/Report.h"
#include "reports/clsWord.h"
#include "widgets/ScreenHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTimer>

namespace {

// True only if every cell of the row exists and is bold; a cell without an item counts as not
// bold, so a row that was not filled fails.
bool rowBold(QTableWidget* grid, int row)
{
    for (int c = 0; c < grid->columnCount(); ++c)
        if (!grid->item(row, c) || !grid->item(row, c)->font().bold())
            return false;
    return true;
}

} // namespace

class TestCourseListings : public QObject
{
    Q_OBJECT

private slots:
    // The plain course list, one row per course. The counts are compared with their leading space,
    // and the fourth row read is a blank one, which shows where the filling stops.
    void coursesWithTheirStudentCounts()
    {
        ReportsFixture f;
        LisCursos listing;
        listing.Llistat_Cursos();
        QVERIFY(!listing.chAlumnos->isChecked());
        QCOMPARE(gridRows(listing.grCursos, 4),
                 QStringList({"1|Aprendizaje| 2", "2|Alfanumérico| 0", "5|Curso propio| 0", "||"}));
        // filledRows() leaves out the heading in row 0 and the blank rows below, whereas
        // rowCount() includes both: 3 against 22 here.
        QCOMPARE(listing.filledRows(), 3);
        QCOMPARE(listing.grCursos->rowCount(), 22);
        Recordset print = listing.printRecordset();
        QCOMPARE(print.FieldNames(), QStringList({"CURSO", "NOM_CURS", "ALUMNOS"}));
        // The print recordset carries the filled rows only, with the same text as the grid.
        QCOMPARE(recordRows(print), gridRows(listing.grCursos, 3));
    }

    // With the box ticked each course is followed by its students and a total. Courses 2 and 5
    // have no students and get no total row, so the count is 1 + 2 + 1 for the first course plus
    // one each for the others, 6 in all.
    void coursesWithTheirStudents()
    {
        ReportsFixture f;
        LisCursos listing;
        listing.Llistat_Cursos();
        listing.chAlumnos->setChecked(true);
        QCOMPARE(gridRows(listing.grCursos, 7),
                 QStringList({"1|APRENDIZAJE|", "|Ana Puig|", "|Joan d'Arc|", "|TOTAL DE ALUMNOS| 2", "2|ALFANUMÉRICO|",
                              "5|CURSO PROPIO|", "||"}));
        QCOMPARE(listing.filledRows(), 6);
        QVERIFY(rowBold(listing.grCursos, 1));
        QVERIFY(!rowBold(listing.grCursos, 2));
        QVERIFY(rowBold(listing.grCursos, 4));
        // Filling leaves the current cell on the last filled row and the last column. The lesson
        // button depends on this: pressed right away, it complains about the column.
        QCOMPARE(listing.grCursos->currentRow(), 6);
        QCOMPARE(listing.grCursos->currentColumn(), 2);
        Recordset print = listing.printRecordset();
        QCOMPARE(recordRows(print), gridRows(listing.grCursos, 6));

        // Clearing the box refills the grid in its short form, without another call to
        // Llistat_Cursos.
        listing.chAlumnos->setChecked(false);
        QCOMPARE(listing.filledRows(), 3);
    }

    // Row -1 means that the current cell stays where the listing put it. In "open N" the number is
    // the course code and not the grid row: row 3 of the short list opens course 5.
    void lessonButton_data()
    {
        QTest::addColumn<bool>("students");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("expected");
        // The carriage return is part of the message and is compared with it.
        const QString column0 = QStringLiteral("Para poder ver las lecciones del curso \rdebe situarse en la primera columna");
        const QString none = QStringLiteral("No se ha seleccionado ningún curso");
        QTest::newRow("course row, name column") << false << 1 << 1 << column0;
        QTest::newRow("course row, count column") << false << 2 << 2 << column0;
        QTest::newRow("first course") << false << 1 << 0 << "open 1";
        QTest::newRow("third course") << false << 3 << 0 << "open 5";
        QTest::newRow("blank row") << false << 10 << 0 << none;
        QTest::newRow("as the student listing leaves it") << true << -1 << -1 << column0;
        QTest::newRow("student row") << true << 2 << 0 << none;
        QTest::newRow("total row") << true << 4 << 0 << none;
        // Row 5 because course 1, its two students and its total take rows 1 to 4.
        QTest::newRow("course row with students") << true << 5 << 0 << "open 2";
    }

    void lessonButton()
    {
        QFETCH(bool, students);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, expected);
        ReportsFixture f;
        LisCursos listing;
        listing.Llistat_Cursos();
        listing.chAlumnos->setChecked(students);
        if (row >= 0)
            listing.grCursos->setCurrentCell(row, column);
        QString opened;
        // Registered before the click, since the click runs the modal lesson screen and does not
        // return until that is closed. The callback notes which course was preselected and rejects
        // the screen, without which the test would hang.
        whenModalShown([&opened] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* lessons = qobject_cast<LisLecciones*>(w); lessons && lessons->isVisible()) {
                    opened = QStringLiteral("open ") + lessons->cmbCursos->currentData().toString();
                    lessons->reject();
                }
        });
        listing.cmdLeccion->click();
        if (expected.startsWith(QStringLiteral("open"))) {
            QCOMPARE(opened, expected);
            QVERIFY(f.messages.shown.isEmpty());
        } else {
            // When no course can be taken from the current cell, no lesson screen may appear and
            // exactly one message is shown.
            QVERIFY(opened.isEmpty());
            QCOMPARE(f.messages.shown.size(), 1);
            QCOMPARE(f.messages.shown[0].text, expected);
            QCOMPARE(f.messages.shown[0].style, 16);
            QCOMPARE(f.messages.shown[0].title, QStringLiteral("Listado de cursos"));
        }
    }

    // Code 0 and a code that does not exist both fall back to the first course. The total row is
    // present even when there are no lessons, and then shows 0.
    void lessonsOfACourse_data()
    {
        QTest::addColumn<int>("curso");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("from the menu: the first course") << 0
            << QStringList({"1|Fila dominante| 2", "2|Fila superior| 1", "|TOTAL DE EJERCICIOS| 3"});
        QTest::newRow("unknown course") << 9
            << QStringList({"1|Fila dominante| 2", "2|Fila superior| 1", "|TOTAL DE EJERCICIOS| 3"});
        QTest::newRow("course without lessons") << 2 << QStringList({"|TOTAL DE EJERCICIOS| 0"});
        QTest::newRow("teacher's course") << 5 << QStringList({"1|Repaso| 1", "|TOTAL DE EJERCICIOS| 1"});
    }

    void lessonsOfACourse()
    {
        QFETCH(int, curso);
        QFETCH(QStringList, rows);
        ReportsFixture f;
        f.exec(QStringLiteral("INSERT INTO LECCIONES (Curso, codigo, Nombre) VALUES (5, 2, 'Sin ejercicios')"));
        // The lesson added above has no exercises and must still be listed, between "Repaso" and
        // the total, with a count of 0 that leaves the total at 1. The other courses are not
        // touched by it.
        if (curso == 5)
            rows.insert(1, QStringLiteral("2|Sin ejercicios| 0"));
        LisLecciones listing;
        // The course has to be set before Iniciar, which does the filling.
        listing.setCurso(curso);
        listing.Iniciar();
        QCOMPARE(listing.filledRows(), rows.size());
        QCOMPARE(gridRows(listing.grLecciones, rows.size()), rows);
        // The grid keeps 19 rows however few are filled; manyLessons covers the growth beyond
        // that.
        QCOMPARE(listing.grLecciones->rowCount(), 19);
        // With the heading in row 0, the number of filled rows is also the index of the last one,
        // the bold total.
        QVERIFY(rowBold(listing.grLecciones, int(rows.size())));
        // The width is defined in twips, so the expected pixels are worked out from the resolution
        // of the screen the test runs on.
        QCOMPARE(listing.grLecciones->columnWidth(1), twipsToPixels(6975, listing.logicalDpiX()));
        Recordset print = listing.printRecordset();
        QCOMPARE(print.FieldNames(), QStringList({"LECCION", "NOM_LEC", "EJERCICIOS"}));
        QCOMPARE(recordRows(print), rows);
    }

    // Both sides of the limit where the name column gets narrower. The grid needs a heading and a
    // total besides the lessons: 18 + 2 = 20 rows keep the width of 6975 twips, 19 + 2 = 21 rows
    // reduce it to 6700.
    void manyLessons_data()
    {
        QTest::addColumn<int>("lessons");
        QTest::addColumn<int>("gridRows");
        QTest::addColumn<int>("widthTwips");
        QTest::newRow("eighteen") << 18 << 20 << 6975;
        QTest::newRow("nineteen") << 19 << 21 << 6700;
    }

    void manyLessons()
    {
        QFETCH(int, lessons);
        QFETCH(int, gridRows);
        QFETCH(int, widthTwips);
        ReportsFixture f;
        f.exec(QStringLiteral("INSERT INTO CURSOS (Curso, Nombre, tipo) VALUES (7, 'Largo', 1)"));
        for (int l = 1; l <= lessons; ++l)
            f.exec(QStringLiteral("INSERT INTO LECCIONES (Curso, codigo, Nombre) VALUES (7, ?, ?)"), {l, QStringLiteral("L%1").arg(l)});
        LisLecciones listing;
        listing.setCurso(7);
        listing.Iniciar();
        QCOMPARE(listing.grLecciones->rowCount(), gridRows);
        // One more than the lessons, for the total row; the heading is not counted.
        QCOMPARE(listing.filledRows(), lessons + 1);
        QCOMPARE(listing.grLecciones->columnWidth(1), twipsToPixels(widthTwips, listing.logicalDpiX()));
        QCOMPARE(listing.printRecordset().RecordCount(), lessons + 1);
    }

    // Choosing another course in the combo box must refill the grid and also reach the report and
    // the Word document, which are built afterwards. Index 2 is the third course, code 5.
    void anotherCourseIsReadAgain()
    {
        ReportsFixture f;
        LisLecciones listing;
        listing.Iniciar();
        listing.cmbCursos->setCurrentIndex(2);
        QCOMPARE(gridRows(listing.grLecciones, 2), QStringList({"1|Repaso| 1", "|TOTAL DE EJERCICIOS| 1"}));
        auto report = listing.Construir_report();
        QCOMPARE(report->controlCaption(QStringLiteral("Cabecera"), QStringLiteral("txtCurso")), QStringLiteral("CURSO PROPIO"));
        // The trailing space belongs to the expected caption.
        QCOMPARE(report->controlCaption(QStringLiteral("Pie"), QStringLiteral("txtAcademia")), QStringLiteral("ACADEMIA SOL "));
        const ListingDocument document = listing.wordDocument();
        QCOMPARE(document.title, QStringLiteral("LISTADO DE LECCIONES"));
        // The last heading line is empty on purpose in the comparison, so dropping it would fail
        // the test.
        QCOMPARE(document.headingLines, QStringList({"CURSO: CURSO PROPIO", ""}));
        QVERIFY(document.lUltima_Fila_Negreta);
    }

    // Writes the listing through a real clsWord and examines the document in memory, without
    // saving a file.
    void lessonListingAsAWordDocument()
    {
        ReportsFixture f;
        LisLecciones listing;
        listing.Iniciar();
        listing.cmbCursos->setCurrentIndex(2);
        Recordset print = listing.printRecordset();
        clsWord writer;
        listing.Report_To_Word(writer, print);
        const word::Document& document = writer.document();
        QVERIFY(!document.landscape);
        QStringList paragraphs;
        // A block holds either a paragraph or a table. The loop keeps the last table it meets,
        // which is the listing, because the title is in a table of its own that comes earlier.
        const word::Table* grid = nullptr;
        for (const word::Block& block : document.body) {
            if (block.paragraph)
                paragraphs.append(block.paragraph->text());
            else
                grid = block.table.get();
        }
        QVERIFY(paragraphs.contains(QStringLiteral("CURSO: CURSO PROPIO")));
        QVERIFY(grid);
        QCOMPARE(grid->rows.size(), 3); // heading, one lesson, the bold total row
        // The total row has no lesson code, so its label is in the second column, index 1.
        const word::Paragraph& total = grid->rows.last().cells[1].paragraphs.first();
        QCOMPARE(total.text(), QStringLiteral("TOTAL DE EJERCICIOS"));
        QVERIFY(total.runs.first().format.bold);
        QVERIFY(!grid->rows[1].cells[1].paragraphs.first().runs.first().format.bold);
        // table() counts from 1, so this is the title table and not the listing.
        QCOMPARE(document.table(1)->rows.first().cells.first().paragraphs.first().text(),
                 QStringLiteral("LISTADO DE LECCIONES"));
    }

    // Course and lesson are chosen in two linked combo boxes that show names in capitals, while
    // the grid keeps the spelling of the database.
    void exercisesOfALesson()
    {
        ReportsFixture f;
        LisEjercicios listing;
        listing.Iniciar();
        QCOMPARE(listing.cmbCursos->currentText(), QStringLiteral("APRENDIZAJE"));
        QCOMPARE(listing.cmbLeccion->currentText(), QStringLiteral("FILA DOMINANTE"));
        QCOMPARE(gridRows(listing.grEjer, 3), QStringList({"1|asdf|00:02:00", "2|asdf jklñ|00:02:00", "||"}));
        QCOMPARE(listing.filledRows(), 2);
        QCOMPARE(listing.grEjer->rowCount(), 21);
        Recordset print = listing.printRecordset();
        QCOMPARE(print.FieldNames(), QStringList({"EJERCICIO", "NOM_EJER", "TIEMPO"}));
        QCOMPARE(recordRows(print), gridRows(listing.grEjer, 2));

        // A course without lessons empties the list and the grid.
        listing.cmbCursos->setCurrentIndex(1);
        QCOMPARE(listing.cmbLeccion->count(), 0);
        QCOMPARE(listing.filledRows(), 0);
        QCOMPARE(listing.grEjer->rowCount(), 21);
        QCOMPARE(gridRows(listing.grEjer, 1), QStringList({"||"}));
        QCOMPARE(listing.printRecordset().RecordCount(), 0);

        // Coming from a course without lessons, the list of lessons is filled again and its first
        // entry selected, which in turn fills the grid.
        listing.cmbCursos->setCurrentIndex(2);
        QCOMPARE(listing.cmbLeccion->currentText(), QStringLiteral("REPASO"));
        QCOMPARE(gridRows(listing.grEjer, 1), QStringList({"1|Repaso 1|00:01:00"}));
        auto report = listing.Construir_report();
        QCOMPARE(report->controlCaption(QStringLiteral("Cabecera"), QStringLiteral("txtLeccion")), QStringLiteral("REPASO"));
        // The lesson line has no space after its colon, unlike the course line; the comparison is
        // exact.
        QCOMPARE(listing.wordDocument().headingLines, QStringList({"CURSO: CURSO PROPIO", "LECCIÓN:REPASO", ""}));
    }

    // Course 5 is given a lesson 2 as well, so that a lookup by lesson code alone would select it
    // there. It must start at its first lesson instead, and going back to course 1 must find
    // lesson 2 again.
    void theGivenLessonOnlyInTheGivenCourse()
    {
        ReportsFixture f;
        f.exec(QStringLiteral("INSERT INTO LECCIONES (Curso, codigo, Nombre) VALUES (5, 2, 'Otra')"));
        LisEjercicios listing;
        listing.setCurso(1);
        listing.setLeccion(2);
        listing.Iniciar();
        QCOMPARE(listing.cmbLeccion->currentText(), QStringLiteral("FILA SUPERIOR"));
        QCOMPARE(gridRows(listing.grEjer, 1), QStringList({"1|qwer|00:03:00"}));
        listing.cmbCursos->setCurrentIndex(2);
        QCOMPARE(listing.cmbLeccion->currentIndex(), 0);
        listing.cmbCursos->setCurrentIndex(0);
        QCOMPARE(listing.cmbLeccion->currentText(), QStringLiteral("FILA SUPERIOR"));
    }

    // Prints through the output dialog to a text file. The option number 2 is the first with a
    // file box, so printThroughDialog types the name into txtFile[0].
    void printedRowsAreTheFilledRows()
    {
        ReportsFixture f;
        LisLecciones listing;
        listing.Iniciar();
        const QString file = QDir(f.dir.path()).filePath(QStringLiteral("lecciones.TXT"));
        printThroughDialog(listing, 2, file);
        const QString text = readText(file);
        QVERIFY2(text.contains(QStringLiteral("Curso: APRENDIZAJE")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("TOTAL DE EJERCICIOS")));
        // The two lessons of the first course are the only rows containing "Fila ", so a count of
        // 2 shows that each was printed once.
        QCOMPARE(text.count(QStringLiteral("Fila ")), 2);
        QVERIFY(f.messages.shown.isEmpty());
    }

    // Checks only that the three names are registered with ProgramScreens; no screen is opened and
    // no database is needed.
    void theMenuItemsOpenThem()
    {
        ProgramScreens screens(nullptr, {});
        QVERIFY(screens.exists(QStringLiteral("LisCursos")));
        QVERIFY(screens.exists(QStringLiteral("LisLecciones")));
        QVERIFY(screens.exists(QStringLiteral("LisEjercicios")));
    }
};

QTEST_MAIN(TestCourseListings)
#include "test_course_listings.moc"
