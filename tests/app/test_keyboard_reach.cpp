// Every screen driven by the keyboard alone, opened as the menus and the courses open it: Tab and
// Shift+Tab come round its controls both ways, past its grids and its model text (a click into
// the model text leaves the focus where it was), and each access key it shows is one letter,
// which reaches its control from every control of the round.
#include "../exercise/FakeClock.h"
#include "admintests/ResumenControl.h"
#include "app/MenuActionsScreens.h"
#include "app/ResultScreens.h"
#include "analysis/FollowUpChartOpener.h"
#include "core/ProgramState.h"
#include "support/ProgramFixture.h"
#include "exercise/Alfanumerico.h"
#include "exercise/Aprendizaje.h"
#include "exercise/AudioPlayer.h"
#include "exercise/Dictados.h"
#include "exercise/ResultScreenOpener.h"
#include "exercise/TypingBox.h"
#include "exercise/Velocidad.h"
#include "exercise/txtMecanografia.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The control a Tab stop belongs to: a list's own box stands for the list.
QString controlOf(const QWidget* stop)
{
    // A text instead of a crash, so that a lost focus shows up by name in the failure message.
    if (!stop)
        return QStringLiteral("(none)");
    const QWidget* parent = stop->parentWidget();
    // The focus really sits on the inner box, but the lists of expected controls name the outer
    // one, so the parent's name is given when it hands its focus to this stop.
    if (parent && parent->focusProxy() == stop)
        return parent->objectName();
    return stop->objectName();
}

// The letters a caption marks with "&" ("&&" is a plain "&").
QList<QChar> markedLetters(const QString& caption)
{
    // The loop ends one character early, so an "&" at the very end marks nothing. After an "&" the
    // next character is skipped as well, which keeps the second half of "&&" from marking a
    // letter: "A && &B" gives only b. Letters are lowered so that captions can be compared with
    // each other.
    QList<QChar> letters;
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] != QLatin1Char('&'))
            letters << caption[i + 1].toLower();
        ++i;
    }
    return letters;
}

// A control that shows an access key: a button, or a label that hands the focus to its buddy.
QString captionOf(const QWidget* control)
{
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    // A label without a buddy has nowhere to send the focus, so its caption counts as showing no
    // key.
    if (auto* label = qobject_cast<const QLabel*>(control); label && label->buddy())
        return label->text();
    return {};
}

// Takes the access keys that reach a control and keeps them from acting.
class AccessKeyCatcher final : public QObject
{
public:
    // Qt delivers a pressed access key to its control as a Shortcut event. Returning true stops it
    // there, so the key of a closing button can be tried from every stop without ending the
    // screen. The cast holds because explore() installs the filter on widgets only.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        reached << static_cast<QWidget*>(watched);
        return true;
    }
    // Emptied by explore() before each key press, so it holds what that one press reached.
    QList<QWidget*> reached;
};

// Given to Dictados in place of a real player: nothing is loaded or played, so the empty recording
// made in init() is enough.
class SilentPlayer final : public AudioPlayer
{
public:
    void open(const QString&) override {}
    void stop() override {}
};

// What the keyboard found on a screen.
struct Findings
{
    QStringList forward;           // Tab's round from the first focus, which comes first
    QStringList backward;          // Shift+Tab's, read backwards
    QString afterModelTextClick;   // where the focus is after a click into the model text
    QStringList deadAccessKeys;    // "control &x from stop": shown, but not reaching it
};

} // namespace

// Each data row opens one screen, explore() walks it with the keyboard and returns Findings, and
// the test compares these with the controls named in the row. Exercise screens are shown directly
// through exploreExercise(); menu screens run modally and are explored from inside their event
// loop by exploreModal().
class TestKeyboardReach : public QObject, protected ProgramFixture
{
    Q_OBJECT

    FakeClock clock_;
    // The screens get plain pointers to the clock and the player; both are members, so they
    // outlive the screens, which last for one test at most.
    SilentPlayer player_;

    // The controls the focus passes, from the one that has it round to it again; a null last
    // entry when it never comes back.
    static QList<QWidget*> round(bool forward)
    {
        // The start is the first stop and is not added again on return, so a full round of A, B
        // and C gives three entries.
        QWidget* start = QApplication::focusWidget();
        QList<QWidget*> stops{start};
        // The limit ends the walk when some control keeps the focus or the stops form a loop
        // without the start; without it the test would hang.
        for (int i = 0; i < 100; ++i) {
            QWidget* here = QApplication::focusWidget();
            if (forward)
                QTest::keyClick(here, Qt::Key_Tab);
            else
                QTest::keyClick(here, Qt::Key_Backtab, Qt::ShiftModifier);
            // Qt turns Shift+Tab into Key_Backtab with Shift held, so the backward step has to be
            // sent in that form.
            QWidget* now = QApplication::focusWidget();
            if (now == start)
                return stops;
            // A press that leaves the focus where it was adds no second entry for the same stop.
            if (now != stops.last())
                stops << now;
        }
        return stops << nullptr;
    }

