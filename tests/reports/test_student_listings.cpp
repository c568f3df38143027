/*
 * Tests the listing of students by class and the ranking by keystrokes per minute, with a brief
 * look at the attendance listing. Most tests make a ReportsFixture, add rows with addSchool(),
 * call Iniciar() on a listing and then work its lists and buttons; the listing fills its grid
 * again on each change, without a further call. The same expected rows are compared with the grid
 * and with the recordset for printing, so the two can't part. Other tests cover captions by
 * language, the files written through the print dialog and the scroll position on opening.
 */
#include "ReportsFixture.h"

#include "app/MenuActionsScreens.h"
#include "reports/LisAlumnos.h"
#include "reports/LisRankingPPM.h"
#include "support/ExportReaders.h"
#include "reports/Report.h"
#include "widgets/GridHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLocale>
#include <QRadioButton>
#include <QScrollBar>

namespace {

// Two classes, a class without a CLASES row (9), a student without a class, students in several
// courses, the teacher's row with a result, and a student without a result at his position.
void addSchool(ReportsFixture& f)
{
    f.exec(QStringLiteral("INSERT INTO CLASES (Clase, Nombre) VALUES (2, 'Segundo B')"));
    // The fixture has two students of its own, Ana and Joan, in class 1. The teacher's row, code
    // 0, is put in that class too, so a listing that forgot to leave him out would show one
    // student more.
    f.exec(QStringLiteral("INSERT INTO ALUMNOS (CODIGO, Nombre, Clase, Curso, Leccion, Ejercicio, Direccion, Poblacion, Telefono) "
                          "VALUES (3, 'Carla Vidal', 2, 5, 1, 1, 'C/ Mayor 3', 'Reus', '977'), "
                          "(4, 'Bruno Sanz', 9, 1, 2, 1, NULL, NULL, NULL), "
                          "(5, 'Dani Nul', NULL, 2, 0, 0, NULL, NULL, NULL), "
                          "(0, 'PROFESOR', 1, 1, 1, 1, NULL, NULL, NULL)"));
    // The teacher's 99 is above every other figure, so he would head the ranking if he weren't
    // left out.
    f.exec(QStringLiteral("INSERT INTO EJER_ALUM (fecha, Alumno, Curso, Leccion, Ejercicio, PPM_BRUTAS, PPM_NETAS, Errores, Coef) "
                          "VALUES ('2026-11-04', 3, 5, 1, 1, 30.5, 25.25, 2, 6.5), "
                          "('2026-11-05', 4, 1, 2, 1, 40, 20, 5, 12.5), "
                          "('2026-11-05', 0, 1, 1, 1, 99, 99, 0, 0)"));
}

// Builds the rows expected for one class: a heading, the students, a total and an empty row, all
// with eight cells and so seven bars. Heading and total stand in the second column, as the first
// is for names.
QStringList studentBlock(const QString& heading, const QStringList& students)
{
    QStringList rows{QStringLiteral("|") + heading + QStringLiteral("||||||")};
    rows += students;
    // The number goes through the listing's own countText(), so these rows don't pin down its
    // form. The totals at the end of the listing, written out in the data rows, do.
    rows += QStringLiteral("|TOTAL ALUMNOS POR CLASE: ") + ListingScreen::countText(students.size()) + QStringLiteral("||||||");
    rows += QStringLiteral("|||||||");
    return rows;
}

// The cells are name, address, postcode, town, telephone, course, lesson and exercise, and a NULL
// shows as an empty cell. Dani, at lesson 0, has no lesson name.
const QString ana = QStringLiteral("Ana Puig|||||Aprendizaje|Fila dominante|1");
const QString joan = QStringLiteral("Joan d'Arc|||||Aprendizaje|Fila superior|1");
const QString carla = QStringLiteral("Carla Vidal|C/ Mayor 3||Reus|977|Curso propio|Repaso|1");
const QString bruno = QStringLiteral("Bruno Sanz|||||Aprendizaje|Fila superior|1");
const QString dani = QStringLiteral("Dani Nul|||||Alfanumérico||0");

void select(QComboBox* list, const QString& text)
{
    // A text that isn't in the list gives -1, which clears the choice. Choosing what is already
    // chosen sends no signal, so the grid then keeps what it has.
    list->setCurrentIndex(list->findText(text));
}

} // namespace

