/*
 * Drives the control test's window with simulated keys and a fake clock, then checks what reaches
 * its summary: grid, charts, printed report and word-processor document. Some tests type a full
 * run and correct it, so the figures come from the program; others fill a summary by hand to pick
 * rows and totals freely. Dialogs are inspected through callbacks: a recording presenter covers
 * the summary and chart windows, and a hook covers the print dialog. A callback must therefore be
 * in place before the click or key that opens its dialog. init and cleanup open and close the
 * program's data and switch the default locale around every case.
 */
#include "../exercise/FakeClock.h"
#include "support_admintests.h"

#include "admintests/ControlTestRun.h"
#include "admintests/PruebasControl.h"
#include "admintests/ResumenControl.h"
#include "analysis/ChartWidget.h"
#include "analysis/Grafica.h"
#include "analysis/ModalPresenter.h"
#include "analysis/PrintDialog.h"
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "support/ProgramFixture.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "db/RecordsetHelpers.h"
#include "exercise/Finestra_Resultats.h"
#include "exercise/TypingBox.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"
#include "reports/ImpInforme.h"
#include "reports/Report.h"
#include "reports/clsWord.h"
#include "widgets/TxtBoxDB.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Joins the paragraphs of a cell without a separator, so a cell of several paragraphs reads as one
// string. The row index is not checked; callers must pass one that exists.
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

const word::Table* tableTitled(const word::Document& doc, const QString& title)
{
    // Tables are counted from 1. The test for empty rows has to come first, because tableRow
    // indexes row 0 directly. A title matches only when it equals the whole first cell of the
    // first row.
    for (int n = 1; n <= doc.tableCount(); ++n)
        if (!doc.table(n)->rows.isEmpty() && tableRow(*doc.table(n), 0).first() == title)
            return doc.table(n);
    return nullptr;
}

QStringList gridRow(const QTableWidget* grid, int row)
{
    QStringList out;
    // A cell that was never given an item reads as empty text, so the list has one entry per
    // column and can be compared with a full row.
    for (int c = 0; c < grid->columnCount(); ++c)
        out << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return out;
}

// What a test reads of the summary while it is shown.
struct SummarySeen
{
    QList<QStringList> rows;   // rows 1 … lineCount
    // Stays at -1 when look never ran, which tells a summary that did not open from one that
    // opened with 0 lines.
    int lines = -1;
    QString texto;
    QString comentario;
    QString alumno;
    QMap<QString, QString> footer;
    QStringList results;       // the document's results row
};

// Copies everything out as values, since it is called from inside the presenter's callback and the
// results are compared after the dialog has closed.
SummarySeen look(ResumenControl& summary)
{
    SummarySeen seen;
    seen.lines = summary.lineCount();
    for (int r = 1; r <= summary.lineCount(); ++r)
        seen.rows << gridRow(summary.grResumen, r);
    seen.texto = summary.Texto;
    seen.comentario = summary.Comentario;
    seen.alumno = summary.lbAlumno->text();
    std::shared_ptr<Report> report = summary.Construir_report();
    for (const char* name : {"txtTiempo", "txtPulsa", "txtPPM_Brutas", "txtPPM_Netas", "txtErrores", "txtCoef"})
        seen.footer[QString::fromLatin1(name)] = report->controlCaption(QStringLiteral("Final"), QString::fromLatin1(name));
    // A recordset with a single field and no records is enough here: only the totals table is read
    // from the document, and that does not depend on the lines.
    Recordset none;
    Crear_Recordset(none, {QStringLiteral("LINEA")});
    clsWord word;
    summary.Report_To_Word(word, none);
    // Row 0 of this table is its title and row 1 the figures. If the table is not found, results
    // stays empty and a comparison against it fails.
    if (const word::Table* results = tableTitled(word.document(), QStringLiteral("RESULTADOS DEL EJERCICIO")))
        seen.results = tableRow(*results, 1);
    return seen;
}

} // namespace

// The summary of a control test: the hand-over from the test, its charts, its report and its
// document, under a Spanish locale (decimal comma, grouping dot).
class TestResumenControl : public QObject, protected ProgramFixture
{
    Q_OBJECT

