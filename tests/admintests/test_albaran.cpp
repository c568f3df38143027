/*
 * Plays the delivery-note screen from the outside: it clicks the start button, types into the
 * entry box and reads back the two grids, the result figures, the recorded boxes and the rows of
 * ALUM_ALB. A test first stores its articles and queues its draws, then calls open(), start() and
 * type() in that order, because the screen refuses to open on an empty article table. All helpers
 * work on the one screen held in s_, so open() must come before them. Each test gets a freshly
 * opened program from init(), and cleanup() drops the screen before that program closes.
 */
#include "../exercise/FakeClock.h"
#include "support_admintests.h"

#include "admintests/Albaran.h"
#include "app/MenuActionsScreens.h"
#include "core/ProgramState.h"
#include "exercise/FigureFormats.h"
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

// The delivery-note test under a Spanish locale, with scripted draws: each line draws the
// article, then units, discount 1 and discount 2.
class TestAlbaran : public QObject, protected DataEntryProgram
{
    Q_OBJECT

    FakeClock clock_;
    // Declared after clock_, whose address the screen receives, so that even at destruction the
    // screen goes first.
    std::unique_ptr<Albaran> s_;

    // An invalid QVariant is bound as NULL, which is how a test makes an article with missing
    // fields.
    void article(int code, const QVariant& reference, const QVariant& definition, const QVariant& price)
    {
        cliente_->Execute(QStringLiteral("INSERT INTO ARTICULOS (CODIGO, Articulo, Definicion, Precio) VALUES (?, ?, ?, ?)"),
                          {code, reference, definition, price});
    }
    // Counts stored runs through path_ and not through the screen, so it sees what was really
    // written.
    int rowCount()
    {
        return FixtureDatabase::queryRow(path_, QStringLiteral("SELECT COUNT(*) FROM ALUM_ALB")).value(0).toInt();
    }
    // The fake clock and the fixed end time make the stored figures repeatable. When Preparar()
    // refuses, the screen is neither shown nor activated, yet the reference is still valid for
    // checks. The window is activated because focusWidget() depends on it.
    Albaran& open()
    {
        s_ = std::make_unique<Albaran>(nullptr, &clock_);
        s_->setEndTime([] { return QDateTime(QDate(2004, 3, 5), QTime(9, 5)); });
        if (s_->Preparar()) {
            s_->show();
            QApplication::setActiveWindow(s_.get());
        }
        return *s_;
    }
    // The same button starts and stops: a second call while a run is going ends it and writes its
    // row.
    void start() { s_->cmdIniciar->click(); }
    bool running() const { return s_->state() == DataEntryTest::State::Running; }
    void type(const QString& keys) { typeKeys(s_->txtInput, keys); }
    // The model text stands in column 1. A cell without an item reads as an empty string, so the
    // two cases look the same to a test.
    QString model(int row) const { return s_->grGrid1->item(row, 1) ? s_->grGrid1->item(row, 1)->text() : QString(); }
    // Row 0 holds the headings, so line n of the note is row n, and the columns count from 0.
    QString entry(int row, int column) const
    {
        return s_->grGrid2->item(row, column) ? s_->grGrid2->item(row, column)->text() : QString();
    }

private slots:
    // Must be set before a screen formats its numbers: it gives 1000 the form "1.000". The default
    // goes back to C after the last test.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void init()
    {
        openDataEntryProgram();
        cliente_->Execute(QStringLiteral("UPDATE CONFIG SET PENALIZA=1, TIE_ALB=NULL"));
    }

    // The screen goes while its database, presenter and random source still exist; the reverse
    // order would leave it running on destroyed objects.
    void cleanup()
    {
        s_.reset();
        closeDataEntryProgram();
    }

    void opensWithDesignTitles()
    {
        article(1, "A-1", "Mesa", 100);
        cliente_->Execute(QStringLiteral("UPDATE CONFIG SET PENALIZA=1"));
        Albaran& s = open();
        QCOMPARE(s.windowTitle(), QStringLiteral(" Albaranes de Venta"));
        QCOMPARE(s.txtPenaliza->text(), QStringLiteral("1"));
        QCOMPARE(s.txtTiempo->text(), QStringLiteral("00:00:00"));
        QCOMPARE(entry(0, 0), QStringLiteral("Código"));
        QCOMPARE(entry(0, 5), QStringLiteral("Dto2"));
        // Starting a run also changes the first heading, so it is read both before and after.
        start();
        QCOMPARE(entry(0, 0), QStringLiteral("Artículo"));
    }

