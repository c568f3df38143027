/*
 * Checks what leaves the error analysis on paper or in a file: the letters grouped three to a
 * record, the filled report and its pages, the word-processor document, and the print dialog. Most
 * tests start from `analysis`, which fills an `Errores` screen with known counts and attaches a
 * results panel owned by the fixture. The grid texts of that screen then feed the recordset, the
 * report and the document. Print dialogs are driven through a hook that receives the dialog, and
 * `cleanup` removes the hook after each test.
 */
#include "analysis/Errores.h"
#include "analysis/ModalPresenter.h"
#include "analysis/PrintDialog.h"
#include "analysis/PrintGrouping.h"
#include "app/ResultScreens.h"
#include "core/LanguageLocale.h"
#include "core/LockKeys.h"
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "support/ProgramFixture.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "exercise/Finestra_Resultats.h"
#include "exercise/MonotonicClock.h"
#include "exercise/ResultScreenOpener.h"
#include "exercise/TypingBox.h"
#include "exercise/Velocidad.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"
#include "reports/ImpInforme.h"
#include "reports/Report.h"
#include "reports/clsWord.h"
#include "widgets/GridHelpers.h"
#include "widgets/TxtBoxDB.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Moves only when a test changes `now` directly, in milliseconds.
class StillClock final : public MonotonicClock
{
public:
    qint64 nowMs() const override { return now; }
    qint64 now = 1'000'000;
};

// Builds the count through `inc_error`, one call per error; the other arguments are the same for
// every character.
tError letter(const QString& character, int errors)
{
    tError e;
    e.Definicio(character, 3, 1, 1, 0);
    for (int i = 0; i < errors; ++i)
        e.inc_error();
    return e;
}

// Gives character number i exactly i + 1 errors, so totals are easy to predict: 7 characters make
// 28 errors and 9 make 45. After "z" the index is added to keep names distinct; i = 27 gives "b27"
// with 28 errors.
QList<tError> letters(int count)
{
    QList<tError> out;
    for (int i = 0; i < count; ++i)
        out.append(letter(QString(QChar(u'a' + i % 26)) + (i >= 26 ? QString::number(i) : QString()), i + 1));
    return out;
}

// Counts hidden windows too, since `topLevelWidgets` lists them whether visible or not. That makes
// a screen left alive after printing noticeable.
int countErrores()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<Errores*>(w))
            ++n;
    return n;
}

// Joins the paragraphs of a cell without a separator. `row` counts from 0, while the tables of a
// document are numbered from 1.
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

} // namespace

class TestErroresPrint : public QObject, protected ProgramFixture
{
    Q_OBJECT

    std::unique_ptr<Finestra_Resultats> panel_;

