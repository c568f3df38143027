/*
 * Drives the dictation screen through its buttons and typing box, and checks the messages shown,
 * the captions, the stored results and the exact order of calls made to the audio player. A test
 * opens the screen on a freshly seeded database, starts a run, types, moves a fake clock and then
 * compares the player's event log with the presenter's list of messages. Log entries carry the
 * message count and the clock state at the moment of the call, which is how the order between
 * sound, messages and timing is proved. Configuration rows are changed before the screen is
 * opened.
 */
#include "FakeClock.h"
#include "widgets/Botonera.h"
#include "db/Cliente.h"
#include "core/LockKeys.h"
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "support/ProgramFixture.h"
#include "exercise/AudioPlayer.h"
#include "exercise/Cronometro.h"
#include "exercise/DictationAudioFile.h"
#include "exercise/Dictados.h"
#include "exercise/ErrorAnalysisInput.h"
#include "exercise/ResultScreenOpener.h"
#include "exercise/Finestra_Resultats.h"
#include "exercise/TypingBox.h"
#include "exercise/txtMecanografia.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Records what the screen asks of the player, and how many messages had been shown by then.
class PlayerDouble final : public AudioPlayer
{
public:
    // Only the file name is logged, so the expected strings do not depend on the temporary folder.
    // The count tells whether a message came before or after the sound.
    void open(const QString& path) override
    {
        events << QStringLiteral("open %1 after %2").arg(QFileInfo(path).fileName()).arg(shownCount());
    }
    void stop() override { events << QStringLiteral("stop"); }
    bool hasOutput() const override
    {
        // An unset callback reads as "off". The clock state is captured here because by the time a
        // test looks at the log the run has already started.
        events << QStringLiteral("output asked, clock %1").arg(clockRunning && clockRunning() ? "on" : "off");
        return output;
    }
    // The player reports that the recording cannot be played.
    void fail() const
    {
        // Runs the handler synchronously, so its effects can be checked on the next line of a
        // test.
        if (onFailure)
            onFailure();
    }
    int shownCount() const { return presenter ? int(presenter->shown.size()) : 0; }

    // Mutable because hasOutput() is const and still has to log its call.
    mutable QStringList events;
    // Not owned. Set in init() and cleared in cleanup() before the program is closed.
    RecordingPresenter* presenter = nullptr;
    bool output = true;
    std::function<bool()> clockRunning;
};

class RecordingResultOpener final : public ResultScreenOpener
{
public:
    bool exists(ResultScreen) const override { return true; }
    void open(const ResultScreenRequest& request) override
    {
        // The analysis is copied so that it can be read after the call. A request without one adds
        // a default entry, so the list size still counts openings.
        analyses.append(request.analysis ? *request.analysis : ErrorAnalysisInput());
    }
    QList<ErrorAnalysisInput> analyses;
};

const QString noRecording = QStringLiteral(
    "La voz del dictado no sonará\r\rPor favor valide la ruta del audio \r"
    "en la configuración del centro");

// Leaves an empty file, which is enough because the player double never reads it. A failed QVERIFY
// returns from this helper only; the caller carries on, though the test is marked as failed.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

} // namespace

// The dictation screen driven as a student drives it, with a player double: lesson 1 of
// course 4 with exercises 1 "Casa" (recording "Sub\A.MP3", on disk as "sub/a.mp3") and
// 2 "casa" (recording missing).
class TestDictados : public QObject, protected ProgramFixture
{
    Q_OBJECT

    QString audio_;
    FakeClock clock_;
    // Refers to the fixture's pointer itself, not to the object behind it, so it follows whatever
    // messages_ holds.
    std::unique_ptr<RecordingPresenter>& presenter_ = messages_;
    PlayerDouble player_;
    // Declared after the clock and the player, whose addresses it is given, so it is destroyed
    // before them.
    std::unique_ptr<Dictados> d_;

    // The student, course, lesson and exercise must be set before Preparar(). The screen is shown
    // only if that succeeds, but it is returned either way.
    Dictados& open(int exercise = 1)
    {
        d_ = std::make_unique<Dictados>(nullptr, &clock_, &player_);
        d_->Alumno = 1;
        d_->Curso = 4;
        d_->Leccion = 1;
        d_->Ejercicio = exercise;
        if (d_->Preparar())
            d_->show();
        return *d_;
    }

