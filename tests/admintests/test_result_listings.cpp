/*
 * Checks the listings of the three administrative tests, from the arithmetic up to the printed and
 * Word versions. The first tests call the calculation and the date parser directly; the later ones
 * store rows through a fixture, set nAlumnoActual, fill a TestResultListing with Iniciar() and
 * compare its grid as text. The same rows are then expected from printRecordset(), which feeds
 * both the report and the Word document. Much of the weight lies in the tables of cases: results
 * of one minute are merged, rows go in calendar order, and the average row is worked out from the
 * totals.
 */
#include "../reports/ReportsFixture.h"

#include "admintests/TestResultListing.h"
#include "admintests/TestResultMembers.h"
#include "admintests/TestResultRows.h"
#include "reports/Report.h"
#include "reports/clsWord.h"

#include <QGroupBox>
#include <QLocale>

namespace {

// One result row to store. It holds just a pointer to the date text, so whoever builds it must
// keep that text alive until store() has run.
struct Stored
{
    const char* fecha;
    int alumno;
    int seconds;
    int keys;
    double errors;
};

// Writes 999 as both stored speeds, so that a listing which copied them instead of computing from
// keys, errors and seconds would not match the expected rows.
void store(ReportsFixture& f, const char* table, const QList<Stored>& rows)
{
    for (const Stored& r : rows)
        // The table name is one of the program's result tables, given by the test.
        f.exec(QStringLiteral("INSERT INTO %1 (fecha, Alumno, tiempo, PPM, PPM_BRUTAS, PPM_NETAS, Errores, Coef_Err) "
                              "VALUES (?, ?, ?, ?, 999, 999, ?, 0)")
                   .arg(QLatin1String(table)),
               {QString::fromLatin1(r.fecha), r.alumno, r.seconds, r.keys, r.errors});
}

// True only if the whole row is bold; a cell without an item counts as not bold, so an unfilled
// row gives false.
bool rowBold(QTableWidget* grid, int row)
{
    for (int c = 0; c < grid->columnCount(); ++c)
        if (!grid->item(row, c) || !grid->item(row, c)->font().bold())
            return false;
    return true;
}

// Reads the first paragraph of every cell, so each cell of the row must have at least one.
QStringList tableRow(const word::Table& table, int row)
{
    QStringList cells;
    for (const word::Cell& cell : table.rows[row].cells)
        cells << cell.paragraphs.first().text();
    return cells;
}

} // namespace

// Qt Test carries the values of a data column in a QVariant, so these two types have to be known
// to the meta-type system before addColumn() and QFETCH can use them.
Q_DECLARE_METATYPE(TestResultMember)
Q_DECLARE_METATYPE(QList<Stored>)

class TestResultListings : public QObject
{
    Q_OBJECT

private slots:
    // The expected texts use Spanish separators, as in 1.000 and 2,00, so they depend on this
    // default locale.
    void init() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void figuresOfSummedResults_data()
    {
        QTest::addColumn<qint64>("keys");
        QTest::addColumn<qint64>("errors");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QList<double>>("figures");
        // 600 keys and 12 errors in two minutes: gross 600 / 2 = 300, net 588 / 2 = 294, and 12
        // errors in 600 keys are 2 percent.
        QTest::newRow("a run") << qint64(600) << qint64(12) << qint64(120) << QList<double>{300, 294, 2};
        QTest::newRow("more errors than keys") << qint64(10) << qint64(40) << qint64(60) << QList<double>{10, -30, 400};
        // Without time all three figures are 0, even the coefficient, although 5 errors in 500
        // keys would be 1 percent.
        QTest::newRow("no time") << qint64(500) << qint64(5) << qint64(0) << QList<double>{0, 0, 0};
        QTest::newRow("negative time") << qint64(500) << qint64(5) << qint64(-3) << QList<double>{0, 0, 0};
        // With no keys the coefficient is 0 instead of a division by zero, while the net speed
        // still goes below zero: 0 - 3 = -3.
        QTest::newRow("no keys") << qint64(0) << qint64(3) << qint64(60) << QList<double>{0, -3, 0};
        // Keys, errors and seconds all exceed 32767 here. 60000 seconds are 1000 minutes, so 40000
        // keys give 40, 5000 net keys give 5, and 35000 / 40000 is 87.5 percent.
        QTest::newRow("past 16 bits") << qint64(40000) << qint64(35000) << qint64(60000) << QList<double>{40, 5, 87.5};
    }