    FakeClock clock_;
    // Records the names of the dialogs shown and calls onShow with each, so that a test can look
    // at a modal window without a user closing it.
    std::unique_ptr<RecordingModalPresenter> screens_;
    std::unique_ptr<PruebasControl> test_;
    // Owned here because a summary filled by hand receives only a plain pointer to it. The panel
    // has to live as long as that summary.
    std::unique_ptr<Finestra_Resultats> panel_;

    PruebasControl& openTest()
    {
        test_ = std::make_unique<PruebasControl>(nullptr, &clock_);
        test_->Preparar();
        test_->show();
        // Qt reports a focus widget only for the active window, and several tests compare
        // QApplication::focusWidget() with a control of this one.
        QApplication::setActiveWindow(test_.get());
        return *test_;
    }

    // Return and Tab are sent as key codes, other characters as text. Both count as keystrokes in
    // the typing box, and a Tab typed in the middle of a line is how these tests produce an error.
    static void type(QWidget* box, const QString& keys)
    {
        for (QChar c : keys) {
            if (c == QLatin1Char('\r'))
                QTest::keyClick(box, Qt::Key_Return);
            else if (c == QLatin1Char('\t'))
                QTest::keyClick(box, Qt::Key_Tab);
            else
                QTest::keyClicks(box, QString(c));
        }
    }

    // Three lines: 100 keys in 30 s; 51 keys with one error (a Tab) in 30 s; 2 keys in 10 s.
    // The stop leaves the test in correction on line 1.
    void runThreeLines(PruebasControl& s)
    {
        s.txtTitulo->setText(QStringLiteral("  Carta comercial  "));
        // The same button starts the test here and stops it at the end of this method.
        s.cmdIniciar->click();
        type(s.txtInput, QString(99, QLatin1Char('a')));
        // Time moves before the Enter that closes the line, so the 30 seconds belong to this line:
        // 99 letters and the Enter make 100 keys, 100 * 60 / 30 = 200 per minute.
        clock_.advanceSeconds(30);
        type(s.txtInput, QStringLiteral("\r"));
        // 49 letters, the Tab and the Enter make 51 keys in 30 seconds, which is 102 per minute
        // gross and, with one error taken off, 100 net.
        type(s.txtInput, QString(49, QLatin1Char('b')) + QStringLiteral("\t"));
        clock_.advanceSeconds(30);
        type(s.txtInput, QStringLiteral("\r"));
        type(s.txtInput, QStringLiteral("c"));
        // The letter and the Enter make 2 keys in 10 seconds, or 12 per minute. The whole run is
        // 153 keys in 70 seconds.
        clock_.advanceSeconds(10);
        type(s.txtInput, QStringLiteral("\r"));
        s.cmdIniciar->click();
        QCOMPARE(s.run().nTotalLinies(), 3);
        QCOMPARE(s.state(), PruebasControl::State::Correcting);
    }

    // A summary filled by hand: lines of six texts and the totals.
    std::unique_ptr<ResumenControl> summaryOf(const QList<QStringList>& lines)
    {
        // Lines are written from 1, below the headings, and the count is set afterwards. The panel
        // is replaced on each call, so only the summary from the latest call has a live
        // oResultats.
        auto summary = std::make_unique<ResumenControl>();
        for (int i = 0; i < lines.size(); ++i)
            summary->writeLine(i + 1, lines[i]);
        summary->setLineCount(int(lines.size()));
        panel_ = std::make_unique<Finestra_Resultats>();
        summary->oResultats = panel_.get();
        summary->Comentario = QStringLiteral("Carta");
        const QStringList words{QStringLiteral("uno"), QStringLiteral("dos"), QStringLiteral("tres")};
        // One word per line, each ended by a carriage return as in the text of a real run. From
        // the fourth line on the word is "más".
        for (int i = 0; i < lines.size(); ++i)
            summary->Texto += words.value(i, QStringLiteral("más")) + QLatin1Char('\r');
        // Set directly and not summed from the lines, so the totals are the same for 0 or 60
        // lines. They agree with each other: 1234 * 60 / 70 = 1057.71, (1234 - 11) * 60 / 70 =
        // 1048.29 and 11 / 1234 = 0.89 %.
        summary->totals = ResultFigures{QStringLiteral("00:01:10"), 1234, 1057.71, 1048.29, 11, 0.89};
        return summary;
    }