    // An analysis of 4 left little-finger errors, 2 right index errors and `letterCount`
    // characters, with a results panel.
    std::unique_ptr<Errores> analysis(int letterCount)
    {
        auto screen = std::make_unique<Errores>();
        screen->nCurso = 3;
        screen->nLeccion = 1;
        screen->nEjercicio = 1;
        screen->cEjercicio_1 = QStringLiteral("aaab");
        screen->cEjercicio_2 = QStringLiteral("xxxb");
        // The blanks around the name are deliberate input: `filledReport` expects "1 - Ana"
        // without them.
        screen->lbAlumno->setText(QStringLiteral(" 1 - Ana "));
        screen->lbCurso->setText(QStringLiteral(" 3 - Velocidad"));
        screen->lbLeccion->setText(QStringLiteral(" Primera"));
        screen->lbEjercicio->setText(QStringLiteral("Uno"));
        std::array<tDef_Ma, 2> hands{};
        // The totals agree with each other: 4 + 2 errors by finger, 1 + 0 + 4 + 1 by row, and 6
        // failures on the panel. The letters do not take part in this; their total depends on
        // `letterCount`.
        hands[0].nMenique = 4;
        hands[1].nIndice = 2;
        screen->setHiHaErrors(true);
        screen->setErrMa_Esquerra(hands[0]);
        screen->setErrMa_Dreta(hands[1]);
        screen->setErrFila({1, 0, 4, 1});
        screen->setErrLletres(letters(letterCount));
        // The fixture owns the panel and the screen only gets a raw pointer, so the panel has to
        // live longer than the returned screen. Another call would replace it and leave an earlier
        // screen with a dangling pointer.
        panel_ = std::make_unique<Finestra_Resultats>();
        panel_->setTemps(QStringLiteral("00:01:30"));
        panel_->setPulsacions(1234);
        panel_->setFallos(6);
        screen->oResultats = panel_.get();
        return screen;
    }

private slots:
    void init()
    {
        // Comes before the inserts, which need the client of the opened program.
        openProgram();
        cliente_->Execute(QStringLiteral("INSERT INTO CURSOS (Curso, Nombre, tipo) VALUES (3, 'Velocidad', 3)"));
        cliente_->Execute(QStringLiteral("INSERT INTO LECCIONES (Curso, codigo, Nombre) VALUES (3, 1, 'Primera')"));
        cliente_->Execute(QStringLiteral("INSERT INTO EJERCICIOS (Curso, Leccion, Ejercicio, Comentario, Texto, "
                                         "tiempo, Velocidad, PPM) VALUES (3, 1, 1, 'Uno', 'aaab', '00:02:00', 0, 0)"));
        cliente_->Execute(QStringLiteral("UPDATE CONFIG SET EJERCICIOS=1, COEFERROR=0, PENALIZA=1"));
        messages_->fallbackAnswer = vbNo;
        // American English writes 25.00 where Spanish writes 25,00, so a number formatted with the
        // machine's locale instead of the program's language stands out in the Spanish
        // expectations.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void cleanup()
    {
        // The hooks capture local variables of the tests by reference, so none may stay installed
        // once its test has returned.
        setPrintDialogHook(nullptr);
        ResultScreenOpener::install(nullptr);
        QLocale::setDefault(QLocale::system());
        panel_.reset();
        closeProgram();
    }

    void grouping_data()
    {
        QTest::addColumn<int>("characters");
        QTest::addColumn<int>("records");
        QTest::addColumn<QStringList>("last");
        // The grid keeps at least 5 data rows: two records of empty texts.
        QTest::newRow("no error") << 0 << 2 << QStringList(9, QString());
        // Seven rows need three records, the last with one letter and two blank triples. "g" has 7
        // of 28 errors, 25,00 %.
        QTest::newRow("7 rows") << 7 << 3
                                << QStringList{"g", "7", "25,00", "", "", "", "", "", ""};
        // Nine rows fill three records exactly, with no blank record after them. The total is 45,
        // so 7, 8 and 9 errors give 15,56, 17,78 and 20,00.
        QTest::newRow("9 rows") << 9 << 3
                                << QStringList{"g", "7", "15,56", "h", "8", "17,78", "i", "9", "20,00"};
    }

    void grouping()
    {
        QFETCH(int, characters);
        QFETCH(int, records);
        QFETCH(QStringList, last);
        auto screen = analysis(characters);
        const QList<QStringList> grouped = groupLettersByThree(screen->grLetras);
        QCOMPARE(grouped.size(), records);
        QCOMPARE(grouped.last(), last);
        // Checks names and counts of the first two letters; the shares at positions 2 and 5 are
        // filled in from the result itself. Without characters those names are empty, hence the
        // condition.
        if (characters > 0)
            QCOMPARE(grouped.first().mid(0, 6), (QStringList{"a", "1", grouped.first()[2], "b", "2", grouped.first()[5]}));
        Recordset rs;
        // The recordset must hold the same records as the grouping and stand on the first one
        // after filling.
        fillLettersRecordset(rs, screen->grLetras);
        QCOMPARE(rs.RecordCount(), records);
        QCOMPARE(rs.Fields(QStringLiteral("Letra_1")).toString(), grouped.first()[0]);
    }

    void filledReport_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("header");    // Etiqueta1, lbAlumno, Etiqueta29
        QTest::addColumn<QStringList>("headings");  // Etiqueta3, lbDerecha, lbIzquierda, Etiqueta27, Etiqueta28
        // The control names are crossed: `lbDerecha` carries the left-hand caption and
        // `lbIzquierda` the right-hand one.
        QTest::newRow("es") << 0 << QStringList{"ERRORES DEL EJERCICIO", "Alumno:", "Ejercicio:"}
                            << QStringList{"ERRORES POR DEDOS", "MANO IZQUIERDA", "MANO DERECHA",
                                           "EJERCICIO A COPIAR", "TEXTO COPIADO"};
        QTest::newRow("ca") << 1 << QStringList{} << QStringList{};
        // An empty header is replaced in the test by texts from the language object, and an empty
        // heading means that position is not compared.
        QTest::newRow("en") << 2 << QStringList{} << QStringList{"", "", "", "EXERCISE TO COPY", "COPIED TEXT"};
    }

