/*
 * Runs the database-record screen by clicks and key presses and compares what it shows with the
 * rows that its stops add to ALUM_BD. Records go into BASEDATOS before open(), since the screen
 * refuses an empty table; start() then begins a run, type() or typeRecord() feeds it, and a
 * further start(), a time limit or the last record ends it. Time stands still unless a test moves
 * clock_, and a limit is noticed here when the test itself calls the timer's handler. Checks that
 * must happen while a message box is open are hung on presenter_->whileShown.
 */
#include "../exercise/FakeClock.h"
#include "support_admintests.h"

#include "admintests/BaseDatos.h"
#include "admintests/DataEntryResult.h"
#include "app/MenuActionsScreens.h"
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "support/ProgramFixture.h"
#include "db/Cliente.h"
#include "exercise/Cronometro.h"
#include "exercise/Finestra_Resultats.h"
#include "exercise/TypingBox.h"
#include "localisation/CIdioma.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The seven fields stand in the order of the model rows 1 to 7. The three codes 1, 2 and 5 leave a
// gap, and the second address contains an ordinal sign that needs its own way of typing.
const QStringList record1{"1", "ANA PUIG", "C/ Mayor, 1", "08001", "BARCELONA", "931112233", "12345678Z"};
const QStringList record2{"2", "LUIS ROS", "Nº 5 Plaza", "46001", "VALENCIA", "961112233", "87654321X"};
const QStringList record5{"5", "EVA SOL", "C/ Sol", "28001", "MADRID", "911112233", "11111111H"};

// The one-digit hour is deliberate input for the date checks: only with it do "h:mm" and "hh:mm"
// give different texts.
const QDateTime endTime(QDate(2004, 3, 5), QTime(9, 5));

} // namespace

// The database-record test driven as a student drives it; every stop's row read back.
class TestBaseDatos : public QObject, protected DataEntryProgram
{
    Q_OBJECT

    FakeClock clock_;
    // Holds the address of clock_, so it is declared after it and destroyed before it.
    std::unique_ptr<BaseDatos> s_;