    void figuresOfSummedResults()
    {
        QFETCH(qint64, keys);
        QFETCH(qint64, errors);
        QFETCH(qint64, seconds);
        QFETCH(QList<double>, figures);
        const TestResultFigures f = testResultFigures(keys, errors, seconds);
        QCOMPARE(QList<double>({f.gross, f.net, f.coefficient}), figures);
    }

    void storedDates_data()
    {
        QTest::addColumn<QString>("fecha");
        QTest::addColumn<QDateTime>("when");
        // The hour may be stored with one digit or two, and a two-digit year falls in the 2000s.
        QTest::newRow("hour of one digit") << "02/01/05 9:30" << QDateTime(QDate(2005, 1, 2), QTime(9, 30));
        QTest::newRow("hour of two digits") << "15/12/04 10:30" << QDateTime(QDate(2004, 12, 15), QTime(10, 30));
        QTest::newRow("no time") << "05/03/04" << QDateTime(QDate(2004, 3, 5), QTime(0, 0));
        // The text has the right form but names a day that does not exist, so it must give no
        // value rather than roll over into March.
        QTest::newRow("no date") << "31/02/04 9:30" << QDateTime();
        QTest::newRow("other text") << "2004-03-05" << QDateTime();
    }

    void storedDates()
    {
        QFETCH(QString, fecha);
        QFETCH(QDateTime, when);
        const std::optional<QDateTime> parsed = storedResultTime(fecha);
        // A text that cannot be read yields an empty optional, which is compared here as a null
        // QDateTime.
        QCOMPARE(parsed.value_or(QDateTime()), when);
    }

