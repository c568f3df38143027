/*
 * Drives the speed-course screen through its own widgets and checks both what it shows and what it
 * leaves in the database. Before each test a program and a three-exercise lesson are set up. The
 * test then builds the screen with open(), clicks the start button and sends keys to the typing
 * box, with time moved by hand on a fake clock. Results are read back with SQL, and message boxes
 * are caught by a recording presenter that also answers them. The screen must be gone before the
 * program is closed, which cleanup() sees to.
 */
#include "FakeClock.h"
#include "app/ResultScreens.h"
#include "widgets/Botonera.h"
#include "db/Cliente.h"
#include "core/LockKeys.h"
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "support/ProgramFixture.h"
#include "exercise/Cronometro.h"
#include "exercise/Finestra_Resultats.h"
#include "exercise/ResultScreenOpener.h"
#include "exercise/TypingBox.h"
#include "exercise/Velocidad.h"
#include "exercise/txtMecanografia.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"
#include "statistics/FollowUpScreens.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Compared whole with the box text, so the blanks before each "\r" and the one at the end count as
// much as the words.
const QString capsLockMessage = QStringLiteral(
    "El teclado está activado en mayusculas \r\rPara empezar a realizar el ejercicio debe \r"
    "poner el teclado en minusculas ");

} // namespace

// The speed-course screen driven as a student drives it, on the fixture database with a
// three-exercise lesson of course 3.
class TestVelocidad : public QObject, protected ProgramFixture
{
    Q_OBJECT

    FakeClock clock_;
    // A reference to the fixture's pointer, not to the presenter itself, so it still reaches the
    // right object when the fixture puts another one in that pointer.
    std::unique_ptr<RecordingPresenter>& presenter_ = messages_;
    // Declared after clock_, whose address it is given: members are destroyed in reverse order, so
    // the screen goes first.
    std::unique_ptr<Velocidad> v_;

    // Counts the stored attempts of course 3 alone, so rows of other courses cannot disturb a test
    // that expects 0 or 1.
    int results() { return row(QStringLiteral("SELECT COUNT(*) FROM EJER_ALUM WHERE Curso=3")).value(0).toInt(); }

    // Builds the screen on lesson 1 of course 3 for student 1. The settings are taken up here, so
    // a test changes CONFIG or the exercise rows before calling it and the check boxes after it.
    Velocidad& open(int exercise)
    {
        // The clock is not reset between tests, so a test may rely only on the time it advances
        // itself, never on an absolute reading.
        v_ = std::make_unique<Velocidad>(nullptr, &clock_);
        v_->Alumno = 1;
        v_->Curso = 3;
        v_->Leccion = 1;
        v_->Ejercicio = exercise;
        // Preparar() loads by the four keys above, so they have to be set first.
        v_->Preparar();
        // Needed by the isVisible() checks: a child widget of a window that is not shown reports
        // itself invisible whatever its own state.
        v_->show();
        return *v_;
    }

    // One click on a button that toggles: it starts when idle and stops when an attempt runs.
    // After a finished attempt the same click first judges that attempt, then starts the next one
    // or repeats it.
    void start() { v_->cmdIniciar->click(); }

    // Types keys into the typing box; "\r" stands for the Enter key.
    void type(const QString& keys)
    {
        for (QChar c : keys) {
            if (c == QLatin1Char('\r'))
                QTest::keyClick(v_->txtCopia, Qt::Key_Return);
            else
                QTest::keyClicks(v_->txtCopia, QString(c));
        }
    }

    // Types all the keys, the last one 30 seconds after the start.
    void typeAttempt(const QString& keys)
    {
        // The last key ends the attempt, so the clock has to move before it. With "Ab cd", four
        // keys go in at second 0 and the "d" at second 30. The keys must not be empty.
        type(keys.left(keys.size() - 1));
        clock_.advanceSeconds(30);
        type(keys.right(1));
    }

