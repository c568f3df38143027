/*
 * Checks the path from raw error counts to the analysis the user sees. The counts are first fed
 * straight into `analyseErrors` and compared as texts, then set on a bare `Errores` screen, and
 * finally produced by typing into a `Velocidad` window whose error button opens the screen and its
 * charts. Modal windows are caught by a recording presenter, whose `onShow` callback inspects them
 * while they are open. `init` rebuilds the program, its course data and the presenter for every
 * test, and `cleanup` takes them down starting with the course window.
 */
#include "analysis/ChartWidget.h"
#include "analysis/ErrorAnalysis.h"
#include "analysis/Errores.h"
#include "analysis/Grafica.h"
#include "analysis/ModalPresenter.h"
#include "app/ResultScreens.h"
#include "core/LockKeys.h"
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "support/ProgramFixture.h"
#include "db/Cliente.h"
#include "exercise/MonotonicClock.h"
#include "exercise/ResultScreenOpener.h"
#include "exercise/Velocidad.h"
#include "exercise/TypingBox.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Time stands still until a test moves it, so typing speed never depends on the machine.
// `advanceSeconds` cuts to whole milliseconds: 30 becomes 30000.
class FakeClockForAnalysis final : public MonotonicClock
{
public:
    qint64 nowMs() const override { return now; }
    void advanceSeconds(double seconds) { now += static_cast<qint64>(seconds * 1000.0); }
    qint64 now = 1'000'000;
};

// Reaches the error count by repeated increments, as the count is not an argument of `Definicio`.
// The numeric arguments are the same for every character, so test rows differ only in name and
// count.
tError letter(const QString& character, int errors)
{
    tError e;
    e.Definicio(character, 3, 1, 1, 0);
    for (int i = 0; i < errors; ++i)
        e.inc_error();
    return e;
}

// Takes one text per row, either the share or the count. `analysisTable` calls it twice for a hand
// and joins the results, which gives 6 counts followed by 6 shares.
QStringList texts(const QList<AnalysisRow>& rows, bool share)
{
    QStringList out;
    for (const AnalysisRow& r : rows)
        out << (share ? r.share.text : r.count.text);
    return out;
}

// Row 0 holds the headings and is skipped. A cell without an item gives an empty string, so the
// list always has one entry per data row: a grid of 6 rows gives 5 texts.
QStringList column(QTableWidget* grid, int c)
{
    QStringList out;
    for (int row = 1; row < grid->rowCount(); ++row)
        out << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return out;
}

// A chart window as its opener filled it.
struct ShownChart
{
    // The values are copied while the window is being shown, so the comparisons can wait until the
    // click that opened it has returned.
    QString caption;
    QList<double> values;
    QStringList labels;
    QString title;
    QString seriesName;
    ChartWidget::Kind kind;
};

} // namespace

using Hands = std::array<tDef_Ma, 2>;
using Letters = QList<tError>;
// Needed to carry these types through the test data columns, which store them as QVariant. `Hands`
// has to be an alias: the comma in `std::array<tDef_Ma, 2>` would split the macro argument in two.
Q_DECLARE_METATYPE(Hands)
Q_DECLARE_METATYPE(tDef_fila)
Q_DECLARE_METATYPE(Letters)

class TestErrores : public QObject, protected ProgramFixture
{
    Q_OBJECT

    FakeClockForAnalysis clock_;
    // Created again in `init`, so the list of shown windows starts empty and no `onShow` callback
    // survives from an earlier test.
    std::unique_ptr<RecordingModalPresenter> screens_;
    std::unique_ptr<Velocidad> v_;
    // Filled from `onShow` in the order the charts open: fingers, rows, letters.
    QList<ShownChart> charts_;

    void type(const QString& keys) { QTest::keyClicks(v_->txtCopia, keys); }

