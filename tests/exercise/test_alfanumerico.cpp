/*
 * Drives the alphanumeric exercise screen through its own widgets on a fixture database and checks
 * what the student sees and what is stored. init() opens the program and fixes the settings;
 * open() or prepare() then builds the screen, start() clicks its button, and type() or
 * typeAttempt() sends keys to the typing box. Time comes from a clock moved by hand, so speeds are
 * exact. Message boxes go to a recording presenter whose list the tests read. A change in the lock
 * keys is followed by a call of Tecles_Timer(), by which the on-screen keyboard takes it over.
 */
#include "FakeClock.h"
#include "db/Cliente.h"
#include "core/LockKeys.h"
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "support/ProgramFixture.h"
#include "exercise/Alfanumerico.h"
#include "exercise/Finestra_Resultats.h"
#include "exercise/TypingBox.h"
#include "exercise/OnScreenKeyboard.h"
#include "exercise/txtMecanografia.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Compared as a whole, so the \r breaks and the spaces before them count.
const QString numLockMessage = QStringLiteral(
    "El bloque numérico no está activado \rPor favor, active el bloque numérico \r"
    "antes de empezar el ejercicio");

} // namespace

// The alphanumeric screen driven as a student drives it: lesson 1 of course 2 with exercises
// 1 "12 34" (minimum 120 keystrokes a minute) and 2 "56".
class TestAlfanumerico : public QObject, protected ProgramFixture
{
    Q_OBJECT

    FakeClock clock_;
    // A reference to the fixture's own pointer, so it follows whatever presenter the base class
    // holds at the moment.
    std::unique_ptr<RecordingPresenter>& presenter_ = messages_;
    // Gets the address of clock_, which is declared first and therefore destroyed last.
    std::unique_ptr<Alfanumerico> a_;

    // Needs the open database, and has to run before prepare(1) finds a lesson in course 2.
    void addLesson()
    {
        execute(QStringLiteral("INSERT INTO LECCIONES (Curso, codigo, Nombre) VALUES (2, 1, 'Cifras')"));
        // The four placeholders are the exercise number, its comment, its text and its minimum
        // speed. Accented words are bound as values, which keeps the statement itself plain ASCII
        // for fromLatin1.
        const char* insert = "INSERT INTO EJERCICIOS (Curso, Leccion, Ejercicio, Comentario, Texto, "
                             "tiempo, Velocidad, PPM) VALUES (2, 1, ?, ?, ?, '00:02:00', 0, ?)";
        execute(QString::fromLatin1(insert), {1, QStringLiteral("Cifras"), QStringLiteral("12 34"), 120});
        execute(QString::fromLatin1(insert), {2, QStringLiteral("Más"), QStringLiteral("56"), 0});
    }

    // Replaces any earlier screen. The four keys must be set before Preparar(), which looks up the
    // lesson by them; on false the screen stays in a_, unshown, for the test to inspect.
    bool prepare(int lesson)
    {
        a_ = std::make_unique<Alfanumerico>(nullptr, &clock_);
        a_->Alumno = 1;
        a_->Curso = 2;
        a_->Leccion = lesson;
        a_->Ejercicio = 1;
        return a_->Preparar();
    }

    Alfanumerico& open()
    {
        addLesson();
        if (prepare(1))
            a_->show();
        // One tick by hand hands the lock state set so far to the keyboard; a test that changes
        // locks_ later must tick again.
        a_->teclat->Tecles_Timer();
        return *a_;
    }

    // The same button starts and stops, so a call during a run ends it.
    void start() { a_->cmdIniciar->click(); }

    // Keys as text; "\r" is Enter.
    void type(const QString& keys)
    {
        for (QChar c : keys) {
            if (c == QLatin1Char('\r'))
                QTest::keyClick(a_->txtCopia, Qt::Key_Return);
            else
                QTest::keyClicks(a_->txtCopia, QString(c));
        }
    }

    // The time passes before the last key because that key ends the run: "12 34" is four keys, 30
    // seconds, then the fifth, which makes 10 keystrokes a minute. With a single key only the
    // clock moves first.
    void typeAttempt(const QString& keys)
    {
        type(keys.left(keys.size() - 1));
        clock_.advanceSeconds(30);
        type(keys.right(1));
    }

    QString comment() const { return a_->lbComentario->text(); }
    // Goes by the Spanish caption, so it suits tests that leave the language alone.
    bool running() const { return a_->cmdIniciar->text() == QStringLiteral("Pa&rar"); }

private slots:
    void init()
    {
        openProgram();
        execute(QStringLiteral("UPDATE CONFIG SET EJERCICIOS=1, COEFERROR=0, PENALIZA=1, BLOQUEO=0, "
                               "INTERLINEA=0"));

        // With the number lock off the start is refused, so it is on unless a test turns it off.
        locks_.num = true;
        presenter_->fallbackAnswer = vbNo;
    }