    // The label reads number and name, as in " 1 - Uno" with its leading blank, and so tells which
    // exercise is loaded.
    QString comment() const { return v_->lbComentario->text(); }
    // Reads the state from the Spanish caption, so it works only in that language;
    // captionsInCatalan() compares the captions itself.
    bool running() const { return v_->cmdIniciar->text() == QStringLiteral("Pa&rar"); }

private slots:
    // Runs before each test. The program has to be open before the inserts, which go into its
    // database.
    void init()
    {
        openProgram();
        execute(QStringLiteral("INSERT INTO CURSOS (Curso, Nombre, tipo) VALUES (3, 'Velocidad', 3)"));
        execute(QStringLiteral("INSERT INTO LECCIONES (Curso, codigo, Nombre) VALUES (3, 1, 'Primera')"));
        const char* insert = "INSERT INTO EJERCICIOS (Curso, Leccion, Ejercicio, Comentario, Texto, "
                             "tiempo, Velocidad, PPM) VALUES (3, 1, ?, ?, ?, '00:02:00', 0, ?)";
        // The three texts serve different cases: a capital and a blank, a line end, and a very
        // short last exercise. Only the first carries a speed of 120, which
        // minimumSpeedMissedRepeats() relies on.
        execute(QString::fromLatin1(insert), {1, QStringLiteral("Uno"), QStringLiteral("Ab cd"), 120});
        execute(QString::fromLatin1(insert), {2, QStringLiteral("Dos"), QStringLiteral("xy\r\nz"), 0});
        execute(QString::fromLatin1(insert), {3, QStringLiteral("Tres"), QStringLiteral("ok"), 0});
        // EJERCICIOS=1 lets the student choose exercises, which the tests that click Siguiente
        // need. PENALIZA=1 counts each wrong key as one error.
        execute(QStringLiteral("UPDATE CONFIG SET EJERCICIOS=1, COEFERROR=0, PENALIZA=1"));

        // Answers boxes no test has prepared for. No declines the lesson's valuation at the end of
        // the last exercise, and it is not Retry, so a failed save is given up after one box.
        presenter_->fallbackAnswer = vbNo;
    }

    // The order matters: the screen goes first, while the program it works with is still open.
    void cleanup()
    {
        v_.reset();
        // The callback is static and outlives the screen. lastExerciseEndsTheLesson() sets one
        // that refers to a local variable, so it must not stay for the next test.
        Velocidad::setRefrescarCursos({});
        closeProgram();
    }

    // A capital counts as two keystrokes: "Ab cd" has 5 characters and gives 6. With bloqueo a
    // wrong key is counted but does not enter the text, so the right one must follow.
    void typingStoresTheAttempt_data()
    {
        QTest::addColumn<int>("exercise");
        QTest::addColumn<bool>("bloqueo");
        QTest::addColumn<bool>("interlinado");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("keystrokes");
        QTest::addColumn<int>("errors");
        QTest::addColumn<QString>("letters");
        QTest::addColumn<int>("penalty");

        QTest::newRow("all correct") << 1 << false << false << "Ab cd" << "Ab cd" << 6 << 0 << "" << 1;
        QTest::newRow("wrong key shown") << 1 << false << false << "Ax cd" << "Ax cd" << 6 << 1 << "b=1" << 1;
        // Six keys, one of them a capital, give 7 keystrokes. The "x" is held back, so the stored
        // text is still right.
        QTest::newRow("wrong key held back") << 1 << true << false << "Axb cd" << "Ab cd" << 7 << 1 << "b=1" << 1;
        // A wrong key in the last place still completes the text and so ends the attempt.
        QTest::newRow("wrong last key") << 1 << false << false << "Ab cx" << "Ab cx" << 6 << 1 << "d=1" << 1;
        // Both "x" keys arrive while the blank is due, so the blank gets the two errors, under the
        // name _DRET.
        QTest::newRow("blank expected, letter typed") << 1 << true << false << "Abxx cd" << "Ab cd" << 8 << 2 << "_DRET=2" << 1;
        // The penalty doubles the error total of the result only; the count kept for the letter
        // stays at 1.
        QTest::newRow("wrong key under penalty 2") << 1 << false << false << "Ax cd" << "Ax cd" << 6 << 2 << "b=1" << 2;
        QTest::newRow("line end by Enter") << 2 << false << false << "xy\rz" << "xy\r\nz" << 4 << 0 << "" << 1;
        // With automatic line spacing a blank is taken for the line end: no error, and the stored
        // text has the line end, not the blank.
        QTest::newRow("line end by a blank, automatic line spacing") << 2 << false << true << "xy z" << "xy\r\nz" << 4 << 0 << "" << 1;
        QTest::newRow("line end by a blank, no line spacing") << 2 << false << false << "xy z" << "xy z" << 4 << 1 << "\r=1" << 1;
        // Five keys: the blank is refused where Enter is due and costs one error on "\r", then
        // Enter goes through.
        QTest::newRow("line end by a blank, held back") << 2 << true << false << "xy \rz" << "xy\r\nz" << 5 << 1 << "\r=1" << 1;
    }