    // Clicks a chart button of the summary and returns the chart window's caption, title,
    // kind, points and labels.
    struct ChartSeen
    {
        QString caption;
        QString title;
        // Differs from the Line kind the summary's charts use, so a chart that never opened is
        // noticed even where an empty list of values is expected.
        ChartWidget::Kind kind = ChartWidget::Kind::Bar;
        QList<double> values;
        QStringList labels;
    };
    ChartSeen chartOf(ResumenControl& summary, QPushButton* button)
    {
        ChartSeen seen;
        // Runs during the click below, while the chart window still exists; its contents are
        // copied because the window may be gone once the click returns.
        screens_->onShow = [&](QDialog& dialog) {
            auto* window = qobject_cast<Grafica*>(&dialog);
            QVERIFY(window);
            seen.caption = window->windowTitle();
            seen.title = window->Chart->title();
            seen.kind = window->Chart->kind();
            seen.values = window->Chart->values();
            seen.labels = window->Chart->labels();
        };
        button->click();
        // The callback refers to local variables of this method and must not outlive it.
        screens_->onShow = nullptr;
        return seen;
    }

private slots:
    void init()
    {
        openProgram();
        // Fixes the settings the expected figures depend on, whatever the fixture database holds.
        // It needs the connection made by openProgram and has to precede the opening of a test
        // window.
        cliente_->Execute(QStringLiteral("UPDATE CONFIG SET PENALIZA=1, COEFERROR=0, TIE_PC='00:00:00', PC_RET=0, "
                                         "PC_BORRAR=0, DISKET=0"));
        screens_ = std::make_unique<RecordingModalPresenter>();
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    }

    // Qt Test runs this after a failed case too, so the global state is restored here and not at
    // the end of each test. The print hook goes first because it may refer to locals of the
    // finished test; the windows go before the program they work on is closed.
    void cleanup()
    {
        setPrintDialogHook(nullptr);
        test_.reset();
        panel_.reset();
        screens_.reset();
        QLocale::setDefault(QLocale::system());
        closeProgram();
    }