    // Needs all seven fields, as it indexes r[0] to r[6] directly. The code is bound as a number
    // and the rest as text, so a postal code such as "08001" keeps its leading zero.
    void insert(const QStringList& r)
    {
        cliente_->Execute(QStringLiteral("INSERT INTO BASEDATOS (codigo, Nombre, Direccion, C_POSTAL, Poblacion, "
                                         "Telefono, NIF) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                          {r[0].toInt(), r[1], r[2], r[3], r[4], r[5], r[6]});
    }
    // queryRow() yields a single row, hence the count first and then one query per offset. In each
    // result the indexes are 0 date, 1 student, 2 seconds, 3 keystrokes, 4 gross, 5 net, 6 errors
    // and 7 coefficient; the tests rely on these positions.
    QList<QVariantList> rows()
    {
        QList<QVariantList> result;
        const int n = FixtureDatabase::queryRow(path_, QStringLiteral("SELECT COUNT(*) FROM ALUM_BD")).value(0).toInt();
        for (int i = 0; i < n; ++i)
            result << FixtureDatabase::queryRow(
                path_, QStringLiteral("SELECT fecha, Alumno, tiempo, PPM, PPM_BRUTAS, PPM_NETAS, Errores, Coef_Err "
                                      "FROM ALUM_BD LIMIT 1 OFFSET %1").arg(i));
        return result;
    }

    // Returns the screen even when Preparar() refuses it, so that a test can check that it stayed
    // hidden. Activation is needed for the focus checks.
    BaseDatos& open()
    {
        s_ = std::make_unique<BaseDatos>(nullptr, &clock_);
        s_->setEndTime([] { return endTime; });
        if (!s_->Preparar())
            return *s_;
        s_->show();
        QApplication::setActiveWindow(s_.get());
        return *s_;
    }
    // Toggles: a click during a run stops it and stores a row.
    void start() { s_->cmdIniciar->click(); }
    bool running() const { return s_->state() == DataEntryTest::State::Running; }

    void type(const QString& keys) { typeKeys(s_->txtInput, keys); }
    // Ends every field with Enter, the last one included, so a correct record is committed whole
    // and the screen goes on to the next record or ends the run.
    void typeRecord(const QStringList& r)
    {
        for (const QString& field : r)
            type(field + QStringLiteral("\r"));
    }
    QString model(int row) const { return s_->grGrid1->item(row, 1) ? s_->grGrid1->item(row, 1)->text() : QString(); }

private slots:
    // Sets a known penalty and a zero time for every test. Those that need a limit write it into
    // txtTiempo after open().
    void init()
    {
        openDataEntryProgram();
        cliente_->Execute(QStringLiteral("UPDATE CONFIG SET PENALIZA=1, TIE_BD='00:00:00'"));
    }

    // Drops the screen first, while the presenter, the random source and the database it works
    // with are still there.
    void cleanup()
    {
        s_.reset();
        closeDataEntryProgram();
    }

    void opensWithTheOptions()
    {
        insert(record1);
        // Has to be written before open(), because the boxes are filled from CONFIG as the screen
        // is prepared.
        cliente_->Execute(QStringLiteral("UPDATE CONFIG SET PENALIZA=2, TIE_BD='00:05:00'"));
        BaseDatos& s = open();
        QVERIFY(s.isVisible());
        QCOMPARE(s.windowTitle(), QStringLiteral("Pruebas de Base de datos"));
        // The penalty is padded to three digits, so 2 reads "002".
        QCOMPARE(s.txtPenaliza->text(), QStringLiteral("002"));
        QCOMPARE(s.txtTiempo->text(), QStringLiteral("00:05:00"));
        QCOMPARE(s.cmdIniciar->text(), QStringLiteral("&Iniciar"));
        QVERIFY(s.findChild<QLabel*>(QStringLiteral("Label4_7")));
        QVERIFY(s.findChild<QLabel*>(QStringLiteral("Label4_8")));
        QVERIFY(s.cmdBaseDatos->isVisible());
        QVERIFY(s.cmdGrafica->isVisible());
        QCOMPARE(s.grGrid1->item(3, 0)->text(), QStringLiteral("Dirección"));
        start();
        QVERIFY(s.txtInput->isVisible());
        QCOMPARE(QApplication::focusWidget(), s.txtInput);
        // The entry box lies over row 1, column 1 of the entry grid.
        QCOMPARE(s.txtInput->mapTo(&s, QPoint()),
                 s.grGrid2->viewport()->mapTo(&s, s.grGrid2->visualRect(s.grGrid2->model()->index(1, 1)).topLeft()));
    }

    void runsStoreOneRow_data()
    {
        QTest::addColumn<int>("penalty");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QVariantList>("row");
        const QString at = QStringLiteral("05/03/04 9:05");
        // With no time and no keystrokes the rates and the coefficient are stored as 0, with no
        // division by zero.
        QTest::newRow("stopped at once") << 1 << "" << 0 << QVariantList{at, 1, 0, 0, 0.0, 0.0, 0.0, 0.0};
        // Four times "x" and Enter make 8 keystrokes in 60 s, so 8 gross. Four errors times
        // penalty 3 are 12, the net rate stops at 0 instead of falling to -4, and 12 of 8 gives
        // 150 %.
        QTest::newRow("four wrong commits, penalty 3")
            << 3 << "x\rx\rx\rx\r" << 60 << QVariantList{at, 1, 60, 8, 8.0, 0.0, 12.0, 150.0};
        // Four keys in 30 s are 8 a minute. One error leaves 3 good ones, 6 a minute, and 1 of 4
        // is 25 %.
        QTest::newRow("backspace is a keystroke and an error")
            << 1 << "2\b1\r" << 30 << QVariantList{at, 1, 30, 4, 8.0, 6.0, 1.0, 25.0};
        // Four keys in 20 s are 12 a minute, and 3 after the error are 9. The literal is split
        // after \x1b because a hex escape would otherwise take in the digit "1" as well.
        QTest::newRow("tab and escape count, tab an error")
            << 1 << "\t\x1b" "1\r" << 20 << QVariantList{at, 1, 20, 4, 12.0, 9.0, 1.0, 25.0};
    }

    void runsStoreOneRow()
    {
        QFETCH(int, penalty);
        QFETCH(QString, keys);
        QFETCH(int, seconds);
        insert(record1);
        cliente_->Execute(QStringLiteral("UPDATE CONFIG SET PENALIZA=?"), {penalty});
        BaseDatos& s = open();
        start();
        QVERIFY(running());
        // Typing takes no time on the fake clock, so the whole duration is set here and the rates
        // come out exact.
        clock_.advanceSeconds(seconds);
        type(keys);
        start();
        QVERIFY(!running());
        QCOMPARE(rows().size(), 1);
        QTEST(rows().first(), "row");
        // The options are open for editing again once the run has stopped.
        QVERIFY(s.txtPenaliza->isEnabled());
    }

    void stopAtOnceAfterARunWritesZeros()
    {
        insert(record1);
        open();
        start();
        clock_.advanceSeconds(10);
        type(QStringLiteral("1\r"));
        // Three clicks: the first stops the run and stores row 1, the second begins a new run, the
        // third stops it at once and stores row 2. Nothing of the first run may show up in that
        // second row.
        start();
        start();
        start();
        QCOMPARE(rows().size(), 2);
        QCOMPARE(rows().at(1).mid(2), (QVariantList{0, 0, 0.0, 0.0, 0.0, 0.0}));
    }

    void manyPenalisedErrorsAreStoredWhole()
    {
        insert(record1);
        cliente_->Execute(QStringLiteral("UPDATE CONFIG SET PENALIZA=10"));
        open();
        start();
        clock_.advanceSeconds(60);
        // Each Tab is an error: 120 errors times penalty 10 are 1200, a four-digit figure that
        // must reach the table uncut.
        type(QString(120, QLatin1Char('\t')));
        start();
        QCOMPARE(rows().first().at(6).toDouble(), 1200.0);
    }

    // Blanks around the typed text are forgiven here, whereas the delivery-note test counts them
    // as a mismatch. Upper and lower case still differ.
    void comparisonTrimsAndKeepsCase()
    {
        insert(record1);
        BaseDatos& s = open();
        start();
        type(QStringLiteral(" 1 \r"));   // "1 " matches "1"
        QCOMPARE(s.grGrid2->currentRow(), 2);
        type(QStringLiteral("ana puig\r"));
        QCOMPARE(s.Finestra_Resultats->Fallos(), 1);
        // A rejected field keeps its row: the wrong text stays in the grid, the entry box is
        // emptied and the model cell is coloured until a correct entry turns it white.
        QCOMPARE(s.grGrid2->currentRow(), 2);
        QCOMPARE(s.grGrid2->item(2, 1)->text(), QStringLiteral("ana puig"));
        QCOMPARE(s.txtInput->Text(), QString());
        QCOMPARE(s.grGrid1->item(2, 1)->background().color(), QColor(255, 255, 185));
        type(QStringLiteral("ANA PUIG\r"));
        QCOMPARE(s.grGrid2->currentRow(), 3);
        QCOMPARE(s.grGrid1->item(2, 1)->background().color(), QColor(255, 255, 255));
    }

    // A field is mended in place: the movement keys and Delete act and are not counted.
    void fieldsAreMendedInPlace()
    {
        insert({"1", "abcd", "C/ Sol", "28001", "MADRID", "911112233", "11111111H"});
        BaseDatos& s = open();
        start();
        type(QStringLiteral("1\r"));
        // Taken after the first field, so the differences below cover only the mended fields.
        const qint64 before = s.Finestra_Resultats->Pulsacions();
        type(QStringLiteral("abd"));
        QTest::keyClick(s.txtInput, Qt::Key_Left);
        type(QStringLiteral("c"));
        QTest::keyClick(s.txtInput, Qt::Key_End);
        type(QStringLiteral("\r"));
        // Counted are a, b, d, c and Enter. Left and End are not, and the c goes in before the d
        // to give "abcd".
        QCOMPARE(s.Finestra_Resultats->Pulsacions() - before, 5);
        QCOMPARE(s.Finestra_Resultats->Fallos(), 0);
        QCOMPARE(s.grGrid2->item(2, 1)->text(), QStringLiteral("abcd"));
        QCOMPARE(s.grGrid2->currentRow(), 3);

        // The seven characters bring the count from 5 to 12. Whatever the keys in between do to
        // the cursor, the last Home puts it at the start, so Delete removes the stray "x". Unlike
        // Backspace, Delete is no error.
        type(QStringLiteral("xC/ Sol"));
        for (Qt::Key key : {Qt::Key_Home, Qt::Key_Up, Qt::Key_PageUp, Qt::Key_Right, Qt::Key_Down, Qt::Key_PageDown,
                            Qt::Key_Home, Qt::Key_Delete})
            QTest::keyClick(s.txtInput, key);
        QCOMPARE(s.txtInput->Text(), QStringLiteral("C/ Sol"));
        QCOMPARE(s.Finestra_Resultats->Pulsacions() - before, 12);
        type(QStringLiteral("\r"));
        QCOMPARE(s.grGrid2->currentRow(), 4);
        QCOMPARE(s.Finestra_Resultats->Fallos(), 0);
    }

    // A wrong field empties the box with a visible sign: a red frame and the rejected text as a
    // grey hint, until the next key.
    void aWrongFieldShowsWhy()
    {
        insert(record1);
        BaseDatos& s = open();
        start();
        type(QStringLiteral("1\rANA PIUG\r"));
        QCOMPARE(s.Finestra_Resultats->Fallos(), 1);
        QCOMPARE(s.txtInput->Text(), QString());
        QCOMPARE(s.txtInput->placeholderText(), QStringLiteral("ANA PIUG"));
        QCOMPARE(s.grGrid2->item(2, 1)->text(), QStringLiteral("ANA PIUG"));
        QCOMPARE(s.grGrid2->currentRow(), 2);
        // The frame is checked on the drawn pixels: the left edge at half height must be red.
        const QImage framed = s.txtInput->grab().toImage();
        QCOMPARE(framed.pixelColor(0, framed.height() / 2), QColor(255, 0, 0));
        const QColor base = s.txtInput->palette().color(QPalette::Base);
        // Looks for any pixel that differs from the background, which shows that the hint is
        // really painted. The margin of 4 pixels keeps the red frame out of the search.
        bool hinted = false;
        for (int x = 4; x < framed.width() - 4 && !hinted; ++x)
            for (int y = 4; y < framed.height() - 4 && !hinted; ++y)
                hinted = framed.pixelColor(x, y) != base;
        QVERIFY(hinted);

        // One key is enough to remove both the hint and the frame. The rest of the name then
        // completes the field without another error.
        type(QStringLiteral("A"));
        QCOMPARE(s.txtInput->placeholderText(), QString());
        QVERIFY(s.txtInput->grab().toImage().pixelColor(0, framed.height() / 2) != QColor(255, 0, 0));
        type(QStringLiteral("NA PUIG\r"));
        QCOMPARE(s.grGrid2->currentRow(), 3);
        QCOMPARE(s.Finestra_Resultats->Fallos(), 1);
    }

    void ordinalIsTypedText()
    {
        insert(record2);
        BaseDatos& s = open();
        start();
        type(QStringLiteral("2\rLUIS ROS\r"));
        // The ordinal sign arrives as text committed by an input method and not as a key press, so
        // it is sent as such an event between the typed parts. It has to land at the cursor, after
        // the "N".
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("º"));
        type(QStringLiteral("N"));
        QApplication::sendEvent(s.txtInput, &commit);
        type(QStringLiteral(" 5 Plaza\r"));
        QCOMPARE(s.Finestra_Resultats->Fallos(), 0);
        QCOMPARE(s.grGrid2->currentRow(), 4);
    }

    void threeRecordsEachOnceThenMessage51()
    {
        insert(record1);
        insert(record2);
        insert(record5);
        BaseDatos& s = open();
        // A draw of 0.0 takes the first record still unused, so the order is 1, 2, 5 although the
        // draw never changes.
        random_->fallback = 0.0;
        start();
        QCOMPARE(model(1), QStringLiteral("1"));
        typeRecord(record1);
        QCOMPARE(model(1), QStringLiteral("2"));
        // Loading the next record clears the previous entries.
        QCOMPARE(s.grGrid2->item(1, 1) ? s.grGrid2->item(1, 1)->text() : QString(), QString());
        typeRecord(record2);
        QCOMPARE(model(1), QStringLiteral("5"));
        typeRecord(record5);
        QVERIFY(!running());
        QCOMPARE(presenter_->shown, QStringList{QStringLiteral("No hay más registros de Base de datos para copiar")});
        QCOMPARE(rows().size(), 1);
        // Each field costs its length plus one Enter. The column PPM holds this total of
        // keystrokes and not a rate.
        qsizetype keys = 0;
        for (const QStringList* r : {&record1, &record2, &record5})
            for (const QString& field : *r)
                keys += field.size() + 1;
        QCOMPARE(rows().first().at(3).toInt(), keys);
        // A second run offers the records again.
        start();
        QVERIFY(running());
        // Only the record just drawn is marked as used; the three from the first run were
        // forgotten at the restart.
        QCOMPARE(s.Codis_Usats().size(), 1);
    }

    void gapsInTheCodesAreNeverDrawn()
    {
        insert(record1);
        insert(record5);
        open();
        // The first 0.99 picks the last of the two records, code 5. The second picks from what is
        // left, which is only code 1, so no draw falls on the codes 2 to 4.
        random_->values = {0.99, 0.99};
        start();
        QCOMPARE(model(1), QStringLiteral("5"));
        QCOMPARE(model(2), QStringLiteral("EVA SOL"));
        typeRecord(record5);
        QCOMPARE(model(1), QStringLiteral("1"));
    }

    void nullFieldsShowEmpty()
    {
        cliente_->Execute(QStringLiteral("INSERT INTO BASEDATOS (codigo, Nombre) VALUES (3, 'SOLO')"));
        BaseDatos& s = open();
        start();
        // After code and name, a bare Enter commits an empty address, which matches the NULL
        // column and moves on to row 4.
        type(QStringLiteral("3\rSOLO\r\r"));
        QCOMPARE(s.grGrid2->currentRow(), 4);
        QCOMPARE(s.Finestra_Resultats->Fallos(), 0);
    }

    void emptyTableRefusesTheScreen()
    {
        BaseDatos& s = open();
        QVERIFY(!s.isVisible());
        QCOMPARE(presenter_->shown,
                 QStringList{QStringLiteral("No hay registros para copiar\rNo se puede tener acceso a esta pantalla")});
    }

    // The refusal comes before the run begins: the entry box stays hidden and no row is stored.
    // The message spells "mayúsculas" with its accent, unlike the one of the delivery-note test.
    void capsLockRefusesTheStart()
    {
        insert(record1);
        BaseDatos& s = open();
        locks_.caps = true;
        start();
        QVERIFY(!running());
        QCOMPARE(presenter_->shown.size(), 1);
        QVERIFY(presenter_->shown.first().startsWith(QStringLiteral("El teclado está activado en mayúsculas ")));
        QVERIFY(!s.txtInput->isVisible());
        QCOMPARE(rows().size(), 0);
    }

    void timeLimitWhileMessage51IsOpenWritesOneRow()
    {
        insert(record1);
        BaseDatos& s = open();
        s.txtTiempo->setText(QStringLiteral("00:01:00"));
        start();
        clock_.advanceSeconds(10);
        // Starts as true so that the check below also fails if the box never opens and the
        // callback never runs.
        bool ticking = true;
        // Runs inside typeRecord(), while the box is open, so capturing the local variables by
        // reference is sound. With only one record stored, its last field is what opens the box.
        presenter_->whileShown = [&](const QString&) {
            ticking = s.Finestra_Resultats->xCronometro->Timer1->isActive();
            clock_.advanceSeconds(60);
        };
        typeRecord(record1);
        QVERIFY(!running());
        // The run ended with its last field, before the box: the limit passes unseen while the
        // box stays open, and the row holds the time of that field.
        QVERIFY(!ticking);
        QCOMPARE(presenter_->shown.size(), 1);
        QCOMPARE(rows().size(), 1);
        QCOMPARE(rows().first().at(2).toInt(), 10);
    }

    // A limit shows, beside its box, the figures the row stores, keys typed or not; after any
    // stop the start button has the focus and Space starts the next run.
    void aLimitShowsTheStoredFiguresAndSpaceStartsAgain_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("atTheBox");  // time, keystrokes, gross, net, errors, coefficient
        QTest::addColumn<QVariantList>("stored");   // tiempo, PPM, PPM_BRUTAS, PPM_NETAS, Errores, Coef_Err
        // Two keystrokes in one minute give 2,0 gross. The single error leaves 1,0 net and is half
        // of the keystrokes, hence 50,00 %.
        QTest::newRow("keys typed") << "x\r" << QStringList{"00:01:00", "2", "2,0", "1,0", "1", "50,00 %"}
                                    << QVariantList{60, 2, 2.0, 1.0, 1.0, 50.0};
        // Without keystrokes the coefficient is left blank on the screen but stored as 0.
        QTest::newRow("no key") << "" << QStringList{"00:01:00", "0", "0,0", "0,0", "0", ""}
                                << QVariantList{60, 0, 0.0, 0.0, 0.0, 0.0};
    }