    // Runs one whole attempt for each data row and checks the three things a finished attempt
    // writes: the result row, the letters missed and the student's position.
    void typingStoresTheAttempt()
    {
        QFETCH(int, exercise);
        QFETCH(bool, bloqueo);
        QFETCH(bool, interlinado);
        QFETCH(QString, keys);
        QFETCH(QString, texto);
        QFETCH(int, keystrokes);
        QFETCH(int, errors);
        QFETCH(QString, letters);
        QFETCH(int, penalty);

        // Written before open(), so that the screen is built with this penalty.
        execute(QStringLiteral("UPDATE CONFIG SET PENALIZA=?"), {penalty});
        Velocidad& v = open(exercise);
        // Set after open(), which gives the check boxes the values from CONFIG and would undo an
        // earlier choice.
        v.chBloqueo->setChecked(bloqueo);
        v.chInterlinado->setChecked(interlinado);
        start();
        QVERIFY(running());
        typeAttempt(keys);

        QVERIFY(!running());
        QVERIFY(!v.txtCopia->isEnabled());
        const QVariantList r = row(QStringLiteral(
            "SELECT Texto, PPM, Errores, tiempo, PPM_BRUTAS, Alumno FROM EJER_ALUM "
            "WHERE Curso=3 AND Leccion=1 AND Ejercicio=%1").arg(exercise));
        QCOMPARE(r.value(0).toString(), texto);
        // The PPM column holds the number of keystrokes, not a rate.
        QCOMPARE(r.value(1).toInt(), keystrokes);
        QCOMPARE(r.value(2).toInt(), errors);
        QCOMPARE(r.value(3).toString(), QStringLiteral("00:00:30"));
        // The rate per minute: 30 seconds are half a minute, so 6 keystrokes give 12.
        QCOMPARE(r.value(4).toDouble(), keystrokes * 2.0);
        QCOMPARE(r.value(5).toInt(), 1);

        QStringList stored;
        Recordset rs = cliente_->ObrirRecordset(
            QStringLiteral("SELECT LETRA, Errores FROM EJER_LETRAS WHERE Curso=3 AND Ejercicio=?"), {exercise});
        for (; !rs.Eof(); rs.MoveNext())
            stored << rs.Fields(0).toString() + QLatin1Char('=') + rs.Fields(1).toString();
        // No data row expects more than one missed letter, so the order in which the rows are read
        // does not matter.
        QCOMPARE(stored.join(QLatin1Char(',')), letters);

        QCOMPARE(row(QStringLiteral("SELECT Curso, Leccion, Ejercicio FROM ALUMNOS WHERE CODIGO=1")),
                 (QVariantList{3, 1, exercise}));
    }

    // The exercise editor stores a line end as a line feed alone: Enter still types it, and
    // the highlight stays on the character due.
    void textWithLineFeedsAlone()
    {
        execute(QStringLiteral("UPDATE EJERCICIOS SET Texto=? WHERE Curso=3 AND Leccion=1 AND Ejercicio=2"),
                {QStringLiteral("xy\nz")});
        Velocidad& v = open(2);
        start();
        type(QStringLiteral("xy"));
        // With "xy" typed, the line end at position 2 is due. Enter must move the highlight by one
        // place to "z"; counting the line end as two characters would carry it past.
        QCOMPARE(v.txtMecanografia->txtTexte->textCursor().selectionStart(), 2);
        type(QStringLiteral("\r"));
        QCOMPARE(v.txtMecanografia->txtTexte->textCursor().selectedText(), QStringLiteral("z"));
        clock_.advanceSeconds(30);
        type(QStringLiteral("z"));
        QVERIFY(!running());
        const QVariantList r = row(QStringLiteral(
            "SELECT Texto, PPM, Errores FROM EJER_ALUM WHERE Curso=3 AND Leccion=1 AND Ejercicio=2"));
        // The typed text is stored with "\r\n" although the exercise has a line feed alone, and
        // Enter counts as one keystroke of the 4.
        QCOMPARE(r, (QVariantList{QStringLiteral("xy\r\nz"), 4, 0}));
    }