    // The same button starts and stops, so a second call during a run ends it.
    void start() { d_->cmdIniciar->click(); }
    void type(const QString& keys) { QTest::keyClicks(d_->txtCopia, keys); }
    // Puts 30 seconds between the first keys and the last, which ends the run. For "Casa" it types
    // "Cas", advances the clock, then types "a".
    void typeAttempt(const QString& keys)
    {
        type(keys.left(keys.size() - 1));
        clock_.advanceSeconds(30);
        type(keys.right(1));
    }
    QString comment() const { return d_->lbComentario->text(); }
    // Recognises a run by the Spanish caption, so it cannot be used after switching the language.
    bool running() const { return d_->cmdIniciar->text() == QStringLiteral("Pa&rar"); }

private slots:
    void init()
    {
        openProgram();
        // The trailing slash is needed because file names are appended directly.
        audio_ = dir_.filePath(QStringLiteral("audio")) + QLatin1Char('/');
        touch(audio_ + QStringLiteral("sub/a.mp3"));
        execute(QStringLiteral("UPDATE CONFIG SET EJERCICIOS=1, COEFERROR=0, PENALIZA=1, BLOQUEO=0, "
                               "verdictat=0, ejer_ppm=0"));
        execute(QStringLiteral("INSERT INTO CURSOS (Curso, Nombre, tipo) VALUES (4, 'Dictados', 4)"));
        execute(QStringLiteral("INSERT INTO LECCIONES (Curso, codigo, Nombre) VALUES (4, 1, 'Primera')"));
        const char* insert = "INSERT INTO EJERCICIOS (Curso, Leccion, Ejercicio, Comentario, Texto, "
                             "tiempo, Velocidad, PPM, mp3) VALUES (4, 1, ?, ?, ?, '00:02:00', 0, 120, ?)";
        // The stored name has blanks around it, so finding the file also depends on trimming.
        execute(QString::fromLatin1(insert), {1, QStringLiteral("Casa"), QStringLiteral("Casa"), QStringLiteral(" Sub\\A.MP3 ")});
        execute(QString::fromLatin1(insert), {2, QStringLiteral("Minúsculas"), QStringLiteral("casa"), QStringLiteral("falta.mp3")});

        cRutaAudio = audio_;
        presenter_->fallbackAnswer = vbNo;
        // One player serves every test, so its log and its output flag are put back each time.
        player_.events.clear();
        player_.presenter = presenter_.get();
        player_.output = true;
        // The check on d_ matters because it is still null while the first screen is being
        // constructed.
        player_.clockRunning = [this] { return d_ && d_->Finestra_Resultats->Activar(); };
    }

    void cleanup()
    {
        // The screen goes first, while the player, the presenter and the open program still exist.
        // Its closing may still log events, which init() clears.
        d_.reset();
        player_.presenter = nullptr;
        closeProgram();
    }

    void theRecordingFile_data()
    {
        // The second column is the path expected relative to the audio folder; empty means that
        // the name is refused.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("found");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blank") << "   " << "";
        QTest::newRow("leaves through ..") << "..\\x.mp3" << "";
        // Ends at a file that exists inside the audio folder, but is refused because the second
        // ".." climbs above that folder on the way.
        QTest::newRow("leaves deeper") << "sub/../../audio/sub/a.mp3" << "";
        QTest::newRow("absolute") << "/etc/x" << "";
        QTest::newRow("drive") << "C:\\x.mp3" << "";
        QTest::newRow("any case, backslash") << "Sub\\A.MP3" << "sub/a.mp3";
        // Goes down one level and back up to the audio folder, never above it, so it is accepted.
        QTest::newRow("stays inside through ..") << "sub/../SUB/a.mp3" << "sub/a.mp3";
        QTest::newRow("a folder") << "sub" << "";
        QTest::newRow("missing") << "b.mp3" << "";
    }