    // An expected row joins the seven cells with bars: date, time, keys, errors, gross, net and
    // coefficient. Speeds are whole numbers in a date's row and have two decimals in the average
    // row.
    void listedRows_data()
    {
        QTest::addColumn<TestResultMember>("member");
        QTest::addColumn<int>("user");
        QTest::addColumn<QList<Stored>>("stored");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("one test") << TestResultMember::BaseDatos << 1 << QList<Stored>{{"05/03/04 9:30", 1, 120, 600, 12}}
            << QStringList{"05/03/04|00:02:00|600|12|300|294|2,00",
                           "* MEDIA BASE DE DATOS |00:02:00|600|12|300,00|294,00|2,00"};
        QTest::newRow("rate of the totals") << TestResultMember::Albaranes << 1
            << QList<Stored>{{"05/03/04 09:30", 1, 60, 100, 0}, {"06/03/04 09:30", 1, 60, 300, 0}}
            << QStringList{"05/03/04|00:01:00|100|0|100|100|0,00", "06/03/04|00:01:00|300|0|300|300|0,00",
                           "* MEDIA ALBARANES DE VENTA |00:02:00|400|0|200,00|200,00|0,00"};
        // Two results of the same minute become one row, and its figures come from the sums: 300
        // keys and 6 errors in two minutes give 150, 147 and 2,00.
        QTest::newRow("same minute") << TestResultMember::PruebasNumericas << 1
            << QList<Stored>{{"05/03/04 09:30", 1, 60, 100, 2}, {"05/03/04 09:30", 1, 60, 200, 4}}
            << QStringList{"05/03/04|00:02:00|300|6|150|147|2,00",
                           "* MEDIA PRUEBAS NUMÉRICAS |00:02:00|300|6|150,00|147,00|2,00"};
        // As text, 02/01/05 would come before 15/12/04 and 10:30 before 9:30; the rows must follow
        // the real dates and times instead.
        QTest::newRow("calendar order") << TestResultMember::BaseDatos << 1
            << QList<Stored>{{"02/01/05 10:30", 1, 60, 100, 0}, {"15/12/04 9:30", 1, 60, 200, 0},
                             {"02/01/05 9:30", 1, 60, 300, 0}, {"12/02/04 9:30", 1, 60, 400, 0}}
            << QStringList{"12/02/04|00:01:00|400|0|400|400|0,00", "15/12/04|00:01:00|200|0|200|200|0,00",
                           "02/01/05|00:01:00|300|0|300|300|0,00", "02/01/05|00:01:00|100|0|100|100|0,00",
                           "* MEDIA BASE DE DATOS |00:04:00|1.000|0|250,00|250,00|0,00"};
        // Shows that the average row is not a mean of the rows above it. Both dates have a gross
        // speed of 0, yet the totals are 50 keys and 3 errors in one minute: 50,00 gross, 47,00
        // net and 3 / 50 = 6,00 percent.
        QTest::newRow("no time, no keys") << TestResultMember::BaseDatos << 1
            << QList<Stored>{{"05/03/04 9:30", 1, 0, 50, 1}, {"06/03/04 9:30", 1, 60, 0, 2}}
            << QStringList{"05/03/04|00:00:00|50|1|0|0|0,00", "06/03/04|00:01:00|0|2|0|-2|0,00",
                           "* MEDIA BASE DE DATOS |00:01:00|50|3|50,00|47,00|6,00"};
        // With neither keys nor errors in total there is no average row, even though some time was
        // spent; the next case has keys but no time and does get one.
        QTest::newRow("only time") << TestResultMember::BaseDatos << 1
            << QList<Stored>{{"05/03/04 9:30", 1, 60, 0, 0}}
            << QStringList{"05/03/04|00:01:00|0|0|0|0|0,00"};
        QTest::newRow("totals without time") << TestResultMember::BaseDatos << 1
            << QList<Stored>{{"05/03/04 9:30", 1, 0, 50, 0}}
            << QStringList{"05/03/04|00:00:00|50|0|0|0|0,00", "* MEDIA BASE DE DATOS |00:00:00|50|0|0,00|0,00|0,00"};
        QTest::newRow("more errors than keys") << TestResultMember::BaseDatos << 1
            << QList<Stored>{{"05/03/04 9:30", 1, 60, 10, 40}}
            << QStringList{"05/03/04|00:01:00|10|40|10|-30|400,00",
                           "* MEDIA BASE DE DATOS |00:01:00|10|40|10,00|-30,00|400,00"};
        // The hours are not wrapped at 24: 360000 seconds read 100:00:00. Over those 6000 minutes,
        // 600000 keys make 100 a minute.
        QTest::newRow("100 hours") << TestResultMember::BaseDatos << 1
            << QList<Stored>{{"05/03/04 9:30", 1, 360000, 600000, 0}}
            << QStringList{"05/03/04|100:00:00|600.000|0|100|100|0,00",
                           "* MEDIA BASE DE DATOS |100:00:00|600.000|0|100,00|100,00|0,00"};
        // Each row fits in 16 signed bits but the totals do not: 60000 keys and 40000 errors in
        // 200 minutes give 300,00 and 100,00, with 66,67 percent of errors.
        QTest::newRow("past 16-bit totals") << TestResultMember::Albaranes << 1
            << QList<Stored>{{"05/03/04 09:30", 1, 6000, 30000, 20000}, {"06/03/04 09:30", 1, 6000, 30000, 20000}}
            << QStringList{"05/03/04|01:40:00|30.000|20.000|300|100|66,67",
                           "06/03/04|01:40:00|30.000|20.000|300|100|66,67",
                           "* MEDIA ALBARANES DE VENTA |03:20:00|60.000|40.000|300,00|100,00|66,67"};
        // User 0 lists its own results; the row stored for user 1 a minute later must stay out.
        QTest::newRow("the teacher's own") << TestResultMember::PruebasNumericas << 0
            << QList<Stored>{{"05/03/04 09:30", 0, 60, 120, 0}, {"05/03/04 09:31", 1, 60, 999, 0}}
            << QStringList{"05/03/04|00:01:00|120|0|120|120|0,00",
                           "* MEDIA PRUEBAS NUMÉRICAS |00:01:00|120|0|120,00|120,00|0,00"};
    }