    // The speed course after an attempt at "aaab" typed as "xxxb": three errors on the left
    // little finger, home row.
    Velocidad& speedCourseWithErrors()
    {
        // The window gets a pointer to `clock_`, which must outlive it. The ids of the exercise
        // are set before `Preparar`.
        v_ = std::make_unique<Velocidad>(nullptr, &clock_);
        v_->Alumno = 1;
        v_->Curso = 3;
        v_->Leccion = 1;
        v_->Ejercicio = 1;
        v_->Preparar();
        v_->show();
        v_->chBloqueo->setChecked(false);
        v_->cmdIniciar->click();
        // Three wrong keys against "aaa". The clock then moves 30 seconds, so the attempt has a
        // duration, and "b" is the fourth and last character of the text, which ends it.
        type(QStringLiteral("xxx"));
        clock_.advanceSeconds(30);
        type(QStringLiteral("b"));
        return *v_;
    }

    // Records every chart window the error analysis opens from the chart buttons.
    void clickChartButtons(Errores& screen)
    {
        // This order fixes the indexes of `charts_` and of the expected captions and titles.
        for (QPushButton* b : {screen.cmdDedos, screen.cmdFilas, screen.cmdLetras})
            b->click();
    }

private slots:
    void init()
    {
        // Must come first: the client and the message recorder used below belong to the opened
        // program.
        openProgram();
        cliente_->Execute(QStringLiteral("INSERT INTO CURSOS (Curso, Nombre, tipo) VALUES (3, 'Velocidad', 3)"));
        cliente_->Execute(QStringLiteral("INSERT INTO LECCIONES (Curso, codigo, Nombre) VALUES (3, 1, 'Primera')"));
        // The second exercise gives the course somewhere to go after the first;
        // `aStoppedAttemptShowsItsOwnErrors` relies on its text "bbbb".
        cliente_->Execute(QStringLiteral("INSERT INTO EJERCICIOS (Curso, Leccion, Ejercicio, Comentario, Texto, "
                                         "tiempo, Velocidad, PPM) VALUES (3, 1, 1, 'Uno', 'aaab', '00:02:00', 0, 0), "
                                         "(3, 1, 2, 'Dos', 'bbbb', '00:02:00', 0, 0)"));
        cliente_->Execute(QStringLiteral("UPDATE CONFIG SET EJERCICIOS=1, COEFERROR=0, PENALIZA=1"));
        messages_->fallbackAnswer = vbNo;
        screens_ = std::make_unique<RecordingModalPresenter>();
        // Qt Test runs all slots and data rows on one object, so charts from the previous row
        // would still be here.
        charts_.clear();
        installProgramResultScreens();
    }

    void cleanup()
    {
        // The course window goes first, while the opener, the presenter and the program around it
        // still exist.
        v_.reset();
        ResultScreenOpener::install(nullptr);
        screens_.reset();
        closeProgram();
    }

    void analysisTable_data()
    {
        QTest::addColumn<Hands>("hands");
        QTest::addColumn<tDef_fila>("rows");
        QTest::addColumn<Letters>("letters");
        QTest::addColumn<QStringList>("left");        // counts then shares of the left hand
        QTest::addColumn<QStringList>("letterRows");  // name, count, share per row
        QTest::addColumn<int>("lettersTotal");

        // With a total of zero there is nothing to divide by: finger counts read "0", while the
        // total and all shares stay empty.
        QTest::newRow("no errors") << Hands{} << tDef_fila{} << Letters{}
                                   << QStringList{"0", "0", "0", "0", "0", "", "", "", "", "", "", ""}
                                   << QStringList{} << 0;
        // Errors of the right hand alone must leave the left hand as in the row without errors,
        // although the letters do have a total.
        Hands right{};
        right[1].nIndice = 2;
        QTest::newRow("one hand") << right << tDef_fila{0, 0, 2, 0} << Letters{letter("j", 2)}
                                  << QStringList{"0", "0", "0", "0", "0", "", "", "", "", "", "", ""}
                                  << QStringList{"j", "2", "100,00"} << 2;
        // The space bar arrives as two entries, `_DRET` and `_ESQ`, and must be merged under the
        // given name: 3 + 1 = 4 of 7 errors, 57,14 %. Left hand: 3 of 4 is 75,00 and 1 of 4 is
        // 25,00, while the total's share is written "100" without decimals.
        Hands thumbs{};
        thumbs[0].nPulgar = 1;
        thumbs[0].nMenique = 3;
        thumbs[1].nPulgar = 3;
        QTest::newRow("both space halves")
            << thumbs << tDef_fila{0, 0, 3, 4}
            << Letters{letter("a", 3), letter("_DRET", 3), letter("_ESQ", 1)}
            << QStringList{"3", "0", "0", "0", "1", "4", "75,00", "0,00", "0,00", "0,00", "25,00", "100"}
            << QStringList{"a", "3", "42,86", "Espacio", "4", "57,14"} << 7;
        // Total 6 × 1 + 2 = 8, so one error is 12,50 % and two are 25,00 %. No space row may
        // appear when neither half is in the input.
        QTest::newRow("seven characters without space")
            << Hands{} << tDef_fila{}
            << Letters{letter("a", 1), letter("b", 1), letter("c", 1), letter("d", 1),
                       letter("e", 1), letter("f", 1), letter("g", 2)}
            << QStringList{"0", "0", "0", "0", "0", "", "", "", "", "", "", ""}
            << QStringList{"a", "1", "12,50", "b", "1", "12,50", "c", "1", "12,50", "d", "1", "12,50",
                           "e", "1", "12,50", "f", "1", "12,50", "g", "2", "25,00"}
            << 8;
    }

