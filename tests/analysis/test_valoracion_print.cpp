/*
 * Checks what the valuation screen sends to paper, to export files and to a word-processor
 * document. withScreen() opens the screen for student 2, and each test works inside the
 * presenter's callback, where it triggers the print dialog, builds the report or fills a document.
 * The results are then compared with fixed texts or with the cells on the screen, since what is
 * printed must agree with what is shown. Results and letters have to be written to the database
 * before the screen opens.
 */
#include "analysis/ModalPresenter.h"
#include "analysis/PrintDialog.h"
#include "analysis/Valoracion.h"
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "support/ProgramFixture.h"
#include "db/Cliente.h"
#include "support/ExportReaders.h"
#include "db/Recordset.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"
#include "reports/ImpInforme.h"
#include "reports/Report.h"
#include "reports/clsWord.h"
#include "widgets/GridHelpers.h"
#include "widgets/TxtBoxDB.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The paragraphs of a cell are joined without a separator, so a cell split over several lines
// reads as one text. The row must exist: it isn't checked here.
QStringList tableRow(const word::Table& table, int row)
{
    QStringList out;
    for (const word::Cell& cell : table.rows[row].cells) {
        QString text;
        for (const word::Paragraph& p : cell.paragraphs)
            text += p.text();
        out << text;
    }
    return out;
}

// The tables I to V of a valuation document, found by their first column title.
QList<const word::Table*> documentTables(const clsWord& word)
{
    // The result follows the order of these titles, not the order in the document, so index 1 is
    // the finger table and index 3 the keyboard rows. A title that isn't found shortens the list
    // and shifts the later ones, so check the size before relying on an index. The titles are
    // Spanish capitals and match only a document made in that language.
    const QStringList firstTitles = {"NOMBRE DEL EJERCICIO", "DEDO", "LETRA", "NOMBRE DE LA FILA", "T. ESCRITURA"};
    QList<const word::Table*> out;
    for (const QString& title : firstTitles)
        for (int n = 1; n <= word.document().tableCount(); ++n) {
            // The document numbers its tables from 1.
            const word::Table* table = word.document().table(n);
            if (!table->rows.isEmpty() && tableRow(*table, 0).first() == title) {
                out << table;
                break;
            }
        }
    return out;
}

} // namespace

// The valuation of student 2 in course 5, lesson 1 of the fixture database.
class TestValoracionPrint : public QObject, protected ProgramFixture
{
    Q_OBJECT

    std::unique_ptr<RecordingModalPresenter> screens_;

    // Writes exercises 1 to count, each with one result of a minute. The speeds have five digits
    // and the net speed and coefficient have decimals, so both the thousands separator and the
    // decimal comma show up in print. As menique fills Menique_izq and Normal alike, the finger
    // and the row totals come out equal.
    void addResults(int count, int menique = 0)
    {
        for (int e = 1; e <= count; ++e) {
            execute(QStringLiteral("DELETE FROM EJERCICIOS WHERE Curso=5 AND Leccion=1 AND Ejercicio=?"), {e});
            execute(QStringLiteral("INSERT INTO EJERCICIOS (Curso, Leccion, Ejercicio, Comentario, Texto, "
                                   "tiempo, Velocidad, PPM) VALUES (5, 1, ?, ?, 'x', '00:01:00', 0, 0)"),
                    {e, QStringLiteral("Ejercicio %1").arg(e)});
            execute(QStringLiteral("INSERT INTO EJER_ALUM (fecha, Alumno, Curso, Leccion, Ejercicio, tiempo, PPM, "
                                   "PPM_BRUTAS, PPM_NETAS, Errores, Coef, Menique_izq, Normal) "
                                   "VALUES ('2026-11-02', 2, 5, 1, ?, '00:01:00', 20000, 20000, 19500.5, 1, 2.5, ?, ?)"),
                    {e, menique, menique});
        }
    }