    void errorFingersAndRowsAreStored()
    {
        // Wrong keys must enter the text here: held back, "Ax xd" would never reach its end and
        // nothing would be stored.
        open(1).chBloqueo->setChecked(false);
        start();
        typeAttempt(QStringLiteral("Ax xd"));  // "b" and "c" missed: left index and middle, bottom row
        // Errors go to the finger and row of the letter that was due. The key pressed is "x" both
        // times, yet two different fingers get one error each.
        QCOMPARE(row(QStringLiteral("SELECT indice_izq, medio_izq, Inferior, Normal FROM EJER_ALUM WHERE Curso=3")),
                 (QVariantList{1, 1, 2, 0}));
    }

    // Typing goes to the end of the text wherever the caret stands, and only the wrong character
    // is coloured.
    void wrongKeyGoesRedAtTheEnd()
    {
        Velocidad& v = open(1);
        v.chBloqueo->setChecked(false);
        start();
        type(QStringLiteral("A"));
        v.txtCopia->moveCursor(QTextCursor::Start);  // a click put the caret before the "A"
        type(QStringLiteral("x"));

        QCOMPARE(v.txtCopia->toPlainText(), QStringLiteral("Ax"));
        QTextCursor c(v.txtCopia->document());
        // charFormat() gives the format of the character before the cursor, so position 2 looks at
        // the "x" and position 1 at the "A".
        c.setPosition(2);
        QCOMPARE(c.charFormat().foreground().color(), QColor(255, 0, 0));
        c.setPosition(1);
        QCOMPARE(c.charFormat().foreground().color(), QColor(Qt::black));
        // The label shows the key that was pressed, not the "b" that was due.
        QCOMPARE(v.lbLletra->text(), QStringLiteral("x"));
    }

    // Stops one character short of the end. Neither a result nor a new position may be written,
    // and the next start repeats the same exercise without a message.
    void stopStoresNothing()
    {
        open(1);
        start();
        type(QStringLiteral("Ab c"));
        start();  // the button now stops
        QVERIFY(!running());
        QCOMPARE(results(), 0);
        QCOMPARE(row(QStringLiteral("SELECT Curso, Leccion, Ejercicio FROM ALUMNOS WHERE CODIGO=1")),
                 (QVariantList{1, 1, 1}));
        start();
        QCOMPARE(comment(), QStringLiteral(" 1 - Uno"));
        QVERIFY(presenter_->shown.isEmpty());
    }

    // The limit applied is the 00:05:00 named in the message, not the 00:02:00 of the exercise
    // row, so 301 seconds are one too many.
    void timeLimitStopsAndStoresNothing()
    {
        Velocidad& v = open(1);
        start();
        type(QStringLiteral("A"));
        clock_.advanceSeconds(301);
        // Called directly, because the fake clock moves without any real time passing for the
        // timer to fire.
        v.Finestra_Resultats->xCronometro->Timer1_Timer();

        QVERIFY(!running());
        QCOMPARE(presenter_->shown.size(), 1);
        QVERIFY(presenter_->shown[0].text.startsWith(QStringLiteral("Se ha superado el tiempo establecido de 00:05:00")));
        QCOMPARE(results(), 0);

        // A new run is not ended by its first key.
        start();
        type(QStringLiteral("A"));
        QVERIFY(running());
        QCOMPARE(comment(), QStringLiteral(" 1 - Uno"));
        // Finishes the text begun with the "A". One stored result and still a single box show that
        // the earlier timeout left nothing behind.
        typeAttempt(QStringLiteral("b cd"));
        QCOMPARE(results(), 1);
        QCOMPARE(presenter_->shown.size(), 1);
    }

