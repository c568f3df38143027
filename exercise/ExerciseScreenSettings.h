#pragma once

#include <QString>

class CIdioma;

// The captions of an exercise screen in the current language (from its text object); a
// member the text object lacks stays empty.
struct ExerciseScreenTexts
{
    QString Caption, Curso, Alumno, Leccion, Comentario, UltimaTecla, InterlineacionAuto, Bloqueo,
        SeleccionEjercicios, PresentarResultados, BotonErrores, BotonGraficos, BotonValoracion,
        BotonIniciar, BotonParar, BotonPausa, BotonReanudar, Sonido, NoQuiera, NoSePreocupe;
};

// What a lesson without a LECCIONES row or without exercises does to the screen.
enum class MissingLessonRule {
    IdleScreen,        // shown, with nothing to start
    RefuseWithMessage, // messages 78 / 79 and the screen is not shown
};

// The lock key tested when a run is started.
enum class StartLockRule {
    CapsLockFirst,        // Caps Lock before anything else (the system's state)
    CapsLockAfterJudging, // Caps Lock once the last run was judged (the keyboard's lamp)
    NumLockAfterJudging,  // Num Lock once the last run was judged (the keyboard's lamp)
};

enum class OnScreenKeyboardRule {
    None,
    ColouredAtOpening, // normal keyboard; the finger colours reach the keys at opening
    KeypadColouredAtStart, // numeric keypad; the colours reach the highlight at every start
};

// How the exercise line reads: "3-comment" or " 3 - comment".
enum class CommentForm { Compact, Spaced };

// The exercise line handed to the error analysis.
enum class AnalysisExerciseLine {
    NumberThenComment, // " 3 - " and the comment line
    CommentLine,       // the comment line as shown
};

// One exercise screen's settings: the four exercise screens are one screen (ExerciseScreen)
// run with one of these records.
struct ExerciseScreenSettings
{
    int courseType = 0;            // whose error limits apply; the screen's course type
    const char* objectName = "";
    QString caption;               // Spanish window caption, the title of its messages
    QString courseLabel;           // Spanish lbCurso
    bool captionsAtOpening = false; // caption and Traduccio in Activar (else when built)
    bool upperCaseStudent = false;
    bool convertModelText = false; // the model text is converted for the keyboard layout
    MissingLessonRule missingLesson = MissingLessonRule::RefuseWithMessage;
    StartLockRule startLock = StartLockRule::CapsLockFirst;
    OnScreenKeyboardRule keyboard = OnScreenKeyboardRule::None;
    bool minimumSpeed = false;     // EJER_PPM: the exercise's PPM is a minimum gross speed
    CommentForm comment = CommentForm::Spaced;
    AnalysisExerciseLine analysisExerciseLine = AnalysisExerciseLine::CommentLine;
    bool speedAdvice = false;      // the speed course's advice, rhythm and audio options
    bool singleLastKeyCaption = false; // one Label2 (else the array Label2_0, Label2_1)
    bool soundShown = false;       // chSonido visible (else it only carries the centre's setting)
    ExerciseScreenTexts (*texts)(const CIdioma&) = nullptr;
};

const ExerciseScreenSettings& aprendizajeSettings();
const ExerciseScreenSettings& alfanumericoSettings();
const ExerciseScreenSettings& velocidadSettings();
const ExerciseScreenSettings& dictadosSettings();