    void analysisTable()
    {
        QFETCH(Hands, hands);
        QFETCH(tDef_fila, rows);
        QFETCH(Letters, letters);
        QFETCH(QStringList, left);
        QFETCH(QStringList, letterRows);
        QFETCH(int, lettersTotal);
        // The C locale writes a decimal point, yet the expected texts have commas, so a text
        // formatted with the default locale would fail here.
        QLocale::setDefault(QLocale::c());
        const ErrorAnalysis a = analyseErrors(hands, rows, letters, QStringLiteral("Espacio"));
        QCOMPARE(texts(a.hands[0], false) + texts(a.hands[0], true), left);
        QStringList shown;
        for (const AnalysisRow& r : a.letters)
            shown << r.name << r.count.text << r.share.text;
        QCOMPARE(shown, letterRows);
        QCOMPARE(a.lettersTotal, lettersTotal);
        // Adds the numeric shares, not the texts. The tolerance leaves room for rounding, and an
        // empty list is skipped because it has no shares to reach 100.
        double sum = 0;
        for (const AnalysisRow& r : a.letters)
            sum += r.share.value;
        if (!letters.isEmpty())
            QVERIFY(qAbs(sum - 100.0) < 0.02);
        QLocale::setDefault(QLocale::system());
    }

    void countsAndSharesFollowTheLocale()
    {
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        Hands hands{};
        // 10000 of 80000 is 12,50 %. Index 0 of the result is the little finger and index 5 the
        // total.
        hands[0].nMenique = 10000;
        hands[0].nAnular = 70000;
        const ErrorAnalysis a = analyseErrors(hands, {}, {letter("a", 10000), letter("b", 70000)}, "Espacio");
        // Put back before the comparisons, since a failing QCOMPARE leaves the function at once
        // and would keep Spanish as the default for later tests. The texts are already formatted
        // by now.
        QLocale::setDefault(QLocale::system());
        // Spanish groups from five digits on.
        QCOMPARE(a.hands[0].at(0).count.text, QStringLiteral("10.000"));
        QCOMPARE(a.hands[0].at(0).share.text, QStringLiteral("12,50"));
        QCOMPARE(a.hands[0].at(0).share.value, 12.5);
        QCOMPARE(a.hands[0].at(5).count.text, QStringLiteral("80.000"));
        QCOMPARE(a.letters.at(1).count.text, QStringLiteral("70.000"));
    }