    // An exercise saved with an empty time and speed runs without a limit and unpaced.
    void emptyTimeRunsWithoutALimit()
    {
        // Both the general time and the exercise's own are emptied, so no limit is left from
        // either.
        execute(QStringLiteral("UPDATE CONFIG SET tiempo='0:00:00'"));
        execute(QStringLiteral("UPDATE EJERCICIOS SET tiempo='', Velocidad=NULL WHERE Curso=3 AND Ejercicio=1"));
        Velocidad& v = open(1);
        start();
        QCOMPARE(v.Finestra_Resultats->Tiempo_Final(), QStringLiteral("00:00:00"));
        QCOMPARE(v.txtMecanografia->Velocitat_Texte, 0.0f);
        type(QStringLiteral("A"));
        // Three hours, far beyond the limit of the other test, and the tick must still leave the
        // attempt running.
        clock_.advanceSeconds(3 * 3600);
        v.Finestra_Resultats->xCronometro->Timer1_Timer();
        QVERIFY(running());
        QVERIFY(presenter_->shown.isEmpty());
    }

    // A refused start must change nothing: captions, typing box and stopwatch stay idle, and the
    // same button works once the lock is off.
    void capsLockRefusesTheStart()
    {
        Velocidad& v = open(1);
        locks_.caps = true;
        start();
        QCOMPARE(presenter_->shown.size(), 1);
        QCOMPARE(presenter_->shown[0].text, capsLockMessage);
        QCOMPARE(presenter_->shown[0].style, vbCritical);
        QCOMPARE(v.cmdIniciar->text(), QStringLiteral("I&niciar"));
        // This button has three captions: "&Imprimir" when idle, "&Pausa" during an attempt and
        // "&Reanudar" while paused. Still being "&Imprimir" shows that no attempt began.
        QCOMPARE(v.cmdImprimir->text(), QStringLiteral("&Imprimir"));
        QVERIFY(!v.txtCopia->isEnabled());
        QVERIFY(!v.Finestra_Resultats->Activar());

        locks_.caps = false;
        start();
        QVERIFY(running());
    }

    // A pause has to reach the label, the typing box and the stopwatch together, and the second
    // click has to undo all three.
    void pauseAndResume()
    {
        Velocidad& v = open(1);
        start();
        v.cmdImprimir->click();
        QCOMPARE(v.cmdImprimir->text(), QStringLiteral("&Reanudar"));
        QVERIFY(v.lbPausa->isVisible());
        QVERIFY(!v.txtCopia->isEnabled());
        QVERIFY(v.Finestra_Resultats->Pausa());
        v.cmdImprimir->click();
        QCOMPARE(v.cmdImprimir->text(), QStringLiteral("&Pausa"));
        QVERIFY(!v.lbPausa->isVisible());
        QVERIFY(v.txtCopia->isEnabled());
        QVERIFY(!v.Finestra_Resultats->Pausa());
    }

    // The attempt is judged at the next start click, not when it ends. That one click loads
    // exercise 2 and starts it at once.
    void passedExerciseIsFollowedByTheNext()
    {
        Velocidad& v = open(1);
        start();
        typeAttempt(QStringLiteral("Ab cd"));
        start();
        QCOMPARE(comment(), QStringLiteral(" 2 - Dos"));
        QCOMPARE(v.txtMecanografia->Text(), QStringLiteral("xy\r\nz"));
        QVERIFY(running());
        QCOMPARE(v.Ejercicio, 2);
        QVERIFY(presenter_->shown.isEmpty());
    }

    // The maximum is the student's own err_velo. At 10 an attempt with 16.67 % is refused, and the
    // click that shows the box then starts the same exercise again.
    void coefficientAboveTheMaximumRepeats()
    {
        execute(QStringLiteral("UPDATE ALUMNOS SET err_velo=10 WHERE CODIGO=1"));
        open(1).chBloqueo->setChecked(false);
        start();
        typeAttempt(QStringLiteral("Ax cd"));  // 1 error in 6 keystrokes: 16.67 %
        start();
        QCOMPARE(presenter_->shown.size(), 1);
        QCOMPARE(presenter_->shown[0].text,
                 QStringLiteral("Se ha superado el máximo de coeficiente de error\r"
                                "Deberá repetir el ejercicio 1 - UNO"));
        QCOMPARE(presenter_->shown[0].style, vbCritical);
        QCOMPARE(comment(), QStringLiteral(" 1 - Uno"));
        QVERIFY(running());
    }