class TestStudentListings : public QObject
{
    Q_OBJECT

private slots:
    void studentsByClass_data()
    {
        QTest::addColumn<QString>("clase");
        QTest::addColumn<QString>("curso");
        QTest::addColumn<QStringList>("rows");
        // Class 9 has no name and Dani has no class at all; both headings come out blank, yet they
        // are two blocks and count as two of the 4 classes. That makes 5 + 4 + 4 + 4 rows and 2
        // totals, 19 in all.
        QTest::newRow("everybody") << "TODAS LAS CLASES" << "TODOS LOS CURSOS"
            << studentBlock("CLASE: PRIMERO A", {ana, joan}) + studentBlock("CLASE: SEGUNDO B", {carla})
                   + studentBlock("CLASE: ", {bruno}) + studentBlock("CLASE: ", {dani})
                   + QStringList({"|TOTAL CLASES:  4||||||", "|TOTAL ALUMNOS:  5||||||"});
        QTest::newRow("one class") << "PRIMERO A" << "TODOS LOS CURSOS"
            << studentBlock("CLASE: PRIMERO A", {ana, joan}) + QStringList({"|TOTAL CLASES:  1||||||", "|TOTAL ALUMNOS:  2||||||"});
        QTest::newRow("one course") << "TODAS LAS CLASES" << "CURSO PROPIO"
            << studentBlock("CLASE: SEGUNDO B", {carla}) + QStringList({"|TOTAL CLASES:  1||||||", "|TOTAL ALUMNOS:  1||||||"});
        // With no student left there are no totals either: the listing is empty.
        QTest::newRow("nobody") << "SEGUNDO B" << "APRENDIZAJE" << QStringList();
    }

    void studentsByClass()
    {
        QFETCH(QString, clase);
        QFETCH(QString, curso);
        QFETCH(QStringList, rows);
        ReportsFixture f;
        addSchool(f);
        LisAlumnos listing;
        listing.Iniciar();
        QCOMPARE(listing.cmbClases->currentText(), QStringLiteral("TODAS LAS CLASES"));
        QCOMPARE(listing.cmbCursos->currentText(), QStringLiteral("TODOS LOS CURSOS"));
        // Iniciar() has already filled the grid, before any choice is made.
        QVERIFY(listing.filledRows() > 0);
        select(listing.cmbClases, clase);
        select(listing.cmbCursos, curso);
        QCOMPARE(gridRows(listing.grAlumnos, listing.filledRows()), rows);
        QCOMPARE(listing.filledRows(), rows.size());
        // The captions take one row, so 29 rows still fit in the 30 the grid has at least; a
        // longer listing gets its rows plus one.
        QCOMPARE(listing.grAlumnos->rowCount(), std::max<int>(30, int(rows.size()) + 1));
        Recordset print = listing.printRecordset();
        QCOMPARE(print.FieldNames(), QStringList({"NOMBRE", "DIRECCION", "C_POSTAL", "POBLACION", "TELEFONO", "CURSO",
                                                  "LECCION", "EJERCICIO"}));
        QCOMPARE(recordRows(print), rows);
        // Row 1 is the heading of the first class and exists only if something was listed.
        if (!rows.isEmpty())
            QVERIFY(listing.grAlumnos->item(1, 1)->font().bold());
    }