    void filledReport()
    {
        QFETCH(int, language);
        QFETCH(QStringList, header);
        QFETCH(QStringList, headings);
        // Set before the screen and the report are built, since both take their captions from it.
        idioma_->setIdioma(language);
        auto screen = analysis(7);
        std::shared_ptr<Report> report = screen->Construir_report();
        const auto caption = [&](const char* section, const char* control) {
            return report->controlCaption(QString::fromUtf8(section), QString::fromUtf8(control));
        };
        const CErrores* t = idioma_->frmErrores();
        // For the other languages the expected texts come from the same language object the
        // program uses, in upper case for titles and header labels. The two hand captions are
        // compared as they are.
        if (language > 0) {
            header = QStringList{screen->windowTitle().toUpper(), idioma_->Alumno().trimmed().toUpper(),
                                 idioma_->Ejercicio().trimmed().toUpper()};
            QCOMPARE(caption("Cabecera", "Etiqueta1"), t->Caption().toUpper());
            QCOMPARE(caption("Detalle", "Etiqueta3"), t->ErroresDedos_1().toUpper());
            QCOMPARE(caption("Detalle", "lbDerecha"), t->Mano_Izquierda());
            QCOMPARE(caption("Detalle", "lbIzquierda"), t->Mano_Derecha());
        }
        QCOMPARE((QStringList{caption("Cabecera", "Etiqueta1"), caption("Cabecera", "lbAlumno"),
                              caption("Cabecera", "Etiqueta29")}),
                 header);
        if (!headings.isEmpty()) {
            const QStringList shown{caption("Detalle", "Etiqueta3"), caption("Detalle", "lbDerecha"),
                                    caption("Detalle", "lbIzquierda"), caption("Final", "Etiqueta27"),
                                    caption("Final", "Etiqueta28")};
            for (int i = 0; i < headings.size(); ++i)
                if (!headings[i].isEmpty())
                    QCOMPARE(shown[i], headings[i]);
        }
        // Fixed in every language.
        QCOMPARE(caption("Detalle", "Etiqueta5"), QStringLiteral("%"));
        QCOMPARE(caption("Detalle", "Etiqueta8"), QStringLiteral("TOTAL"));
        QCOMPARE(caption("Detalle", "Etiqueta12"), QStringLiteral("TOTAL"));
        // Values: grid texts, the row total from the rows record, the results panel.
        QCOMPARE(caption("Cabecera", "txtAlumno"), QStringLiteral("1 - Ana"));
        // Little finger, left hand: first the count, then the share. All 4 left errors are on it,
        // hence 100.
        QCOMPARE(caption("Detalle", "txtMen_11"), QStringLiteral("4"));
        // The program's language's numbers, on a machine left in American English.
        const QLocale shown = languageLocale(language);
        QCOMPARE(caption("Detalle", "txtMen_12"), shown.toString(100.0, 'f', 2));
        QCOMPARE(caption("Detalle", "txtInd_21"), QStringLiteral("2"));
        QCOMPARE(caption("Detalle", "txtTotal_1"), QStringLiteral("4"));
        // The total of the rows record, 1 + 0 + 4 + 1. The letters total below is 1 + 2 + … + 7 =
        // 28.
        QCOMPARE(caption("Detalle", "txtTotal_3"), QStringLiteral("6"));
        QCOMPARE(caption("Final", "txtTotal_4"), QStringLiteral("28"));
        // The report text ends in a carriage return that is not in the text set on the screen.
        QCOMPARE(caption("Final", "txtEjercicio_1"), QStringLiteral("aaab\r"));
        // The cast selects the integer overload, so the number is formatted without decimals and
        // grouped as the language does it.
        QCOMPARE(caption("Final", "txtPulsa"), shown.toString(qint64(1234)));
        // Speed and coefficient are read from the panel, so this checks that the report shows the
        // panel's figures, not how they are worked out.
        QCOMPARE(caption("Final", "txtPPM_Netas"), shown.toString(panel_->PPM_NETAS(), 'f', 2));
        QCOMPARE(caption("Final", "txtCoef"), shown.toString(panel_->Coeficient(), 'f', 2));
        QCOMPARE(caption("Final", "txtTiempo"), panel_->Temps());
        QCOMPARE(caption("Final", "txtErrores"), QStringLiteral("6"));   // Fallos
    }

