/*
 * Runs the control test screen through its states: idle, running while lines are typed, correcting
 * while errors are confirmed row by row, and idle again once the summary has been presented. Each
 * test sets CONFIG where it needs to, opens the screen, and drives it with key events and button
 * clicks. A fake clock supplies the elapsed time, so rates come out exact. The results panel holds
 * totals for the whole run, and a line's figures are what the panel gained since the lines before
 * it. Messages and the summary are recorded, while the save and load dialogs are answered by
 * callbacks set up before the click.
 */
#include "../exercise/FakeClock.h"
#include "../exercise/ModalDialog.h"
#include "support_admintests.h"

#include "admintests/ControlTestRun.h"
#include "admintests/OptionBoxes.h"
#include "admintests/PruebasControl.h"
#include "admintests/ResumenControl.h"
#include "analysis/ModalPresenter.h"
#include "app/MenuActionsScreens.h"
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "support/ProgramFixture.h"
#include "db/Cliente.h"
#include "exercise/CargarTexto.h"
#include "exercise/Cronometro.h"
#include "exercise/FigureFormats.h"
#include "exercise/Finestra_Resultats.h"
#include "exercise/SalvarTexto.h"
#include "exercise/TypingBox.h"
#include "localisation/CIdioma.h"
#include "widgets/GridHelpers.h"
#include "widgets/ScreenHelpers.h"
#include "localisation/RecordingPresenter.h"
#include "widgets/TxtBoxDB.h"

#include <QCheckBox>
#include <QFrame>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The control test driven as a student and a corrector drive it, on the fixture database.
class TestPruebasControl : public QObject, protected ProgramFixture
{
    Q_OBJECT

    FakeClock clock_;
    // A reference to the fixture's pointer, not to the presenter behind it, so it still holds good
    // when the fixture puts another presenter there.
    std::unique_ptr<RecordingPresenter>& presenter_ = messages_;
    std::unique_ptr<RecordingModalPresenter> screens_;   // the summary, recorded instead of shown
    // Declared after the clock and the presenters, so it is also destroyed before them if cleanup
    // has not already reset it.
    std::unique_ptr<PruebasControl> s_;

    // The text goes straight after SET and there is no WHERE, so every CONFIG row changes. The
    // tests call it before open(), so that the screen comes up with the new options.
    void config(const QString& assignments) { cliente_->Execute(QStringLiteral("UPDATE CONFIG SET ") + assignments); }

    // Builds a fresh screen on the fake clock and makes it the active window, which the focus
    // checks depend on. The reference lasts until cleanup or the next call.
    PruebasControl& open()
    {
        s_ = std::make_unique<PruebasControl>(nullptr, &clock_);
        s_->Preparar();
        s_->show();
        QApplication::setActiveWindow(s_.get());
        return *s_;
    }

    // The same button starts an idle test and stops a running one, so a second call in a test
    // means "stop". click() does nothing while the button is disabled.
    void start() { s_->cmdIniciar->click(); }

    // Keys into the typing box: "\r" Enter, "\n" Ctrl+Enter, "\b" Backspace, "\t" Tab,
    // "\x1b" Escape; anything else as typed.
    static void type(QWidget* box, const QString& keys)
    {
        // One event per character, so that each key meets the screen's own handling and can commit
        // a line, count as an error or be refused before the next arrives.
        for (QChar c : keys) {
            switch (c.unicode()) {
            case '\r': QTest::keyClick(box, Qt::Key_Return); break;
            case '\n': QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier); break;
            case '\b': QTest::keyClick(box, Qt::Key_Backspace); break;
            case '\t': QTest::keyClick(box, Qt::Key_Tab); break;
            case 0x1b: QTest::keyClick(box, Qt::Key_Escape); break;
            default:
                if (c.unicode() < 128) {
                    QTest::keyClicks(box, QString(c));
                } else {
                    // Latin-1 letters: their Qt key is the upper-case code.
                    QTest::sendKeyEvent(QTest::Click, box, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c), Qt::NoModifier);
                }
                break;
            }
        }
    }
    // Goes to the typing box; keys for the errors box must name txtErrores through the other
    // overload.
    void type(const QString& keys) { type(s_->txtInput, keys); }

    // A cell without an item reads as an empty string, so comparing with QString() accepts both a
    // cell that was never filled and one that was blanked.
    QString cell(int row, int column) const
    {
        const QTableWidgetItem* item = s_->grTexto->item(row, column);
        return item ? item->text() : QString();
    }
    // Both panel figures are totals of the whole run, not of the current line; errors come already
    // multiplied by the penalty.
    qint64 panelKeys() const { return s_->Finestra_Resultats->Pulsacions(); }
    qint64 panelErrors() const { return s_->Finestra_Resultats->Fallos(); }

