#pragma once

#include "db/Recordset.h"
#include "exercise/PassRule.h"
#include "exercise/TimeLimitOwner.h"
#include "exercise/tDef.h"
#include "exercise/tError.h"

#include <QDialog>
#include <QList>
#include <QString>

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
class MonotonicClock;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class TypingBox;
class txtMecanografia;
struct SpeedCourseResult;

// The speed-course screen: the student copies the model text of one exercise of a lesson into
// the typing box while the results panel times him and counts keystrokes and errors. A finished
// attempt is stored; whether it passed decides, at the next start, between the next exercise
// and a repeat of the same one.
//
// Opening: set Alumno, Curso, Leccion, Ejercicio (and CursoAdicional for an additional
// course), then call Activar(), which returns when the student has closed the screen.
class Velocidad : public QDialog, public TimeLimitOwner
{
    Q_OBJECT

public:
    // `clock` times the attempts (the system's steady clock when null).
    explicit Velocidad(QWidget* parent = nullptr, MonotonicClock* clock = nullptr);
    ~Velocidad() override;

    int Curso = 0;       // afterwards the shown exercise's course
    int Leccion = 0;     // afterwards the shown exercise's lesson
    int Alumno = 0;      // student code under which results are stored
    int Ejercicio = 0;   // exercise shown first (0 or unknown: the lesson's first); afterwards the shown one
    QString CursoAdicional;

    // The start routine: reads the options and the lesson, shows the exercise and runs the
    // screen modally.
    void Activar();
    // Everything Activar does before showing the screen (tests show it themselves).
    void Preparar();

    // Called by the results panel once the time limit has passed: the attempt stops and
    // nothing is stored.
    void Final_Cronometro() override;

    // The main window's refresh of its course list, run when the screen closes through
    // cmdSalir (installed by the main window).
    static void setRefrescarCursos(std::function<void()> refresh);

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
    QPushButton* cmdIniciar = nullptr;
    QPushButton* cmdImprimir = nullptr;
    QPushButton* cmdErrores = nullptr;
    QPushButton* cmdGraficos = nullptr;
    QPushButton* cmdValoracion = nullptr;
    QPushButton* cmdSalir = nullptr;
    QCheckBox* chInterlinado = nullptr;
    QCheckBox* chBloqueo = nullptr;
    QCheckBox* chSonido = nullptr;
    QCheckBox* chRitmo = nullptr;
    QLabel* Label4 = nullptr;
    QCheckBox* chResultados = nullptr;
    QCheckBox* chSeleccion = nullptr;
    QCheckBox* chAudio = nullptr;
    std::map<int, QLabel*> Label2;   // 0 advice, 1 "Última tecla pulsada"
    QLabel* Label3 = nullptr;
    QLabel* lbLletra = nullptr;
    QFrame* shPausa = nullptr;
    QLabel* lbPausa = nullptr;
    QLabel* Image1 = nullptr;

    // The totals of the last attempt that reached the end of its text (for the error analysis).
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
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls(MonotonicClock* clock);
    void Traduccio();
    void readOptions();
    void openLesson();
    void Mostrar_Exercici();
    void Botons_Resultats(bool flag);
    void chSeleccion_Click();
    void startAttempt();
    void stopAttempt();
    bool resultCheck();
    bool Seguent_Exercici(bool& moved);
    void txtCopia_KeyDown(int& KeyCode, int Shift);
    void txtCopia_KeyPress(int& KeyAscii);
    void typeIntoBox(int code);
    void finishAttempt();
    void Calcular_Errors();
    bool Guardar_Resultats();
    SpeedCourseResult resultOfAttempt() const;
    void Omplir_Errores(ErrorAnalysisInput& errores) const;
    QString captionIniciar() const;
    QString captionParar() const;
    QString captionPausa() const;
    QString captionReanudar() const;
    QString captionImprimir() const;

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

    std::unique_ptr<KeystrokeScorer> m_scorer;
    bool m_running = false;        // an attempt runs (or is paused)
    bool m_resultPending = false;  // a stored attempt of the shown exercise awaits the result check
    bool m_hasExercise = false;    // the lesson has an exercise to show
    QString m_exerciseTime;        // the shown exercise's own time limit
};