    // The correction's last Enter opens the summary with the lines as the test recorded them.
    void handsOverThreeLines()
    {
        PruebasControl& s = openTest();
        runThreeLines(s);
        SummarySeen seen;
        screens_->onShow = [&](QDialog& dialog) {
            auto* summary = qobject_cast<ResumenControl*>(&dialog);
            QVERIFY(summary);
            QCOMPARE(summary->windowTitle(), QStringLiteral("Resumen de la prueba de control"));
            QCOMPARE(gridRow(summary->grResumen, 0).first(), QStringLiteral("Línea    "));
            QCOMPARE(summary->grResumen->item(1, 0)->textAlignment() & Qt::AlignHorizontal_Mask, int(Qt::AlignLeft));
            QCOMPARE(summary->grResumen->item(1, 3)->textAlignment() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
            // The grid has rows beyond the three lines, and those must be blank.
            QVERIFY(gridRow(summary->grResumen, 4).join(QString()).isEmpty());
            seen = look(*summary);
        };
        // An Enter without a number keeps the error count already recorded for that line. The
        // third one ends the correction and opens the summary.
        type(s.txtErrores, QStringLiteral("\r\r\r"));
        QCOMPARE(screens_->shown, QStringList{QStringLiteral("ResumenControl")});
        QCOMPARE(seen.lines, 3);
        QCOMPARE(seen.rows[0], (QStringList{"1", "100", "0", "200,00", "200,00", "0,00"}));
        // 50 correct keys in half a minute give the net 100, and 1 error in 51 keys gives 1,96 %.
        QCOMPARE(seen.rows[1], (QStringList{"2", "51", "1", "102,00", "100,00", "1,96"}));
        QCOMPARE(seen.rows[2], (QStringList{"3", "2", "0", "12,00", "12,00", "0,00"}));
        // The Tab counted as a keystroke but is missing from the copied text, which keeps only the
        // 49 letters of that line.
        QCOMPARE(seen.texto, QString(99, QLatin1Char('a')) + QLatin1Char('\r') + QString(49, QLatin1Char('b'))
                                 + QStringLiteral("\rc\r"));
        // The title was typed with blanks around it and arrives trimmed.
        QCOMPARE(seen.comentario, QStringLiteral("Carta comercial"));
        QCOMPARE(seen.alumno, QStringLiteral(" ANA PUIG"));
        QCOMPARE(seen.footer.value(QStringLiteral("txtTiempo")), QStringLiteral("00:01:10"));
        QCOMPARE(seen.footer.value(QStringLiteral("txtPulsa")), QStringLiteral("153"));
        QCOMPARE(seen.footer.value(QStringLiteral("txtErrores")), QStringLiteral("1"));
        // (153 - 1) * 60 / 70 = 130.286, taken over the whole run and not as an average of the
        // three line rates.
        QCOMPARE(seen.footer.value(QStringLiteral("txtPPM_Netas")), QStringLiteral("130,29"));
        QCOMPARE(QApplication::focusWidget(), s.cmdIniciar);
    }

    // The panel keeps its own net rate and coefficient; after a correction the report and the
    // document take them from the corrected errors.
    void totalsFollowTheCorrection()
    {
        PruebasControl& s = openTest();
        runThreeLines(s);
        SummarySeen seen;
        screens_->onShow = [&](QDialog& dialog) { seen = look(*qobject_cast<ResumenControl*>(&dialog)); };
        type(s.txtErrores, QStringLiteral("5\r\r\r"));
        QCOMPARE(s.Finestra_Resultats->Fallos(), 1);
        QVERIFY(qAbs(s.Finestra_Resultats->PPM_NETAS() - 152.0 * 60 / 70) < 1e-9);
        // (100 - 5) * 60 / 30 = 190 net, and 5 errors in 100 keys are 5 %.
        QCOMPARE(seen.rows[0], (QStringList{"1", "100", "5", "200,00", "190,00", "5,00"}));
        QCOMPARE(seen.footer.value(QStringLiteral("txtErrores")), QStringLiteral("6"));
        // The corrected total is 5 + 1 + 0 = 6 errors, so the net rate is (153 - 6) * 60 / 70 =
        // 126 and the coefficient 6 / 153 = 3,92 %. The gross rate does not depend on errors and
        // stays at 131,14.
        QCOMPARE(seen.footer.value(QStringLiteral("txtPPM_Netas")), QStringLiteral("126,00"));
        QCOMPARE(seen.footer.value(QStringLiteral("txtCoef")), QStringLiteral("3,92"));
        QCOMPARE(seen.footer.value(QStringLiteral("txtPPM_Brutas")), QStringLiteral("131,14"));
        // The document writes the keystrokes with two decimals, where the report's footer shows
        // them as 153.
        QCOMPARE(seen.results.mid(1), (QStringList{"00:01:10", "153,00", "131,14", "126,00", "6", "3,92"}));
    }

    // Mid-correction: the lines as they are; the error box stays and goes on afterwards.
    void summaryInTheMiddleOfTheCorrection()
    {
        PruebasControl& s = openTest();
        runThreeLines(s);
        QVERIFY(!s.cmdImprimir->isEnabled());
        QVERIFY(!s.cmdSalvar->isEnabled());
        QVERIFY(!s.cmdCargar->isEnabled());
        type(s.txtErrores, QStringLiteral("4\r"));
        SummarySeen seen;
        screens_->onShow = [&](QDialog& dialog) { seen = look(*qobject_cast<ResumenControl*>(&dialog)); };
        s.cmdResumen->click();
        QCOMPARE(seen.rows[0].at(2), QStringLiteral("4"));
        QCOMPARE(seen.rows[1].at(2), QStringLiteral("1"));
        QVERIFY(s.cmdImprimir->isEnabled());
        QVERIFY(s.cmdSalvar->isEnabled());
        // Looking at the summary makes printing and saving available, but loading stays off until
        // the last line has been corrected.
        QVERIFY(!s.cmdCargar->isEnabled());
        QVERIFY(s.txtErrores->isVisible());
        QCOMPARE(QApplication::focusWidget(), s.txtErrores);
        type(s.txtErrores, QStringLiteral("2\r\r"));
        QCOMPARE(screens_->shown.size(), 2);
        QCOMPARE(seen.rows[1].at(2), QStringLiteral("2"));
        QCOMPARE(seen.footer.value(QStringLiteral("txtErrores")), QStringLiteral("6"));
        QVERIFY(s.cmdCargar->isEnabled());
    }

    // Print from the test: the report of the filled summary, the summary never shown.
    void testPrintsWithoutShowingTheSummary()
    {
        PruebasControl& s = openTest();
        QVERIFY(s.cmdResumen->isVisibleTo(&s));
        QVERIFY(s.cmdImprimir->isVisibleTo(&s));
        runThreeLines(s);
        type(s.txtErrores, QStringLiteral("\r\r\r"));
        // The end of the correction has already shown the summary once; the list is emptied so
        // that only the print click is judged.
        screens_->shown.clear();
        const QString file = dir_.filePath(QStringLiteral("resumen.txt"));
        QString caption;
        int records = -1;
        setPrintDialogHook([&](ImpInforme& dialog) {
            caption = dialog.windowTitle();
            records = dialog.data1().RecordCount();
            // Selects printing to a file, whose path goes into the box below. The dialog is then
            // closed from within the hook, as no user is there to do it.
            dialog.Option1[2]->click();
            dialog.txtFile[0]->setText(file);
            dialog.cmdImprimir->click();
            dialog.cmdCancelar->click();
        });
        s.cmdImprimir->click();
        QVERIFY(screens_->shown.isEmpty());
        // The summary filled for printing must not remain as a child of the test window either.
        QVERIFY(s.findChildren<ResumenControl*>().isEmpty());
        QCOMPARE(caption, QStringLiteral("Imprimir Resumen de la prueba de control"));
        QCOMPARE(records, 3);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains(QStringLiteral("RESUMEN DE LA PRUEBA DE CONTROL")));
        QVERIFY(text.contains(QStringLiteral("1 - Ana Puig")));
        QVERIFY(text.contains(QStringLiteral("102,00")));
        QVERIFY(text.contains(QStringLiteral("130,29")));
        QVERIFY(text.contains(QString(49, QLatin1Char('b'))));
    }

