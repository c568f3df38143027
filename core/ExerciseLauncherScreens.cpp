/*
 * Supplies the opener that turns a request into a real screen. Only the speed course, type 3, has
 * one here; other types get a notice in the user's language.
 */
#include "core/ExerciseLauncher.h"

#include "core/ProgramState.h"
#include "exercise/Velocidad.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"

#include <QApplication>

#include <array>

namespace {

// Exercise screens not built into this version yet are refused with a plain notice in the
// user's language instead of opening nothing silently.
QString screenNotAvailable()
{
    static const std::array<const char*, 3> texts{
        "Esta pantalla de ejercicios todavía no está disponible en esta versión.",
        "Aquesta pantalla d'exercicis encara no està disponible en aquesta versió.",
        "This exercise screen is not available in this version yet.",
    };
    // Without a language object, or with a number outside 0 to 2, the first text, the Spanish one,
    // is used.
    const int language = oIdioma ? oIdioma->Idioma() : 0;
    return QString::fromUtf8(texts.at(language >= 0 && language < 3 ? language : 0));
}

class ProgramOpener final : public ExerciseScreenOpener
{
public:
    void open(const ExerciseRequest& request) override
    {
        if (request.courseType != 3) {
            MsgBox(screenNotAvailable(), vbExclamation, cTituloVersion);
            return;
        }
        // The screen lives on the stack for this one request; its members are filled in before
        // Activar, which works with them.
        Velocidad screen(QApplication::activeWindow());
        screen.CursoAdicional = request.cursoAdicional;
        screen.Alumno = request.alumno;
        screen.Curso = request.curso;
        screen.Leccion = request.leccion;
        screen.Ejercicio = request.ejercicio;
        screen.Activar();
    }
};

} // namespace

ExerciseScreenOpener& programExerciseScreenOpener()
{
    // Lives until the program ends, so its address can be installed without an owner.
    static ProgramOpener opener;
    return opener;
}
