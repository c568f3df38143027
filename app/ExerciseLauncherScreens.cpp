/*
 * Maps an exercise request to the screen of its course type, fills that screen with the request's
 * student, course, lesson and exercise, and starts it. installProgramExerciseScreens registers one
 * shared opener, after which requests reach open through the ExerciseScreenOpener interface.
 */
#include "app/ExerciseLauncherScreens.h"

#include "core/ExerciseLauncher.h"

#include "core/ProgramState.h"
#include "exercise/Alfanumerico.h"
#include "exercise/Aprendizaje.h"
#include "exercise/Dictados.h"
#include "exercise/Velocidad.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"

#include <QApplication>

#include <array>
#include <memory>

namespace {

class ProgramOpener final : public ExerciseScreenOpener
{
public:
    void open(const ExerciseRequest& request) override
    {
        std::unique_ptr<ExerciseScreen> screen = screenOfType(request.courseType);
        if (!screen)
            return;  // no course has another type
        screen->CursoAdicional = request.cursoAdicional;
        screen->Alumno = request.alumno;
        screen->Curso = request.curso;
        screen->Leccion = request.leccion;
        screen->Ejercicio = request.ejercicio;
        // Comes last, once the fields are filled. The screen is destroyed when open returns, so it
        // lives no longer than this call.
        screen->Activar();
    }

private:
    static std::unique_ptr<ExerciseScreen> screenOfType(int courseType)
    {
        QWidget* parent = QApplication::activeWindow();
        switch (courseType) {
        case 1: return std::make_unique<Aprendizaje>(parent);
        case 2: return std::make_unique<Alfanumerico>(parent);
        case 3: return std::make_unique<Velocidad>(parent);
        case 4: return std::make_unique<Dictados>(parent);
        default: return nullptr;
        }
    }
};

} // namespace

void installProgramExerciseScreens()
{
    // Static, because just its address is handed over and must stay valid after this function
    // ends.
    static ProgramOpener opener;
    ExerciseScreenOpener::installProgramOpener(&opener);
}
