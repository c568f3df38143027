#pragma once

#include "db/Recordset.h"
#include "exercise/ExerciseScreenSettings.h"
#include "exercise/PassRule.h"
#include "exercise/TimeLimitOwner.h"
#include "exercise/tDef.h"
#include "exercise/tError.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <map>
#include <memory>

class Botonera;
class Errors_Puls;
struct ErrorAnalysisInput;
enum class ResultScreen;
class Finestra_Resultats;
class KeystrokeScorer;
struct KeystrokeResult;
class MonotonicClock;
class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TypingBox;
class OnScreenKeyboard;
class txtMecanografia;
struct ExerciseResult;
struct ScoringOptions;

// The exercise screen of the courses: the student copies the model text of one exercise of a
// lesson into the typing box while the results panel times him and counts keystrokes and
// errors. A finished attempt is stored; whether it passed decides, at the next start, between
// the next exercise and a repeat of the same one. The screens of the four course types are this
// one run with their settings record (Aprendizaje, Alfanumerico, Velocidad, Dictados); the few
// things only one of them does go through the hooks below.
//
// Opening: set Alumno, Curso, Leccion, Ejercicio (and CursoAdicional for an additional
// course), then call Activar(), which returns when the student has closed the screen.
class ExerciseScreen : public QDialog, public TimeLimitOwner
{
    Q_OBJECT

public:
    // `clock` times the attempts (the system's steady clock when null).
    ExerciseScreen(const ExerciseScreenSettings& settings, QWidget* parent = nullptr,
                   MonotonicClock* clock = nullptr);
    ~ExerciseScreen() override;

    const ExerciseScreenSettings& settings() const { return m_settings; }

    int Curso = 0;       // afterwards the shown exercise's course
    int Leccion = 0;     // afterwards the shown exercise's lesson
    int Alumno = 0;      // student code under which results are stored
    int Ejercicio = 0;   // exercise shown first (0 or unknown: the lesson's first); afterwards the shown one
    QString CursoAdicional;

    // The start routine: reads the options and the lesson, shows the exercise and runs the
    // screen modally (not at all when Preparar refuses).
    void Activar();
    // Everything Activar does before showing the screen; false when the screen must not be
    // shown (the lesson or its exercises are missing, and that was said). Tests show it
    // themselves.
    bool Preparar();

    // Called by the results panel once the time limit has passed: the attempt stops and
    // nothing is stored.
    void Final_Cronometro() override;

    // The main window's refresh of its course list, run once the screen has closed through
    // cmdSalir and the event loop runs again (installed by the main window); a failure to read
    // is the main window's, never a reason to stay.
    static void setRefrescarCursos(std::function<void()> refresh);

    // The font the student's copy is typed in.
    static QFont copyFont();

    QLabel* lbCurso = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lbAlumno = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* lbLeccion = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* lbComentario = nullptr;
    ::txtMecanografia* txtMecanografia = nullptr;
    TypingBox* txtCopia = nullptr;
    ::Finestra_Resultats* Finestra_Resultats = nullptr;
    ::Botonera* Botonera = nullptr;
    OnScreenKeyboard* teclat = nullptr;  // learning and alphanumeric screens
    QLabel* lbTecla = nullptr;           // finger of the next key, with teclat
    QPushButton* cmdIniciar = nullptr;
    QPushButton* cmdImprimir = nullptr;
    QPushButton* cmdErrores = nullptr;
    QPushButton* cmdGraficos = nullptr;
    QPushButton* cmdValoracion = nullptr;
    QPushButton* cmdSalir = nullptr;
    QCheckBox* chInterlinado = nullptr;
    QCheckBox* chBloqueo = nullptr;
    QCheckBox* chSonido = nullptr;
    QCheckBox* chRitmo = nullptr;        // speed course only, hidden
    QLabel* Label4 = nullptr;            // speed course only, hidden
    QCheckBox* chResultados = nullptr;
    QCheckBox* chSeleccion = nullptr;
    QCheckBox* chAudio = nullptr;        // speed course only
    // Speed course: 0 advice, 1 "Última tecla pulsada"; learning: the one "Última tecla
    // pulsada" (objectName Label2) at 0; alphanumeric: 0 "CALCULADORA:", 1 the last key;
    // dictations: 1 the last key.
    std::map<int, QLabel*> Label2;
    QLabel* Label3 = nullptr;            // speed advice, or "Dedo a pulsar" over lbTecla
    QLabel* lbLletra = nullptr;
    QFrame* shPausa = nullptr;
    QLabel* lbPausa = nullptr;
    QLabel* Image1 = nullptr;