    static QStringList names(const QList<QWidget*>& stops)
    {
        // The null that round() adds for an unfinished round becomes "(kept)", which the test
        // looks for.
        QStringList names;
        for (const QWidget* stop : stops)
            names << (stop ? controlOf(stop) : QStringLiteral("(kept)"));
        return names;
    }

    static Findings explore(QWidget* screen)
    {
        Findings found;
        // Focus and access keys work only in the active window, so this has to come before
        // anything else. If the screen gave no control the focus, the next one in its focus chain
        // gets it.
        QApplication::setActiveWindow(screen);
        if (!QApplication::focusWidget())
            screen->nextInFocusChain()->setFocus(Qt::TabFocusReason);
        // Done before the rounds, while the focus is still where the screen put it. Screens
        // without a model text leave the field empty.
        if (auto* model = screen->findChild<txtMecanografia*>()) {
            QWidget* before = QApplication::focusWidget();
            QTest::mouseClick(model->txtTexte->viewport(), Qt::LeftButton);
            found.afterModelTextClick =
                QApplication::focusWidget() == before ? QStringLiteral("unchanged") : controlOf(QApplication::focusWidget());
        }
        const QList<QWidget*> stops = round(true);
        found.forward = names(stops);
        // Puts the focus back on the first stop, in case the forward round did not end there, so
        // that both rounds begin at the same control.
        if (stops.first())
            stops.first()->setFocus(Qt::TabFocusReason);
        const QStringList backward = names(round(false));
        // Shift+Tab meets the stops in reverse after the same start: A, C, B where Tab gave A, B,
        // C. Keeping the first and turning the rest round gives A, B, C again, so the two lists
        // can be compared directly.
        found.backward = {backward.value(0)};
        for (qsizetype i = backward.size() - 1; i >= 1; --i)
            found.backward << backward[i];

        // Every access key shown, pressed from every stop of the round.
        AccessKeyCatcher catcher;
        QList<QWidget*> owners;
        for (QWidget* w : screen->findChildren<QWidget*>()) {
            const QList<QChar> letters = markedLetters(captionOf(w));
            // Hidden and disabled controls cannot answer a key, so they are not expected to.
            if (letters.isEmpty() || !w->isVisible() || !w->isEnabled())
                continue;
            // Two marked letters in one caption are reported at once and not tried, since a
            // control is to show a single letter.
            if (letters.size() > 1) {
                found.deadAccessKeys << w->objectName() + QStringLiteral(": ") + captionOf(w);
                continue;
            }
            owners << w;
            w->installEventFilter(&catcher);
        }
        // Each stop is tried once, and the null of an unfinished round is left out.
        QList<QWidget*> places;
        for (QWidget* stop : stops)
            if (stop && !places.contains(stop))
                places << stop;
        for (QWidget* stop : std::as_const(places)) {
            for (QWidget* owner : std::as_const(owners)) {
                const QChar letter = markedLetters(captionOf(owner)).first();
                stop->setFocus(Qt::TabFocusReason);
                catcher.reached.clear();
                // The key goes to whatever really took the focus, which may be a stop's inner box
                // and not the stop itself.
                QTest::keyClick(QApplication::focusWidget(), letter.toLatin1(), Qt::AltModifier);
                // The press counts when a control marked with the same letter caught it; the
                // comparison is by letter, not by owner.
                const bool reached = std::any_of(catcher.reached.cbegin(), catcher.reached.cend(), [&](QWidget* w) {
                    return markedLetters(captionOf(w)).value(0) == letter;
                });
                if (!reached)
                    found.deadAccessKeys << QStringLiteral("%1 &%2 from %3").arg(owner->objectName(), letter, controlOf(stop));
            }
        }
        // From here on the controls act on their access keys again.
        for (QWidget* owner : std::as_const(owners))
            owner->removeEventFilter(&catcher);
        return found;
    }

    // Takes over the screen, sets what is to be practised and prepares it. The four fields must be
    // set before Preparar(), which works from them; when it fails, the screen is destroyed and the
    // caller gets nullptr.
    template <typename Screen>
    std::unique_ptr<Screen> exerciseScreen(int course, int lesson, std::unique_ptr<Screen> screen)
    {
        screen->Alumno = 1;
        screen->Curso = course;
        screen->Leccion = lesson;
        screen->Ejercicio = 1;
        if (!screen->Preparar())
            return nullptr;
        screen->show();
        return screen;
    }