    void recordsOverTwoPages()
    {
        // 150 letters at three to a record make 50 records, enough to go past one page.
        auto screen = analysis(150);
        std::shared_ptr<Report> report = screen->Construir_report();
        Recordset rs;
        fillLettersRecordset(rs, screen->grLetras);
        QCOMPARE(rs.RecordCount(), 50);
        // The records must be attached before `pages` is asked to lay them out.
        report->setDataSource(rs);
        const QList<PagePlan> pages = report->pages(15000);
        QVERIFY(pages.size() >= 2);
        const ReportLayout& layout = report->layout();
        // Translates the bands placed on a page into section roles, in page order, since a band
        // only holds an index into the layout.
        const auto roles = [&](const PagePlan& page) {
            QList<SectionRole> out;
            for (const PlacedBand& band : page.bands)
                out << layout.sections[band.section].role;
            return out;
        };
        QCOMPARE(roles(pages.first()).first(), SectionRole::ReportHeader);
        QCOMPARE(roles(pages.first()).count(SectionRole::ReportHeader), 1);
        for (const PagePlan& page : pages) {
            QVERIFY(roles(page).contains(SectionRole::PageHeader));
            // Compares addresses, which works because the loop variable is a reference into
            // `pages`; a copy would never match the first page.
            if (&page != &pages.first())
                QVERIFY(!roles(page).contains(SectionRole::ReportHeader));
        }
        // Summed over all the pages, so a record lost or repeated at a page break changes the 50.
        int details = 0;
        for (const PagePlan& page : pages)
            details += int(roles(page).count(SectionRole::Detail));
        QCOMPARE(details, 50);
        QList<SectionRole> last = roles(pages.last());
        // The page footer closes the page and would hide the last band of content, so it is taken
        // out before looking for the report footer.
        last.removeAll(SectionRole::PageFooter);
        QCOMPARE(last.last(), SectionRole::ReportFooter);
        QVERIFY(report->exportPdf(dir_.filePath(QStringLiteral("errores.pdf"))));
    }