    void chartReadsTheShownNumbers_data()
    {
        QTest::addColumn<QStringList>("lineCells");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QList<double>>("charted");
        // A half goes to the even neighbour, so 245,50 and 246,50 both become 246. The dot in
        // 1.080,00 is grouping and not a decimal point, and 0,49 falls to 0.
        QTest::newRow("halves to even, grouping")
            << QStringList{"1", "2", "3", "4"} << QStringList{"245,50", "246,50", "1.080,00", "0,49"}
            << QList<double>{246, 246, 1080, 0};
        // The chart ends at the first row whose line number is blank, even though the line count
        // is 3 and rows 2 and 3 hold rates.
        QTest::newRow("stops at the first empty line")
            << QStringList{"1", "", "3"} << QStringList{"10,00", "20,00", "30,00"} << QList<double>{10};
        QTest::newRow("no line") << QStringList{} << QStringList{} << QList<double>{};
    }

    void chartReadsTheShownNumbers()
    {
        QFETCH(QStringList, lineCells);
        QFETCH(QStringList, shown);
        QList<QStringList> lines;
        for (int i = 0; i < lineCells.size(); ++i)
            lines << QStringList{lineCells[i], "0", "0", shown[i], "0", "0"};
        // The rates under test sit in the fourth cell, the gross rate, which is the column
        // cmdBrutas charts.
        auto summary = summaryOf(lines);
        const ChartSeen seen = chartOf(*summary, summary->cmdBrutas);
        QTEST(seen.values, "charted");
        QStringList labels;
        for (int i = 1; i <= seen.values.size(); ++i)
            labels << QStringLiteral("Lín. %1").arg(i);
        QCOMPARE(seen.labels, labels);
        QCOMPARE(seen.kind, ChartWidget::Kind::Line);
    }