    // One key press per character of the text, into the typing box.
    static void type(QWidget* box, const QString& keys)
    {
        // The events are sent straight to the box, so neither the focus nor the keyboard layout
        // matters. The character travels as the event's text with key code 0; only the space also
        // carries its key code.
        for (QChar c : keys) {
            QKeyEvent press(QEvent::KeyPress, c == QLatin1Char(' ') ? Qt::Key_Space : 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, c == QLatin1Char(' ') ? Qt::Key_Space : 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
            QApplication::sendEvent(box, &release);
        }
    }

    // The course chosen is the one whose lesson 1 suits the screen: 1 for Aprendizaje, 2 for
    // Alfanumerico, 3 for Velocidad and 4 for Dictados. Any other name opens Dictados.
    Findings exploreExercise(const QString& screen, const QString& state)
    {
        std::unique_ptr<ExerciseScreen> shown;
        if (screen == QLatin1String("Aprendizaje"))
            shown = exerciseScreen(1, 1, std::make_unique<Aprendizaje>(nullptr, &clock_));
        else if (screen == QLatin1String("Alfanumerico"))
            shown = exerciseScreen(2, 1, std::make_unique<Alfanumerico>(nullptr, &clock_));
        else if (screen == QLatin1String("Velocidad"))
            shown = exerciseScreen(3, 1, std::make_unique<Velocidad>(nullptr, &clock_));
        else
            shown = exerciseScreen(4, 1, std::make_unique<Dictados>(nullptr, &clock_, &player_));
        if (!shown)
            return {};
        if (state != QLatin1String("before a run")) {
            shown->cmdIniciar->click();
            // After Parar only "as" is typed and the same button is clicked again to stop the run.
            // For a finished text the whole model text is typed, and the run has to end by itself.
            type(shown->txtCopia, state == QLatin1String("after Parar") ? QStringLiteral("as") : shown->txtMecanografia->Text());
            if (state == QLatin1String("after Parar"))
                shown->cmdIniciar->click();
        }
        return explore(shown.get());
    }

    // A screen of the menus, explored while it runs modally.
    Findings exploreModal(const std::function<void()>& open)
    {
        Findings found;
        // open() blocks until the screen closes, so the exploring is queued first and runs inside
        // the screen's own event loop. Closing the screen at the end lets open() return with the
        // findings filled in.
        QTimer::singleShot(0, [&] {
            QWidget* screen = QApplication::activeModalWidget();
            if (!screen)
                return;
            found = explore(screen);
            if (auto* dialog = qobject_cast<QDialog*>(screen))
                dialog->done(QDialog::Rejected);
            else
                screen->close();
        });
        open();
        return found;
    }

private slots:
    void init()
    {
        openProgram();
        installProgramResultScreens();
        // These rows give courses 2, 3 and 4 an exercise 1 in lesson 1, the one exerciseScreen()
        // asks for; course 1 is used as the fixture has it.
        execute(QStringLiteral("UPDATE CONFIG SET EJERCICIOS=1, COEFERROR=0, PENALIZA=1, BLOQUEO=0, verdictat=0"));
        execute(QStringLiteral("INSERT INTO CURSOS (Curso, Nombre, tipo) VALUES (3, 'Velocidad', 3), (4, 'Dictados', 4)"));
        execute(QStringLiteral("INSERT INTO LECCIONES (Curso, codigo, Nombre) VALUES (2, 1, 'Cifras'), "
                               "(3, 1, 'Primera'), (4, 1, 'Primera')"));
        execute(QStringLiteral("INSERT INTO EJERCICIOS (Curso, Leccion, Ejercicio, Comentario, Texto, tiempo, "
                               "Velocidad, PPM, mp3) VALUES (2, 1, 1, 'Cifras', '12 34', '00:02:00', 0, 0, NULL), "
                               "(3, 1, 1, 'Uno', 'Ab cd', '00:02:00', 0, 0, NULL), "
                               "(4, 1, 1, 'Casa', 'Casa', '00:02:00', 0, 0, 'casa.mp3')"));
        // The folder ends in a slash, and the empty file placed there bears the name in the mp3
        // column of the dictation.
        cRutaAudio = dir_.path() + QLatin1Char('/');
        QFile recording(dir_.filePath(QStringLiteral("casa.mp3")));
        QVERIFY(recording.open(QIODevice::WriteOnly));
        // A question that a screen asks while it is explored is answered with no.
        messages_->fallbackAnswer = vbNo;
    }

    void cleanup()
    {
        // Takes out the openers that init() put in, before the program they belong to is closed.
        ResultScreenOpener::install(nullptr);
        FollowUpChartOpener::install({}, {});
        closeProgram();
    }

    void theKeyboardReachesEveryControl_data()
    {
        // An empty state marks a screen that is not an exercise. The passes are controls that must
        // be in the round, in any order and not necessarily all of it; cmdErrores is asked for
        // only after a run.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("passes");
        const QStringList exercise{"cmdIniciar", "chBloqueo", "cmdSalir"};
        for (const char* screen : {"Aprendizaje", "Alfanumerico", "Velocidad", "Dictados"})
            QTest::addRow("%s, before a run", screen) << screen << "before a run" << exercise;
        QTest::newRow("Aprendizaje, after Parar") << "Aprendizaje" << "after Parar" << exercise + QStringList{"cmdErrores"};
        QTest::newRow("Aprendizaje, after a finished text")
            << "Aprendizaje" << "after a finished text" << exercise + QStringList{"cmdErrores"};
        // The screen's name serves both as the name of the row and as the name ProgramScreens
        // opens it by.
        const auto row = [](const char* screen, const char* passes) {
            QTest::newRow(screen) << screen << "" << QString::fromLatin1(passes).split(QLatin1Char(' '));
        };
        row("Lisclases", "grClases cmdImprimir cmdSalir");
        row("LisCursos", "grCursos chAlumnos cmdLeccion cmdImprimir cmdSalir");
        row("LisLecciones", "cmbCursos grLecciones cmdImprimir cmdSalir");
        row("LisEjercicios", "cmbCursos cmbLeccion grEjer cmdImprimir cmdSalir");
        row("LisAlumnos", "cmbClases cmbCursos grAlumnos cmdImprimir cmdSalir");
        row("LisRankingPPM", "cmbClases cmbCursos opgOrdenado_0 grAlumnos chAgruparCursos cmdImprimir cmdSalir");
        row("SeguiEjer", "cmbCursos lstLecciones grEjercicios cmdDedos cmdFilas cmdLetras cmdGrafica cmdImprimir cmdSalir");
        row("DatosGrafSegui", "grLecciones cmdImprimir cmdSalir");
        row("SeguiCursos", "grCursos cmdImprimir cmdSalir");
        row("LisErrores", "lstLecciones grEjercicios cmdImprimir cmdSalir");
        row("ErrLetras", "lstLecciones grLetras cmdImprimir cmdSalir");
        row("errFilas", "lstLecciones grFilas cmdImprimir cmdSalir");
        row("LisBaseDatos", "grBaseDatos cmdImprimir cmdGrafica cmdSalir");
        row("LisAlbaranes", "grAlbaranes cmdImprimir cmdGrafica cmdSalir");
        row("LisPruebasNumericas", "grPruebasNumer cmdImprimir cmdGrafica cmdSalir");
        row("Valoracion", "cmdGraficas cmdDedos cmdLetras cmdFilas cmdImprimir cmdSalir");
        row("EnvMensa", "lstDisponibles lstEnviar txtMensaje cmdNuevo cmdEnviar cmdSalir");
        row("ResumenControl", "grResumen cmdBrutas cmdErrores cmdNetas cmdImprimir cmdSalir");
    }

    void theKeyboardReachesEveryControl()
    {
        QFETCH(QString, screen);
        QFETCH(QString, state);
        QFETCH(QStringList, passes);
        Findings found;
        if (!state.isEmpty()) {
            found = exploreExercise(screen, state);
            QCOMPARE(found.afterModelTextClick, QStringLiteral("unchanged"));
        } else if (screen == QLatin1String("ResumenControl")) {
            // This one is made directly and shown without a modal loop, so it can be explored at
            // once.
            ResumenControl summary;
            summary.show();
            found = explore(&summary);
        } else {
            ProgramScreens screens(nullptr, [] {});
            found = exploreModal([&] {
                screens.open({screen, {{QStringLiteral("Alumno"), 1}, {QStringLiteral("Curso"), 1}, {QStringLiteral("Leccion"), 1}}, true});
            });
        }
        // An empty round means that nothing was explored, because no modal screen came up. The
        // checks below would otherwise complain about single controls.
        QVERIFY2(!found.forward.isEmpty(), "the screen did not open");
        QVERIFY2(!found.forward.contains(QStringLiteral("(kept)")), qPrintable(found.forward.join(QLatin1Char(' '))));
        // txtTexte is the inner box of the model text, which Tab has to pass by.
        QVERIFY(!found.forward.contains(QStringLiteral("txtTexte")));
        for (const QString& control : passes)
            QVERIFY2(found.forward.contains(control), qPrintable(control + QStringLiteral(" not in ") + found.forward.join(QLatin1Char(' '))));
        QCOMPARE(found.backward, found.forward);
        // Joined into one string, so a failure lists every key that did not reach its control and
        // the stop it was pressed from.
        QCOMPARE(found.deadAccessKeys.join(QStringLiteral("; ")), QString());
    }
};

QTEST_MAIN(TestKeyboardReach)
#include "test_keyboard_reach.moc"