    // The totals of the last attempt, finished, stopped or out of time (for the error analysis).
    const std::array<tDef_Ma, 2>& Mans() const { return oMans; }
    const tDef_fila& Files() const { return oFiles; }
    const QList<tError>& Lletres() const { return oLletres; }

    // Opens a result screen of the attempt through the installed ResultScreenOpener.
    void openResultScreen(ResultScreen screen);

public slots:
    void cmdIniciar_Click();
    void cmdImprimir_Click();
    void cmdErrores_Click();
    void cmdGraficos_Click();
    void cmdValoracion_Click();
    void cmdSalir_Click();

protected:
    // Hooks of the screens that do a little more.
    // The start button was pressed (either branch), before anything else.
    virtual void startPressed() {}
    // A run is about to start: the last run is judged and the lock key is right.
    virtual void runStarting() {}
    // The stop branch of the start button ran: stop button, last key, time limit, or another
    // exercise shown by the navigator (`anotherExercise`).
    virtual void runStopped(bool anotherExercise) { Q_UNUSED(anotherExercise) }
    // The screen is ready to be shown (options read, the first exercise loaded).
    virtual void opening() {}
    // A key was judged during a run (the time limit had not ended it meanwhile).
    virtual void keyJudged(const KeystrokeResult& result) { Q_UNUSED(result) }
    // The screen is being left (exit button or close box).
    virtual void leaving() {}
    // Scoring options beyond the screen's check boxes.
    virtual void adjustScoring(ScoringOptions& options) const { Q_UNUSED(options) }

    // Pauses a running attempt as the pause button does; nothing when none runs or it is paused.
    void pauseRun();
    // An attempt runs (or is paused).
    bool runInProgress() const { return m_running; }

    // A column of the shown exercise's EJERCICIOS row (null when none is shown).
    QVariant exerciseField(const QString& column) const;

    // The layout's rows where a screen adds its own controls.
    QVBoxLayout* textColumn() const { return m_textColumn; }
    QGridLayout* sideArea() const { return m_sideArea; }

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls(MonotonicClock* clock);
    void Traduccio();
    void setCaption();
    void readOptions();
    bool openLesson();
    void Carregar_Exercici();
    void Estat_Botons(bool flag);
    void chSeleccion_Click();
    void startAttempt();
    void stopAttempt();
    bool startLockRefuses();
    void newErrorModel();
    bool resultCheck();
    bool Seguent_Exercici(bool& moved);
    void txtCopia_KeyDown(int& KeyCode, int Shift);
    void txtCopia_KeyPress(int& KeyAscii);
    void typeIntoBox(int code);
    void finishAttempt();
    void Calcular_Errors();
    bool Guardar_Resultats();
    ExerciseResult resultOfAttempt() const;
    void Omplir_Errores(ErrorAnalysisInput& errores) const;
    void passColoursToKeyboard();
    QString commentLine(int exercise, const QString& comment) const;
    QString captionIniciar() const;
    QString captionParar() const;
    QString captionPausa() const;
    QString captionReanudar() const;
    QString captionImprimir() const;
    QString translated(const QString& spanish, QString ExerciseScreenTexts::*member) const;

    const ExerciseScreenSettings& m_settings;
    std::unique_ptr<Errors_Puls> oErrors;
    std::array<tDef_Ma, 2> oMans{};
    tDef_fila oFiles;
    QList<tError> oLletres;
    Recordset rsExercicis;
    bool lSuperat = false;
    double nCoefMaxim = 0.0;
    bool lSeleccio = false;
    bool lPrimeraVegada = true;
    QString cTempsConfig;
    int nPenalitzacio = 0;
    bool lControlPPM = false;
    int nPPMMinim = 0;
    bool lVelocitatOK = false;
    std::array<QColor, 5> nColors;

    std::unique_ptr<KeystrokeScorer> m_scorer;
    bool m_running = false;        // an attempt runs (or is paused)
    bool m_resultPending = false;  // a stored attempt of the shown exercise awaits the result check
    bool m_hasExercise = false;    // the lesson has an exercise to show
    bool m_showingAnother = false; // the navigator moved while an attempt ran
    QString m_exerciseTime;        // the shown exercise's own time limit
    QVBoxLayout* m_textColumn = nullptr;
    QGridLayout* m_sideArea = nullptr;
};
