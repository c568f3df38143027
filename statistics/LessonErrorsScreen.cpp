/*
 * Holds the opening choice of an error screen and opens its chart. The public fields feed
 * opening() when the base class starts and afterwards follow the selector, so showing the same
 * screen again reopens it on the last lesson chosen. The chart is asked for by screen name, with
 * the course and lesson chosen at that moment.
 */
#include "statistics/LessonErrorsScreen.h"

#include "core/ProgramState.h"
#include "statistics/CourseLessonSelector.h"
#include "statistics/FollowUpScreens.h"

#include <QPushButton>

LessonErrorsScreen::LessonErrorsScreen(QWidget* parent, const QString& caption, const QString& gridName,
                                       const QString& chartScreen)
    : LessonFollowUpScreen(parent, caption, gridName,
                           {{},
                            {QStringLiteral("cmdImprimir"), QStringLiteral("&Imprimir")},
                            {QStringLiteral("cmdGrafica"), QStringLiteral("&Gráfica")},
                            {QStringLiteral("cmdSalir"), QStringLiteral("&Salir")}}),
      m_chartScreen(chartScreen)
{
    cmdGrafica->setEnabled(FollowUpScreens::exists(chartScreen));
    connect(cmdGrafica, &QPushButton::clicked, this, &LessonErrorsScreen::cmdGrafica_Click);
    // The chosen lesson is kept for whoever opened the screen.
    connect(selector(), &CourseLessonSelector::lessonChosen, this, [this](int curso, int leccion) {
        // The base constructor connected its fill first and Qt runs slots in connection order, so
        // fillGrid runs before these fields change; it must use its parameters, as the fields
        // still hold the previous choice.
        Curso = curso;
        Leccion = leccion;
    });
}

LessonFollowUpScreen::Opening LessonErrorsScreen::opening() const
{
    return {Curso, Leccion, Alumno};
}

void LessonErrorsScreen::cmdGrafica_Click()
{
    FollowUpRequest request;
    request.screen = m_chartScreen;
    request.values = {{QStringLiteral("Alumno"), nAlumnoActual},
                      {QStringLiteral("Curso"), curso()},
                      {QStringLiteral("Leccion"), leccion()}};
    request.disabledButtons = {QStringLiteral("cmdDatos")};
    request.parent = this;
    FollowUpScreens::open(request);
}
