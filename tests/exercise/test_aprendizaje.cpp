/*
 * Drives the learning-course screen with key events and button clicks, and checks its captions,
 * the stored results and what it hands to the result screens. Each test opens a lesson with open()
 * or prepare(), starts a run with start() and types with type() or typeAttempt(); a run that
 * reaches the end of its text is stored, and the next start() judges it before going on. The clock
 * moves only by hand, so a time limit is reached by advancing it and calling the timer's handler.
 * Message boxes are recorded by the presenter, result screens by RecordingResultOpener. cleanup()
 * destroys the screen and then removes the hooks a test has installed.
 */
#include "FakeClock.h"
#include "widgets/Botonera.h"
#include "db/Cliente.h"
#include "core/LockKeys.h"
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "support/ProgramFixture.h"
#include "exercise/Aprendizaje.h"
#include "exercise/Cronometro.h"
#include "exercise/ErrorAnalysisInput.h"
#include "exercise/Finestra_Resultats.h"
#include "exercise/ResultScreenOpener.h"
#include "exercise/TypingBox.h"
#include "exercise/OnScreenKeyboard.h"
#include "exercise/txtMecanografia.h"
#include "keyboard/Cp1252.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Takes the place of the result screens: it notes each request and returns at once, which to the
// exercise screen looks like a result screen opened and closed again.
class RecordingResultOpener final : public ResultScreenOpener
{
public:
    bool exists(ResultScreen) const override { return true; }
    void open(const ResultScreenRequest& request) override
    {
        requests.append(request);
        // A request without an analysis adds an empty one, so both lists keep the same index.
        analyses.append(request.analysis ? *request.analysis : ErrorAnalysisInput());
    }
    // Do not follow the analysis of a stored request; read analyses at the same index instead.
    QList<ResultScreenRequest> requests;
    QList<ErrorAnalysisInput> analyses;  // the request's copy is valid during open only
};

// Matched in full, including the space before the \r.
const QString capsLockMessage = QStringLiteral(
    "El teclado tiene las mayúsculas activadas \rPara poder realizar el ejercicio debe tener "
    "el teclado en minusculas.");

// Gives the Windows-1252 code in which Proxima_lletra() names a key, for instance 97 for "a".
// Looks at the first character only, and the text must not be empty.
int code(const char* c) { return cp1252Code(QString::fromUtf8(c).at(0)); }

} // namespace

// The learning-course screen driven as a student drives it, on the fixture database: course 1
// has lesson 1 (exercises 1 "asdf ñlkj" and 2) and lesson 2 (exercise 1), course 2 no lesson.
class TestAprendizaje : public QObject, protected ProgramFixture
{
    Q_OBJECT

    FakeClock clock_;
    std::unique_ptr<RecordingPresenter>& presenter_ = messages_;
    // Built anew by each prepare(); cleanup() releases it before the program closes.
    std::unique_ptr<Aprendizaje> a_;

    // The student is the program's current one, so a test that wants another must set
    // nAlumnoActual before this call. The keys have to be in place before Preparar() reads them.
    bool prepare(int course, int lesson, int exercise)
    {
        a_ = std::make_unique<Aprendizaje>(nullptr, &clock_);
        a_->Alumno = nAlumnoActual;
        a_->Curso = course;
        a_->Leccion = lesson;
        a_->Ejercicio = exercise;
        return a_->Preparar();
    }

    // For course 1 only. The screen is returned even when Preparar() has refused it, in which case
    // it was not shown.
    Aprendizaje& open(int lesson, int exercise)
    {
        if (prepare(1, lesson, exercise))
            a_->show();
        return *a_;
    }

    // Needs a screen in a_, since the keyboard learns of the change through the tick.
    void setCaps(bool on)
    {
        locks_.caps = on;
        a_->teclat->Tecles_Timer();
    }

    // Stops the run when one is on, and otherwise judges a completed run before starting.
    void start() { a_->cmdIniciar->click(); }

    // One key press per character, as the keyboard delivers it (QTest knows no "ñ").
    void type(const QString& keys)
    {
        for (QChar c : keys) {
            // Apart from the space the key code is 0, so the screen has to go by the event's text.
            QKeyEvent press(QEvent::KeyPress, c == QLatin1Char(' ') ? Qt::Key_Space : 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, c == QLatin1Char(' ') ? Qt::Key_Space : 0, Qt::NoModifier, QString(c));
            // Sent straight to the box, without regard to the focus, and handled before the call
            // returns.
            QApplication::sendEvent(a_->txtCopia, &press);
            QApplication::sendEvent(a_->txtCopia, &release);
        }
    }

    // Types all the keys, the last one 30 seconds after the start.
    void typeAttempt(const QString& keys)
    {
        type(keys.left(keys.size() - 1));
        // Must come before the last key, which ends the run and fixes its time.
        clock_.advanceSeconds(30);
        type(keys.right(1));
    }