    // The listing and the course listing with its students put accented names with their letter.
    void namesInTheAlphabet()
    {
        ReportsFixture f;
        // Takes away the fixture's own students, whose codes would clash with those inserted next.
        f.exec(QStringLiteral("DELETE FROM ALUMNOS WHERE CODIGO>0"));
        f.exec(QStringLiteral("INSERT INTO ALUMNOS (CODIGO, Nombre, Clase, Curso, Leccion, Ejercicio) "
                              "VALUES (1, 'Pedro', 1, 1, 1, 1), (2, 'Ángela', 1, 1, 1, 1), (3, 'antonio', 1, 1, 1, 1), "
                              "(4, 'Ana', 1, 1, 1, 1)"));
        LisAlumnos listing;
        listing.Iniciar();
        QStringList names;
        // Row 0 has the captions and row 1 the class, so the four students are in rows 2 to 5.
        // Llegir_Cela() takes the column before the row.
        for (int r = 2; r <= 5; ++r)
            names << Llegir_Cela(listing.grAlumnos, 0, r);
        // By plain character codes the order would be Ana, Pedro, antonio, Ángela: capitals come
        // first and accented letters last.
        QCOMPARE(names, QStringList({"Ana", "Ángela", "antonio", "Pedro"}));
    }

    void noClassesAtAll()
    {
        ReportsFixture f;
        f.exec(QStringLiteral("DELETE FROM CLASES"));
        LisAlumnos listing;
        listing.Iniciar();
        QCOMPARE(listing.cmbClases->count(), 1);
        QCOMPARE(listing.cmbClases->currentText(), QStringLiteral("TODAS LAS CLASES"));
        // The students' class number finds no name now, but they are still listed, under a blank
        // heading.
        QCOMPARE(gridRows(listing.grAlumnos, 1), QStringList({"|CLASE: ||||||"}));
    }

