#pragma once

struct ErrorAnalysisInput;
class Errors_Puls;
class QWidget;

// The screens an exercise screen opens on its result: the error analysis, the speed chart of
// the lesson and the lesson valuation. They live in folders above this one (analysis/,
// statistics/), so an exercise screen reaches them only through this interface, which the
// program's shell (app/) installs. With nothing installed, or for a screen the installed opener
// does not know, the exercise screen hides the button.
enum class ResultScreen { Errores, Graficos, Valoracion, ImprimirErrores };

struct ResultScreenRequest
{
    ResultScreen screen = ResultScreen::Errores;
    int alumno = 0;
    int curso = 0;
    int leccion = 0;
    int ejercicio = 0;
    // The error records of the attempt just made (nullptr when there is none); owned by the
    // exercise screen and valid while the opened screen runs.
    const Errors_Puls* errors = nullptr;
    // The last attempt, stored or not, as the error analysis shows it (nullptr when the screen
    // hands none); valid while the opened screen runs.
    const ErrorAnalysisInput* analysis = nullptr;
    QWidget* parent = nullptr;
};

class ResultScreenOpener
{
public:
    virtual ~ResultScreenOpener();
    virtual bool exists(ResultScreen screen) const = 0;
    // Opens the screen modally and returns once it is closed.
    virtual void open(const ResultScreenRequest& request) = 0;

    // The installed opener, or nullptr when none is.
    static ResultScreenOpener* current();
    // Installs `opener` (not owned; nullptr removes it).
    static void install(ResultScreenOpener* opener);
    // True when an opener is installed and knows `screen`.
    static bool available(ResultScreen screen);
};