    // Price 100, 10 units, 10 % and 20 %: 720.
    void aLineWritesItsAmount()
    {
        article(1, "A-1", "Mesa", 100);
        // Two lines of four draws. The expected units fit 1 plus the whole part of 1000 times the
        // draw (0.009 gives 10, 0.999 gives 1000), and the discounts the whole part of 99 times
        // the draw (0.9999 gives 98). The added 1e-9 keeps 10/99 from being cut to 9.
        random_->values = {0.0, 0.009, 10.0 / 99.0 + 1e-9, 20.0 / 99.0 + 1e-9, 0.0, 0.999, 0.9999, 0.0};
        Albaran& s = open();
        start();
        QCOMPARE(model(1), QStringLiteral("A-1"));
        QCOMPARE(model(3), QStringLiteral("10"));
        QCOMPARE(model(5), QStringLiteral("10"));
        QCOMPARE(model(6), QStringLiteral("20"));
        // The discounts follow one another and are not summed: 1000 less 10 % is 900, and 900 less
        // 20 % is 720, where 30 % at once would give 700.
        QCOMPARE(model(7), QStringLiteral("720"));
        type(QStringLiteral("A-1\rMesa\r10\r100\r10\r20\r"));
        QCOMPARE(entry(1, 6), QStringLiteral("720"));
        QCOMPARE(s.Linia_Actual(), 2);
        QCOMPARE(s.Camp_Actual(), 0);
        // The next line: 1000 units, discounts of 98, never 99; units typed with the grouping.
        QCOMPARE(model(3), QStringLiteral("1.000"));
        QCOMPARE(model(5), QStringLiteral("98"));
        QCOMPARE(model(6), QStringLiteral("0"));
        QCOMPARE(s.grGrid1->item(1, 1)->background().color(), QColor(255, 255, 185));
        QCOMPARE(int(s.Finestra_Resultats->Fallos()), 0);
    }