    void studentReportAndCaptions()
    {
        // Language 2 is English. The captions change with it, but the names of classes come from
        // the database, and the entry for all classes stays TODAS LAS CLASES.
        ReportsFixture f(2);
        addSchool(f);
        LisAlumnos listing;
        listing.Iniciar();
        QCOMPARE(listing.windowTitle(), QStringLiteral("List of students"));
        QCOMPARE(listing.grAlumnos->item(0, 0)->text(), QStringLiteral("Name"));
        QCOMPARE(listing.grAlumnos->item(1, 1)->text(), QStringLiteral("CLASS: PRIMERO A"));
        QCOMPARE(listing.cmbClases->currentText(), QStringLiteral("TODAS LAS CLASES"));
        auto report = listing.Construir_report();
        QCOMPARE(report->controlCaption(QStringLiteral("Cabecera"), QStringLiteral("Etiqueta1")), QStringLiteral("LIST OF STUDENTS"));
        QCOMPARE(report->controlCaption(QStringLiteral("Cabecera"), QStringLiteral("lbClase")), QStringLiteral("CLASS:"));
        QCOMPARE(report->controlCaption(QStringLiteral("Cabecera"), QStringLiteral("txtClase")), QStringLiteral("TODAS LAS CLASES"));
        QCOMPARE(report->controlCaption(QStringLiteral("Detalle"), QStringLiteral("Etiqueta3")), QStringLiteral("Address"));
        // Only the form of the date is checked, as its value changes from day to day.
        const QRegularExpression date(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d$"));
        QVERIFY(date.match(report->controlCaption(QStringLiteral("Pie"), QStringLiteral("txtFecha"))).hasMatch());
        const ListingDocument document = listing.wordDocument();
        QVERIFY(document.landscape);
        // The titles are one string parted by commas, so a caption with a comma in it would upset
        // the count of 8.
        QCOMPARE(document.cTitulos.split(QLatin1Char(',')).size(), 8);

        // The printed report shows four of the eight fields.
        Recordset print = listing.printRecordset();
        report->setDataSource(print);
        // The recordset has all eight fields, but the layout picks its own: the address is printed
        // and the course is not.
        QVERIFY(report->textExport().contains(QStringLiteral("C/ Mayor 3")));
        QVERIFY(!report->textExport().contains(QStringLiteral("Curso propio")));
    }

    void attendanceListingHasItsFilters()
    {
        ReportsFixture f;
        LisControlAsistencia listing;
        listing.Iniciar();
        QCOMPARE(listing.cmbClases->currentText(), QStringLiteral("TODAS LAS CLASES"));
        QCOMPARE(listing.cmbCursos->count(), 4);
        QCOMPARE(listing.grAlumnos->item(0, 1)->text(), QStringLiteral("Dias"));
    }

    void ranking_data()
    {
        QTest::addColumn<QString>("clase");
        QTest::addColumn<QString>("curso");
        QTest::addColumn<bool>("gross");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<QStringList>("rows");
        // These rows hide the ones of the same names above, which belong to the other listing.
        // Here names are in capitals, and the cells are gross speed, net speed, errors and
        // coefficient.
        const QString carla = QStringLiteral("CARLA VIDAL|30,50|25,25|2|6,50");
        const QString bruno = QStringLiteral("BRUNO SANZ|40,00|20,00|5|12,50");
        const QString ana = QStringLiteral("ANA PUIG|18,00|16,00|1|11,10");
        const QString indent = QStringLiteral("     ");
        // Net speeds are 25,25, 20,00 and 16,00, so Carla leads; by gross speed Bruno's 40,00 goes
        // before her 30,50. Joan and Dani have no result that counts and don't appear.
        QTest::newRow("net") << "TODAS LAS CLASES" << "TODOS LOS CURSOS" << false << false << QStringList({carla, bruno, ana});
        QTest::newRow("gross") << "TODAS LAS CLASES" << "TODOS LOS CURSOS" << true << false << QStringList({bruno, carla, ana});
        QTest::newRow("one class") << "PRIMERO A" << "TODOS LOS CURSOS" << false << false << QStringList({ana});
        QTest::newRow("one course") << "TODAS LAS CLASES" << "APRENDIZAJE" << false << false << QStringList({bruno, ana});
        // Each course has a heading, its students in ranking order and a count. The names are set
        // in by five blanks, so Bruno still stands before Ana, but Carla, the fastest, comes after
        // both because her course does.
        QTest::newRow("grouped") << "TODAS LAS CLASES" << "TODOS LOS CURSOS" << false << true
            << QStringList({"CURSO: Aprendizaje||||", indent + bruno, indent + ana, "ALUMNOS POR CURSO: 2||||",
                            "CURSO: Curso propio||||", indent + carla, "ALUMNOS POR CURSO: 1||||"});
        QTest::newRow("grouped, one class") << "PRIMERO A" << "TODOS LOS CURSOS" << false << true
            << QStringList({"CURSO: Aprendizaje||||", indent + ana, "ALUMNOS POR CURSO: 1||||"});
        QTest::newRow("grouped, one course") << "TODAS LAS CLASES" << "CURSO PROPIO" << true << true
            << QStringList({"CURSO: Curso propio||||", indent + carla, "ALUMNOS POR CURSO: 1||||"});
        QTest::newRow("nobody") << "SEGUNDO B" << "APRENDIZAJE" << false << true << QStringList();
    }

    void ranking()
    {
        QFETCH(QString, clase);
        QFETCH(QString, curso);
        QFETCH(bool, gross);
        QFETCH(bool, grouped);
        QFETCH(QStringList, rows);
        ReportsFixture f;
        addSchool(f);
        LisRankingPPM listing;
        listing.Iniciar();
        // Three students are ranked before any choice is made, so Iniciar() alone has to fill the
        // grid.
        QCOMPARE(listing.filledRows(), 3);
        select(listing.cmbClases, clase);
        select(listing.cmbCursos, curso);
        // Button 0 sorts by net speed and button 1 by gross speed. The grid, the title of the
        // frame and the caption of the report must all follow it.
        listing.opgOrdenado[gross ? 1 : 0]->click();
        listing.chAgruparCursos->setChecked(grouped);
        QCOMPARE(gridRows(listing.grAlumnos, listing.filledRows()), rows);
        QCOMPARE(listing.filledRows(), rows.size());
        QCOMPARE(listing.grAlumnos->rowCount(), 30);
        QCOMPARE(listing.frListado->title(), gross ? QStringLiteral("Ranking de PPM Brutas") : QStringLiteral("Ranking de PPM Netas"));
        Recordset print = listing.printRecordset();
        QCOMPARE(print.FieldNames(), QStringList({"NOMBRE", "PPM_BRUTAS", "PPM_NETAS", "ERRORES", "COEF_ERR"}));
        QCOMPARE(recordRows(print), rows);
        if (grouped && !rows.isEmpty()) {
            // Only the headings of courses are bold. They are in the first column here, while the
            // listing of students has its headings in the second.
            QVERIFY(listing.grAlumnos->item(1, 0)->font().bold());
            QVERIFY(!listing.grAlumnos->item(2, 0)->font().bold());
        }
        auto report = listing.Construir_report();
        QCOMPARE(report->controlCaption(QStringLiteral("Cabecera"), QStringLiteral("txtOrden")),
                 gross ? QStringLiteral("PPM Brutas") : QStringLiteral("PPM Netas"));
        QCOMPARE(report->controlCaption(QStringLiteral("Cabecera"), QStringLiteral("txtClase")), clase);
        // The document names the filters as chosen and ends its heading with an empty line.
        QCOMPARE(listing.wordDocument().headingLines, QStringList({"CLASE: " + clase, "CURSO: " + curso, ""}));
    }

    void rankingNumbersFollowTheLocale()
    {
        ReportsFixture f;
        addSchool(f);
        // Numbers are formatted through the default locale while the grid is filled, so it has to
        // be set before Iniciar().
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        LisRankingPPM listing;
        listing.Iniciar();
        // Set back before the comparison: a failing QCOMPARE leaves the function at once, and the
        // Spanish locale would stay on for the tests that follow.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(gridRows(listing.grAlumnos, 1), QStringList({"CARLA VIDAL|30,50|25,25|2|6,50"}));
    }

    // The spreadsheet file as the program's language reads it: its separator and decimal form,
    // a byte-order mark, the captions shown; the text file keeps the names' indent.
    void rankingFiles_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("point");
        // With a comma for decimals the separator is a semicolon; with a point it is a comma.
        QTest::newRow("es") << 0 << ";" << ",";
        QTest::newRow("ca") << 1 << ";" << ",";
        QTest::newRow("en") << 2 << "," << ".";
    }