    // Gives count different letters starting at a, all with the same number of errors; with 8 the
    // last is h. Beyond 26 the characters would no longer be letters.
    void addLetters(int count, int errors = 1)
    {
        for (int i = 0; i < count; ++i)
            execute(QStringLiteral("INSERT INTO EJER_LETRAS (Alumno, Curso, Leccion, Ejercicio, LETRA, Errores) "
                                   "VALUES (2, 5, 1, 1, ?, ?)"),
                    {QString(QChar(u'a' + i)), errors});
    }

    // Opens the valuation of student 2, course 5, lesson 1 and hands the shown screen over.
    void withScreen(const std::function<void(Valoracion&)>& inspect, int curso = 5)
    {
        Valoracion screen;
        screen.setCurso(curso);
        // Course 0 goes with lesson 0, the state of a screen opened without a lesson, in which the
        // user can choose from the lists. These properties are set before Activar(), which shows
        // the screen.
        screen.setLeccion(curso > 0 ? 1 : 0);
        screen.setAlumno(2);
        bool shown = false;
        screens_->onShow = [&](QDialog&) {
            shown = true;
            inspect(screen);
        };
        screen.Activar();
        // The callback holds the checks of the test, so a screen that isn't shown has to count as
        // a failure.
        QVERIFY(shown);
    }

private slots:
    void init()
    {
        openProgram();
        screens_ = std::make_unique<RecordingModalPresenter>();
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    }

    void cleanup()
    {
        // The print hooks set by the tests capture their local variables by reference, so none may
        // stay installed once a test has ended.
        setPrintDialogHook(nullptr);
        QLocale::setDefault(QLocale::system());
        screens_.reset();
        closeProgram();
    }

    void printRecordset_data()
    {
        QTest::addColumn<int>("exercises");
        QTest::addColumn<int>("blankRow");   // a name blanked on the screen, 0 for none
        QTest::addColumn<int>("records");
        QTest::newRow("no exercise") << 0 << 0 << 0;
        QTest::newRow("five") << 5 << 0 << 5;
        QTest::newRow("fourteen: the grid's twelve") << 14 << 0 << 12;
        QTest::newRow("a blank name ends the list") << 12 << 4 << 3;
    }

    void printRecordset()
    {
        QFETCH(int, exercises);
        QFETCH(int, blankRow);
        QFETCH(int, records);
        addResults(exercises);
        withScreen([&](Valoracion& v) {
            // The cell helpers take the column first and the row second, the reverse of
            // QTableWidget::item(). Three spaces are written rather than an empty text, so a name
            // made only of blanks must count as blank.
            if (blankRow > 0)
                Escriure_Cela(v.grEjercicios, QStringLiteral("   "), 0, blankRow);
            QString caption;
            // Starting at -1 tells a dialog that never opened from one with an empty recordset.
            int shown = -1;
            setPrintDialogHook([&](ImpInforme& dialog) {
                caption = dialog.windowTitle();
                shown = dialog.data1().RecordCount();
                // An empty recordset has no first record to move to or compare.
                if (shown > 0) {
                    dialog.data1().MoveFirst();
                    QCOMPARE(dialog.data1().Fields(QStringLiteral("Nom_Ejer")).toString(),
                             Llegir_Cela(v.grEjercicios, 0, 1));
                }
            });
            // isVisibleTo() asks whether the button would show if the screen did, so the answer
            // doesn't depend on the window being on display.
            QVERIFY(v.cmdImprimir->isVisibleTo(&v));
            v.cmdImprimir->click();
            QCOMPARE(shown, records);
            QCOMPARE(caption, QStringLiteral("Imprimir Valoración de la lección"));
        });
    }