    QString comment() const { return a_->lbComentario->text(); }
    bool running() const { return a_->cmdIniciar->text() == QStringLiteral("Pa&rar"); }
    // The current student's row for the exercise: text, keystrokes (in the PPM column), errors and
    // time. The fixture already has one for student 1, lesson 1, exercise 1, so tests that expect
    // nothing stored compare with the row from before and not with an empty one.
    QVariantList stored(int lesson, int exercise)
    {
        return row(QStringLiteral("SELECT Texto, PPM, Errores, tiempo FROM EJER_ALUM WHERE Curso=1 "
                                  "AND Alumno=%1 AND Leccion=%2 AND Ejercicio=%3")
                       .arg(nAlumnoActual).arg(lesson).arg(exercise));
    }
    // The place in the course kept for a student, who need not be the current one.
    QVariantList position(int student)
    {
        return row(QStringLiteral("SELECT Curso, Leccion, Ejercicio FROM ALUMNOS WHERE CODIGO=%1").arg(student));
    }

private slots:
    void init()
    {
        openProgram();
        // Tests that need other settings update this row again before they open the screen.
        execute(QStringLiteral("UPDATE CONFIG SET EJERCICIOS=1, COEFERROR=0, PENALIZA=1, BLOQUEO=0"));

        presenter_->fallbackAnswer = vbNo;
    }

    void cleanup()
    {
        a_.reset();
        // The opener is a local variable of the test and is gone by now, so the pointer must not
        // reach the next test.
        ResultScreenOpener::install(nullptr);
        // The callback may refer to a local of the test, so it is dropped as well.
        ExerciseScreen::setRefrescarCursos({});
        closeProgram();
    }

    void opensOnTheLessonWithTheTextForTheKeyboard()
    {
        idioma_->setTECLADO(2);
        // Lists exercise 1 of lesson 1 for keyboard 2, which is what makes its "ñ" appear as ";"
        // below.
        execute(QStringLiteral("INSERT INTO CONVEJER (TECLADO, CURSO, LECCION, EJERCICIO) VALUES (2, 1, 1, 1)"));
        Aprendizaje& a = open(1, 1);
        QCOMPARE(a.windowTitle(), QStringLiteral("Curso de aprendizaje"));
        QCOMPARE(a.lbCurso->text(), QStringLiteral("APRENDIZAJE"));
        QCOMPARE(a.lbAlumno->text(), QStringLiteral("ANA PUIG"));
        QCOMPARE(a.lbLeccion->text(), QStringLiteral(" 1 - Fila dominante"));
        QCOMPARE(comment(), QStringLiteral("1-asdf"));
        QCOMPARE(a.txtMecanografia->Text(), QStringLiteral("asdf ;lkj"));
        QVERIFY(a.lbTecla->isVisible());
        QVERIFY(!a.chSonido->isVisible());
        QVERIFY(a.chSonido->isChecked());  // carries the centre's setting
        QCOMPARE(a.Label2[0]->text(), QStringLiteral("Última tecla pulsada"));
        // No index in the name here, unlike the alphanumeric screen with its two labels Label2_0
        // and Label2_1.
        QCOMPARE(a.Label2[0]->objectName(), QStringLiteral("Label2"));

        // Exercise 2 is not listed for the keyboard: accents only.
        a.Botonera->cmdBotons[Botonera::Siguiente]->click();
        // The "ñ" stays, where exercise 1 had it replaced.
        QCOMPARE(a.txtMecanografia->Text(), QStringLiteral("asdf jklñ asdf"));
    }

    // The three ways to find nothing: a course with no lesson, a lesson with no exercise, and
    // lesson 0 of course 5. The second has a message of its own.
    void aMissingLessonOrExerciseIsSaidAndNothingShown_data()
    {
        QTest::addColumn<int>("course");
        QTest::addColumn<int>("lesson");
        QTest::addColumn<QString>("message");
        QTest::newRow("course without lessons") << 2 << 1 << "No hay lecciones para este curso";
        QTest::newRow("lesson without exercises") << 1 << 3 << "No hay ejercicios disponibles para esta leccion";
        QTest::newRow("additional course, no lesson chosen") << 5 << 0 << "No hay lecciones para este curso";
    }

    void aMissingLessonOrExerciseIsSaidAndNothingShown()
    {
        QFETCH(int, course);
        QFETCH(int, lesson);
        QFETCH(QString, message);
        // A lesson without exercises, needed by the second row and harmless to the others.
        execute(QStringLiteral("INSERT INTO LECCIONES (Curso, codigo, Nombre) VALUES (1, 3, 'Vacía')"));
        QVERIFY(!prepare(course, lesson, 1));
        QCOMPARE(presenter_->shown.size(), 1);
        QCOMPARE(presenter_->shown[0].text, message);
        QCOMPARE(presenter_->shown[0].style, vbExclamation);
        QCOMPARE(presenter_->shown[0].title, QStringLiteral("Curso de aprendizaje"));
        QVERIFY(!a_->isVisible());
    }

    // With the lock off the "x" takes the place of the "f" and the run has 9 keystrokes. With it
    // on the "x" is held back from the text but still counted, so the "f" after it makes 10. A
    // wrong last key ends the run all the same. The letter noted is the one that was due, not the
    // one typed.
    void aRunIsStoredWithAndWithoutTheErrorLock_data()
    {
        QTest::addColumn<bool>("bloqueo");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("keystrokes");
        QTest::addColumn<QString>("letters");
        QTest::newRow("lock off: shown in red") << false << "asdx ñlkj" << "asdx ñlkj" << 9 << "f=1";
        QTest::newRow("lock on: held back") << true << "asdxf ñlkj" << "asdf ñlkj" << 10 << "f=1";
        QTest::newRow("wrong last key") << false << "asdf ñlkx" << "asdf ñlkx" << 9 << "j=1";
    }