    void rankingFiles()
    {
        QFETCH(int, language);
        QFETCH(QString, separator);
        QFETCH(QString, point);
        ReportsFixture f(language);
        addSchool(f);
        // The comma in the name is the separator of the English file, so there the name must be
        // quoted to remain one cell.
        f.exec(QStringLiteral("UPDATE ALUMNOS SET Nombre='Vidal, Carla' WHERE CODIGO=3"));
        // 1876 is large enough to be grouped, which the grid does and the file must not.
        f.exec(QStringLiteral("UPDATE EJER_ALUM SET PPM_BRUTAS=1876 WHERE Alumno=3"));
        // The grid shows Spanish figures ("1.876,00") whatever the language.
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        LisRankingPPM listing;
        listing.Iniciar();
        listing.chAgruparCursos->setChecked(true);
        const QString csv = f.dir.filePath(QStringLiteral("ranking.csv"));
        const QString text = f.dir.filePath(QStringLiteral("ranking.txt"));
        printThroughDialog(listing, 5, csv);
        printThroughDialog(listing, 2, text);
        QLocale::setDefault(QLocale::c());
        QVERIFY(f.messages.shown.isEmpty());

        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // The mark takes three bytes, which are skipped so that they don't stick to the first
        // caption.
        const auto rows = ExportReaders::csvRows(QString::fromUtf8(bytes.mid(3)), separator.at(0));
        QStringList captions;
        // Captions in the grid may carry blanks for spacing, which the file leaves out.
        for (int c = 0; c < listing.grAlumnos->columnCount(); ++c)
            captions << listing.grAlumnos->item(0, c)->text().trimmed();
        QCOMPARE(rows.first(), captions);
        // The grouped listing has 4 rows for the first course and 3 for the second; with the
        // captions that makes 8 lines.
        QCOMPARE(rows.size(), listing.filledRows() + 1);
        // Looked up by name, in capitals and with the five blanks of a grouped row, so the check
        // doesn't depend on where the row stands.
        const auto carla = std::find_if(rows.begin(), rows.end(), [](const QStringList& row) {
            return row.first() == QStringLiteral("     VIDAL, CARLA");
        });
        QVERIFY(carla != rows.end());
        // Numbers unpadded and ungrouped, in the language's decimal form.
        QCOMPARE(carla->mid(1), QStringList({"1876" + point + "00", "25" + point + "25", "2", "6" + point + "50"}));
        QVERIFY(readText(text).contains(QStringLiteral("     VIDAL, CARLA")));
    }