    // The web page and the text file of the valuation read back as printed: each value under its
    // heading, the finger, row and letter tables as tables, "Normal" on the line of its figures.
    void exportsReadBackAsPrinted()
    {
        addResults(2, 3);
        // The second exercise gets 4 errors against 1 in the first, so a value printed on the
        // wrong line would be noticed.
        execute(QStringLiteral("UPDATE EJER_ALUM SET Errores=4 WHERE Ejercicio=2"));
        addLetters(4);
        withScreen([&](Valoracion& v) {
            const QString html = dir_.filePath(QStringLiteral("valoracion.htm"));
            const QString text = dir_.filePath(QStringLiteral("valoracion.txt"));
            const QString csv = dir_.filePath(QStringLiteral("valoracion.csv"));
            // One dialog makes three exports in turn: pick the format, name its file, print. The
            // index of the option and that of its file box differ: 3 goes with box 1 for the web
            // page, 2 with box 0 for the text, and 5 with box 3 for the spreadsheet.
            setPrintDialogHook([&](ImpInforme& dialog) {
                dialog.Option1[3]->click();
                dialog.txtFile[1]->setText(html);
                dialog.cmdImprimir->click();
                dialog.Option1[2]->click();
                dialog.txtFile[0]->setText(text);
                dialog.cmdImprimir->click();
                dialog.Option1[5]->click();
                dialog.txtFile[3]->setText(csv);
                dialog.cmdImprimir->click();
            });
            v.cmdImprimir->click();
            QVERIFY(messages_->shown.isEmpty());
            QFile page(html);
            QVERIFY(page.open(QIODevice::ReadOnly));
            QString error;
            const auto tables = ExportReaders::htmlTables(QString::fromUtf8(page.readAll()), &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY(tables.size() >= 4);
            // A row with more or fewer cells than headings would put values under the wrong title,
            // so the widths are compared before any column is looked up.
            for (const auto& table : tables)
                for (const QStringList& row : table.rows)
                    QCOMPARE(row.size(), table.headings.size());
            const int errores = int(tables[0].headings.indexOf(QStringLiteral("Errores")));
            // indexOf() gives -1 for a missing heading, and 0 would be the first column, so both
            // are refused before the index is used.
            QVERIFY(errores > 0);
            QCOMPARE(tables[0].rows.size(), 2);
            QCOMPARE(tables[0].rows[1][errores], QStringLiteral("4"));
            QCOMPARE(tables[0].rows[1][tables[0].headings.indexOf(QStringLiteral("T.Real"))], QStringLiteral("00:01:00"));
            // Searches all the tables for a row by its first cell. A name that isn't found gives
            // an empty list, which makes the comparison fail with a readable message.
            const auto rowNamed = [&](const QString& name) {
                for (const auto& table : tables)
                    for (const QStringList& row : table.rows)
                        if (row.value(0) == name)
                            return row;
                return QStringList();
            };
            // Two results with 3 little-finger errors each make 6, all on the left hand, so the
            // right-hand figures are zero. The row "Normal" gets the same 6.
            QCOMPARE(rowNamed(QStringLiteral("Meñique")), QStringList({"Meñique", "6", "100,00", "0", "0,00"}));
            QCOMPARE(rowNamed(QStringLiteral("Normal")), QStringList({"Normal", "6", "100,00"}));
            // The letter table is recognised by its heading "Letra" repeated three times, because
            // it prints three letters side by side. Four letters thus take two rows, and each
            // holds 1 of 4 errors, or 25,00.
            const auto letters = std::find_if(tables.begin(), tables.end(), [](const ExportReaders::HtmlTable& t) {
                return t.headings.count(QStringLiteral("Letra")) == 3;
            });
            QVERIFY(letters != tables.end());
            QCOMPARE(letters->rows.size(), 2);
            QCOMPARE(letters->rows[0].mid(1, 3), QStringList({"a", "1", "25,00"}));

            QFile file(text);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            // Anchored at both ends, the pattern matches only when the name and both figures share
            // a line with nothing else on it.
            const QRegularExpression normal(QStringLiteral("^Normal +6 +100,00$"));
            QVERIFY(std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return normal.match(l).hasMatch(); }));

            // The spreadsheet holds every grid of the screen, each after its frame's caption.
            QFile sheet(csv);
            QVERIFY(sheet.open(QIODevice::ReadOnly));
            // The first three bytes, the length of a UTF-8 byte order mark, are cut off so that
            // they don't stick to the first heading. Fields are separated by semicolons, which
            // leaves the comma free for decimals.
            const auto rows = ExportReaders::csvRows(QString::fromUtf8(sheet.readAll().mid(3)), QLatin1Char(';'));
            QCOMPARE(rows[0].first(), Llegir_Cela(v.grEjercicios, 0, 0).trimmed());
            // Row 0 holds the headings, so row 2 is the second exercise, the one given 4 errors.
            QCOMPARE(rows[2][4], QStringLiteral("4"));
            QStringList captions;
            // A line with a single empty field separates the grids, and the line after it is the
            // caption of the next. The exercise grid opens the file without one, and "Resumen
            // Dedos" appears twice, once for each hand.
            for (int r = 1; r < rows.size(); ++r)
                if (rows[r - 1] == QStringList{QString()})
                    captions << rows[r].first();
            QCOMPARE(captions, QStringList({"Resumen Dedos", "Resumen Dedos", "Resumen Filas", "Resumen Letras",
                                            "Resumen de la lección (totales)"}));
        });
    }

    // Letters are dealt across three lists, line by line: a, b, c, then d, e, f, then g. Each list
    // holds one carriage return per line, including the empty ones, so that the three stay level.
    // With seven letters the second and third lists end in a blank line; the eighth, h, fills the
    // one in the second.
    void characterListsAndTotals_data()
    {
        QTest::addColumn<int>("letters");
        QTest::addColumn<int>("errors");
        QTest::addColumn<QStringList>("lists");   // txtLetra_1..3, txtErr_1
        QTest::addColumn<QString>("total");
        QTest::newRow("7 rows") << 7 << 1
                                << QStringList{"a\rd\rg\r", "b\re\r\r", "c\rf\r\r", "1\r1\r1\r"} << "7";
        QTest::newRow("8 rows") << 8 << 1
                                << QStringList{"a\rd\rg\r", "b\re\rh\r", "c\rf\r\r", "1\r1\r1\r"} << "8";
        // Spanish groups from five digits on.
        QTest::newRow("counts of ten thousand") << 7 << 10000
                                                << QStringList{"a\rd\rg\r", "b\re\r\r", "c\rf\r\r",
                                                               "10.000\r10.000\r10.000\r"}
                                                << "70.000";
    }

    void characterListsAndTotals()
    {
        QFETCH(int, letters);
        QFETCH(int, errors);
        QFETCH(QStringList, lists);
        QFETCH(QString, total);
        // The same number is used for the little finger and for the letters, so one data row
        // checks the format of both kinds of total.
        addResults(1, errors);
        addLetters(letters, errors);
        withScreen([&](Valoracion& v) {
            // With seven or more letters the grid has no blank lines to fill it: the rows below
            // the heading are the letters themselves.
            QCOMPARE(v.grLetras->rowCount() - 1, letters);
            std::shared_ptr<Report> report = v.Construir_report();
            const auto caption = [&](const char* control) {
                return report->controlCaption(QStringLiteral("Final"), QString::fromLatin1(control));
            };
            QCOMPARE((QStringList{caption("txtLetra_1"), caption("txtLetra_2"), caption("txtLetra_3"),
                                  caption("txtErr_1")}),
                     lists);
            QCOMPARE(caption("txtTotalLetras"), total);
            // Each carriage return ends a printed line: the list grows by its three lines.
            const ReportLayout& layout = report->layout();
            for (const LayoutControl& c : layout.sections[layout.sectionIndex(QStringLiteral("Final"))].controls)
                if (c.name == QLatin1String("txtLetra_1"))
                    QVERIFY(reportTextHeight(c, controlText(c, {}, -1)) >= 3 * reportTextHeight(c, QStringLiteral("a")));
            // One little-finger error per result row: the hand and row totals add what the cells show.
            QCOMPARE(caption("txtMen_11"), Llegir_Cela(v.grIZQUIERDA, 1, 1));
            QCOMPARE(caption("txtTotal_1"), errors == 10000 ? QStringLiteral("10.000") : QStringLiteral("1"));
            QCOMPARE(caption("txtTotal_3"), errors == 10000 ? QStringLiteral("10.000") : QStringLiteral("1"));
            QCOMPARE(caption("txtFn_Pulsa"), Llegir_Cela(v.grResumen, 1, 1));
        });
    }

    void formattedFieldsReadTheLocale()
    {
        addResults(1);
        withScreen([&](Valoracion& v) {
            std::shared_ptr<Report> report = v.Construir_report();
            Recordset rs = v.printRecordset();
            // The report gets its records here because it is built directly, without the print
            // dialog; the exercise lines of the export come from them.
            report->setDataSource(rs);
            const QString text = report->textExport();
            // "19.500,50" read as 19500.5 and "2,50" as 2.5 in es_ES.
            QVERIFY2(text.contains(QStringLiteral("19.500,50")), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("20.000,00")));
            QVERIFY(text.contains(QStringLiteral("2,50")));
            // Taking the comma of "2,50" for a thousands separator would turn it into 250, which
            // would print like this.
            QVERIFY(!text.contains(QStringLiteral("250,00")));
        });
    }

    void captions_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("es") << 0;
        QTest::newRow("ca") << 1;
        QTest::newRow("en") << 2;
    }

    void captions()
    {
        QFETCH(int, language);
        // The language is switched before withScreen() creates the screen, so both the screen and
        // its report take their texts from it.
        idioma_->setIdioma(language);
        withScreen([&](Valoracion& v) {
            std::shared_ptr<Report> report = v.Construir_report();
            const auto caption = [&](const char* section, const char* control) {
                return report->controlCaption(QString::fromLatin1(section), QString::fromLatin1(control));
            };
            const CValoracion* t = idioma_->frmValorac();
            // Spanish has wordings of its own, such as "Alumno:" with a colon. The other languages
            // take theirs from the screen title and the language object, partly turned into
            // capitals.
            if (language == 0) {
                QCOMPARE(caption("Cabecera", "Etiqueta19"), QStringLiteral("VALORACIÓN DE LA LECCIÓN"));
                QCOMPARE(caption("Cabecera", "lbAlumno"), QStringLiteral("Alumno:"));
                QCOMPARE(caption("PageHeader", "Etiqueta3"), QStringLiteral("Nombre del ejercicio"));
                // Despite its name, lbDerecha heads the left hand, and lbIzquierda the right one.
                // The branch for the other languages expects the same arrangement.
                QCOMPARE(caption("Final", "lbDerecha"), QStringLiteral("MANO IZQUIERDA"));
            } else {
                QCOMPARE(caption("Cabecera", "Etiqueta19"), v.windowTitle().toUpper());
                QCOMPARE(caption("Cabecera", "lbAlumno"), idioma_->Alumno().trimmed().toUpper());
                // Outside Spanish the heading of the exercise name moves to Etiqueta2, and
                // Etiqueta3 is left empty so that it isn't printed twice.
                QCOMPARE(caption("PageHeader", "Etiqueta3"), QString());
                QCOMPARE(caption("PageHeader", "Etiqueta2"), t->NombreEjer());
                QCOMPARE(caption("Final", "Etiqueta11"), t->ResumenDedos().toUpper());
                QCOMPARE(caption("Final", "lbDerecha"), t->Dedo_Izq());
                QCOMPARE(caption("Final", "lbIzquierda"), t->Dedo_Der());
            }
            // One literal text in English backs up the comparisons above, in which both sides come
            // from the language object.
            if (language == 2)
                QCOMPARE(caption("Final", "Etiqueta11"), QStringLiteral("SUMMARY OF THE FINGERS"));
            QCOMPARE(caption("Final", "Etiqueta13"), QStringLiteral("%"));
            QCOMPARE(caption("Final", "Etiqueta43"), QStringLiteral("TOTAL"));
            QCOMPARE(caption("Cabecera", "txtCurso"), v.cmbCursos->currentText());
        });
    }

    // All five tables must be there even with nothing to value. The exercise table keeps only its
    // titles, while the finger and row tables still end in a total of zeros.
    void documentWithoutResult()
    {
        withScreen([&](Valoracion& v) {
            clsWord word;
            // The recordset stays empty here and in the test with results, where the tables are
            // filled all the same: the document takes its contents from the screen.
            Recordset unused;
            v.Report_To_Word(word, unused);
            const QList<const word::Table*> tables = documentTables(word);
            QCOMPARE(tables.size(), 5);
            QCOMPARE(tables[0]->rows.size(), 1);   // title row only
            QCOMPARE(tableRow(*tables[0], 0).first(), QStringLiteral("NOMBRE DEL EJERCICIO"));
            // Row 0 holds the titles and rows 1 to 5 the fingers, so the total is in row 6. The
            // table of keyboard rows has four names, which puts its total in row 5.
            QCOMPARE(tableRow(*tables[1], 6), (QStringList{"TOTAL", "0", "0,00", "0", "0,00"}));
            QVERIFY(tables[1]->rows[6].shaded);
            QCOMPARE(tableRow(*tables[3], 5), (QStringList{"TOTAL", "0", "0,00"}));
            QCOMPARE(tables[4]->rows.size(), 2);
        });
    }

    void documentWithResults()
    {
        // Two results with one little-finger error each give a total of 2, all on the left hand,
        // hence 100,00 there and 0,00 on the right.
        addResults(2, 1);
        addLetters(8);
        withScreen([&](Valoracion& v) {
            clsWord word;
            Recordset unused;
            v.Report_To_Word(word, unused);
            const QList<const word::Table*> tables = documentTables(word);
            QCOMPARE(tables[0]->rows.size(), 3);
            QCOMPARE(tableRow(*tables[1], 1).first(), QStringLiteral("MEÑIQUE"));
            QCOMPARE(tableRow(*tables[1], 6), (QStringList{"TOTAL", "2", "100,00", "0", "0,00"}));
            // Eight letters, three to a row, need three rows plus the titles. The last one holds g
            // and h and leaves its third group blank.
            QCOMPARE(tables[2]->rows.size(), 4);
            // The shares are read from the row itself, so this comparison covers the letters,
            // their counts and the blank cells.
            QCOMPARE(tableRow(*tables[2], 3), (QStringList{"g", "1", tableRow(*tables[2], 3)[2], "h", "1",
                                                           tableRow(*tables[2], 3)[5], "", "", ""}));
            QCOMPARE(tableRow(*tables[3], 5).mid(0, 2), (QStringList{"TOTAL", "2"}));
        });
    }

    // The screen opens without a lesson and course 5 is then chosen from the list. The document
    // must name that choice, not the course loaded at first.
    void documentFollowsTheLists()
    {
        withScreen(
            [&](Valoracion& v) {
                v.cmbCursos->setCurrentIndex(2);
                // Changing the index from code doesn't emit activated, so the signal is sent by
                // hand to make the screen load the course.
                emit v.cmbCursos->activated(2);
                QCOMPARE(v.Curso(), 5);
                clsWord word;
                Recordset unused;
                v.Report_To_Word(word, unused);
                QString text;
                for (int n = 1; n <= word.document().tableCount(); ++n) {
                    const word::Table& table = *word.document().table(n);
                    for (int row = 0; row < table.rows.size(); ++row)
                        text += tableRow(table, row).join(QLatin1Char('|')) + QLatin1Char('\n');
                }
                // The texts of all tables are searched together, since only their presence matters
                // here, and case is ignored because the document may print names in capitals.
                QVERIFY2(text.contains(QStringLiteral("5 - CURSO PROPIO"), Qt::CaseInsensitive), qPrintable(text));
                QVERIFY2(text.contains(QStringLiteral("1 - Repaso"), Qt::CaseInsensitive), qPrintable(text));
            },
            0);
    }
};

// The generated meta-object code is included last because it needs the full definition of the
// class above.
QTEST_MAIN(TestValoracionPrint)
#include "test_valoracion_print.moc"
