#pragma once

#include "exercise/tDef.h"
#include "exercise/tError.h"

#include <QList>
#include <QString>

#include <array>

class Errors_Puls;
class Finestra_Resultats;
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
    QWidget* parent = nullptr;

    // What the error analysis and its printout show, read from the exercise screen at the
    // call: the captions of its course, lesson, student and exercise lines, the model and the
    // typed text (trimmed), the error totals of the last stored run and the letters of the
    // current one, and the screen's results panel (valid while the opened screen runs).
    QString cursoCaption;
    QString leccionCaption;
    QString alumnoCaption;
    QString ejercicioCaption;
    QString modelText;
    QString typedText;
    bool hiHaErrors = false;
    std::array<tDef_Ma, 2> mans{};
    tDef_fila files;
    QList<tError> lletres;
    const Finestra_Resultats* resultats = nullptr;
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