    void chartButtons_data()
    {
        // Buttons are given by object name because a data row is built before any summary exists.
        // The languages used in these tests are 0 for Spanish, 1 for Catalan and 2 for English.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QList<double>>("charted");
        QTest::addColumn<QString>("firstLabel");
        QTest::newRow("gross") << "cmdBrutas" << 0 << "Gráfica de PPM Brutas en la prueba de control"
                               << "PPM BRUTAS POR LÍNEAS" << QList<double>{200, 102, 12} << "Lín. 1";
        // The third line shows 1.234 errors, so the expected 1234 proves that grouping is also
        // understood in a column of whole numbers.
        QTest::newRow("errors") << "cmdErrores" << 0 << "Gráfica de errores en la prueba de control"
                                << "ERRORES POR LÍNEAS" << QList<double>{0, 1, 1234} << "Lín. 1";
        QTest::newRow("net") << "cmdNetas" << 0 << "Gráfica de PPM Netas en la prueba de control"
                             << "PPM NETAS POR LÍNEAS" << QList<double>{200, 100, 12} << "Lín. 1";
        QTest::newRow("net, English") << "cmdNetas" << 2 << "Net KPM diagram in control test"
                                      << "NET KPM PER LINE" << QList<double>{200, 100, 12} << "Lin. 1";
    }