    // The listing opens at its first row and column, in every language; the current cell stays
    // on the last caption the fill wrote.
    void theListingOpensAtItsCorner_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("es") << 0;
        QTest::newRow("ca") << 1;
        QTest::newRow("en") << 2;
    }

    void theListingOpensAtItsCorner()
    {
        QFETCH(int, language);
        ReportsFixture f(language);
        addSchool(f);
        // Forty more students in class 1 bring the listing to 59 rows, more than the window shows
        // at once, so a wrong scroll position can be seen. Codes from 100 up don't clash with
        // those in use.
        for (int i = 0; i < 40; ++i)
            f.exec(QStringLiteral("INSERT INTO ALUMNOS (CODIGO, Nombre, Clase, Curso, Leccion, Ejercicio) VALUES (?, ?, 1, 1, 1, 1)"),
                   {100 + i, QStringLiteral("Alumno %1").arg(i)});
        LisAlumnos listing;
        listing.Iniciar();
        const int current = listing.grAlumnos->currentRow();
        // The captions are in row 0, so the last filled row has the same number as filledRows().
        QCOMPARE(current, listing.filledRows());
        listing.show();
        QVERIFY(QTest::qWaitForWindowExposed(&listing));
        // Gives the event loop time after the window appears, so that a scroll towards the current
        // cell, if one were pending, would have happened before the bars are read.
        QTest::qWait(50);
        QCOMPARE(listing.grAlumnos->verticalScrollBar()->value(), 0);
        QCOMPARE(listing.grAlumnos->horizontalScrollBar()->value(), 0);
        QCOMPARE(listing.grAlumnos->currentRow(), current);
        // Every heading shows whole.
        for (int c = 0; c < listing.grAlumnos->columnCount(); ++c) {
            // The caption is measured in the font of its own cell and has to be narrower than the
            // column, not just as wide.
            const QTableWidgetItem* head = listing.grAlumnos->item(0, c);
            QVERIFY(QFontMetrics(head->font()).horizontalAdvance(head->text()) < listing.grAlumnos->columnWidth(c));
        }
    }

    // The text file keeps inner blanks as typed.
    void studentTextFileKeepsBlanks()
    {
        ReportsFixture f;
        addSchool(f);
        f.exec(QStringLiteral("UPDATE ALUMNOS SET Direccion='Calle  Mayor 3' WHERE CODIGO=3"));
        LisAlumnos listing;
        listing.Iniciar();
        const QString text = f.dir.filePath(QStringLiteral("alumnos.txt"));
        printThroughDialog(listing, 2, text);
        // Both texts are looked for in the file just written; the address must still have its two
        // blanks.
        QVERIFY(readText(text).contains(QStringLiteral("Carla Vidal")));
        QVERIFY(readText(text).contains(QStringLiteral("Calle  Mayor 3")));
    }

    void theMenuItemsOpenThem()
    {
        // The screens are asked for by name only; the test itself opens neither of them.
        ProgramScreens screens(nullptr, {});
        QVERIFY(screens.exists(QStringLiteral("LisAlumnos")));
        QVERIFY(screens.exists(QStringLiteral("LisRankingPPM")));
    }
};

QTEST_MAIN(TestStudentListings)
#include "test_student_listings.moc"