    void listedRows()
    {
        QFETCH(TestResultMember, member);
        QFETCH(int, user);
        QFETCH(QList<Stored>, stored);
        QFETCH(QStringList, rows);
        ReportsFixture f;
        const TestResultKind& kind = testResultKind(member);
        store(f, kind.table, stored);
        // Rows of another user and of the other tests are never listed.
        store(f, kind.table, {{"01/01/04 9:00", 2, 60, 7, 0}});
        // The same user also gets a result in the other two tables, so reading from the wrong
        // table would show up as an extra row.
        for (const char* other : {"ALUM_BD", "ALUM_ALB", "ALUM_PNUMER"})
            if (QLatin1String(other) != QLatin1String(kind.table))
                store(f, other, {{"01/01/04 9:00", user, 60, 7, 0}});
        nAlumnoActual = user;
        TestResultListing listing(member);
        listing.Iniciar();
        QCOMPARE(listing.grid->objectName(), QString::fromLatin1(kind.gridName));
        QCOMPARE(gridRows(listing.grid, listing.filledRows()), rows);
        // Short listings are filled up to 25 rows, the heading and 24 below it.
        QCOMPARE(listing.grid->rowCount(), 25);
        const bool average = rows.last().startsWith(QLatin1String("* MEDIA"));
        QCOMPARE(listing.hasAverageRow(), average);
        // The last filled row is bold exactly when it is the average row; in the case without one
        // it is an ordinary date.
        QCOMPARE(rowBold(listing.grid, listing.filledRows()), average);
        QVERIFY(!rowBold(listing.grid, 1) || rows.size() == 1);
        QVERIFY(f.messages.shown.isEmpty());
        Recordset print = listing.printRecordset();
        // The printout takes its rows from this recordset, so it must hold the same texts as the
        // grid, average row included.
        QCOMPARE(recordRows(print), rows);
    }