    void cleanup()
    {
        // The screen goes first, while the program it was opened on still stands.
        a_.reset();
        closeProgram();
    }

    void aCourseWithoutLessonsIsSaidAndNotShown()
    {
        // addLesson() has not been called, so course 2 is empty here.
        QVERIFY(!prepare(1));
        QCOMPARE(presenter_->shown.size(), 1);
        QCOMPARE(presenter_->shown[0].text, QStringLiteral("No hay lecciones para este curso"));
        QCOMPARE(presenter_->shown[0].title, QStringLiteral("Curso de ejercicios alfanuméricos"));
        QVERIFY(!a_->isVisible());
    }

    void opensWithTheTextAsStored()
    {
        Alfanumerico& a = open();
        QCOMPARE(a.lbCurso->text(), QStringLiteral("EJERCICIOS ALFANUMÉRICOS"));
        QCOMPARE(a.lbAlumno->text(), QStringLiteral("Ana Puig"));
        QCOMPARE(comment(), QStringLiteral("1-Cifras"));
        QCOMPARE(a.txtMecanografia->Text(), QStringLiteral("12 34"));
        QCOMPARE(a.Label2[0]->objectName(), QStringLiteral("Label2_0"));
        QCOMPARE(a.Label2[1]->objectName(), QStringLiteral("Label2_1"));
        QVERIFY(!a.teclat->Teclat_Numeric());
    }

    void numLockOffRefusesTheStartAndCapsLockIsIgnored()
    {
        Alfanumerico& a = open();
        locks_.num = false;
        // open() has already ticked with the lock on; without this second tick the keyboard would
        // still hold that state.
        a.teclat->Tecles_Timer();
        start();
        QCOMPARE(presenter_->shown.size(), 1);
        QCOMPARE(presenter_->shown[0].text, numLockMessage);
        QCOMPARE(presenter_->shown[0].style, vbExclamation);
        QVERIFY(!running());
        QVERIFY(!a.txtCopia->isEnabled());
        QVERIFY(!a.Finestra_Resultats->Activar());

        locks_.num = true;
        locks_.caps = true;
        a.teclat->Tecles_Timer();
        start();
        QVERIFY(running());
        // Still the one box from the refused start: Caps Lock has added none.
        QCOMPARE(presenter_->shown.size(), 1);
        QVERIFY(a.teclat->Teclat_Numeric());
        QVERIFY(a.teclat->Lletra_Visible());
    }

    // With the flag on, Enter adds a space to the number, "12" becoming "12 "; with it off, the
    // space replaces the number and the next digit gives " 3".
    void theCalculatorShowsWhatWasTyped_data()
    {
        QTest::addColumn<bool>("win2000");
        QTest::addColumn<QString>("afterEnter");
        QTest::addColumn<QString>("display");
        QTest::newRow("one Enter per line end") << true << "12 " << "12 3";
        QTest::newRow("classic line ends") << false << " " << " 3";
    }

    void theCalculatorShowsWhatWasTyped()
    {
        QFETCH(bool, win2000);
        QFETCH(QString, afterEnter);
        QFETCH(QString, display);
        lWin2000 = win2000;
        Alfanumerico& a = open();
        start();
        type(QStringLiteral("12"));
        QCOMPARE(a.lbCalculadora->text(), QStringLiteral("12"));
        type(QStringLiteral("\r"));
        QCOMPARE(a.lbCalculadora->text(), afterEnter);
        type(QStringLiteral("3"));
        QCOMPARE(a.lbCalculadora->text(), display);
        // The fifth and last keystroke, 30 seconds after the others.
        typeAttempt(QStringLiteral("4"));
        QVERIFY(!running());
        QCOMPARE(a.lbCalculadora->text(), QString());  // the end of the run empties it
        // The PPM column holds the count of keystrokes, not a speed: 1, 2, Enter, 3 and 4 make 5.
        // Enter is stored as the space it stands for and is no error.
        QCOMPARE(row(QStringLiteral("SELECT Texto, PPM, Errores FROM EJER_ALUM WHERE Curso=2")),
                 (QVariantList{QStringLiteral("12 34"), 5, 0}));
    }

