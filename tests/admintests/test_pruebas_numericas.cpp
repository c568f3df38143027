/*
 * Drives the numeric-block screen through its real widgets: a test opens it, clicks the start
 * button, types into the input box and then checks the grids, the counters and the rows stored in
 * ALUM_PNUMER. Before a test, init() opens a fresh program with fixed random draws; open() then
 * creates the screen on a fake clock with a fixed end time, and cleanup() takes both down. The
 * helpers work on the screen held in s_, so open() has to come before start(), type() or
 * running().
 */
#include "../exercise/FakeClock.h"
#include "support_admintests.h"

#include "admintests/PruebasNumericas.h"
#include "app/MenuActionsScreens.h"
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "support/ProgramFixture.h"
#include "db/Cliente.h"
#include "exercise/Finestra_Resultats.h"
#include "exercise/TypingBox.h"
#include "localisation/CIdioma.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The numeric-block test run as a student runs it, under a Spanish locale, with scripted draws.
class TestPruebasNumericas : public QObject, protected DataEntryProgram
{
    Q_OBJECT

    FakeClock clock_;
    // Declared after clock_ because the screen is given a pointer to that clock; members are
    // destroyed in reverse order, so the screen goes first.
    std::unique_ptr<PruebasNumericas> s_;

    int rowCount()
    {
        return FixtureDatabase::queryRow(path_, QStringLiteral("SELECT COUNT(*) FROM ALUM_PNUMER")).value(0).toInt();
    }
    // Takes the row inserted last by rowid, since fecha is day/month/year text and would not sort
    // by time.
    QVariantList lastRow()
    {
        return FixtureDatabase::queryRow(path_, QStringLiteral("SELECT fecha, PPM, Errores FROM ALUM_PNUMER "
                                                               "ORDER BY rowid DESC LIMIT 1"));
    }

    PruebasNumericas& open()
    {
        s_ = std::make_unique<PruebasNumericas>(nullptr, &clock_);
        // The end time is pinned so that the stored fecha can be compared as the fixed text
        // 05/03/04 09:05.
        s_->setEndTime([] { return QDateTime(QDate(2004, 3, 5), QTime(9, 5)); });
        s_->Preparar();
        s_->show();
        // Without an active window QApplication::focusWidget() would be null, and
        // noExerciseCountRefusesTheStart() checks it.
        QApplication::setActiveWindow(s_.get());
        return *s_;
    }
    // The same button starts and stops: a second call during a run ends it, as
    // stopMidExerciseWritesWhatWasTyped() relies on.
    void start() { s_->cmdIniciar->click(); }
    bool running() const { return s_->state() == DataEntryTest::State::Running; }
    void type(const QString& keys) { typeKeys(s_->txtInput, keys); }
    QString cell(QTableWidget* grid, int row, int column) const
    {
        return grid->item(row, column) ? grid->item(row, column)->text() : QString();
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void init()
    {
        openDataEntryProgram();
        cliente_->Execute(QStringLiteral("UPDATE CONFIG SET PENALIZA=1, TIE_PRUE=NULL"));
        locks_.caps = true;   // this test makes no Caps Lock check
        random_->fallback = 0.5;   // every number 60000, block totals 480000
    }

    void cleanup()
    {
        // The screen is destroyed while the program it works with is still open; left in s_, it
        // would outlive that program until the next open().
        s_.reset();
        closeDataEntryProgram();
    }

    void opensIdle()
    {
        PruebasNumericas& s = open();
        QCOMPARE(s.windowTitle(), QStringLiteral(" Pruebas Numéricas"));
        QCOMPARE(s.txtejercicios->text(), QStringLiteral("01"));
        QCOMPARE(s.txtTiempo->text(), QStringLiteral("00:00:00"));
        QCOMPARE(s.cmdIniciar->text(), QStringLiteral("I&niciar"));
        QCOMPARE(cell(s.grGrid1, 0, 3), QStringLiteral("Bloque 4"));
        QCOMPARE(cell(s.grGrid2, 0, 0), QStringLiteral("Copia bloque 1"));
        QCOMPARE(cell(s.grGrid1, 1, 0), QString());
    }

    void exercisesEndTheTest_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("numbers");
        // One exercise is four blocks of eight numbers, so 32 entries; two exercises take 64.
        QTest::newRow("one") << "01" << 32;
        QTest::newRow("two") << "02" << 64;
    }

    void exercisesEndTheTest()
    {
        QFETCH(QString, count);
        QFETCH(int, numbers);
        PruebasNumericas& s = open();
        s.txtejercicios->setText(count);
        start();
        QCOMPARE(cell(s.grGrid2, 0, 1), QStringLiteral("Copia Bloque 2 "));
        QVERIFY(!s.txtejercicios->isEnabled());
        clock_.advanceSeconds(60);
        // Stops one number short, so that the run can be required to be still going after every
        // entry here; the last number, typed below, must end it. Index 7 is the eighth number,
        // which completes block 1 and moves the copy to column 1.
        for (int i = 0; i < numbers - 1; ++i) {
            type(QStringLiteral("60000\r"));
            QVERIFY(running());
            if (i == 7)
                QCOMPARE(s.grGrid2->currentColumn(), 1);
        }
        type(QStringLiteral("60000\r"));
        QVERIFY(!running());
        QCOMPARE(presenter_->shown, QStringList{QStringLiteral("Prueba finalizada\rCompruebe los resultados")});
        QCOMPARE(s.Exercicis_Fets(), numbers / 32);
        QCOMPARE(rowCount(), 1);
        // A number costs six keys, five digits and Enter, so 32 numbers store 192 and 64 store
        // 384.
        QCOMPARE(lastRow(), (QVariantList{QStringLiteral("05/03/04 09:05"), numbers * 6, 0.0}));
        QCOMPARE(cell(s.grGrid2, 9, 3), QStringLiteral("480000"));
        QVERIFY(s.txtejercicios->isEnabled());
    }