    void aRunIsStoredWithAndWithoutTheErrorLock()
    {
        QFETCH(bool, bloqueo);
        QFETCH(QString, keys);
        QFETCH(QString, texto);
        QFETCH(int, keystrokes);
        QFETCH(QString, letters);
        // Each error now counts double, so the single mistake of a row is stored as 2, while the
        // count per letter stays 1.
        execute(QStringLiteral("UPDATE CONFIG SET PENALIZA=2"));
        Aprendizaje& a = open(1, 1);
        // Set on the open screen, over the BLOQUEO=0 of the settings.
        a.chBloqueo->setChecked(bloqueo);
        start();
        QVERIFY(running());
        QVERIFY(a.teclat->Lletra_Visible());
        // The key to press is marked as soon as the run starts, before anything is typed.
        QCOMPARE(a.teclat->Proxima_lletra(), code("a"));
        type(QStringLiteral("a"));
        QCOMPARE(a.teclat->Proxima_lletra(), code("s"));
        QVERIFY(!a.lbTecla->text().isEmpty());
        // The first key has been typed above. The clock has not moved since the start, so the run
        // lasts exactly the 30 seconds added here.
        typeAttempt(keys.mid(1));

        QVERIFY(!running());
        QVERIFY(!a.teclat->Lletra_Visible());
        const QVariantList r = stored(1, 1);
        QCOMPARE(r.value(0).toString(), texto);
        QCOMPARE(r.value(1).toInt(), keystrokes);
        QCOMPARE(r.value(2).toInt(), 2);  // the penalised count
        QCOMPARE(r.value(3).toString(), QStringLiteral("00:00:30"));
        Recordset rs = cliente_->ObrirRecordset(QStringLiteral(
            "SELECT LETRA, Errores FROM EJER_LETRAS WHERE Curso=1 AND Alumno=1 AND Leccion=1 AND Ejercicio=1"));
        // Hides the method of the same name from here on; the stored row was read before.
        QStringList stored;
        for (; !rs.Eof(); rs.MoveNext())
            stored << rs.Fields(0).toString() + QLatin1Char('=') + rs.Fields(1).toString();
        QCOMPARE(stored.join(QLatin1Char(',')), letters);
        QCOMPARE(position(1), (QVariantList{1, 1, 1}));
        if (!bloqueo) {
            // The wrong key stays red at its place.
            QTextCursor c(a.txtCopia->document());
            // charFormat() describes the character before the cursor, hence the + 1: the "x" at
            // index 3 is read from position 4.
            c.setPosition(keys.indexOf(QLatin1Char('x')) + 1);
            QCOMPARE(c.charFormat().foreground().color(), QColor(255, 0, 0));
        }
    }

    void anUnknownExerciseOpensTheFirst()
    {
        // Exercise 99 does not exist; the screen falls back to 1 and corrects its own Ejercicio
        // too.
        open(1, 99);
        QCOMPARE(comment(), QStringLiteral("1-asdf"));
        QCOMPARE(a_->Ejercicio, 1);
    }

    void stopTimeLimitAndCloseStoreNothing()
    {
        // The fixture's row, which must come through all three endings unchanged.
        const QVariantList before = stored(1, 1);
        Aprendizaje& a = open(1, 1);
        start();
        type(QStringLiteral("asdf"));
        start();  // stop
        QVERIFY(!running());
        QVERIFY(!a.teclat->Lletra_Visible());

        start();
        type(QStringLiteral("asdf"));
        // One second past the five minutes the centre allows.
        clock_.advanceSeconds(301);
        // Moving the clock fires no timer, so the tick that notices the limit is made by hand.
        a.Finestra_Resultats->xCronometro->Timer1_Timer();
        QVERIFY(!running());
        QVERIFY(!a.teclat->Lletra_Visible());

        start();
        type(QStringLiteral("asdf"));
        // Closing the window in the middle of a run must end it too, without storing.
        a.close();
        QVERIFY(!a.Finestra_Resultats->Activar());
        QCOMPARE(stored(1, 1), before);
        QCOMPARE(position(1), (QVariantList{1, 1, 1}));
    }