    void aLimitShowsTheStoredFiguresAndSpaceStartsAgain()
    {
        QFETCH(QString, keys);
        QFETCH(QStringList, atTheBox);
        insert(record1);
        BaseDatos& s = open();
        s.txtTiempo->setText(QStringLiteral("00:01:00"));
        start();
        clock_.advanceSeconds(10);
        type(keys);
        QStringList shownAtTheBox;
        // The figures are copied while the limit's box is open, because that is the moment the
        // student reads them. Any other text is ignored, and if the box never comes the list stays
        // empty and the comparison fails.
        presenter_->whileShown = [&](const QString& text) {
            if (text.startsWith(QStringLiteral("Se ha superado el tiempo establecido de 00:01:00"))) {
                const Finestra_Resultats& p = *s.Finestra_Resultats;
                shownAtTheBox = {p.Temps(), p.lbPulsaciones->text(), p.lbPPMBrutas->text(), p.lbPPMNetas->text(),
                                 p.lbErrores->text(), p.lbCoeficiente->text()};
            }
        };
        // 10 s and 50 s reach the limit of 60 s exactly, and that already ends the run. Moving the
        // fake clock does not fire the timer, so its handler is called by hand.
        clock_.advanceSeconds(50);
        s.Finestra_Resultats->xCronometro->Timer1_Timer();
        QVERIFY(!running());
        QCOMPARE(shownAtTheBox, atTheBox);
        QCOMPARE(rows().size(), 1);
        QTEST(rows().first().mid(2), "stored");
        QCOMPARE(QApplication::focusWidget(), s.cmdIniciar);

        QTest::keyClick(s.cmdIniciar, Qt::Key_Space);
        QVERIFY(running());
        QTest::mouseClick(s.cmdIniciar, Qt::LeftButton);
        QVERIFY(!running());
        QCOMPARE(QApplication::focusWidget(), s.cmdIniciar);
    }