    void minimumSpeedMissedRepeats()
    {
        // Without this setting the same slow attempt passes, as
        // passedExerciseIsFollowedByTheNext() shows with its 12 a minute against 120.
        execute(QStringLiteral("UPDATE CONFIG SET ejer_ppm=1"));
        open(1);
        start();
        typeAttempt(QStringLiteral("Ab cd"));  // 12 keystrokes a minute, 120 wanted
        start();
        QCOMPARE(presenter_->shown.size(), 1);
        QCOMPARE(presenter_->shown[0].text,
                 QStringLiteral("En el ejercicio realizado no se ha llegado a las pulsaciones "
                                "mínimas de 120 PPM\rDeberá repetir el ejercicio 1 - UNO"));
        QCOMPARE(comment(), QStringLiteral(" 1 - Uno"));
        QVERIFY(running());
    }

    // With no exercise left, the start click asks about the valuation, is answered No by the
    // fallback and hides the screen.
    void lastExerciseEndsTheLesson()
    {
        bool refreshed = false;
        Velocidad::setRefrescarCursos([&] { refreshed = true; });
        Velocidad& v = open(3);
        start();
        typeAttempt(QStringLiteral("ok"));
        start();
        QCOMPARE(presenter_->shown.size(), 1);
        QCOMPARE(presenter_->shown[0].text,
                 QStringLiteral("Ha finalizado el último ejercicio de la lección\r"
                                "¿ Desea ver la valoración de la lección ?"));
        QCOMPARE(presenter_->shown[0].style, vbYesNo + vbInformation);
        QVERIFY(!v.isVisible());
        // Waits with the event loop running, so the callback may come after the click has
        // returned.
        QTRY_VERIFY(refreshed);
        QVERIFY(!v.Finestra_Resultats->Activar());
    }

    // Moving on by hand replaces the judgement of the finished attempt: the next start must run
    // exercise 2 as chosen and not go on from the old result.
    void choosingAnotherExerciseDropsThePendingResult()
    {
        Velocidad& v = open(1);
        start();
        typeAttempt(QStringLiteral("Ab cd"));
        QVERIFY(v.chSeleccion->isEnabled());
        v.Botonera->cmdBotons[Botonera::Siguiente]->click();
        QCOMPARE(comment(), QStringLiteral(" 2 - Dos"));
        QVERIFY(v.cmdIniciar->isEnabled());
        start();
        QCOMPARE(comment(), QStringLiteral(" 2 - Dos"));
        QVERIFY(running());
        QVERIFY(presenter_->shown.isEmpty());
    }

    // The change stops the attempt before loading the other exercise: the stopwatch is off, the
    // typed "Ab" is gone and nothing is stored.
    void choosingAnotherExerciseDuringAnAttemptEndsIt()
    {
        Velocidad& v = open(1);
        start();
        type(QStringLiteral("Ab"));
        v.Botonera->cmdBotons[Botonera::Siguiente]->click();
        QVERIFY(!running());
        QVERIFY(!v.Finestra_Resultats->Activar());
        QCOMPARE(comment(), QStringLiteral(" 2 - Dos"));
        QCOMPARE(v.txtCopia->toPlainText(), QString());
        QCOMPARE(results(), 0);
        start();
        QVERIFY(running());
        QCOMPARE(comment(), QStringLiteral(" 2 - Dos"));
    }

    // Stopping has to clear the pause as well; otherwise the next attempt would begin with the
    // typing box disabled and the stopwatch held.
    void stopWhilePausedLeavesNoPause()
    {
        Velocidad& v = open(1);
        start();
        v.cmdImprimir->click();
        start();  // stop
        QVERIFY(!v.lbPausa->isVisible());
        QVERIFY(!v.Finestra_Resultats->Pausa());
        start();
        QVERIFY(running());
        QVERIFY(v.txtCopia->isEnabled());
        QCOMPARE(v.cmdImprimir->text(), QStringLiteral("&Pausa"));
    }