    // Every end of a run: a limit shows the run's final figures (those the stop keeps) before
    // its box, whether or not a key was typed; afterwards the focus is on the start button,
    // or on the errors after a completed run and on the start button once they are closed;
    // Space, Return or the keypad's Enter then does what the focused button does.
    void eachEndOfARunLeavesTheNextStartToSpaceOrEnter_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("atTheBox");  // time, keystrokes, gross, net, errors, coefficient
        QTest::addColumn<QString>("focusAfter");
        QTest::addColumn<int>("key");
        const QStringList noBox;
        // The limit rows show 00:05:00 although the clock is at 301 seconds: the time is held at
        // the limit. Four keys in five minutes give 0,8 a minute, gross and net. Without any key
        // there is nothing to divide by, and the coefficient stays empty instead of 0,00 %.
        const struct
        {
            const char* name;
            const char* end;
            QStringList atTheBox;
            const char* focusAfter;
        } ends[] = {
            {"limit while typing", "limit", {"00:05:00", "4", "0,8", "0,8", "0", "0,00 %"}, "cmdIniciar"},
            {"limit before any key", "limit, no key", {"00:05:00", "0", "0,0", "0,0", "0", ""}, "cmdIniciar"},
            {"stop by Alt+R", "Alt+R", noBox, "cmdIniciar"},
            {"stop by the mouse", "mouse", noBox, "cmdIniciar"},
            {"completed run", "completed", noBox, "cmdErrores"},
        };
        const std::pair<const char*, Qt::Key> keys[] = {
            {"Space", Qt::Key_Space}, {"Return", Qt::Key_Return}, {"keypad Enter", Qt::Key_Enter}};
        // Pairs each of the five endings with each of the three keys, 15 rows in all.
        for (const auto& e : ends)
            for (const auto& [keyName, key] : keys)
                QTest::addRow("%s, %s", e.name, keyName)
                    << QString::fromLatin1(e.end) << e.atTheBox << QString::fromLatin1(e.focusAfter) << int(key);
    }

    void eachEndOfARunLeavesTheNextStartToSpaceOrEnter()
    {
        QFETCH(QString, end);
        QFETCH(QStringList, atTheBox);
        QFETCH(QString, focusAfter);
        QFETCH(int, key);
        // The keypad's Enter carries the keypad modifier, as a real keypad sends it.
        const auto press = [key](QWidget* w) {
            QTest::keyClick(w, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        };
        RecordingResultOpener opener;
        ResultScreenOpener::install(&opener);
        Aprendizaje& a = open(1, 1);
        a.activateWindow();
        // Focus is given only in an active window, so the focus checks below would mean nothing
        // without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&a));
        // Enter belongs to the focused control: no button is the screen's default.
        for (const QPushButton* b : a.findChildren<QPushButton*>())
            QVERIFY2(!b->isDefault(), qPrintable(b->objectName()));
        // Reads the panel in the order of the atTheBox column; the two must be kept in step.
        const auto figures = [&a] {
            const Finestra_Resultats& p = *a.Finestra_Resultats;
            return QStringList{p.Temps(), p.lbPulsaciones->text(), p.lbPPMBrutas->text(), p.lbPPMNetas->text(),
                               p.lbErrores->text(), p.lbCoeficiente->text()};
        };
        QStringList shownAtTheBox;
        // Runs while the box is up, so it catches what the student sees behind it. Other endings
        // leave the list empty, which matches their empty column and shows that no limit box came.
        presenter_->whileShown = [&](const RecordingPresenter::Shown& box) {
            if (box.text.startsWith(QStringLiteral("Se ha superado el tiempo establecido de 00:05:00")))
                shownAtTheBox = figures();
        };

        start();
        if (end != QLatin1String("limit, no key")) {
            clock_.advanceSeconds(10);
            type(QStringLiteral("asdf"));
        }
        if (end.startsWith(QLatin1String("limit"))) {
            // Either way the clock ends 301 seconds after the start: 10 + 291 with keys typed, 301
            // without.
            clock_.advanceSeconds(end == QLatin1String("limit") ? 291 : 301);
            a.Finestra_Resultats->xCronometro->Timer1_Timer();
        } else if (end == QLatin1String("Alt+R")) {
            // Sent to the window and not to the typing box, so that the R of "Pa&rar" can act as
            // an access key.
            QTest::keyClick(a.windowHandle(), Qt::Key_R, Qt::AltModifier);
            QTRY_VERIFY(!running()); // an access key clicks after a short press
        } else if (end == QLatin1String("mouse")) {
            QTest::mouseClick(a.cmdIniciar, Qt::LeftButton);
        } else {
            // Completes the "asdf" typed above to the full text, which ends the run.
            typeAttempt(QStringLiteral(" ñlkj"));
        }
        QVERIFY(!running());
        // Checked twice: the figures behind the box must be the final ones, and closing the box
        // must not change them.
        QCOMPARE(shownAtTheBox, atTheBox);
        if (!atTheBox.isEmpty())
            QCOMPARE(figures(), atTheBox);
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
        if (focusAfter == QLatin1String("cmdErrores")) {
            // The recorder returns at once, as if the errors had been looked at and closed, and
            // the focus must then have moved to the start button.
            press(a.cmdErrores);
            QCOMPARE(opener.requests.size(), 1);
            QCOMPARE(opener.requests.first().screen, ResultScreen::Errores);
            QCOMPARE(QApplication::focusWidget(), a.cmdIniciar);
        }

        press(QApplication::focusWidget());
        QVERIFY(running());
        // A started run takes the focus to the typing box, so the student can type on without the
        // mouse.
        QCOMPARE(QApplication::focusWidget(), a.txtCopia);
    }

    // Alt chords are commands: where no access key takes one (here it reaches the typing box
    // itself), it types nothing and counts nothing. AltGr's third level types as the key it is,
    // and a key whose text is a control character (Linefeed) is a wrong key.
    void altChordsTypeNothing_data()
    {
        // The letter due is "a", so an "@" that counts is 1 keystroke and 1 error. AltGr comes in
        // two forms, as the group switch modifier or as Ctrl+Alt together. What separates "@" from
        // "r" under AltGr is that its key code is that of the third-level character. The last row
        // is the control: an ordinary key counts without an error.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("keystrokes");
        QTest::addColumn<int>("errors");
        QTest::addColumn<QString>("typed");
        const int alt = Qt::AltModifier;
        QTest::newRow("Alt+R") << int(Qt::Key_R) << alt << "r" << 0 << 0 << "";
        QTest::newRow("Alt+D") << int(Qt::Key_D) << alt << "d" << 0 << 0 << "";
        QTest::newRow("Alt+Ñ") << int(Qt::Key_Ntilde) << alt << "ñ" << 0 << 0 << "";
        QTest::newRow("Alt+Space") << int(Qt::Key_Space) << alt << " " << 0 << 0 << "";
        QTest::newRow("AltGr+R without a third level") << int(Qt::Key_R) << int(Qt::GroupSwitchModifier) << "r"
                                                      << 0 << 0 << "";
        QTest::newRow("AltGr @, the third level") << int(Qt::Key_At) << int(Qt::GroupSwitchModifier) << "@"
                                                  << 1 << 1 << "@";
        QTest::newRow("AltGr @ as Ctrl+Alt") << int(Qt::Key_2) << int(Qt::ControlModifier | Qt::AltModifier) << "@"
                                             << 1 << 1 << "@";
        QTest::newRow("Linefeed") << 0x0a << 0 << "\n" << 1 << 1 << "\n";
        QTest::newRow("the letter due") << int(Qt::Key_A) << 0 << "a" << 1 << 0 << "a";
    }

    void altChordsTypeNothing()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        Aprendizaje& a = open(1, 1);
        // With the lock on a wrong key would be held back, and the text could not show that it was
        // typed.
        a.chBloqueo->setChecked(false);
        start();
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers), text);
        QApplication::sendEvent(a.txtCopia, &press);
        QApplication::sendEvent(a.txtCopia, &release);
        // One key cannot finish the nine-character text, so the run must still be on.
        QVERIFY(running());
        // QTEST compares with the column named in its second argument, which is why three columns
        // are not fetched above.
        QTEST(int(a.Finestra_Resultats->Pulsacions()), "keystrokes");
        QTEST(int(a.Finestra_Resultats->Fallos()), "errors");
        QTEST(a.txtCopia->toPlainText(), "typed");
    }

    void aFailedSaveRollsBackAndSaysSo()
    {
        // Makes any update of ALUMNOS fail from here on. Saving a run touches that table, so the
        // save breaks off with an error.
        FixtureDatabase::queryRow(path_, QStringLiteral(
            "CREATE TRIGGER refuse BEFORE UPDATE ON ALUMNOS BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        const QVariantList before = stored(1, 1);
        open(1, 1);
        start();
        typeAttempt(QStringLiteral("asdx ñlkj"));
        QCOMPARE(presenter_->shown.size(), 1);
        QVERIFY(presenter_->shown[0].text.startsWith(QStringLiteral("No se ha podido guardar")));
        // The old result is still there, so nothing of the failed save has stayed behind.
        QCOMPARE(stored(1, 1), before);
        QVERIFY(cliente_->IsOpen());
        start();  // the same exercise again, without a verdict
        QVERIFY(running());
        QCOMPARE(comment(), QStringLiteral("1-asdf"));
        // Still only the message about the save; the unsaved run with its error has brought no
        // second box.
        QCOMPARE(presenter_->shown.size(), 1);
    }

    void capsLockAfterAPassedRunMovesOnOnce()
    {
        Aprendizaje& a = open(1, 1);
        start();
        typeAttempt(QStringLiteral("asdf ñlkj"));
        setCaps(true);
        // Two things happen in this click: the passed run is judged and the screen moves to
        // exercise 2, and only then does Caps Lock refuse the start.
        start();
        QCOMPARE(presenter_->shown.size(), 1);
        QCOMPARE(presenter_->shown[0].text, capsLockMessage);
        QCOMPARE(presenter_->shown[0].style, vbCritical);
        QCOMPARE(comment(), QStringLiteral("2-asdf jklñ"));
        QVERIFY(!running());
        // Were the run judged twice, the screen would try to move on again from exercise 2.
        start();  // still on: the judged run is not judged again
        QCOMPARE(presenter_->shown.size(), 2);
        QCOMPARE(comment(), QStringLiteral("2-asdf jklñ"));

        // Once the lock is off the same exercise starts, with no further box.
        setCaps(false);
        start();
        QVERIFY(running());
        QCOMPARE(comment(), QStringLiteral("2-asdf jklñ"));
        QCOMPARE(a.Ejercicio, 2);
        QCOMPARE(presenter_->shown.size(), 2);
    }

    void aNavigatorMoveDuringARunStopsItUnstored()
    {
        Aprendizaje& a = open(1, 1);
        start();
        type(QStringLiteral("as"));
        // Moves to exercise 2 while "as" is typed and the run is on.
        a.Botonera->cmdBotons[Botonera::Siguiente]->click();
        QVERIFY(!running());
        QVERIFY(!a.Finestra_Resultats->Activar());
        QVERIFY(!a.teclat->Lletra_Visible());
        QCOMPARE(comment(), QStringLiteral("2-asdf jklñ"));
        // No run is on, so these keys must leave the box empty.
        type(QStringLiteral("asdf"));
        QCOMPARE(a.txtCopia->toPlainText(), QString());
        // The row as the fixture holds it, not the two letters typed here.
        QCOMPARE(stored(1, 1), (QVariantList{QStringLiteral("asdf ñlkj"), 9, 1, QStringLiteral("00:00:30")}));
        start();
        QVERIFY(running());
        QCOMPARE(a.Ejercicio, 2);
        // A run cut short is not judged, so the start above goes ahead without a word.
        QVERIFY(presenter_->shown.isEmpty());
    }

    // The centre's time wins when it is set. When it is zero, in either spelling, or empty, the
    // exercise's own time applies, and when that is blank, empty or null too, the limit is
    // 00:00:00, which means none.
    void aZeroCentreTimeLeavesTheExerciseItsOwn_data()
    {
        QTest::addColumn<QString>("centre");
        QTest::addColumn<QVariant>("exercise");
        QTest::addColumn<QString>("limit");
        QTest::newRow("centre zero, exercise set") << "00:00:00" << QVariant(QStringLiteral("00:02:00")) << "00:02:00";
        QTest::newRow("centre 0:00:00, exercise set") << "0:00:00" << QVariant(QStringLiteral("00:02:00")) << "00:02:00";
        QTest::newRow("centre empty, exercise set") << "" << QVariant(QStringLiteral("00:02:00")) << "00:02:00";
        QTest::newRow("centre zero, exercise blank") << "00:00:00" << QVariant(QStringLiteral("        ")) << "00:00:00";
        QTest::newRow("centre zero, exercise empty") << "00:00:00" << QVariant(QString()) << "00:00:00";
        QTest::newRow("centre zero, exercise null") << "00:00:00" << QVariant() << "00:00:00";
        QTest::newRow("centre set") << "00:05:00" << QVariant(QString()) << "00:05:00";
    }

    void aZeroCentreTimeLeavesTheExerciseItsOwn()
    {
        QFETCH(QString, centre);
        QFETCH(QVariant, exercise);
        QFETCH(QString, limit);
        execute(QStringLiteral("UPDATE CONFIG SET tiempo=?"), {centre});
        // An invalid QVariant is bound as NULL, an empty string as an empty string, so the two are
        // separate cases.
        execute(QStringLiteral("UPDATE EJERCICIOS SET tiempo=? WHERE Curso=1 AND Leccion=1 AND Ejercicio=1"),
                {exercise});
        Aprendizaje& a = open(1, 1);
        start();
        QCOMPARE(a.Finestra_Resultats->Tiempo_Final(), limit);
        type(QStringLiteral("a"));
        // A limit of 00:00:00 read as a real one would stop the run at this tick, one second in.
        clock_.advanceSeconds(1);
        a.Finestra_Resultats->xCronometro->Timer1_Timer();
        QVERIFY(running());
        QVERIFY(presenter_->shown.isEmpty());
    }

    void theTeacherGetsTheCentreLimitsAndNoPosition()
    {
        // Student 0 is the teacher. It must be set before open(), which copies it into the screen.
        nAlumnoActual = 0;
        execute(QStringLiteral("UPDATE CONFIG SET COEFERROR=5"));
        // 1 error in 9 keystrokes is about 11 %: over the centre's 5, under this 50. The refusal
        // below therefore proves which limit was used.
        execute(QStringLiteral("UPDATE ALUMNOS SET err_apren=50"));  // a student's limit, not his
        Aprendizaje& a = open(1, 1);
        QCOMPARE(a.lbAlumno->text(), QStringLiteral("PROFESOR"));
        start();
        typeAttempt(QStringLiteral("asdx ñlkj"));  // 1 error in 9 keystrokes: over 5 %
        // stored() asks for the current student, so this is the teacher's own result under number
        // 0.
        QCOMPARE(stored(1, 1).value(1).toInt(), 9);
        // Both students keep their places; the teacher's run has none to write.
        QCOMPARE(position(1), (QVariantList{1, 1, 1}));
        QCOMPARE(position(2), (QVariantList{1, 2, 1}));
        start();
        QCOMPARE(presenter_->shown.size(), 1);
        QCOMPARE(presenter_->shown[0].text,
                 QStringLiteral("Se ha superado el máximo de coeficiente de error\r"
                                "Deberá repetir el ejercicio 1-ASDF"));
        QCOMPARE(comment(), QStringLiteral("1-asdf"));
        QVERIFY(running());
    }

    // Under 0 even 8 errors in 9 keystrokes pass, since only the space is right. Under -1 a run
    // without errors fails. Under 20, 1 error in 9, about 11 %, passes.
    void theLimitDecidesTheNextStart_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("next");
        QTest::newRow("no limit passes every run") << 0 << "xxxx xxxx" << "2-asdf jklñ";
        QTest::newRow("a negative limit passes none") << -1 << "asdf ñlkj" << "1-asdf";
        QTest::newRow("within the limit") << 20 << "asdx ñlkj" << "2-asdf jklñ";
    }

    void theLimitDecidesTheNextStart()
    {
        QFETCH(int, limit);
        QFETCH(QString, keys);
        QFETCH(QString, next);
        // The student's limit and the centre's are set alike, so the outcome does not hang on
        // which of them the screen reads.
        execute(QStringLiteral("UPDATE ALUMNOS SET err_apren=? WHERE CODIGO=1"), {limit});
        execute(QStringLiteral("UPDATE CONFIG SET COEFERROR=?"), {limit});
        open(1, 1);
        start();
        typeAttempt(keys);
        start();
        QCOMPARE(comment(), next);
        QVERIFY(running());
    }

    void theLastExerciseOffersTheValuationAndCloses()
    {
        RecordingResultOpener opener;
        ResultScreenOpener::install(&opener);
        // Answers the one question expected with Yes; the fallback from init() would say No.
        presenter_->answers = {vbYes};
        bool refreshed = false;
        ExerciseScreen::setRefrescarCursos([&] { refreshed = true; });
        // Lesson 2 has a single exercise and no lesson follows, so this is the end of the course.
        Aprendizaje& a = open(2, 1);
        start();
        typeAttempt(QStringLiteral("qwer poiu"));
        // The run passes and there is nothing to move on to, so the offer comes in place of a new
        // start.
        start();
        QCOMPARE(presenter_->shown.size(), 1);
        QCOMPARE(presenter_->shown[0].style, vbYesNo + vbInformation);
        QCOMPARE(opener.requests.size(), 1);
        QCOMPARE(opener.requests[0].screen, ResultScreen::Valoracion);
        QCOMPARE(opener.requests[0].leccion, 2);
        QVERIFY(!a.isVisible());
        // Waits, because the refresh may come only when the event loop runs again after the close.
        QTRY_VERIFY(refreshed);
    }

    // Back from a screen it opened, the screen's focus is on its start button: Enter starts
    // the next run, not the valuation again.
    void backFromTheValuationEnterStarts()
    {
        RecordingResultOpener opener;
        ResultScreenOpener::install(&opener);
        Aprendizaje& a = open(1, 1);
        // Without an active window focusWidget() would have nothing to report.
        QApplication::setActiveWindow(&a);
        // Start and stop at once, which leaves the screen idle with an unfinished run behind it.
        start();
        start();
        a.cmdValoracion->setFocus();
        QTest::keyClick(a.cmdValoracion, Qt::Key_Space);
        QCOMPARE(opener.requests.size(), 1);
        QCOMPARE(opener.requests[0].screen, ResultScreen::Valoracion);
        QCOMPARE(QApplication::focusWidget(), a.cmdIniciar);
    }

    void theErrorAnalysisGetsTheRun()
    {
        RecordingResultOpener opener;
        ResultScreenOpener::install(&opener);
        Aprendizaje& a = open(1, 1);
        // With no name of its own for the course, the heading falls back to the caption, as
        // lbCurso shows below.
        a.CursoAdicional.clear();
        start();
        typeAttempt(QStringLiteral("asdx ñlkj"));
        QVERIFY(a.cmdErrores->isVisible());
        QVERIFY(a.cmdErrores->isEnabled());
        a.cmdErrores->click();
        QCOMPARE(opener.requests.size(), 1);
        QCOMPARE(opener.requests[0].screen, ResultScreen::Errores);
        const ErrorAnalysisInput& r = opener.analyses[0];
        QCOMPARE(r.nCurso, 1);
        QCOMPARE(r.nEjercicio, 1);
        QCOMPARE(r.lbCurso, QStringLiteral(" 1 - APRENDIZAJE"));
        QCOMPARE(r.lbLeccion, QStringLiteral("  1 - Fila dominante"));
        QCOMPARE(r.lbAlumno, QStringLiteral(" 1 - ANA PUIG"));
        // The exercise number followed by the label as shown, which begins with the number too;
        // hence the 1 twice.
        QCOMPARE(r.lbEjercicio, QStringLiteral(" 1 - 1-asdf"));
        QCOMPARE(r.cEjercicio_1, QStringLiteral("asdf ñlkj"));
        QCOMPARE(r.cEjercicio_2, QStringLiteral("asdx ñlkj"));
        QVERIFY(r.HiHaErrors);
        // The "x" stood in the place of "f", so the error goes to the left index finger, the one
        // that should have struck.
        QCOMPARE(r.mans[0].nIndice, 1);
        QCOMPARE(r.lletres.size(), 1);
        // The very panel of the screen, not a copy, so it is valid only as long as the screen is.
        QCOMPARE(r.oResultats, a.Finestra_Resultats);

        a.cmdImprimir->click();
        QCOMPARE(opener.requests.size(), 2);
        QCOMPARE(opener.requests[1].screen, ResultScreen::ImprimirErrores);

        // Changed on the open screen, so the name must be read at the click and not when the
        // screen is prepared.
        a.CursoAdicional = QStringLiteral("Mi curso");
        a.cmdErrores->click();
        // Index 2 because the errors, the printout and now the errors again have each added an
        // analysis.
        QCOMPARE(opener.analyses[2].lbCurso, QStringLiteral(" 1 - Mi curso"));
    }

    // A run that ends unstored, by Parar or by the time limit, is analysed and printed on its own
    // errors, whatever was stored before it, and stays unstored.
    void anUnstoredRunIsAnalysedOnItsOwnErrors_data()
    {
        // The stored run before has errors on other fingers, so any figure carried over from it
        // would show up.
        QTest::addColumn<bool>("storedBefore");
        QTest::addColumn<QString>("end");
        QTest::newRow("Parar after a stored run") << true << "Parar";
        QTest::newRow("time limit after a stored run") << true << "limit";
        QTest::newRow("Parar, nothing stored before") << false << "Parar";
    }

    void anUnstoredRunIsAnalysedOnItsOwnErrors()
    {
        QFETCH(bool, storedBefore);
        QFETCH(QString, end);
        RecordingResultOpener opener;
        ResultScreenOpener::install(&opener);
        Aprendizaje& a = open(1, 1);
        if (storedBefore) {
            start();
            // Wrong at "f" and at "j".
            typeAttempt(QStringLiteral("asdx ñlkx"));  // both index fingers
            QVERIFY(!running());
        }
        // Count and sum over the whole table, taken after the stored run and before the unstored
        // one; either a new row or a changed error count would show.
        const QVariantList results = row(QStringLiteral("SELECT COUNT(*), SUM(Errores) FROM EJER_ALUM"));
        start();
        // The "q" is typed where "a" is due; "s" and "d" are right.
        type(QStringLiteral("qsd"));  // the left little finger on the home row
        if (end == QLatin1String("limit")) {
            clock_.advanceSeconds(301);
            a.Finestra_Resultats->xCronometro->Timer1_Timer();
        } else {
            start();
        }
        QVERIFY(!running());
        a.cmdErrores->click();
        a.cmdImprimir->click();
        QCOMPARE(opener.analyses.size(), 2);
        // The printout must get the same analysis as the screen, so both are held to the same
        // figures.
        for (const ErrorAnalysisInput& r : std::as_const(opener.analyses)) {
            QVERIFY(r.HiHaErrors);
            QCOMPARE(r.mans[0].nMenique, 1);
            // No index finger error is left over from the stored run.
            QCOMPARE(r.mans[0].nIndice + r.mans[1].nIndice, 0);
            // The error counts for the row of the letter due: "a" is on the home row, counted in
            // nNormal, though the "q" typed lies above it.
            QCOMPARE(QList<int>({r.files.nSuperior, r.files.nDominante, r.files.nNormal, r.files.nInferior}),
                     QList<int>({0, 0, 1, 0}));
            QCOMPARE(r.lletres.size(), 1);
            // The letter that was due, not the "q".
            QCOMPARE(r.lletres.first().Lletra(), QStringLiteral("a"));
            QCOMPARE(r.cEjercicio_2, QStringLiteral("qsd"));
        }
        // Looking at the errors and printing them must not store the run either.
        QCOMPARE(row(QStringLiteral("SELECT COUNT(*), SUM(Errores) FROM EJER_ALUM")), results);
    }

    void fingerColoursReachTheKeys()
    {
        execute(QStringLiteral("UPDATE CONFIG SET col_men=255, col_anu=NULL, col_med=NULL, "
                               "col_ind=NULL, col_pul=NULL"));
        Aprendizaje& a = open(1, 1);
        // The stored 255 comes out as pure red, so red is the lowest byte of the number. The 65
        // and 70 here are the key codes of A and F.
        QCOMPARE(a.teclat->keyColour(65), QColor(255, 0, 0));      // A: little finger
        // A colour left NULL takes the built-in one for that finger.
        QCOMPARE(a.teclat->keyColour(70), QColor(255, 255, 185));  // F: index, left empty
    }

    void captionsInCatalan()
    {
        // Set before open(), so the screen is built with the Catalan captions.
        idioma_->setIdioma(1);
        Aprendizaje& a = open(1, 1);
        const CAprendizaje* t = idioma_->frmAprendizaje();
        QCOMPARE(a.windowTitle(), t->Caption());
        QCOMPARE(a.lbCurso->text(), t->Aprendizaje());
        QCOMPARE(a.Label2[0]->text(), t->UltimaTecla());
        QCOMPARE(a.chBloqueo->text(), t->Bloqueo());
        QCOMPARE(a.cmdIniciar->text(), t->BotonIniciar());
        // This text and the two after it have no translation and stay Spanish.
        QCOMPARE(a.Label3->text(), QStringLiteral("Dedo a pulsar"));
        QCOMPARE(a.lbPausa->text(), QStringLiteral("EN PAUSA ..."));
        QCOMPARE(a.chSonido->text(), QStringLiteral("S&onido mensaje de error"));
        start();
        QCOMPARE(a.cmdIniciar->text(), t->BotonParar());
        // During a run the print button serves as the pause button, and once clicked it offers to
        // resume.
        a.cmdImprimir->click();
        QCOMPARE(a.cmdImprimir->text(), t->BotonReanudar());
    }
};

// Creates the application object and runs the private slots as tests, calling init() and cleanup()
// around each data row.
QTEST_MAIN(TestAprendizaje)
#include "test_aprendizaje.moc"