    void comparisonTrimsTheModelOnly_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("right");
        QTest::newRow("as shown") << "A-1" << "A-1" << true;
        QTest::newRow("model blanks trimmed") << "  A-1  " << "A-1" << true;
        QTest::newRow("typed blank after") << "A-1" << "A-1 " << false;
        QTest::newRow("case counts") << "A-1" << "a-1" << false;
        QTest::newRow("ordinal is text") << "Nº 1" << "Nº 1" << true;
    }

    void comparisonTrimsTheModelOnly()
    {
        QFETCH(QString, reference);
        QFETCH(QString, typed);
        QFETCH(bool, right);
        article(1, reference, "Mesa", 100);
        Albaran& s = open();
        start();
        type(typed + QStringLiteral("\r"));
        // A match moves on to field 1; a mismatch stays on field 0 and adds one error.
        QCOMPARE(s.Camp_Actual(), right ? 1 : 0);
        QCOMPARE(int(s.Finestra_Resultats->Fallos()), right ? 0 : 1);
        // After a mismatch the model cell stays white.
        QCOMPARE(s.grGrid1->item(1, 1)->background().color(),
                 right ? QColor(255, 255, 255) : QColor(255, 255, 255));
        QCOMPARE(s.grGrid1->item(2, 1)->background().color(),
                 right ? QColor(255, 255, 185) : QColor(255, 255, 255));
    }

    void groupedNumbersMustBeTypedAsShown()
    {
        article(1, "A", "B", 2500);
        random_->values = {0.0, 0.0};
        Albaran& s = open();
        start();
        // Draws of 0.0 give 1 unit and the first article. The bare "2500" is rejected and leaves
        // the entry on field 3, the price; only "2.500" passes, so the run has exactly one error.
        type(QStringLiteral("A\rB\r1\r2500\r"));
        QCOMPARE(s.Camp_Actual(), 3);
        type(QStringLiteral("2.500\r"));
        QCOMPARE(s.Camp_Actual(), 4);
        QCOMPARE(int(s.Finestra_Resultats->Fallos()), 1);
    }

    void gapsAndNullsInArticles()
    {
        article(1, "UNO", "Mesa", 10);
        article(7, QVariant(), QVariant(), QVariant());
        // With codes 1 and 7 a draw of 0.99 lands on article 7, not on an unused code between
        // them. Its NULL texts show as empty and its NULL price as 0, which makes the amount 0.
        random_->values = {0.99, 0.0, 0.0, 0.0};
        Albaran& s = open();
        start();
        QCOMPARE(model(1), QString());
        QCOMPARE(model(2), QString());
        QCOMPARE(model(4), QStringLiteral("0"));
        QCOMPARE(model(7), QStringLiteral("0"));
        // Enter alone commits an empty entry, and that matches the NULL reference.
        type(QStringLiteral("\r"));
        QCOMPARE(s.Camp_Actual(), 1);
    }

    void emptyArticlesRefuseTheScreen()
    {
        Albaran& s = open();
        QVERIFY(!s.isVisible());
        QCOMPARE(presenter_->shown,
                 QStringList{QStringLiteral("No hay registros para copiar\rNo se puede tener acceso a esta pantalla")});
    }

    void badOptionsRefuseTheStart_data()
    {
        QTest::addColumn<QString>("penalty");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("penaltyBox");
        QTest::newRow("penalty letters") << "tres" << "00:01:00" << "La penalización debe ser un número" << true;
        // A leading number is not enough; the whole text has to be numeric.
        QTest::newRow("penalty number then text") << "3x" << "00:01:00" << "La penalización debe ser un número" << true;
        QTest::newRow("time without seconds") << "1" << "00:01" << "El tiempo debe tener la forma hh:mm:ss" << false;
        QTest::newRow("time text") << "1" << "un minuto" << "El tiempo debe tener la forma hh:mm:ss" << false;
        QTest::newRow("time blank") << "1" << "" << "El tiempo debe tener la forma hh:mm:ss" << false;
    }

    void badOptionsRefuseTheStart()
    {
        QFETCH(QString, penalty);
        QFETCH(QString, time);
        QFETCH(bool, penaltyBox);
        article(1, "A", "B", 1);
        Albaran& s = open();
        start();
        // One entry and a normal stop leave something behind, a filled cell and one stored row,
        // that a refused start could wrongly clear or add to.
        type(QStringLiteral("A\r"));
        start();
        QCOMPARE(rowCount(), 1);
        s.txtPenaliza->setText(penalty);
        s.txtTiempo->setText(time);
        start();
        QVERIFY(!running());
        // One box in all: the earlier stop opened none, and only the first bad option is reported.
        QCOMPARE(presenter_->shown.size(), 1);
        QTEST(presenter_->shown.first(), "message");
        QCOMPARE(QApplication::focusWidget(), penaltyBox ? s.txtPenaliza : s.txtTiempo);
        // Nothing reset: the last run's entries stay.
        QCOMPARE(entry(1, 0), QStringLiteral("A"));
        QCOMPARE(s.txtPenaliza->text(), penalty);
        QCOMPARE(rowCount(), 1);
    }

    void blankPenaltyRunsWithFactorOne()
    {
        article(1, "A", "B", 1);
        Albaran& s = open();
        // Unlike letters, an empty penalty is accepted and counts as 1.
        s.txtPenaliza->clear();
        start();
        QVERIFY(running());
        QCOMPARE(s.Finestra_Resultats->Penalizacion(), 1.0);
    }

    void secondRunStartsAtLineOne()
    {
        article(1, "A", "B", 1);
        random_->fallback = 0.0;
        Albaran& s = open();
        start();
        type(QStringLiteral("A\rB\r1\r1\r0\r0\rA\r"));
        QCOMPARE(s.Linia_Actual(), 2);
        start();
        QCOMPARE(rowCount(), 1);
        start();
        QCOMPARE(s.Linia_Actual(), 1);
        QCOMPARE(entry(1, 0), QString());
        QCOMPARE(entry(2, 0), QString());
    }

    void backspaceIsAnErrorEnterIsNot()
    {
        article(1, "A", "B", 1);
        Albaran& s = open();
        start();
        // Four keystrokes are counted, Backspace and Enter included. The error is the Backspace:
        // the "x" is gone before Enter compares the field.
        type(QStringLiteral("x\bA\r"));
        QCOMPARE(int(s.Finestra_Resultats->Pulsacions()), 4);
        QCOMPARE(int(s.Finestra_Resultats->Fallos()), 1);
    }

    void capsLockRefusesTheStart()
    {
        article(1, "A", "B", 1);
        open();
        // The lock state comes from the fixture, so the real keyboard plays no part.
        locks_.caps = true;
        start();
        QVERIFY(!running());
        QCOMPARE(presenter_->shown.size(), 1);
        QVERIFY(presenter_->shown.first().startsWith(QStringLiteral("El teclado está activado en mayusculas ")));
    }

    void amountFormula()
    {
        // The single-precision factors leave the product a hair below 720; shown, it is 720.
        QVERIFY(qAbs(importeLinia(100, 10, 10, 20) - 720.0) < 1e-4);
    }

    void menuItemIsRegistered()
    {
        ProgramScreens screens(nullptr, {}, {}, {});
        QVERIFY(screens.exists(QStringLiteral("Albaran")));
    }
};

// QTEST_MAIN supplies main() with the application object that widgets need. The .moc include below
// is required because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestAlbaran)
#include "test_albaran.moc"