    // A number the lesson does not have, whether 0 or 99, opens the lesson's first exercise; an
    // existing one is kept.
    void missingExerciseOpensTheFirst_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0") << 0 << " 1 - Uno";
        QTest::newRow("not in the lesson") << 99 << " 1 - Uno";
        QTest::newRow("existing") << 2 << " 2 - Dos";
    }

    void missingExerciseOpensTheFirst()
    {
        QFETCH(int, asked);
        QFETCH(QString, shown);
        Velocidad& v = open(asked);
        QCOMPARE(comment(), shown);
        QVERIFY(v.cmdIniciar->isEnabled());
        QCOMPARE(v.lbLeccion->text(), QStringLiteral(" 1 - Primera"));
        QCOMPARE(v.lbAlumno->text(), QStringLiteral("Ana Puig"));
    }

    void aLessonWithoutExercisesOffersNoStart()
    {
        execute(QStringLiteral("INSERT INTO LECCIONES (Curso, codigo, Nombre) VALUES (3, 2, 'Vacía')"));
        // Built by hand because open() is fixed to lesson 1.
        v_ = std::make_unique<Velocidad>(nullptr, &clock_);
        v_->Curso = 3;
        v_->Leccion = 2;
        v_->Ejercicio = 1;
        v_->Preparar();
        v_->show();
        // With nothing to type the start button stays disabled, while the lesson's name is still
        // shown.
        QVERIFY(!v_->cmdIniciar->isEnabled());
        QVERIFY(comment().isEmpty());
        QCOMPARE(v_->lbLeccion->text(), QStringLiteral(" 2 - Vacía"));
    }

    void aFailedSaveSaysSoAndKeepsTheScreenUsable()
    {
        // The trigger refuses each update of ALUMNOS, where the position is written, so the result
        // row and the letters have to be undone with it.
        FixtureDatabase::queryRow(path_, QStringLiteral(
            "CREATE TRIGGER refuse BEFORE UPDATE ON ALUMNOS BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        Velocidad& v = open(1);
        start();
        typeAttempt(QStringLiteral("Ab cd"));

        QCOMPARE(presenter_->shown.size(), 1);
        QVERIFY(presenter_->shown[0].text.startsWith(QStringLiteral("No se ha podido guardar")));
        QCOMPARE(results(), 0);
        QCOMPARE(row(QStringLiteral("SELECT COUNT(*) FROM EJER_LETRAS WHERE Curso=3")).value(0).toInt(), 0);
        QVERIFY(cliente_->IsOpen());
        QVERIFY(v.cmdIniciar->isEnabled());
        // An attempt that could not be stored is not judged either: the click repeats exercise 1
        // and shows no second box.
        start();
        QVERIFY(running());
        QCOMPARE(comment(), QStringLiteral(" 1 - Uno"));
        QCOMPARE(presenter_->shown.size(), 1);
    }

    void aFailedSaveIsKeptAndStoredOnRetry()
    {
        FixtureDatabase::queryRow(path_, QStringLiteral(
            "CREATE TRIGGER refuse BEFORE UPDATE ON ALUMNOS BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        // The first box is answered Retry while the fault persists, the second after clearing it.
        struct Answerer final : MessagePresenter
        {
            // Set after construction, as the fault is cleared only while the second box is up.
            // Three saves follow from that: two fail and the third goes through.
            std::function<void()> clearFault;
            QList<RecordingPresenter::Shown> shown;
            int show(const QString& text, int style, const QString& title) override
            {
                shown.append({text, style, title});
                if (shown.size() == 2)
                    clearFault();
                return vbRetry;
            }
        } answerer;
        answerer.clearFault = [&] { FixtureDatabase::queryRow(path_, QStringLiteral("DROP TRIGGER refuse")); };
        MessagePresenter::install(&answerer);
        open(1);
        start();
        typeAttempt(QStringLiteral("Ab cd"));
        // Put back before the first comparison: a failed QCOMPARE leaves the function at once, and
        // the installed pointer must not outlast the local answerer.
        MessagePresenter::install(presenter_.get());

        QCOMPARE(answerer.shown.size(), 2);
        for (const auto& box : answerer.shown) {
            QCOMPARE(box.style, vbRetryCancel + vbCritical);
            QVERIFY(box.text.startsWith(QStringLiteral("No se ha podido guardar el resultado del ejercicio.")));
            // The box may carry neither SQL, nor the engine's error text, nor the trigger's name.
            for (const char* engineWord : {"SELECT", "UPDATE", "INSERT", "disk full", "refuse"})
                QVERIFY2(!box.text.contains(QLatin1String(engineWord)), qPrintable(box.text));
        }
        QCOMPARE(results(), 1);
        QCOMPARE(row(QStringLiteral("SELECT Texto FROM EJER_ALUM WHERE Curso=3")).value(0).toString(),
                 QStringLiteral("Ab cd"));
        QVERIFY(cliente_->IsOpen());
    }

    void captionsInCatalan()
    {
        // Set before open(), so that the screen takes its captions in this language from the
        // beginning.
        idioma_->setIdioma(1);
        Velocidad& v = open(1);
        const CVelocidad* t = idioma_->frmVelocidad();
        QCOMPARE(v.windowTitle(), t->Caption());
        QCOMPARE(v.lbCurso->text(), t->Velocidad());
        QCOMPARE(v.chBloqueo->text(), t->Bloqueo());
        QCOMPARE(v.cmdSalir->text(), idioma_->Salir());
        QCOMPARE(v.cmdIniciar->text(), t->BotonIniciar());
        QCOMPARE(v.lbPausa->text(), QStringLiteral("EN PAUSA ..."));
        start();
        QCOMPARE(v.cmdIniciar->text(), t->BotonParar());
        QCOMPARE(v.cmdImprimir->text(), t->BotonPausa());
        start();
        QCOMPARE(v.cmdIniciar->text(), t->BotonIniciar());
    }

    void theTeacherIsNamedProfesor()
    {
        // The name follows the global nAlumnoActual, not the screen's own Alumno, which open()
        // still sets to 1.
        nAlumnoActual = 0;
        QCOMPARE(open(1).lbAlumno->text(), QStringLiteral("PROFESOR"));
    }

    void optionsComeFromTheSettings()
    {
        // Every option is switched away from what the checks would find if the screen ignored
        // CONFIG, BLOQUEO on and the others off.
        execute(QStringLiteral("UPDATE CONFIG SET ULT_TECLA=0, so_Error=0, EJERCICIOS=0, BLOQUEO=1, "
                               "INTERLINEA=0, Resultados=0"));
        Velocidad& v = open(1);
        QVERIFY(!v.lbLletra->isVisible());
        QVERIFY(!v.chSonido->isChecked());
        QVERIFY(!v.chSeleccion->isChecked());
        QVERIFY(!v.chSeleccion->isEnabled());
        QVERIFY(!v.Botonera->Enabled());
        QVERIFY(v.chBloqueo->isChecked());
        QVERIFY(!v.chInterlinado->isChecked());
        QVERIFY(!v.chResultados->isChecked());
        QVERIFY(!v.chAudio->isVisible());
        QVERIFY(!v.cmdErrores->isVisible());
        QVERIFY(!v.cmdGraficos->isVisible());
        QVERIFY(!v.cmdValoracion->isVisible());
    }

    // The chart button opens the lesson's evolution charts with the screen's course, lesson and
    // student, in that order; it waits while an attempt runs.
    void theChartButtonOpensTheEvolutionCharts()
    {
        // Records each request in place of opening the charts. The recorder writes into this local
        // list, so it must be removed before the test ends.
        QList<FollowUpRequest> opened;
        FollowUpScreens::install(QStringLiteral("EvolucionGraf"),
                                 [&opened](const FollowUpRequest& r) { opened << r; });
        // Comes before open(), so the screen is built with its result screens already available.
        installProgramResultScreens();
        Velocidad& v = open(2);
        QVERIFY(v.cmdGraficos->isVisible());
        QVERIFY(v.cmdGraficos->isEnabled());
        start();
        QVERIFY(!v.cmdGraficos->isEnabled());
        start();
        QVERIFY(v.cmdGraficos->isEnabled());
        v.cmdGraficos->click();
        // Both replacements are undone before the recorded request is compared.
        ResultScreenOpener::install(nullptr);
        FollowUpScreens::restoreDefaults();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].values,
                 (QList<QPair<QString, QVariant>>{{"Curso", 3}, {"Leccion", 1}, {"Alumno", 1}}));
        QCOMPARE(opened[0].parent, static_cast<QWidget*>(&v));
    }
};

// Supplies a main() with a QApplication, which the widgets need.
QTEST_MAIN(TestVelocidad)
#include "test_velocidad.moc"