    // The last-key box shows every key of the keypad, its Enter as "↵".
    void theLastKeyBoxShowsTheKeypad()
    {
        Alfanumerico& a = open();
        start();
        QTest::keyClick(a.txtCopia, Qt::Key_1, Qt::KeypadModifier);
        QCOMPARE(a.lbLletra->text(), QStringLiteral("1"));
        QTest::keyClick(a.txtCopia, Qt::Key_9, Qt::KeypadModifier);
        QCOMPARE(a.lbLletra->text(), QStringLiteral("9"));
        QTest::keyClick(a.txtCopia, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(a.lbLletra->text(), QStringLiteral("↵"));
        // The key code says nothing here, so the character can reach the box only through the
        // event's text.
        QTest::sendKeyEvent(QTest::Click, a.txtCopia, Qt::Key_unknown, QStringLiteral("ő"), Qt::NoModifier);
        QCOMPARE(a.lbLletra->text(), QStringLiteral("ő"));
        // Four of the five places are filled, so the run goes on although the 9 and the "ő" are
        // wrong.
        QVERIFY(running());
    }

    // Each run makes 10 keystrokes a minute. A minimum of 120 fails it, a minimum of exactly 10
    // does not, and with ejer_ppm off the minimum is ignored. "12 39" has 1 error in 5 keystrokes,
    // 20 %, over the limit of 5; when both rules fail, the speed is the one reported. A limit of 0
    // means none, while -1 fails even a run without errors.
    void thePassRuleWithAndWithoutTheMinimumSpeed_data()
    {
        QTest::addColumn<bool>("ejerPpm");
        QTest::addColumn<int>("ppm");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("next");

        const QString speed = QStringLiteral("En el ejercicio realizado no se ha llegado a las "
                                             "pulsaciones mínimas de %1 PPM\rDeberá repetir el ejercicio 1-CIFRAS");
        const QString coefficient = QStringLiteral("Se ha superado el máximo de coeficiente de error\r"
                                                   "Deberá repetir el ejercicio 1-CIFRAS");
        QTest::newRow("no minimum") << false << 120 << 0 << "12 34" << "" << "2-Más";
        QTest::newRow("minimum missed") << true << 120 << 0 << "12 34" << speed.arg(120) << "1-Cifras";
        QTest::newRow("minimum reached exactly") << true << 10 << 0 << "12 34" << "" << "2-Más";
        QTest::newRow("both missed: the speed") << true << 120 << 5 << "12 39" << speed.arg(120) << "1-Cifras";
        QTest::newRow("coefficient over") << false << 120 << 5 << "12 39" << coefficient << "1-Cifras";
        QTest::newRow("negative limit") << false << 120 << -1 << "12 34" << coefficient << "1-Cifras";
    }

    void thePassRuleWithAndWithoutTheMinimumSpeed()
    {
        QFETCH(bool, ejerPpm);
        QFETCH(int, ppm);
        QFETCH(int, limit);
        QFETCH(QString, keys);
        QFETCH(QString, message);
        QFETCH(QString, next);
        execute(QStringLiteral("UPDATE CONFIG SET ejer_ppm=?"), {ejerPpm ? 1 : 0});
        // The limit is the student's own for this course, kept in err_alfa.
        execute(QStringLiteral("UPDATE ALUMNOS SET err_alfa=? WHERE CODIGO=1"), {limit});
        addLesson();
        execute(QStringLiteral("UPDATE EJERCICIOS SET PPM=? WHERE Curso=2 AND Ejercicio=1"), {ppm});
        QVERIFY(prepare(1));
        a_->show();
        a_->teclat->Tecles_Timer();
        start();
        typeAttempt(keys);  // 5 keystrokes in 30 seconds: 10 a minute
        // The verdict falls at the next start, not at the end of the run: this click judges the
        // attempt, stays or moves on, and starts again.
        start();
        QCOMPARE(presenter_->shown.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(presenter_->shown[0].text, message);
        QCOMPARE(comment(), next);
        QVERIFY(running());
    }

    void captionsInCatalan()
    {
        // Set before the screen is built, so that it opens with the Catalan captions.
        idioma_->setIdioma(1);
        Alfanumerico& a = open();
        const CAlfanumerico* t = idioma_->frmAlfanumerico();
        QCOMPARE(a.windowTitle(), t->Caption());
        QCOMPARE(a.lbCurso->text(), t->Alfanumerico());
        QCOMPARE(a.Label2[1]->text(), t->UltimaTecla());
        // This caption and the next stay Spanish whatever the language.
        QCOMPARE(a.Label2[0]->text(), QStringLiteral("CALCULADORA:"));
        QCOMPARE(a.Label3->text(), QStringLiteral("Dedo a pulsar"));
    }
};

// Supplies main() with the application object the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAlfanumerico)
#include "test_alfanumerico.moc"