    void screensOfTheThreeTests()
    {
        ReportsFixture f(2);
        const QList<QStringList> expected{
            {"LisBaseDatos", "Seguimiento de Base de datos", "Pruebas administrativas de base de datos realizadas"},
            {"LisAlbaranes", "Seguimiento de Albaranes de Venta",
             "Pruebas administrativas de Albaranes de venta realizadas"},
            {"LisPruebasNumericas", "Seguimiento de Pruebas numéricas",
             "Pruebas administrativas de ejercicios numéricos realizadas"}};
        const TestResultMember members[] = {TestResultMember::BaseDatos, TestResultMember::Albaranes,
                                            TestResultMember::PruebasNumericas};
        for (int i = 0; i < 3; ++i) {
            TestResultListing listing(members[i]);
            listing.Iniciar();
            // Spanish in English too.
            QCOMPARE(QStringList({listing.objectName(), listing.windowTitle(), listing.Frame2->title()}), expected[i]);
            // Nothing is stored, so the texts checked here have to be present without any result.
            QCOMPARE(gridRows(listing.grid, 0), QStringList());
            QStringList heading;
            for (int c = 0; c < listing.grid->columnCount(); ++c)
                heading << listing.grid->item(0, c)->text();
            QCOMPARE(heading, QStringList({"Fecha/Hora ", "Tiempo ", "Pulsaciones ", "Errores ", "PPM Brutas ",
                                           "PPM Netas ", "Coef. Error (%)"}));
            // The mask removes the vertical part of the alignment, which would otherwise be
            // included in the comparison.
            QCOMPARE(listing.grid->item(0, 1)->textAlignment() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
            QCOMPARE(listing.cmdGrafica->text(), QStringLiteral("Gráfica de seguimiento"));
        }
        TestResultListing albaranes(TestResultMember::Albaranes);
        TestResultListing datos(TestResultMember::BaseDatos);
        // The listings share one class but not their column widths; they are compared with each
        // other, so the test does not depend on exact pixel sizes.
        QVERIFY(albaranes.grid->columnWidth(0) > datos.grid->columnWidth(0));
        QVERIFY(albaranes.grid->columnWidth(1) < datos.grid->columnWidth(1));
    }

    void noResults()
    {
        ReportsFixture f;
        nAlumnoActual = 1;
        TestResultListing listing(TestResultMember::BaseDatos);
        listing.Iniciar();
        QCOMPARE(listing.filledRows(), 0);
        QCOMPARE(listing.grid->rowCount(), 25);
        // An empty listing still has its 24 rows below the heading; a row of seven empty cells
        // reads as six bars.
        QCOMPARE(gridRows(listing.grid, 24), QStringList(24, QStringLiteral("||||||")));
        QVERIFY(f.messages.shown.isEmpty());
        Recordset print = listing.printRecordset();
        QCOMPARE(print.RecordCount(), 0);
        bool shown = false;
        // The hook receives the print dialog. The flag is checked after the click because a hook
        // that was never called would otherwise go unnoticed.
        ListingScreen::setDialogHook([&](ImpInforme& dialog) {
            shown = true;
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Imprimir Seguimiento de Base de datos"));
        });
        // Printing is not refused for an empty listing: the dialog must open even though the
        // recordset has no rows.
        listing.cmdImprimir->click();
        QVERIFY(shown);
    }

    void manyRowsAndARefill()
    {
        ReportsFixture f;
        QList<Stored> stored;
        // Owns the date texts, since Stored keeps only a pointer; the result of toLatin1() would
        // be gone before store() read it.
        QList<QByteArray> dates;
        for (int day = 1; day <= 26; ++day)
            dates.append(QStringLiteral("%1/05/04 9:30").arg(day, 2, 10, QLatin1Char('0')).toLatin1());
        for (const QByteArray& date : dates)
            stored.append({date.constData(), 1, 60, 100, 1});
        store(f, "ALUM_BD", stored);
        nAlumnoActual = 1;
        TestResultListing listing(TestResultMember::BaseDatos);
        listing.Iniciar();
        // The second call must replace the rows, not add to them: the counts below are those of a
        // single fill.
        listing.Iniciar();
        QCOMPARE(listing.filledRows(), 27);
        // 26 dates and the average make 27 filled rows, and the heading makes 28, so the grid
        // grows past its 25 rows. Row 27 is the average, with 26 * 100 keys.
        QCOMPARE(listing.grid->rowCount(), 28);
        QCOMPARE(listing.grid->item(27, 2)->text(), QStringLiteral("2.600"));
    }

    void printoutAndDocument()
    {
        ReportsFixture f;
        store(f, "ALUM_PNUMER", {{"05/03/04 09:30", 1, 120, 600, 12}, {"06/03/04 09:30", 1, 60, 300, 3}});
        nAlumnoActual = 1;
        TestResultListing listing(TestResultMember::PruebasNumericas);
        listing.Iniciar();
        Recordset print = listing.printRecordset();
        QCOMPARE(print.FieldNames(), QStringList({"FECHA", "TIEMPO", "PULSA", "ERRORES", "PPM_BRUTAS", "PPM_NETAS",
                                                  "COEF_ERR"}));
        // The totals are 900 keys and 15 errors in three minutes: 900 / 3 = 300, 885 / 3 = 295 and
        // 15 / 900 = 1,67 percent.
        QCOMPARE(recordRows(print).last(),
                 QStringLiteral("* MEDIA PRUEBAS NUMÉRICAS |00:03:00|900|15|300,00|295,00|1,67"));

        std::shared_ptr<Report> report = listing.Construir_report();
        QCOMPARE(report->controlCaption("cabecera", "Etiqueta1"), QStringLiteral("SEGUIMIENTO DE PRUEBAS NUMÉRICAS"));
        QCOMPARE(report->controlCaption("cabecera", "txtAlumno"), QStringLiteral("Ana Puig"));
        QCOMPARE(report->controlCaption("pie", "txtAcademia"), QStringLiteral("ACADEMIA SOL "));
        report->setDataSource(print);
        QCOMPARE(report->records().rows.size(), 3);
        // Record 2 is the third one, the average after the two dates. The field is found as Fecha
        // although the recordset calls it FECHA, so the lookup ignores case.
        QCOMPARE(report->records().value(2, QStringLiteral("Fecha")), QStringLiteral("* MEDIA PRUEBAS NUMÉRICAS "));
        QVERIFY(report->textExport().contains(QStringLiteral("* MEDIA PRUEBAS NUMÉRICAS")));

        clsWord writer;
        listing.Report_To_Word(writer, print);
        const word::Document& document = writer.document();
        QVERIFY(document.landscape);
        const word::Table* grid = nullptr;
        QStringList paragraphs;
        // A block of the body is either a table or a paragraph; they are separated here to check
        // the grid on its own and the text around it on its own.
        for (const word::Block& block : document.body) {
            if (block.table)
                grid = block.table.get();
            else if (block.paragraph)
                paragraphs << block.paragraph->text();
        }
        QVERIFY(grid);
        // The printed report has the student's name in its heading, but the paragraphs of the Word
        // document must not contain it.
        QVERIFY(!paragraphs.join(QLatin1Char(' ')).contains(QStringLiteral("Ana Puig")));
        QCOMPARE(tableRow(*grid, 0), QStringList({"Fecha/Hora", "Tiempo", "Pulsaciones", "Errores", "PPM Burtas",
                                                  "PPM Netas", "Coef. Err(%)"}));
        // The heading, two dates and the average make four rows; of these the average must be bold
        // and the first date must not.
        QCOMPARE(grid->rows.size(), 4);
        QCOMPARE(tableRow(*grid, 3).first(), QStringLiteral("* MEDIA PRUEBAS NUMÉRICAS "));
        QVERIFY(grid->rows.last().cells.first().paragraphs.first().runs.first().format.bold);
        QVERIFY(!grid->rows[1].cells.first().paragraphs.first().runs.first().format.bold);
    }

    void documentTitleOfEachTest()
    {
        ReportsFixture f;
        // The pairs hold plain char pointers, so the titles are decoded with fromUtf8() below; the
        // É would be lost if they were read as Latin-1.
        for (auto [member, title] : {std::pair{TestResultMember::BaseDatos, "SEGUIMIENTO DE BASE DE DATOS"},
                                     std::pair{TestResultMember::Albaranes, "SEGUIMIENTO DE ALBARANES DE VENTA"},
                                     std::pair{TestResultMember::PruebasNumericas, "SEGUIMIENTO DE PRUEBAS NUMÉRICAS"}}) {
            TestResultListing listing(member);
            listing.Iniciar();
            QCOMPARE(listing.wordDocument().title, QString::fromUtf8(title));
            QVERIFY(listing.wordDocument().headingLines.isEmpty());
        }
    }

    // The three layouts have the same structure but differ in measures, so each has its own five
    // section heights and the top of one control in the heading and footer sections.
    void reportLayouts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QList<int>>("heights");
        QTest::addColumn<int>("headingTop");
        QTest::addColumn<int>("footerLabelTop");
        QTest::newRow("database") << "rptBaseDatos" << "SEGUIMIENTO DE BASE DE DATOS" << QList<int>{1095, 255, 240, 735, 0}
                                  << 0 << 180;
        QTest::newRow("delivery notes") << "rptAlbaranes" << "SEGUIMIENTO DE ALBARANES DE VENTA"
                                        << QList<int>{1020, 315, 285, 825, 0} << 30 << 75;
        QTest::newRow("numeric") << "rptPruebasNum" << "SEGUIMIENTO DE PRUEBAS NUMÉRICAS"
                                 << QList<int>{1050, 315, 240, 705, 0} << 30 << 75;
    }