    void theRecordingFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, found);
        const QString file = dictationAudioFile(audio_, name);
        // An empty result bypasses relativeFilePath(), so a refusal compares as an empty string.
        QCOMPARE(file.isEmpty() ? QString() : QDir(audio_).relativeFilePath(file), found);
    }

    void opensWithItsSettings()
    {
        Dictados& d = open();
        QCOMPARE(d.windowTitle(), QStringLiteral("Curso de dictados mecanográficos"));
        QCOMPARE(d.lbCurso->text(), QStringLiteral("DICTADOS MECANOGRÁFICOS"));
        QCOMPARE(comment(), QStringLiteral(" 1 - Casa"));
        QVERIFY(!d.teclat);
        QVERIFY(!d.lbTecla);
        QVERIFY(d.chSonido->isVisible());
        QVERIFY(d.txtMecanografia->isVisible());
        QVERIFY(!d.lbSinDictados->isVisible());
        // Opening the screen does not even send a stop; the player is first used when a run
        // starts.
        QVERIFY(player_.events.isEmpty());
    }

    void everyEndingStopsTheRecording()
    {
        Dictados& d = open();
        start();
        // A start first stops whatever was playing, then asks for an output before the clock runs,
        // and only then opens the file.
        QCOMPARE(player_.events, (QStringList{QStringLiteral("stop"), QStringLiteral("output asked, clock off"), QStringLiteral("open a.mp3 after 0")}));
        d.cmdImprimir->click();  // pause: it goes on
        d.cmdImprimir->click();
        QCOMPARE(player_.events.size(), 3);
        start();  // stop button
        QCOMPARE(player_.events.last(), QStringLiteral("stop"));

        player_.events.clear();
        start();
        typeAttempt(QStringLiteral("Casa"));  // the last key
        QCOMPARE(player_.events.last(), QStringLiteral("stop"));

        player_.events.clear();
        // Starting straight after a passed run would go on to exercise 2, whose recording is
        // missing.
        d.Botonera->cmdBotons[Botonera::Anterior]->click();
        start();
        type(QStringLiteral("C"));
        clock_.advanceSeconds(301);
        // The tick is called by hand, so the test need not wait for a real timer.
        d.Finestra_Resultats->xCronometro->Timer1_Timer();  // the time limit
        QVERIFY(!running());
        QCOMPARE(player_.events.last(), QStringLiteral("stop"));

        player_.events.clear();
        d.cmdSalir->click();
        QCOMPARE(player_.events, QStringList{QStringLiteral("stop")});
    }

    void aNavigatorMoveLeavesTheRecordingPlaying()
    {
        Dictados& d = open();
        start();
        player_.events.clear();
        d.Botonera->cmdBotons[Botonera::Siguiente]->click();
        QVERIFY(!running());
        QCOMPARE(comment(), QStringLiteral(" 2 - Minúsculas"));
        // The move ends the run without a stop; that is sent only when the screen closes.
        QVERIFY(player_.events.isEmpty());
        d.close();
        QCOMPARE(player_.events, QStringList{QStringLiteral("stop")});
    }

    void noSoundOutputIsSaidBeforeTheClockStarts()
    {
        player_.output = false;
        open();
        start();
        // No open follows: without an output the recording is not even tried.
        QCOMPARE(player_.events, (QStringList{QStringLiteral("stop"), QStringLiteral("output asked, clock off")}));
        QCOMPARE(presenter_->shown.size(), 1);
        QVERIFY(presenter_->shown[0].text.startsWith(QStringLiteral("Este ordenador no tiene ninguna salida de sonido")));
        QCOMPARE(presenter_->shown[0].style, vbExclamation);
        // The run goes on without sound, as without a recording.
        QVERIFY(running());
        QVERIFY(d_->Finestra_Resultats->Activar());
    }

    void aRecordingThatCannotBePlayedPausesTheRun()
    {
        idioma_->setIdioma(2);
        Dictados& d = open();
        start();
        type(QStringLiteral("Ca"));
        player_.fail();
        // The button still offers to stop, which shows that the run is paused and not ended.
        QCOMPARE(d.cmdIniciar->text(), idioma_->frmDictados()->BotonParar());
        QVERIFY(d.Finestra_Resultats->Pausa());
        QVERIFY(d.lbPausa->isVisible());
        QVERIFY(!d.txtCopia->isEnabled());
        QCOMPARE(d.cmdImprimir->text(), idioma_->frmDictados()->BotonReanudar());
        QCOMPARE(presenter_->shown.size(), 1);
        const QString text = presenter_->shown[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("The dictation's recording “")), qPrintable(text));
        QVERIFY(text.contains(QDir::toNativeSeparators(audio_ + QStringLiteral("sub/a.mp3"))));
        // Resumed as after a pause; a late report of the stopped recording says nothing.
        d.cmdImprimir->click();
        QVERIFY(!d.Finestra_Resultats->Pausa());
        // This click stops the run, so the failure reported next belongs to a recording no longer
        // in use.
        start();
        player_.fail();
        QCOMPARE(presenter_->shown.size(), 1);
    }

    // The access keys the screens are given: Alt+N starts ("I&niciar"), Alt+I reaches the
    // automatic line spacing ("&Interlineación automática").
    void accessKeysAsGiven()
    {
        Dictados& d = open();
        d.activateWindow();
        // Access keys are only resolved in the active window.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QCOMPARE(d.cmdIniciar->text(), QStringLiteral("I&niciar"));
        QCOMPARE(d.chInterlinado->text(), QStringLiteral("&Interlineación automática"));
        QTest::keyClick(d.windowHandle(), Qt::Key_I, Qt::AltModifier);
        QVERIFY(d.chInterlinado->hasFocus());
        QTest::keyClick(d.windowHandle(), Qt::Key_N, Qt::AltModifier);
        QTRY_VERIFY(running()); // an access key clicks after a short press
    }

    void aMissingRecordingIsSaidAtEveryStart()
    {
        open(2);
        start();
        QCOMPARE(presenter_->shown.size(), 1);
        QCOMPARE(presenter_->shown[0].text, noRecording);
        QCOMPARE(presenter_->shown[0].style, vbExclamation);
        QVERIFY(running());
        // Stops the run; the next click starts again, so three clicks make two starts and two
        // messages.
        start();
        start();
        QCOMPARE(presenter_->shown.size(), 2);
        QVERIFY(!player_.events.contains(QStringLiteral("open falta.mp3 after 0")));
    }

    void theRecordingFollowsTheOutcomeMessage()
    {
        // Both limits missed: the speed message, then the same exercise's recording.
        execute(QStringLiteral("UPDATE CONFIG SET ejer_ppm=1"));
        execute(QStringLiteral("UPDATE ALUMNOS SET err_dicta=5 WHERE CODIGO=1"));
        open();
        start();
        // At most 5 keystrokes in 30 seconds is 10 a minute, far below the 120 required, and the
        // "x" adds an error.
        typeAttempt(QStringLiteral("Cxsa"));
        player_.events.clear();
        // The outcome is not announced when the run ends but at this next start.
        start();
        QCOMPARE(presenter_->shown.size(), 1);
        QCOMPARE(presenter_->shown[0].text,
                 QStringLiteral("En el ejercicio realizado no se ha llegado a las pulsaciones "
                                "mínimas de 120 PPM\rDeberá repetir el ejercicio 1 - CASA"));
        // "after 1" proves that the message had been shown before the sound was opened.
        QCOMPARE(player_.events.last(), QStringLiteral("open a.mp3 after 1"));
    }

    void aPassedRunMovesToTheNextRecording()
    {
        touch(audio_ + QStringLiteral("c.mp3"));
        execute(QStringLiteral("UPDATE EJERCICIOS SET mp3='C.mp3' WHERE Curso=4 AND Ejercicio=2"));
        open();
        start();
        typeAttempt(QStringLiteral("Casa"));
        player_.events.clear();
        start();
        QCOMPARE(comment(), QStringLiteral(" 2 - Minúsculas"));
        // "after 0" shows that a passed run moves on without a message.
        QCOMPARE(player_.events, (QStringList{QStringLiteral("stop"), QStringLiteral("output asked, clock off"), QStringLiteral("open c.mp3 after 0")}));
    }

    void capsLockAfterARunDefersTheOutcome()
    {
        execute(QStringLiteral("UPDATE ALUMNOS SET err_dicta=5 WHERE CODIGO=1"));
        open();
        start();
        typeAttempt(QStringLiteral("Cxsa"));
        player_.events.clear();
        locks_.caps = true;
        start();
        QCOMPARE(presenter_->shown.size(), 1);
        QVERIFY(presenter_->shown[0].text.startsWith(QStringLiteral("El teclado está activado en mayusculas")));
        // The refused start leaves the player alone, without even a stop, and the outcome stays
        // pending.
        QVERIFY(player_.events.isEmpty());
        locks_.caps = false;
        start();
        QCOMPARE(presenter_->shown.size(), 2);
        QCOMPARE(presenter_->shown[1].text,
                 QStringLiteral("Se ha superado el máximo de coeficiente de error\r"
                                "Deberá repetir el ejercicio 1 - CASA"));
        QVERIFY(running());
        // Two messages precede the recording: the caps lock warning and then the outcome.
        QCOMPARE(player_.events.last(), QStringLiteral("open a.mp3 after 2"));
    }

    void aHiddenTextIgnoresCase_data()
    {
        QTest::addColumn<bool>("verdictat");
        QTest::addColumn<int>("exercise");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("keystrokes");
        QTest::addColumn<int>("errors");
        // A capital counts as one extra keystroke, so "casa" gives 4 and "Casa" gives 5, whatever
        // the exercise text has.
        QTest::newRow("hidden, small for capital") << true << 1 << "casa" << 4 << 0;
        QTest::newRow("hidden, capital for small") << true << 2 << "Casa" << 5 << 0;
        QTest::newRow("shown, small for capital") << false << 1 << "casa" << 4 << 1;
    }

    void aHiddenTextIgnoresCase()
    {
        QFETCH(bool, verdictat);
        QFETCH(int, exercise);
        QFETCH(QString, keys);
        execute(QStringLiteral("UPDATE CONFIG SET verdictat=?"), {verdictat ? 1 : 0});
        Dictados& d = open(exercise);
        QCOMPARE(d.txtMecanografia->isVisible(), !verdictat);
        QCOMPARE(d.lbSinDictados->isVisible(), verdictat);
        QCOMPARE(d.lbSinDictados->text(), QStringLiteral("SIN PRESENTACIÓN DE TEXTO"));
        start();
        typeAttempt(keys);
        QVERIFY(!running());
        const QVariantList r = row(QStringLiteral("SELECT PPM, Errores FROM EJER_ALUM WHERE Curso=4 AND Ejercicio=%1").arg(exercise));
        // An empty row would read as 0, which cannot match the expected 4 or 5.
        QTEST(r.value(0).toInt(), "keystrokes");
        QTEST(r.value(1).toInt(), "errors");
    }

    void theErrorAnalysisGetsTheCaptionsAsShown()
    {
        RecordingResultOpener opener;
        ResultScreenOpener::install(&opener);
        execute(QStringLiteral("UPDATE CONFIG SET verdictat=1"));
        Dictados& d = open();
        start();
        // With the text hidden the small "c" is accepted; the final "x" is wrong but still
        // completes the run.
        typeAttempt(QStringLiteral("casx"));
        d.cmdErrores->click();
        // Uninstalled before the comparisons, because a failing one returns at once and would
        // leave a pointer to the local opener installed.
        ResultScreenOpener::install(nullptr);
        QCOMPARE(opener.analyses.size(), 1);
        QCOMPARE(opener.analyses[0].lbCurso, QStringLiteral(" 4 - DICTADOS MECANOGRÁFICOS"));
        QCOMPARE(opener.analyses[0].lbEjercicio, QStringLiteral(" 1 - Casa"));
        QCOMPARE(opener.analyses[0].cEjercicio_1, QStringLiteral("Casa"));  // the hidden text too
    }

    void captionsInEnglish()
    {
        idioma_->setIdioma(2);
        Dictados& d = open();
        const CDictados* t = idioma_->frmDictados();
        QCOMPARE(d.windowTitle(), t->Caption());
        QCOMPARE(d.lbCurso->text(), t->Dictados());
        QCOMPARE(d.chSonido->text(), t->Sonido());
        QCOMPARE(d.Label2[1]->text(), t->UltimaTecla());
        // This caption stays in Spanish whatever the language.
        QCOMPARE(d.lbSinDictados->text(), QStringLiteral("SIN PRESENTACIÓN DE TEXTO"));
    }
};

// Supplies a main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestDictados)
#include "test_dictados.moc"