    // Every kind of end leaves the focus on the start button, where Space, Return or the
    // keypad's Enter starts the next run. The Enter that ends a run (it commits the last field
    // or comes after the limit) comes up on that button and starts nothing.
    void eachEndLeavesTheNextStartToSpaceOrEnter_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("key");
        const std::pair<const char*, Qt::Key> keys[] = {
            {"Space", Qt::Key_Space}, {"Return", Qt::Key_Return}, {"keypad Enter", Qt::Key_Enter}};
        // Four ends times three keys give twelve rows, each named after its pair.
        for (const char* end : {"stop by the mouse", "time limit", "Enter after the limit", "no more records"})
            for (const auto& [keyName, key] : keys)
                QTest::addRow("%s, %s", end, keyName) << QString::fromLatin1(end) << int(key);
    }

    void eachEndLeavesTheNextStartToSpaceOrEnter()
    {
        QFETCH(QString, end);
        QFETCH(int, key);
        insert(record1);
        BaseDatos& s = open();
        s.txtTiempo->setText(QStringLiteral("00:01:00"));
        start();
        QVERIFY(running());
        // An Enter pressed in the entry box, let go wherever the focus then is.
        const auto enterInTheBox = [&s] {
            QTest::keyPress(s.txtInput, Qt::Key_Return);
            QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
        };
        if (end == QLatin1String("stop by the mouse")) {
            type(QStringLiteral("1"));
            QTest::mouseClick(s.cmdIniciar, Qt::LeftButton);
        } else if (end == QLatin1String("time limit")) {
            clock_.advanceSeconds(61);
            s.Finestra_Resultats->xCronometro->Timer1_Timer();
        } else if (end == QLatin1String("Enter after the limit")) {
            type(QStringLiteral("1"));
            // Sets the mark of a passed limit directly, with no timer tick, so that the Enter
            // itself is what ends the run.
            s.Finestra_Resultats->TiempoSuperado = true;
            enterInTheBox();
        } else {
            // The last field is typed without its Enter, which enterInTheBox() then supplies as
            // the key that ends the run.
            for (const QString& field : record1.mid(0, record1.size() - 1))
                type(field + QStringLiteral("\r"));
            type(record1.last());
            enterInTheBox();
            QCOMPARE(presenter_->shown,
                     QStringList{QStringLiteral("No hay más registros de Base de datos para copiar")});
        }
        // Checked after the release has reached the button: had it started a new run, this would
        // fail.
        QVERIFY(!running());
        QCOMPARE(rows().size(), 1);
        QCOMPARE(QApplication::focusWidget(), s.cmdIniciar);

        // The keypad's Enter carries the keypad modifier, so it is sent with it; the other two
        // keys come without.
        QTest::keyClick(s.cmdIniciar, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QVERIFY(running());
        QCOMPARE(QApplication::focusWidget(), s.txtInput);
    }

    void keyAfterTheLimitStopsUncounted()
    {
        insert(record1);
        BaseDatos& s = open();
        start();
        clock_.advanceSeconds(5);
        type(QStringLiteral("1"));
        s.Finestra_Resultats->TiempoSuperado = true;
        // The "x" only triggers the stop. The row is written with 1 keystroke, the one typed
        // before the limit.
        type(QStringLiteral("x"));
        QVERIFY(!running());
        QCOMPARE(rows().size(), 1);
        QCOMPARE(rows().first().at(3).toInt(), 1);
    }

    void closeWhileRunningWritesNoRow()
    {
        insert(record1);
        BaseDatos& s = open();
        start();
        type(QStringLiteral("1\r"));
        // Leaving in the middle of a run discards it: the results are switched off and no row is
        // written, unlike a stop with the start button.
        s.cmdSalir->click();
        QVERIFY(!s.isVisible());
        QCOMPARE(rows().size(), 0);
        QVERIFY(!s.Finestra_Resultats->Activar());
    }

    void dateFormatsOfTheTables_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("stored");
        QTest::newRow("ALUM_BD") << "dd/MM/yy h:mm" << "05/03/04 9:05";
        QTest::newRow("the others") << "dd/MM/yy hh:mm" << "05/03/04 09:05";
    }

    void dateFormatsOfTheTables()
    {
        QFETCH(QString, format);
        DataEntryResult result;
        result.end = endTime;
        // The time text is stored as seconds: one hour and five seconds are 3605.
        result.temps = QStringLiteral("01:00:05");
        result.ppmBrutas = 2.345;   // as single precision 2.3450000286 → 2.35
        result.ppmNetas = 0.125;    // a half goes to even → 0.12
        // Called directly, without a screen: the table and its date format are the caller's
        // choice, so both formats can be checked on one table.
        appendDataEntryResult(*cliente_, QStringLiteral("ALUM_PNUMER"), format, result);
        const QVariantList row = FixtureDatabase::queryRow(path_, QStringLiteral("SELECT fecha, tiempo, PPM_BRUTAS, PPM_NETAS FROM ALUM_PNUMER"));
        QTEST(row.at(0).toString(), "stored");
        QCOMPARE(row.at(1).toInt(), 3605);
        QCOMPARE(row.at(2).toDouble(), 2.35);
        QCOMPARE(row.at(3).toDouble(), 0.12);
    }

    // Back from the chart (here refused for want of results), Enter starts a run.
    void backFromTheChartEnterStarts()
    {
        insert(record1);
        BaseDatos& s = open();
        s.cmdGrafica->setFocus();
        // No run has been stored yet, so the chart has nothing to draw. It answers with a box and
        // hands the focus to the start button.
        QTest::keyClick(s.cmdGrafica, Qt::Key_Space);
        QCOMPARE(presenter_->shown, QStringList{QStringLiteral("No hay datos para este alumno")});
        QCOMPARE(QApplication::focusWidget(), s.cmdIniciar);
    }

    void menuItemIsRegistered()
    {
        ProgramScreens screens(nullptr, {}, {}, {});
        QVERIFY(screens.exists(QStringLiteral("BaseDatos")));
    }
};

QTEST_MAIN(TestBaseDatos)
#include "test_base_datos.moc"
