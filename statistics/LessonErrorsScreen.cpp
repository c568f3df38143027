#include "statistics/LessonErrorsScreen.h"

#include "core/ProgramState.h"
#include "statistics/CourseLessonSelector.h"
#include "statistics/FollowUpScreens.h"

#include <QHBoxLayout>
#include <QPushButton>

LessonErrorsScreen::LessonErrorsScreen(QWidget* parent, const QString& caption, const QString& gridName,
                                       const QString& chartScreen)
    : LessonFollowUpScreen(parent, caption, gridName), m_chartScreen(chartScreen)
{
    cmdImprimir = button(QStringLiteral("cmdImprimir"), QStringLiteral("&Imprimir"));
    cmdGrafica = button(QStringLiteral("cmdGrafica"), QStringLiteral("&Gráfica"));
    cmdGrafica->setEnabled(FollowUpScreens::exists(chartScreen));
    cmdSalir = button(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdImprimir);
    buttons->addWidget(cmdGrafica);
    buttons->addWidget(cmdSalir);
    layOutScreen(buttons);
    connect(cmdGrafica, &QPushButton::clicked, this, &LessonErrorsScreen::cmdGrafica_Click);
    // The chosen lesson is kept for whoever opened the screen.
    connect(m_selector, &CourseLessonSelector::lessonChosen, this, [this](int curso, int leccion) {
        Curso = curso;
        Leccion = leccion;
    });
}

void LessonErrorsScreen::Iniciar()
{
    Traduccio();
    startChoice(Curso, Leccion, Alumno);
}

void LessonErrorsScreen::cmdGrafica_Click()
{
    FollowUpRequest request;
    request.screen = m_chartScreen;
    request.values = {{QStringLiteral("Alumno"), nAlumnoActual},
                      {QStringLiteral("Curso"), m_selector->curso()},
                      {QStringLiteral("Leccion"), m_selector->leccion()}};
    request.disabledButtons = {QStringLiteral("cmdDatos")};
    request.parent = this;
    FollowUpScreens::open(request);
}
