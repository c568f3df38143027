#include "app/ExerciseLauncherScreens.h"

#include "core/ExerciseLauncher.h"

#include "core/ProgramState.h"
#include "exercise/Velocidad.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"

#include <QApplication>

#include <array>

namespace {

class ProgramOpener final : public ExerciseScreenOpener
{
public:
    void open(const ExerciseRequest& request) override
    {
        if (request.courseType != 3) {
            MsgBox(exerciseScreenNotAvailable(), vbExclamation, cTituloVersion);
            return;
        }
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

void installProgramExerciseScreens()
{
    static ProgramOpener opener;
    ExerciseScreenOpener::installProgramOpener(&opener);
}