    void comparisonIsExact_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("right");
        QTest::newRow("bare digits") << "60000" << true;
        QTest::newRow("leading blank") << " 60000" << false;
        QTest::newRow("trailing blank") << "60000 " << false;
        QTest::newRow("inner blank") << "60 000" << false;
        QTest::newRow("grouping separator") << "60.000" << false;
        QTest::newRow("short") << "6000" << false;
    }

    void comparisonIsExact()
    {
        QFETCH(QString, typed);
        QFETCH(bool, right);
        PruebasNumericas& s = open();
        start();
        type(typed + QStringLiteral("\r"));
        // Row 0 holds the headings, so the first number sits in row 1. A right copy moves on to
        // row 2; a wrong one counts a failure and stays in row 1, with the typed text still in its
        // cell. The coloured cell in grGrid1 marks the number to copy next.
        QCOMPARE(s.grGrid2->currentRow(), right ? 2 : 1);
        QCOMPARE(int(s.Finestra_Resultats->Fallos()), right ? 0 : 1);
        QCOMPARE(cell(s.grGrid2, 1, 0), typed);
        QCOMPARE(s.grGrid1->item(right ? 2 : 1, 0)->background().color(), QColor(255, 255, 185));
    }

    void rowNineFollowsTheCopiedNumbers()
    {
        // A draw d becomes 10000 + d * 100000, so 0.12345 gives 22345 and 0.99999 gives 109999,
        // which has six digits. The draws fill block 1 from the top down.
        random_->values = {0.0, 0.12345, 0.99999};
        PruebasNumericas& s = open();
        start();
        QCOMPARE(cell(s.grGrid1, 1, 0), QStringLiteral("10000"));
        QCOMPARE(cell(s.grGrid1, 2, 0), QStringLiteral("22345"));
        QCOMPARE(cell(s.grGrid1, 3, 0), QStringLiteral("109999"));
        type(QStringLiteral("10000\r22345\r"));
        QCOMPARE(cell(s.grGrid2, 9, 0), QStringLiteral("32345"));
        QVERIFY(s.grGrid2->item(9, 0)->font().bold());
        // A wrong copy must not enter the sum: it stays at 10000 + 22345 = 32345.
        type(QStringLiteral("1\r"));
        QCOMPARE(cell(s.grGrid2, 9, 0), QStringLiteral("32345"));
    }

    void onlyBackspaceIsAnError()
    {
        PruebasNumericas& s = open();
        start();
        type(QStringLiteral("6\t\b"));
        // The digit, the tab and the backspace all count as keystrokes, but they add one error
        // between them, and the box ends up empty.
        QCOMPARE(int(s.Finestra_Resultats->Pulsacions()), 3);
        QCOMPARE(int(s.Finestra_Resultats->Fallos()), 1);
        QCOMPARE(s.txtInput->Text(), QString());
    }

    void noExerciseCountRefusesTheStart_data()
    {
        QTest::addColumn<QString>("count");
        QTest::newRow("zero") << "00";
        QTest::newRow("blank") << "";
    }

    void noExerciseCountRefusesTheStart()
    {
        QFETCH(QString, count);
        PruebasNumericas& s = open();
        s.txtejercicios->setText(count);
        start();
        QVERIFY(!running());
        QCOMPARE(presenter_->shown, QStringList{QStringLiteral("No se ha entrado el número de ejercicios a realizar")});
        QCOMPARE(QApplication::focusWidget(), s.txtejercicios);
        QCOMPARE(rowCount(), 0);
    }

    void stopMidExerciseWritesWhatWasTyped()
    {
        PruebasNumericas& s = open();
        start();
        clock_.advanceSeconds(30);
        type(QStringLiteral("60000\r600"));
        start();
        QVERIFY(!running());
        QCOMPARE(rowCount(), 1);
        // Nine keys in 30 seconds are stored as 9, not as 18 a minute: the PPM column holds the
        // key count. The unfinished 600 counts too.
        QCOMPARE(lastRow().at(1).toInt(), 9);
        QVERIFY(s.txtejercicios->isEnabled());
        QVERIFY(s.txtPenaliza->isEnabled());
        QVERIFY(!s.txtInput->isVisible());
    }

    void endMessageWithTheTimeLimitWritesOneRow()
    {
        PruebasNumericas& s = open();
        start();
        // Lets the time limit strike while the end message is still open, the moment when the same
        // run could be ended, and stored, a second time.
        presenter_->whileShown = [&](const QString&) { s.Final_Cronometro(); };
        for (int i = 0; i < 32; ++i)
            type(QStringLiteral("60000\r"));
        QVERIFY(!running());
        QCOMPARE(rowCount(), 1);
    }

    void menuItemIsRegistered()
    {
        ProgramScreens screens(nullptr, {}, {}, {});
        QVERIFY(screens.exists(QStringLiteral("PruebasNumericas")));
    }
};

QTEST_MAIN(TestPruebasNumericas)
#include "test_pruebas_numericas.moc"