    void noErrorsShowsEmptyShares()
    {
        RecordingModalPresenter presenter;
        Errores screen;
        screen.setHiHaErrors(false);
        screen.setErrMa_Esquerra({});
        screen.setErrMa_Dreta({});
        screen.setErrFila({});
        screen.setErrLletres({});
        // Without errors there is no share to draw, so the three chart buttons are disabled.
        QVERIFY(!screen.cmdDedos->isEnabled());
        QVERIFY(!screen.cmdFilas->isEnabled());
        QVERIFY(!screen.cmdLetras->isEnabled());
        // The print-out prints whatever the grids hold, no error included.
        QVERIFY(screen.cmdImprimir->isVisibleTo(&screen));
        QCOMPARE(column(screen.grDedos[1], 0),
                 QStringList({"Meñique", "Anular", "Medio", "Índice", "Pulgar", "Total"}));
        // Five fingers at "0" and a total left empty, as in the "no errors" row of
        // `analysisTable`.
        QCOMPARE(column(screen.grDedos[2], 1), QStringList({"0", "0", "0", "0", "0", ""}));
        QCOMPARE(column(screen.grDedos[2], 2), QStringList(6, QString()));
        QCOMPARE(column(screen.grFilas, 1), QStringList({"0", "0", "0", "0"}));
        // One heading row plus five data rows, which the grid keeps even when there are no
        // letters.
        QCOMPARE(screen.grLetras->rowCount(), 6);
        QCOMPARE(column(screen.grLetras, 0), QStringList(5, QString()));
        QCOMPARE(screen.grLetras->item(0, 0)->text().trimmed(), QStringLiteral("Letra"));
        QCOMPARE(screen.grLetras->item(0, 2)->text().trimmed(), QStringLiteral("%"));
        QVERIFY(screen.grDedos[1]->item(1, 0)->font().bold());
    }