    void reportLayouts()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QList<int>, heights);
        QFETCH(int, headingTop);
        QFETCH(int, footerLabelTop);
        ReportsFixture f;
        // Built only for the effect of its construction, before Report::load() looks up a layout
        // by name; the object is not used again.
        TestResultListing loadsTheLayouts(TestResultMember::BaseDatos);
        QString error;
        std::unique_ptr<Report> report = Report::load(name, &error);
        QVERIFY2(report, qPrintable(error));
        const ReportLayout& layout = report->layout();
        QList<int> found;
        for (const LayoutSection& section : layout.sections)
            found << section.height;
        QCOMPARE(found, heights);
        QCOMPARE(layout.sections[0].controls.first().caption, title);
        // Index 1 is the second control of the section, here and in the footer check below.
        QCOMPARE(layout.sections[1].controls[1].top, headingTop);
        QCOMPARE(layout.sections[3].controls[1].top, footerLabelTop);
        QStringList fields;
        for (const LayoutControl& control : layout.sections[2].controls)
            fields << control.field.toUpper();
        // The detail section must name the fields that printRecordset() supplies, in column order.
        // They are put in upper case first, so the spelling in the layout does not matter.
        QCOMPARE(fields, QStringList({"FECHA", "TIEMPO", "PULSA", "ERRORES", "PPM_BRUTAS", "PPM_NETAS", "COEF_ERR"}));
    }
};

QTEST_MAIN(TestResultListings)
#include "test_result_listings.moc"