    void documentReadBack()
    {
        // In English the document's numbers have a decimal point, while its table titles, such as
        // "DEDO" and "LETRA", remain Spanish.
        idioma_->setIdioma(2);
        auto screen = analysis(7);
        Recordset rs;
        fillLettersRecordset(rs, screen->grLetras);
        clsWord word;
        word.setTraduccio(idioma_.get());
        screen->Report_To_Word(word, rs);
        const word::Document& doc = word.document();
        // Finds a table by its first cell, so the test does not depend on the order of tables. The
        // empty table is static because the lambda returns a reference, which must stay valid
        // after the call.
        const auto tableTitled = [&](const QString& title) -> const word::Table& {
            for (int n = 1; n <= doc.tableCount(); ++n)
                if (!doc.table(n)->rows.isEmpty() && tableRow(*doc.table(n), 0).first() == title)
                    return *doc.table(n);
            static const word::Table none;
            return none;
        };
        const word::Table& fingers = tableTitled(QStringLiteral("DEDO"));
        QCOMPARE(tableRow(fingers, 0), (QStringList{"DEDO", "ERRORES", "%", "ERRORES", "%"}));
        // A heading, five fingers and the total.
        QCOMPARE(fingers.rows.size(), 7);
        // The right little finger has no errors but its hand has 2, so its share is "0.00" and not
        // blank.
        QCOMPARE(tableRow(fingers, 1), (QStringList{"MEÑIQUE", "4", "100.00", "0", "0.00"}));
        QCOMPARE(tableRow(fingers, 6).first(), QStringLiteral("TOTAL"));
        QVERIFY(fingers.rows[6].shaded);
        QVERIFY(fingers.rows[6].cells[0].paragraphs[0].runs[0].format.bold);
        const word::Table& chars = tableTitled(QStringLiteral("LETRA"));
        // A heading and three records for seven letters. The last row is data, not a total, so it
        // must not be shaded.
        QCOMPARE(chars.rows.size(), 4);
        QCOMPARE(tableRow(chars, 3), (QStringList{"g", "7", "25.00", "", "", "", "", "", ""}));
        QVERIFY(!chars.rows[3].shaded);
        const word::Table& rows = tableTitled(QStringLiteral("NOMBRE DE LA FILA"));
        QCOMPARE(tableRow(rows, 0), (QStringList{"NOMBRE DE LA FILA", "ERRORES", "%"}));
        // Row 5 follows the heading and the four keyboard rows. The total's share is written
        // without decimals.
        QCOMPARE(tableRow(rows, 5), (QStringList{"TOTAL", "6", "100"}));
        QVERIFY(rows.rows[5].shaded);
    }

    void documentRowTotalWithoutErrors()
    {
        Errores screen;
        screen.setHiHaErrors(false);
        screen.setErrMa_Esquerra({});
        screen.setErrMa_Dreta({});
        screen.setErrFila({});
        screen.setErrLletres({});
        Recordset rs;
        fillLettersRecordset(rs, screen.grLetras);
        clsWord word;
        screen.Report_To_Word(word, rs);
        const word::Document& doc = word.document();
        QStringList firstTitles;
        for (int n = 1; n <= doc.tableCount(); ++n)
            firstTitles << tableRow(*doc.table(n), 0).first();
        // `indexOf` counts from 0 and gives -1 when nothing is found; adding 1 yields the table
        // number, or 0 for a missing table, which the check below rejects before the tables are
        // used.
        const int rowsTable = int(firstTitles.indexOf(QStringLiteral("NOMBRE DE LA FILA"))) + 1;
        const int charsTable = int(firstTitles.indexOf(QStringLiteral("LETRA"))) + 1;
        QVERIFY(rowsTable > 0 && charsTable > 0);
        // Without errors the count of the total is written as "0", but its share stays blank.
        QCOMPARE(tableRow(*doc.table(rowsTable), 5), (QStringList{"TOTAL", "0", ""}));
        // A heading and two records: the grid's five empty data rows still fill two groups of
        // three.
        QCOMPARE(doc.table(charsTable)->rows.size(), 3);
    }

    void imprimirLeavesNoScreen_data()
    {
        QTest::addColumn<bool>("output");
        QTest::newRow("text file") << true;
        QTest::newRow("left without output") << false;
    }