    void chartButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, language);
        // Comes before the summary is built, so that its texts and its reading of numbers are in
        // the chosen language.
        idioma_->setIdioma(language);
        // The grid as the program's language shows it: an English one writes "1,234" and "200.00".
        QList<QStringList> rows{{"1", "100", "0", "200,00", "200,00", "0,00"},
                                {"2", "51", "1", "102,00", "100,00", "1,96"},
                                {"3", "2", "1.234", "12,00", "12,00", "0,00"}};
        if (language == 2)
            for (QStringList& row : rows)
                for (QString& cell : row)
                    for (QChar& c : cell)
                        c = c == u',' ? u'.' : c == u'.' ? u',' : c;
        auto summary = summaryOf(rows);
        const ChartSeen seen = chartOf(*summary, summary->findChild<QPushButton*>(button));
        QTEST(seen.caption, "caption");
        QTEST(seen.title, "title");
        QTEST(seen.values, "charted");
        QTEST(seen.labels.first(), "firstLabel");
        QCOMPARE(seen.labels.size(), 3);
    }

    // Past 49 lines the grid grows, and every line is charted and printed.
    void sixtyLines()
    {
        QList<QStringList> lines;
        for (int i = 1; i <= 60; ++i)
            lines << QStringList{QString::number(i), "10", "0", "20,00", "20,00", "0,00"};
        auto summary = summaryOf(lines);
        // 60 lines plus the heading row.
        QVERIFY(summary->grResumen->rowCount() >= 61);
        // Every error count is 0 here, and zeros are still charted as points.
        QCOMPARE(chartOf(*summary, summary->cmdErrores).values.size(), 60);
        int records = -1;
        setPrintDialogHook([&](ImpInforme& dialog) { records = dialog.data1().RecordCount(); });
        summary->cmdImprimir_Click();
        QCOMPARE(records, 60);
    }

    void reportOfNoneAndThreeLines_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("student");
        QTest::addColumn<QString>("studentLine");
        QTest::newRow("no line, student") << 0 << 1 << "1 - Ana Puig";
        QTest::newRow("three lines, teacher") << 3 << 0 << "0 - ";
    }

    void reportOfNoneAndThreeLines()
    {
        QFETCH(int, lines);
        QFETCH(int, student);
        // Student 0 is the teacher, who has no name in the report: the number and the dash are
        // printed with nothing after them.
        nAlumnoActual = student;
        QList<QStringList> rows;
        for (int i = 1; i <= lines; ++i)
            rows << QStringList{QString::number(i), "100", "1", "200,00", "198,00", "1,00"};
        auto summary = summaryOf(rows);
        std::shared_ptr<Report> report;
        int records = -1;
        // Builds the report from the form the dialog was given and ties it to the dialog's own
        // records, as printing would. The shared pointer keeps the report for the checks after the
        // dialog has closed.
        setPrintDialogHook([&](ImpInforme& dialog) {
            records = dialog.data1().RecordCount();
            report = dialog.oFormulari->Construir_report();
            report->setDataSource(dialog.data1());
        });
        summary->cmdImprimir_Click();
        QCOMPARE(records, lines);
        QVERIFY(report);
        const auto caption = [&](const char* section, const char* control) {
            return report->controlCaption(QString::fromUtf8(section), QString::fromUtf8(control));
        };
        QTEST(caption("Cabecera", "txtAlumno"), "studentLine");
        QCOMPARE(caption("Cabecera", "txtPruebaControl"), QStringLiteral("Carta"));
        // The report breaks lines with line feeds, the summary's text with carriage returns.
        QCOMPARE(caption("Cabecera", "txtCopia"), QString(summary->Texto).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        QCOMPARE(caption("Detalle", "Etiqueta3"), QStringLiteral("Línea"));
        QCOMPARE(caption("Final", "txtTiempo"), QStringLiteral("00:01:10"));
        // The totals come from the summary's figures, so they are the same in the case without
        // lines.
        QCOMPARE(caption("Final", "txtPulsa"), QStringLiteral("1.234"));
        QCOMPARE(caption("Final", "txtPPM_Brutas"), QStringLiteral("1.057,71"));
        QCOMPARE(caption("Final", "txtErrores"), QStringLiteral("11"));
        QCOMPARE(caption("Final", "txtCoef"), QStringLiteral("0,89"));

        const ReportLayout& layout = report->layout();
        int details = 0;
        QList<SectionRole> roles;
        // Counts the detail bands over all pages, one per line of the test; adding the comparison
        // adds 1 for a detail band and 0 for another.
        for (const PagePlan& page : report->pages())
            for (const PlacedBand& band : page.bands) {
                roles << layout.sections[band.section].role;
                details += layout.sections[band.section].role == SectionRole::Detail;
            }
        QCOMPARE(details, lines);
        // These bands are expected without any line as well, so an empty test still prints its
        // headings and totals.
        QVERIFY(roles.contains(SectionRole::ReportHeader));
        QVERIFY(roles.contains(SectionRole::PageHeader));
        QVERIFY(roles.contains(SectionRole::ReportFooter));
        if (lines > 0) {
            QCOMPARE(report->records().rows.size(), lines);
            // This field holds the sixth cell of the line, the error coefficient, as the text
            // shown in the grid.
            QCOMPARE(report->records().value(0, QStringLiteral("c_err")), QStringLiteral("1,00"));
            QVERIFY(report->textExport().contains(QStringLiteral("198,00")));
        }
        QVERIFY(report->exportPdf(dir_.filePath(QStringLiteral("resumen.pdf"))));
    }

    void reportAndGridInEnglish()
    {
        idioma_->setIdioma(2);
        auto summary = summaryOf({{"1", "100", "1", "200,00", "198,00", "1,00"}});
        QCOMPARE(summary->windowTitle(), QStringLiteral("Control test summary"));
        QCOMPARE(gridRow(summary->grResumen, 0),
                 (QStringList{"Line", "Keystrokes", "Errors", "Gross KPM", "Net KPM", "Error Rate %"}));
        QCOMPARE(summary->cmdBrutas->text(), QStringLiteral("Gross KPM Diagram"));
        std::shared_ptr<Report> report = summary->Construir_report();
        const auto caption = [&](const char* section, const char* control) {
            return report->controlCaption(QString::fromUtf8(section), QString::fromUtf8(control));
        };
        QCOMPARE(caption("Cabecera", "Etiqueta1"), QStringLiteral("CONTROL TEST SUMMARY"));
        // The label comes from the language's own word for the student, trimmed and in capitals,
        // so the expected value is derived the same way.
        QCOMPARE(caption("Cabecera", "lbAlumno"), idioma_->Alumno().trimmed().toUpper());
        QCOMPARE(caption("Cabecera", "lbLeccion"), QStringLiteral("CONTROL TEST"));
        QCOMPARE(caption("Cabecera", "Etiqueta17"), QStringLiteral("COPIED TEXT"));
        QCOMPARE(caption("Detalle", "Etiqueta2"), QStringLiteral("KEYSTROKES OF THE TEXT PER LINE"));
        QCOMPARE(caption("Detalle", "Etiqueta8"), QStringLiteral("Error Rate %"));
        QCOMPARE(caption("Final", "Etiqueta31"), QStringLiteral("TIME"));
        QCOMPARE(caption("Final", "Etiqueta36"), QStringLiteral("ERROR RATE %"));
    }

    // The document: Spanish in every language, the per-line table and the totals.
    void documentThroughTheWriter()
    {
        // Catalan on purpose: the headings below must stay Spanish while the totals follow the
        // language given to the writer.
        idioma_->setIdioma(1);
        auto summary = summaryOf({{"1", "100", "1", "200,00", "198,00", "1,00"},
                                  {"2", "51", "0", "102,00", "102,00", "0,00"},
                                  {"3", "1.200", "12", "1.080,00", "1.069,20", "1,00"}});
        clsWord word;
        word.setTraduccio(idioma_.get());
        // Writes the document from the records the print dialog received, so the per-line table
        // has its three lines, unlike the empty recordset used in look.
        setPrintDialogHook([&](ImpInforme& dialog) { dialog.oFormulari->Report_To_Word(word, dialog.data1()); });
        summary->cmdImprimir_Click();
        const word::Document& doc = word.document();
        const word::Table* lines = tableTitled(doc, QStringLiteral("Línea"));
        QVERIFY(lines);
        QCOMPARE(tableRow(*lines, 0),
                 (QStringList{"Línea", "Pulsaciones", "Errores", "PPM Brutas", "PPM Netas", "Coef. Error(%)"}));
        QCOMPARE(lines->rows.size(), 4);
        // The line's cells are copied as text, with the Spanish grouping they were written with,
        // and are not formatted again.
        QCOMPARE(tableRow(*lines, 3), (QStringList{"3", "1.200", "12", "1.080,00", "1.069,20", "1,00"}));
        QVERIFY(tableTitled(doc, QStringLiteral("RESUMEN DE LA PRUEBA DE CONTROL")));
        QVERIFY(tableTitled(doc, QStringLiteral("TEXTO COPIADO")));
        const word::Table* results = tableTitled(doc, QStringLiteral("RESULTADOS DEL EJERCICIO"));
        QVERIFY(results);
        // The writer's own number format: the program's language's (Catalan groups four digits).
        const QLocale locale(QLocale::Catalan, QLocale::Spain);
        QCOMPARE(tableRow(*results, 1).mid(1),
                 (QStringList{"00:01:10", locale.toString(1234.0, 'f', 2), locale.toString(1057.71, 'f', 2),
                              locale.toString(1048.29, 'f', 2), "11", "0,89"}));
        QStringList paragraphs;
        // A block of the body without a paragraph is skipped, so only text outside the tables is
        // collected. Each copied line after the first is expected as a paragraph of its own.
        for (const word::Block& block : doc.body)
            if (block.paragraph)
                paragraphs << block.paragraph->text();
        QVERIFY(paragraphs.contains(QStringLiteral("dos")));
        QVERIFY(paragraphs.contains(QStringLiteral("tres")));
        bool prueba = false;
        for (int n = 1; n <= doc.tableCount(); ++n)
            for (int r = 0; r < doc.table(n)->rows.size(); ++r)
                prueba = prueba || tableRow(*doc.table(n), r) == QStringList{"PRUEBA:", "CARTA"};
        QVERIFY(prueba);
    }
};

QTEST_MAIN(TestResumenControl)
#include "test_resumen_control.moc"
