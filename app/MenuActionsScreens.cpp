#include "app/MenuActionsScreens.h"

#include "administration/Alumnos.h"
#include "administration/Configuracion.h"
#include "analysis/Valoracion.h"
#include "analysis/optimizares.h"
#include "app/AboutBox.h"
#include "app/AdviceWindow.h"
#include "app/TutorialLauncher.h"
#include "exercise/Lecciones.h"

#include <QPointer>
#include <QWidget>

namespace {

QVariant property(const ScreenRequest& request, const QString& name)
{
    for (const auto& p : request.properties)
        if (p.first == name)
            return p.second;
    return QVariant();
}

} // namespace

ProgramScreens::ProgramScreens(QWidget* window, std::function<void()> openWeb, std::function<void()> leaveProgram)
{
    QPointer<QWidget> parent(window);
    screens_.insert(QStringLiteral("AcercaDe"), [parent, openWeb](const ScreenRequest&) {
        AcercaDe box(openWeb, parent);
        box.exec();
    });
    screens_.insert(QStringLiteral("Conflictos"), [parent](const ScreenRequest&) {
        Conflictos advice(parent);
        advice.exec();
    });
    screens_.insert(QStringLiteral("Tutorial"), [](const ScreenRequest&) { Tutorial().Activar(); });
    screens_.insert(QStringLiteral("Lecciones"), [parent](const ScreenRequest& request) {
        Lecciones chooser(parent);
        chooser.setCurso(property(request, QStringLiteral("Curso")).toInt());
        chooser.Activar();
    });
    screens_.insert(QStringLiteral("Configuracion"), [parent, leaveProgram](const ScreenRequest&) {
        Configuracion settings(parent);
        if (settings.Activar() == SettingsScreen::LeaveProgram && leaveProgram)
            leaveProgram();
    });
    screens_.insert(QStringLiteral("Alumnos"), [parent](const ScreenRequest&) {
        Alumnos students(parent);
        students.Activar();
    });
    screens_.insert(QStringLiteral("Valoracion"), [parent](const ScreenRequest& request) {
        Valoracion valuation(parent);
        for (const auto& [name, value] : request.properties) {
            if (name == QLatin1String("Curso"))
                valuation.setCurso(value.toInt());
            else if (name == QLatin1String("Leccion"))
                valuation.setLeccion(value.toInt());
            else if (name == QLatin1String("Alumno"))
                valuation.setAlumno(value.toInt());
        }
        valuation.Activar();
    });
    screens_.insert(QStringLiteral("optimizares"), [parent](const ScreenRequest&) {
        optimizares practice(parent);
        practice.Activar();
    });
}

bool ProgramScreens::exists(const QString& screen) const
{
    return screens_.contains(screen);
}

void ProgramScreens::open(const ScreenRequest& request)
{
    const auto opener = screens_.value(request.screen);
    if (opener)
        opener(request);
}