private slots:
    void init()
    {
        openProgram();
        // A known starting point: an error weighs one, no row turns pink, no time limit runs,
        // spaces do not break lines, Backspace is charged and the save and load buttons show.
        // Tests override only what they examine.
        config(QStringLiteral("PENALIZA=1, COEFERROR=0, TIE_PC='00:00:00', PC_RET=0, PC_BORRAR=0, DISKET=0"));
        screens_ = std::make_unique<RecordingModalPresenter>();
    }

    // The screen goes first, while the presenter and the program it was opened on still exist.
    void cleanup()
    {
        s_.reset();
        screens_.reset();
        closeProgram();
    }

    void opensIdleWithTheOptions()
    {
        config(QStringLiteral("PENALIZA=3, TIE_PC='00:10:00', RESULTADOS=1"));
        PruebasControl& s = open();
        QCOMPARE(s.windowTitle(), QStringLiteral(" Pruebas de Control"));
        // The penalty is padded to three digits: 3 shows as 003.
        QCOMPARE(s.txtPenaliza->text(), QStringLiteral("003"));
        QCOMPARE(s.txtTiempo->text(), QStringLiteral("00:10:00"));
        QVERIFY(s.chResultados->isChecked());
        QCOMPARE(s.state(), PruebasControl::State::Idle);
        QVERIFY(s.cmdIniciar->isEnabled());
        QVERIFY(!s.cmdCorregir->isEnabled());
        QCOMPARE(cell(0, 1), QStringLiteral("Pulsaciones"));
        QVERIFY(s.findChild<QLabel*>(QStringLiteral("Label4_0")));
        QVERIFY(s.findChild<QLabel*>(QStringLiteral("Label4_1")));
    }

    // Each row gives the keys, the two options and the resulting totals. With "ab" and Backspace
    // the panel shows 3 keys and 1 error, but 2 keys and none when PC_BORRAR makes Backspace free;
    // the letter is erased either way.
    void keysCountAsTheirClass_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("borrar");
        QTest::addColumn<bool>("ret");
        QTest::addColumn<int>("keystrokes");
        QTest::addColumn<int>("errorCount");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("box");

        const QString x89(89, QLatin1Char('x'));
        const QString x90(90, QLatin1Char('x'));
        QTest::newRow("letters") << "abc" << false << false << 3 << 0 << 0 << "abc";
        QTest::newRow("accented and punctuation") << "áé,.ñ" << false << false << 5 << 0 << 0 << "áé,.ñ";
        QTest::newRow("backspace counts and erases") << "ab\b" << false << false << 3 << 1 << 0 << "a";
        QTest::newRow("backspace free") << "ab\b" << true << false << 2 << 0 << 0 << "a";
        QTest::newRow("tab is an error, no insert") << "a\t" << false << false << 2 << 1 << 0 << "a";
        QTest::newRow("ctrl+enter is an error, no insert") << "a\n" << false << false << 2 << 1 << 0 << "a";
        QTest::newRow("escape counts, no error") << "a\x1b" << false << false << 2 << 0 << 0 << "a";
        QTest::newRow("enter commits") << "ab\r" << false << false << 3 << 0 << 1 << "";
        // The pair around the automatic line break: a space after 89 characters is just the 90th
        // key and stays in the box, while a space after 90 is the 91st key and commits the line.
        // The third row shows that PC_RET has to be on for this.
        QTest::newRow("space at 89 enters") << x89 + " " << false << true << 90 << 0 << 0 << x89 + " ";
        QTest::newRow("space at 90 commits") << x90 + " " << false << true << 91 << 0 << 1 << "";
        QTest::newRow("no line break option") << x90 + " " << false << false << 91 << 0 << 0 << x90 + " ";
        QTest::newRow("ordinal is text") << QStringLiteral("1º") << false << false << 2 << 0 << 0 << "1º";
    }

    void keysCountAsTheirClass()
    {
        QFETCH(QString, keys);
        QFETCH(bool, borrar);
        QFETCH(bool, ret);
        config(QStringLiteral("PC_BORRAR=%1, PC_RET=%2").arg(int(borrar)).arg(int(ret)));
        PruebasControl& s = open();
        start();
        QCOMPARE(s.state(), PruebasControl::State::Running);
        type(keys);

        QTEST(int(panelKeys()), "keystrokes");
        QTEST(int(panelErrors()), "errorCount");
        QTEST(s.run().nTotalLinies(), "lines");
        QTEST(s.txtInput->Text(), "box");
        QVERIFY(s.isVisible());
        QCOMPARE(QApplication::focusWidget(), s.txtInput);
        // The key that commits a line, Enter or the breaking space, is counted but not stored, so
        // the cell holds the keys less the last one.
        if (s.run().nTotalLinies() == 1)
            QCOMPARE(cell(1, 0), keys.left(keys.size() - 1));
    }

    // Text can also arrive as an input method commit with no key press behind it. It has to count
    // as one keystroke and be inserted like a typed letter.
    void inputMethodOrdinalIsText()
    {
        PruebasControl& s = open();
        start();
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("º"));
        QApplication::sendEvent(s.txtInput, &commit);
        QCOMPARE(panelKeys(), 1);
        QCOMPARE(panelErrors(), 0);
        QCOMPARE(s.txtInput->Text(), QStringLiteral("º"));
    }

    // Left, Home and Delete neither move the caret nor count. Had Home worked, the "d" would have
    // landed in front of "abc"; the total stays at the 4 letters typed.
    void movementKeysAreCancelled()
    {
        PruebasControl& s = open();
        start();
        type(QStringLiteral("abc"));
        QTest::keyClick(s.txtInput, Qt::Key_Left);
        QTest::keyClick(s.txtInput, Qt::Key_Home);
        QTest::keyClick(s.txtInput, Qt::Key_Delete);
        type(QStringLiteral("d"));
        QCOMPARE(s.txtInput->Text(), QStringLiteral("abcd"));
        QCOMPARE(panelKeys(), 4);
    }

    // Line 1: 100 keys in 20 s; line 2 committed at 190 keys and 45 s.
    void linesTakeTheirShareOfThePanel()
    {
        PruebasControl& s = open();
        start();
        // 98 letters, then one more letter and Enter after the clock moves, make 100 keys. At 20 s
        // that is 100 * 60 / 20 = 300 a minute.
        type(QString(98, QLatin1Char('a')));
        clock_.advanceSeconds(20);
        type(QStringLiteral("a\r"));
        QCOMPARE(s.run().linia(1).Pulsacions, 100);
        QCOMPARE(s.run().linia(1).Temps, QStringLiteral("00:00:20"));
        QCOMPARE(s.run().linia(1).PPM_Brutes, 300.0);

        type(QString(88, QLatin1Char('b')));
        clock_.advanceSeconds(25);
        type(QStringLiteral("b\r"));
        const tLinia& two = s.run().linia(2);
        QCOMPARE(two.Pulsacions, 90);
        QCOMPARE(two.Temps, QStringLiteral("00:00:25"));
        QCOMPARE(two.PPM_Brutes, 216.0);
        QCOMPARE(two.Texte, QString(89, QLatin1Char('b')));
        QCOMPARE(cell(1, 1), QStringLiteral("100"));
        QCOMPARE(cell(2, 1), QStringLiteral("190"));
        QCOMPARE(cell(2, 2), QStringLiteral("0"));
        QCOMPARE(s.grTexto->currentRow(), 3);
    }

    // Line 1 takes the panel's net rate with its decimals, as the record and the summary show.
    void firstLineKeepsItsDecimals()
    {
        PruebasControl& s = open();
        start();
        // 183 letters, 6 tabs and the Enter make 190 keys, with 6 errors at penalty 1. The net
        // rate is (190 - 6) * 60 / 45 = 245.33, which rounding to a whole number would lose.
        type(QString(183, QLatin1Char('a')) + QString(6, QLatin1Char('\t')));
        clock_.advanceSeconds(45);
        type(QStringLiteral("\r"));
        QCOMPARE(s.run().linia(1).Pulsacions, 190);
        QCOMPARE(s.run().linia(1).Errors, 6);
        QCOMPARE(s.run().linia(1).PPM_Netes, 184.0 * 60.0 / 45.0);
        // Stops the test, so that the summary is asked for on finished figures.
        start();
        QString net;
        // Set before the click, because the recorded dialog can only be read while it is being
        // presented. The value is copied out and compared afterwards.
        screens_->onShow = [&](QDialog& dialog) {
            net = qobject_cast<ResumenControl*>(&dialog)->grResumen->item(1, 4)->text();
        };
        s.cmdResumen->click();
        QCOMPARE(net, QStringLiteral("245,33"));
    }

    void errorsArePenalisedPerLine()
    {
        config(QStringLiteral("PENALIZA=3"));
        PruebasControl& s = open();
        start();
        clock_.advanceSeconds(10);
        // The tab is the error: it inserts nothing but counts as a key and, at penalty 3, adds 3
        // to the panel.
        type(QStringLiteral("a\ta\r"));   // one error, weighted 3
        type(QStringLiteral("\t\tb\r"));  // two errors
        QCOMPARE(s.run().linia(1).Errors, 3);
        QCOMPARE(s.run().linia(2).Errors, 6);
        QCOMPARE(cell(1, 2), QStringLiteral("3"));
        // Unlike the keystroke column, the errors column holds the line's own count: 6 here, not
        // the running 9.
        QCOMPARE(cell(2, 2), QStringLiteral("6"));
    }

    void runRecommitTakesTheSumsAfresh()
    {
        ControlTestRun run;
        ControlPanelFigures panel;
        panel.pulsacions = 100;
        panel.temps = QStringLiteral("00:00:20");
        run.Calcular_Linia(1, QStringLiteral("one"), panel);
        panel.pulsacions = 190;
        panel.fallos = 4;
        panel.temps = QStringLiteral("00:00:45");
        run.Calcular_Linia(2, QStringLiteral("two"), panel);
        // Line 2 again from the grid, at 200 keys and 50 s.
        panel.pulsacions = 200;
        panel.temps = QStringLiteral("00:00:50");
        run.Calcular_Linia(2, QStringLiteral("two!"), panel);
        QCOMPARE(run.nTotalLinies(), 2);
        QCOMPARE(run.linia(2).Pulsacions, 100);
        QCOMPARE(run.linia(2).Errors, 4);
        QCOMPARE(run.linia(2).Temps, QStringLiteral("00:00:30"));
    }

    // The line typed has a 25 % error rate, so a threshold of 5 marks it and one of 50 does not.
    // Zero switches the marking off instead of marking every line with an error.
    void pinkOnlyOverTheThreshold_data()
    {
        QTest::addColumn<double>("threshold");
        QTest::addColumn<bool>("pink");
        QTest::newRow("no threshold") << 0.0 << false;
        QTest::newRow("above 5") << 5.0 << true;
        QTest::newRow("below 50") << 50.0 << false;
    }

    void pinkOnlyOverTheThreshold()
    {
        QFETCH(double, threshold);
        QFETCH(bool, pink);
        config(QStringLiteral("COEFERROR=%1").arg(threshold));
        PruebasControl& s = open();
        start();
        clock_.advanceSeconds(5);
        type(QStringLiteral("ab\t\r"));   // 1 error in 4 keys: 25 %
        const QColor colour = s.grTexto->item(1, 0)->background().color();
        QCOMPARE(colour == QColor(255, 200, 200), pink);
        // The colour covers the row's cells, so both the text and the errors cell are looked at.
        QCOMPARE(s.grTexto->item(1, 2)->background().color() == QColor(255, 200, 200), pink);
    }

    void stopBeforeAnyKey()
    {
        PruebasControl& s = open();
        start();
        // The second click stops the test with nothing typed. There are no lines in the run, yet
        // row 1 is filled with zeros so that the corrector has a row to confirm.
        start();
        QCOMPARE(s.state(), PruebasControl::State::Correcting);
        QCOMPARE(s.run().nTotalLinies(), 0);
        QCOMPARE(cell(1, 0), QString());
        QCOMPARE(cell(1, 1), QStringLiteral("0"));
        QCOMPARE(cell(1, 2), QStringLiteral("0"));
        QVERIFY(s.Aviso->isVisible());
        QVERIFY(s.txtErrores->isVisible());
        QCOMPARE(s.grTexto->currentRow(), 1);
        QCOMPARE(s.cmdIniciar->text(), QStringLiteral("I&niciar"));
        // The start button stays disabled during the correction and comes back once the last row
        // is confirmed.
        QVERIFY(!s.cmdIniciar->isEnabled());
        // Enter on row 1 ends the correction with the summary.
        type(s.txtErrores, QStringLiteral("\r"));
        QCOMPARE(screens_->shown, QStringList{QStringLiteral("ResumenControl")});
        QCOMPARE(s.state(), PruebasControl::State::Idle);
        QVERIFY(s.cmdIniciar->isEnabled());
        QVERIFY(!s.Aviso->isVisible());
    }

    void stopDropsTheEmptyLastLine()
    {
        PruebasControl& s = open();
        start();
        clock_.advanceSeconds(3);
        type(QStringLiteral("abc\r"));
        start();
        QCOMPARE(s.run().nTotalLinies(), 1);
        QCOMPARE(s.run().linia(1).Pulsacions, 4);
        QCOMPARE(cell(1, 1), QStringLiteral("4"));
        QCOMPARE(cell(2, 1), QString());
        QCOMPARE(cell(2, 2), QString());
    }

    void capsLockRefusesTheStart()
    {
        PruebasControl& s = open();
        // The fixture's lock state stands in for the keyboard's, so the refusal does not depend on
        // the machine running the test.
        locks_.caps = true;
        start();
        QCOMPARE(presenter_->shown.size(), 1);
        QCOMPARE(presenter_->shown[0].text,
                 QStringLiteral("El teclado está activado en mayusculas \r\rPara empezar a realizar el "
                                "ejercicio debe \rponer el teclado en minusculas "));
        QCOMPARE(s.state(), PruebasControl::State::Idle);
        QVERIFY(!s.txtInput->isVisible());
    }

    void timeLimitGoesIntoCorrection()
    {
        PruebasControl& s = open();
        s.txtTiempo->setText(QStringLiteral("00:01:00"));
        start();
        clock_.advanceSeconds(10);
        type(QStringLiteral("ab\rcd"));
        // 10 + 55 = 65 s against a limit of 60. Moving the fake clock fires no timer, so the tick
        // is called by hand on the next line.
        clock_.advanceSeconds(55);
        s.Finestra_Resultats->xCronometro->Timer1_Timer();
        QCOMPARE(s.state(), PruebasControl::State::Correcting);
        QCOMPARE(s.run().nTotalLinies(), 2);
        QCOMPARE(cell(2, 0), QStringLiteral("cd"));
        // A late tick acts on no running test.
        s.Final_Cronometro();
        QCOMPARE(s.state(), PruebasControl::State::Correcting);
    }

    void keyAfterTheLimitStopsUncounted()
    {
        PruebasControl& s = open();
        s.txtTiempo->setText(QStringLiteral("00:00:30"));
        start();
        clock_.advanceSeconds(5);
        type(QStringLiteral("ab"));
        s.Finestra_Resultats->TiempoSuperado = true;
        type(QStringLiteral("c"));
        QCOMPARE(panelKeys(), 2);
        QCOMPARE(s.state(), PruebasControl::State::Idle);
        QCOMPARE(s.run().linia(1).Texte, QStringLiteral("ab"));
    }

    // Blank digits read as zeros, within a field as well: "  :30: 5" gives 00:30:05. Minutes above
    // 59 carry into the hours, so 00:75:00 becomes 01:15:00.
    void optionBoxesReadBlanksAsZero_data()
    {
        QTest::addColumn<QString>("penalty");
        QTest::addColumn<QString>("time");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QString>("limit");
        QTest::newRow("000") << "000" << "00:00:00" << 0.0 << "00:00:00";
        QTest::newRow("blanks") << "   " << "  :  :  " << 0.0 << "00:00:00";
        QTest::newRow("partly blank") << " 2 " << "  :30: 5" << 2.0 << "00:30:05";
        QTest::newRow("75 minutes") << "010" << "00:75:00" << 10.0 << "01:15:00";
    }

    void optionBoxesReadBlanksAsZero()
    {
        QFETCH(QString, penalty);
        QFETCH(QString, time);
        QTEST(penaltyOfBox(penalty), "factor");
        QTEST(timeLimitOfBox(time), "limit");
    }

    void zeroPenaltyAndBlankTimeRunPlain()
    {
        PruebasControl& s = open();
        s.txtPenaliza->clear();
        s.txtTiempo->clear();
        // The mask keeps its colons when the box is cleared, so the code that reads the limit
        // meets blanks between colons, not an empty string.
        QCOMPARE(s.txtTiempo->displayText(), QStringLiteral("  :  :  "));
        start();
        // An empty penalty box gives a factor of 1, not 0; with 0 the tab below would add no error
        // at all.
        QCOMPARE(s.Finestra_Resultats->Penalizacion(), 1.0);
        QCOMPARE(s.Finestra_Resultats->Tiempo_Final(), QStringLiteral("00:00:00"));
        type(QStringLiteral("\t"));
        QCOMPARE(panelErrors(), 1);
    }

    // What the corrector types, what the box then shows and what is counted. An emptied box stays
    // empty on screen but counts as 0, and characters other than digits are dropped.
    void correctionRecomputesLinesAndPanel_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("counted");
        QTest::newRow("five") << "5" << "5" << 5;
        QTest::newRow("empty counts 0") << "\b" << "" << 0;
        QTest::newRow("letters ignored") << "a5-" << "5" << 5;
        QTest::newRow("at most five digits") << "1234567" << "12345" << 12345;
    }

    // 100 keys in 30 s on line 1; the corrector's count is plain (penalty 2 does not apply).
    void correctionRecomputesLinesAndPanel()
    {
        QFETCH(QString, typed);
        config(QStringLiteral("PENALIZA=2"));
        PruebasControl& s = open();
        start();
        // 50 letters, a tab, 48 letters and Enter make 100 keys. The single error weighs 2 while
        // typing, which is why the errors box opens with "2" below.
        type(QString(50, QLatin1Char('a')) + QStringLiteral("\t"));
        type(QString(48, QLatin1Char('a')));
        clock_.advanceSeconds(30);
        type(QStringLiteral("\r"));
        type(QStringLiteral("z"));
        clock_.advanceSeconds(30);
        type(QStringLiteral("\r"));
        start();
        QCOMPARE(s.run().nTotalLinies(), 2);
        QCOMPARE(s.txtErrores->Text(), QStringLiteral("2"));

        // The typing replaces the proposed "2" instead of following it: "5" leaves "5", not "25".
        type(s.txtErrores, typed);
        QTEST(s.txtErrores->Text(), "shown");
        type(s.txtErrores, QStringLiteral("\r"));
        QFETCH(int, counted);
        const tLinia& one = s.run().linia(1);
        QCOMPARE(one.Errors, counted);
        QCOMPARE(one.PPM_Brutes, 200.0);
        // With 5 errors the net rate is (100 - 5) * 60 / 30 = 190. Nothing stops it at zero: the
        // row with 12345 errors expects -24490.
        QCOMPARE(one.PPM_Netes, (100.0 - counted) * 2.0);
        QCOMPARE(one.Coeficient, counted / 100.0 * 100.0);
        QTEST(cell(1, 2), "shown");
        QCOMPARE(s.grTexto->currentRow(), 2);
        QVERIFY(s.txtErrores->isVisible());

        // Confirming the last row ends the correction. The panel's error label must then show the
        // corrected sum, not the count made during typing: 5 + 1 = 6 in the first case.
        type(s.txtErrores, QStringLiteral("1\r"));
        QCOMPARE(s.run().sumErrors(), counted + 1);
        QCOMPARE(s.Finestra_Resultats->lbErrores->text(), formatCount(counted + 1));
        QCOMPARE(s.state(), PruebasControl::State::Idle);
        QVERIFY(!s.txtErrores->isVisible());
    }

    // Enter in the title box moves on to the start button and leaves the title as typed.
    void titleBoxHandsTheFocusToStart()
    {
        PruebasControl& s = open();
        s.txtTitulo->setFocus();
        QTest::keyClicks(s.txtTitulo, QStringLiteral("Carta"));
        QTest::keyClick(s.txtTitulo, Qt::Key_Return);
        QCOMPARE(s.txtTitulo->text(), QStringLiteral("Carta"));
        QCOMPARE(QApplication::focusWidget(), s.cmdIniciar);
    }

    void gridGrowsPastLine49()
    {
        PruebasControl& s = open();
        start();
        clock_.advanceSeconds(10);
        // Each pass is two keys, a letter and Enter, which gives 52 * 2 = 104 on the last line.
        for (int i = 0; i < 52; ++i)
            type(QStringLiteral("x\r"));
        QCOMPARE(s.run().nTotalLinies(), 52);
        // Row 0 holds the headings, rows 1 to 52 the lines and row 53 the next line to type, so at
        // least 54 rows are needed.
        QVERIFY(s.grTexto->rowCount() > 53);
        QCOMPARE(cell(52, 1), QStringLiteral("104"));
    }

    // At 1024x768 the screen has the size it was designed with; the corrector then sees, on
    // every line he confirms, its first letters beside the errors box: the grid never scrolls
    // sideways, and the errors column shows whole.
    void correctionShowsTheLinesFromTheirStart()
    {
        PruebasControl& s = open();
        const double dpi = s.logicalDpiX();
        // A twip is 1/1440 inch, so at 96 dpi 15 of them make a pixel and the form is about 807 by
        // 583. Taking the dpi from the screen keeps the proportions on other displays.
        s.setGeometry(centredFormGeometry(QPoint(0, 0), QSize(1024, 768 - 30),
                                          QSize(twipsToPixels(12100, dpi), twipsToPixels(8750, dpi))));
        // Lets pending layout and resize events run before the grid is measured.
        QTest::qWait(0);
        start();
        clock_.advanceSeconds(20);
        for (int line = 0; line < 30; ++line)
            type(QStringLiteral("Querido cliente: le escribimos para confirmar su pedido\r"));
        start();
        QCOMPARE(s.state(), PruebasControl::State::Correcting);
        QTableWidget* grid = s.grTexto;
        // Looks at the first and the last line only. The inner loop confirms rows with a count of
        // 0 until the line is reached; each Enter moves the grid on by one row.
        for (int line = 1; line <= 30; line += 29) {
            while (grid->currentRow() < line)
                type(s.txtErrores, QStringLiteral("0\r"));
            QCOMPARE(grid->horizontalScrollBar()->value(), 0);
            const QRect text = grid->visualRect(grid->model()->index(line, 0));
            const QRect errors = grid->visualRect(grid->model()->index(line, 2));
            QCOMPARE(text.left(), 0);
            QVERIFY2(grid->viewport()->rect().contains(errors),
                     qPrintable(QStringLiteral("%1 wide, errors at %2").arg(grid->viewport()->width()).arg(errors.right())));
            // The errors box is laid over the cell it edits, so it has to follow the grid's rows
            // exactly.
            QCOMPARE(s.txtErrores->geometry(), errors);
        }
    }

    void keyOnTheGridReopensALine()
    {
        PruebasControl& s = open();
        start();
        clock_.advanceSeconds(5);
        type(QStringLiteral("abc\rde"));
        s.grTexto->setCurrentCell(1, 0);
        s.grTexto->setFocus();
        // An ordinary key on a grid row opens the typing box with just that character, in place of
        // the line's text and of the pending "de". It is not counted: the total stays at the 6
        // keys of "abc", Enter and "de".
        QTest::keyClick(s.grTexto, Qt::Key_X);
        QCOMPARE(s.txtInput->Text(), QStringLiteral("x"));
        QCOMPARE(QApplication::focusWidget(), s.txtInput);
        QCOMPARE(panelKeys(), 6);
        // A key below 33 takes the cell's own text, the caret at its end.
        s.grTexto->setCurrentCell(1, 0);
        s.grTexto->setFocus();
        QTest::keyClick(s.grTexto, Qt::Key_Space);
        QCOMPARE(s.txtInput->Text(), QStringLiteral("abc"));
        type(QStringLiteral("d\r"));
        QCOMPARE(cell(1, 0), QStringLiteral("abcd"));
        QCOMPARE(s.run().nTotalLinies(), 1);
        QCOMPARE(s.run().linia(1).Pulsacions, 8);
        QCOMPARE(s.grTexto->currentRow(), 2);
    }

    void closeStopsThePanel()
    {
        PruebasControl& s = open();
        start();
        // Escape must not close the screen while a test runs. The exit button does, and it has to
        // switch the panel off too, so that its clock does not run on behind a closed screen.
        type(QStringLiteral("a\x1b"));
        QVERIFY(s.isVisible());
        s.cmdSalir->click();
        QVERIFY(!s.isVisible());
        QVERIFY(!s.Finestra_Resultats->Activar());
    }

    void savedTextsHiddenInKeyDisketteMode_data()
    {
        QTest::addColumn<bool>("disket");
        QTest::newRow("disk mode") << true;
        QTest::newRow("normal") << false;
    }

    // DISKET decides only whether the two buttons are visible. On opening, loading is enabled and
    // saving is not, as no test has been done yet.
    void savedTextsHiddenInKeyDisketteMode()
    {
        QFETCH(bool, disket);
        config(QStringLiteral("DISKET=%1").arg(int(disket)));
        PruebasControl& s = open();
        QCOMPARE(s.cmdSalvar->isVisible(), !disket);
        QCOMPARE(s.cmdCargar->isVisible(), !disket);
        QVERIFY(s.cmdCargar->isEnabled());
        QVERIFY(!s.cmdSalvar->isEnabled());
    }

    // An empty line between others is kept and saved, in contrast to an empty last line, which the
    // stop drops. The 60 lines exercise a longer text, and in Catalan.
    void saveAndLoadRoundTrip_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("saved");
        QStringList sixty;
        QString sixtyTyped;
        for (int i = 1; i <= 60; ++i) {
            sixty << QStringLiteral("linea %1").arg(i);
            sixtyTyped += sixty.last() + QLatin1Char('\r');
        }
        QTest::newRow("empty middle line") << "uno\r\rtres\r" << 0 << QStringList{"uno", "", "tres"};
        QTest::newRow("60 lines, Catalan") << sixtyTyped << 1 << sixty;
    }

    // A typed text saved line by line and loaded back: title upper-cased, Spanish headings,
    // the lines in the text column, the test's records and panel untouched.
    void saveAndLoadRoundTrip()
    {
        QFETCH(QString, typed);
        QFETCH(int, language);
        QFETCH(QStringList, saved);
        idioma_->setIdioma(language);
        PruebasControl& s = open();
        s.txtTitulo->setText(QStringLiteral("  Mi carta "));
        start();
        clock_.advanceSeconds(30);
        type(typed);
        start();
        QCOMPARE(s.run().nTotalLinies(), int(saved.size()));
        // Both buttons are disabled during the correction, because the grid is still being worked
        // on, and come back once it ends.
        QVERIFY(!s.cmdSalvar->isEnabled());
        QVERIFY(!s.cmdCargar->isEnabled());
        // One Enter per line accepts the counts as they are; the last one brings up the summary
        // and returns the screen to idle.
        type(s.txtErrores, QString(saved.size(), QLatin1Char('\r')));
        QCOMPARE(screens_->shown, QStringList{QStringLiteral("ResumenControl")});
        QVERIFY(s.cmdSalvar->isEnabled());
        QVERIFY(s.cmdCargar->isEnabled());

        QString saveCaption;
        // The callback is set up before the click, because the click does not return until the
        // dialog closes. The caption is copied out and compared once the dialog is gone.
        onModalDialog<SalvarTexto>([&](SalvarTexto* dialog) {
            saveCaption = dialog->windowTitle();
            QCOMPARE(dialog->Tipus_Pantalla, 2);
            QCOMPARE(dialog->txtComentari->Text().trimmed(), QStringLiteral("MI CARTA"));
            dialog->cmdSalvar->click();
        });
        s.cmdSalvar->click();
        QCOMPARE(saveCaption, QStringLiteral("Salvar texto de las pruebas de control"));
        const QVariantList count = FixtureDatabase::queryRow(
            path_, QStringLiteral("SELECT COUNT(*), MAX(Linea) FROM PCONTROL WHERE Alumno=1"));
        QCOMPARE(count.value(0).toInt(), int(saved.size()));
        // Count and highest number both equal the number of lines, and the loop below finds every
        // number from 1 up, so the numbering has no gaps.
        QCOMPARE(count.value(1).toInt(), int(saved.size()));
        for (int i = 0; i < saved.size(); ++i)
            QCOMPARE(FixtureDatabase::queryRow(path_, QStringLiteral("SELECT Texte FROM PCONTROL WHERE Alumno=1 AND Linea=?"),
                                               {i + 1})
                         .value(0)
                         .toString(),
                     saved[i]);

        const qint64 keys = panelKeys();
        s.txtTitulo->clear();
        // Overwrites the title and the text on screen, so that what is found after loading can
        // only have come from the database.
        for (int r = 1; r <= saved.size(); ++r)
            Escriure_Cela(s.grTexto, QStringLiteral("otro"), 0, r);
        QString loadCaption;
        onModalDialog<CargarTexto>([&](CargarTexto* dialog) {
            loadCaption = dialog->windowTitle();
            QCOMPARE(dialog->lstTextos->count(), 1);
            dialog->cmdCargar->click();
        });
        s.cmdCargar->click();
        if (language == 0)
            QCOMPARE(loadCaption, QStringLiteral("Cargar texto de las pruebas de control"));
        QCOMPARE(s.txtTitulo->text().trimmed(), QStringLiteral("MI CARTA"));
        QCOMPARE(cell(0, 0), QStringLiteral("Texto"));
        QCOMPARE(cell(0, 1), QStringLiteral("Pulsaciones"));
        QCOMPARE(cell(0, 2), QStringLiteral("Errores"));
        for (int r = 1; r <= saved.size(); ++r) {
            QCOMPARE(cell(r, 0), saved[r - 1]);
            // Loading clears the figures beside the text, as they belong to the test typed before.
            // The run and the panel keep theirs, which the checks below confirm.
            QCOMPARE(cell(r, 1), QString());
        }
        QCOMPARE(cell(int(saved.size()) + 1, 0), QString());
        QCOMPARE(s.run().nTotalLinies(), int(saved.size()));
        QCOMPARE(panelKeys(), keys);
        QCOMPARE(s.state(), PruebasControl::State::Idle);
    }

    // Back from the load dialog (here closed at once: no saved text), Enter starts a test.
    void backFromTheLoadDialogEnterStarts()
    {
        PruebasControl& s = open();
        s.cmdCargar->setFocus();
        // Space presses the focused button, so the focus is on the load button when its message
        // appears; afterwards it must be on the start button, where Enter begins a test.
        QTest::keyClick(s.cmdCargar, Qt::Key_Space);
        QCOMPARE(presenter_->shown.size(), 1);
        QCOMPARE(QApplication::focusWidget(), s.cmdIniciar);
    }

    // The menu finds its screens by name, so the test only asks whether this name is known and
    // opens nothing.
    void menuItemIsRegistered()
    {
        ProgramScreens screens(nullptr, {}, {}, {});
        QVERIFY(screens.exists(QStringLiteral("PruebasControl")));
    }
};

QTEST_MAIN(TestPruebasControl)
#include "test_pruebas_control.moc"