    void imprimirLeavesNoScreen()
    {
        QFETCH(bool, output);
        // Named after the data row, so the file of one row cannot satisfy or spoil the check of
        // the other.
        const QString file = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".txt"));
        QString caption;
        // Plays the user while the dialog is open: with output it picks the text file, names it
        // and prints. Both rows then close the dialog with the cancel button.
        setPrintDialogHook([&](ImpInforme& dialog) {
            caption = dialog.windowTitle();
            if (output) {
                dialog.Option1[2]->click();
                dialog.txtFile[0]->setText(file);
                dialog.cmdImprimir->click();
            }
            dialog.cmdCancelar->click();
        });
        {
            // The inner block destroys this screen before the count below, so an `Errores` still
            // alive there can only have been left behind by printing.
            auto screen = analysis(7);
            screen->Imprimir();
            QVERIFY(!screen->isVisible());
            QCOMPARE(screen->result(), int(QDialog::Accepted));
        }
        QCOMPARE(countErrores(), 0);
        QCOMPARE(caption, QStringLiteral("Imprimir Errores del ejercicio"));
        // The file must exist after printing and must not be created when the dialog is just left.
        QCOMPARE(QFileInfo::exists(file), output);
        if (output) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            QVERIFY(text.contains(QStringLiteral("ERRORES DEL EJERCICIO")));
            // "xxxb" is the text as it was typed, so the attempt itself reached the file and not
            // only the headings.
            QVERIFY(text.contains(QStringLiteral("xxxb")));
        }
    }

    void speedCoursePrintsTheAnalysis()
    {
        // Declared before the course window, which keeps a pointer to it, so that it is destroyed
        // after the window.
        StillClock clock;
        RecordingModalPresenter screens;
        installProgramResultScreens();
        Velocidad v(nullptr, &clock);
        v.Alumno = 1;
        v.Curso = 3;
        v.Leccion = 1;
        v.Ejercicio = 1;
        v.Preparar();
        v.show();
        v.chBloqueo->setChecked(false);
        v.cmdIniciar->click();
        QTest::keyClicks(v.txtCopia, QStringLiteral("xxx"));
        // 30 seconds pass before the "b" that completes "aaab", so the finished attempt has a
        // duration.
        clock.now += 30'000;
        QTest::keyClicks(v.txtCopia, QStringLiteral("b"));
        QVERIFY(v.cmdImprimir->isEnabled());
        const QString before = v.cmdImprimir->text();
        int dialogs = 0;
        QString leftTotal;
        // The analysis reaches the dialog as its form and must stay hidden. Its figures are read
        // here because the screen no longer exists after the click, as the count of 0 below
        // demands.
        setPrintDialogHook([&](ImpInforme& dialog) {
            ++dialogs;
            auto* screen = dynamic_cast<Errores*>(dialog.oFormulari);
            QVERIFY(screen);
            QVERIFY(!screen->isVisible());
            // Column 1, row 6: the count in the total row of the left hand, below the heading and
            // five fingers.
            leftTotal = Llegir_Cela(screen->grDedos.at(1), 1, 6);
            dialog.cmdCancelar->click();
        });
        v.cmdImprimir->click();
        QCOMPARE(dialogs, 1);
        QCOMPARE(leftTotal, QStringLiteral("3"));
        // Printing goes straight to the dialog, without showing the analysis as a modal screen
        // first.
        QCOMPARE(screens.shown.size(), 0);
        QCOMPARE(countErrores(), 0);
        // The button must read the same after printing as before, and the course window must still
        // be open.
        QCOMPARE(v.cmdImprimir->text(), before);
        QVERIFY(v.isVisible());
    }
};

// Defines a `main` of its own, so this source and the other test source belong in separate
// executables.
QTEST_MAIN(TestErroresPrint)
#include "test_errores_print.moc"