    void speedCourseOpensTheAnalysisAndItsCharts_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("fingerLabels");
        QTest::addColumn<QStringList>("rowLabels");
        QTest::addColumn<QStringList>("titles");
        // Finger labels run from the left little finger to the thumb and back from the right thumb
        // to the little finger, so the ten bars mirror two hands. Index 2 of the row labels is the
        // home row.
        QTest::newRow("Spanish")
            << 0
            << QStringList{"Gráfica de errores en los dedos", "Gráfica de errores por filas",
                           "Gráfica de errores por letras"}
            << QStringList{"Men.", "Anular", "Medio", "Índice", "Pulgar", "Pulgar", "Índice", "Medio",
                           "Anular", "Men."}
            << QStringList{"Superior", "Dominante", "Normal", "Inferior"}
            << QStringList{"ERRORES POR DEDOS", "ERRORES POR FILAS", "ERRORES POR LETRAS"};
        QTest::newRow("English")
            << 2
            << QStringList{"Errors per finger chart", "Errors per row chart", "Errors per letter"}
            << QStringList{"Lit", "Rin", "Mid", "Ind", "Thu", "Thu", "Ind", "Mid", "Rin", "Lit"}
            << QStringList{"Numeric", "Top", "Home", "Bottom"}
            << QStringList{"ERRORS PER FINGER", "ERRORS PER ROW", "ERRORS PER LETTER"};
    }

    void speedCourseOpensTheAnalysisAndItsCharts()
    {
        QFETCH(int, language);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, fingerLabels);
        QFETCH(QStringList, rowLabels);
        QFETCH(QStringList, titles);
        // Chosen before the course window is built, so that its texts and those of the screens it
        // opens are in this language.
        idioma_->setIdioma(language);
        Velocidad& v = speedCourseWithErrors();
        QVERIFY(v.cmdErrores->isVisible());
        QVERIFY(v.cmdErrores->isEnabled());

        QStringList buttons;
        QStringList labels;
        QStringList suffixes;
        // Runs again inside itself: handling `Errores` clicks the chart buttons, and each click
        // shows a `Grafica` before the outer call returns. A failing QCOMPARE in here leaves only
        // the callback, and the test function goes on.
        screens_->onShow = [&](QDialog& dialog) {
            if (auto* screen = qobject_cast<Errores*>(&dialog)) {
                buttons << screen->cmdDedos->text() << screen->cmdFilas->text() << screen->cmdLetras->text();
                labels << screen->lbCurso->text() << screen->lbLeccion->text() << screen->lbAlumno->text()
                       << screen->lbEjercicio->text();
                QCOMPARE(screen->cEjercicio_1, QStringLiteral("aaab"));
                QCOMPARE(screen->cEjercicio_2, QStringLiteral("xxxb"));
                QCOMPARE(screen->nEjercicio, 1);
                QVERIFY(screen->cmdDedos->isEnabled());
                QCOMPARE(column(screen->grDedos[1], 1), QStringList({"3", "0", "0", "0", "0", "3"}));
                // The letter listed is the one that was asked for, "a", not the "x" that was
                // typed.
                QCOMPARE(screen->grLetras->item(1, 0)->text(), QStringLiteral("a"));
                clickChartButtons(*screen);
            } else if (auto* window = qobject_cast<Grafica*>(&dialog)) {
                charts_.append({window->windowTitle(), window->Chart->values(), window->Chart->labels(),
                                window->Chart->title(), window->Chart->seriesName(), window->Chart->kind()});
                suffixes << window->Chart->valueSuffix();
            }
        };
        v.cmdErrores->click();
        // Shares, not counts: each chart reads "%".
        QCOMPARE(suffixes, QStringList({" %", " %", " %"}));

        QCOMPARE(screens_->shown, QStringList({"Errores", "Grafica", "Grafica", "Grafica"}));
        if (language == 0)
            QCOMPARE(buttons, QStringList({"Gráfica Errores &dedos", "Gráfica Errores &filas",
                                           "Gráfica Errores &letras"}));
        else
            QCOMPARE(buttons, QStringList({"&Finger errors chart", "&Row errors chart",
                                           "&Letter errors chart"}));
        QCOMPARE(labels.at(0).left(5), QStringLiteral(" 3 - "));
        QCOMPARE(labels.at(2), QStringLiteral(" 1 - Ana Puig"));
        QCOMPARE(labels.at(3), QStringLiteral(" 1 - Uno"));
        QCOMPARE(charts_.size(), 3);
        // All three errors fall on the left little finger, so 3 of 3 gives 100 in the first of ten
        // bars. In the same way the rows chart has its 100 at index 2.
        QCOMPARE(charts_[0].values, QList<double>({100, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(charts_[0].labels, fingerLabels);
        QCOMPARE(charts_[1].values, QList<double>({0, 0, 100, 0}));
        QCOMPARE(charts_[1].labels, rowLabels);
        QCOMPARE(charts_[2].values, QList<double>{100});
        QCOMPARE(charts_[2].labels, QStringList{"a"});
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(charts_[i].caption, captions.at(i));
            QCOMPARE(charts_[i].title, titles.at(i));
            QCOMPARE(charts_[i].kind, ChartWidget::Kind::Bar);
        }
        // Series names stay in Spanish under both languages, unlike captions, titles and labels.
        QCOMPARE(charts_[0].seriesName, QStringLiteral("Errores dedos"));
        QCOMPARE(charts_[1].seriesName, QStringLiteral("Errores Filas"));
        QCOMPARE(charts_[2].seriesName, QStringLiteral("Errores Letras"));
    }

    // The analysis of a stopped attempt is that attempt's, not the last stored one's.
    void aStoppedAttemptShowsItsOwnErrors()
    {
        Velocidad& v = speedCourseWithErrors();  // three on the left little finger, stored
        v.cmdIniciar->click();   // a new attempt, at the next exercise ("bbbb")
        type(QStringLiteral("x"));
        v.cmdIniciar->click();   // stopped: nothing finished
        QList<QStringList> seen;
        // The cast needs no check, because no chart button is clicked here and `Errores` is the
        // only window opened.
        screens_->onShow = [&](QDialog& dialog) {
            auto& screen = static_cast<Errores&>(dialog);
            seen << column(screen.grDedos[1], 1) << column(screen.grLetras, 0);
        };
        v.cmdErrores->click();
        // Two columns are recorded per window, so 2 means it was shown exactly once.
        QCOMPARE(seen.size(), 2);
        // One "x" in place of "b" is one error on the left index finger. The stored attempt would
        // give 3 in the first position instead.
        QCOMPARE(seen[0], QStringList({"0", "0", "0", "1", "0", "1"}));
        QCOMPARE(seen[1], QStringList({"b", "", "", "", ""}));
    }
};

// Supplies `main` with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class lives in this source and not in a header.
QTEST_MAIN(TestErrores)
#include "test_errores.moc"
