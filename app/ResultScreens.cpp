/*
 * Answers the result requests of the exercise screens. The installer at the end registers one
 * dispatcher object and one chart callback. The dispatcher picks a function by the kind of screen
 * asked for; that function builds the analysis or valuation as a local object and fills it from
 * the request before showing or printing it. Charts take another path: they go to FollowUpScreens
 * as a screen name with a map of values.
 */
#include "app/ResultScreens.h"

#include "analysis/Errores.h"
#include "analysis/FollowUpChartOpener.h"
#include "analysis/Valoracion.h"
#include "exercise/ErrorAnalysisInput.h"
#include "exercise/ResultScreenOpener.h"
#include "statistics/FollowUpScreens.h"

#include <QLabel>

namespace {

// Shared by the shown and the printed analysis, so both get the same data. The order of mans
// matters: element 0 goes to the Esquerra setter and element 1 to the Dreta one.
void fillErrores(Errores& screen, const ErrorAnalysisInput& in)
{
    screen.nCurso = in.nCurso;
    screen.nLeccion = in.nLeccion;
    screen.nEjercicio = in.nEjercicio;
    screen.cEjercicio_1 = in.cEjercicio_1;
    screen.cEjercicio_2 = in.cEjercicio_2;
    screen.lbCurso->setText(in.lbCurso);
    screen.lbLeccion->setText(in.lbLeccion);
    screen.lbAlumno->setText(in.lbAlumno);
    screen.lbEjercicio->setText(in.lbEjercicio);
    screen.setHiHaErrors(in.HiHaErrors);
    screen.setErrMa_Esquerra(in.mans[0]);
    screen.setErrMa_Dreta(in.mans[1]);
    screen.setErrFila(in.files);
    screen.setErrLletres(in.lletres);
    screen.oResultats = in.oResultats;
}

void openErrores(const ResultScreenRequest& request)
{
    // The analysis is optional in a request. Without it nothing opens, and the caller gets no sign
    // of this because open() returns nothing.
    if (!request.analysis)
        return;
    Errores screen(request.parent);
    fillErrores(screen, *request.analysis);
    screen.Mostrar();
}

// Prints the analysis of the attempt without showing the screen.
void printErrores(const ResultScreenRequest& request)
{
    if (!request.analysis)
        return;
    Errores screen(request.parent);
    fillErrores(screen, *request.analysis);
    screen.Imprimir();
}

void openValoracion(const ResultScreenRequest& request)
{
    Valoracion screen(request.parent);
    screen.setCurso(request.curso);
    screen.setLeccion(request.leccion);
    screen.setAlumno(request.alumno);
    screen.Activar();
}

// Used both to ask whether the charts exist and to open them, so the two answers concern the same
// screen.
const QString EvolutionCharts = QStringLiteral("EvolucionGraf");

// The lesson's evolution charts of the screen's course, lesson and student.
void openGraficos(const ResultScreenRequest& request)
{
    FollowUpRequest chart;
    chart.screen = EvolutionCharts;
    chart.values = {{QStringLiteral("Curso"), request.curso},
                    {QStringLiteral("Leccion"), request.leccion},
                    {QStringLiteral("Alumno"), request.alumno}};
    chart.parent = request.parent;
    FollowUpScreens::open(chart);
}

// The valuation's chart buttons open follow-up screens with its student, course and lesson.
void openValuationChart(const FollowUpChartRequest& request)
{
    FollowUpRequest chart;
    // Unlike openGraficos(), the screen name comes from the request, so one callback serves
    // whichever chart was asked for.
    chart.screen = request.screen;
    chart.values = {{QStringLiteral("Curso"), request.curso},
                    {QStringLiteral("Leccion"), request.leccion},
                    {QStringLiteral("Alumno"), request.alumno}};
    chart.parent = request.parent;
    FollowUpScreens::open(chart);
}

class ProgramResultScreens final : public ResultScreenOpener
{
public:
    bool exists(ResultScreen screen) const override
    {
        // Whether the charts are available is left to FollowUpScreens; the other kinds are built
        // here. A new kind needs an entry both here and in the switch of open().
        if (screen == ResultScreen::Graficos)
            return FollowUpScreens::exists(EvolutionCharts);
        return screen == ResultScreen::Errores || screen == ResultScreen::Valoracion
               || screen == ResultScreen::ImprimirErrores;
    }

    void open(const ResultScreenRequest& request) override
    {
        switch (request.screen) {
        case ResultScreen::Errores:
            openErrores(request);
            break;
        case ResultScreen::Valoracion:
            openValoracion(request);
            break;
        case ResultScreen::Graficos:
            openGraficos(request);
            break;
        case ResultScreen::ImprimirErrores:
            printErrores(request);
            break;
        default:
            break;
        }
    }
};

} // namespace

void installProgramResultScreens()
{
    // Static because install() receives its address: the object has to outlive this call. A second
    // call installs the same object again.
    static ProgramResultScreens opener;
    ResultScreenOpener::install(&opener);
    FollowUpChartOpener::install(&FollowUpScreens::exists, &openValuationChart);
}
