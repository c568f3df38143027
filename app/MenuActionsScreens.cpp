#include "app/MenuActionsScreens.h"

#include "administration/Alumnos.h"
#include "administration/Clases.h"
#include "administration/Configuracion.h"
#include "app/AboutBox.h"
#include "app/AdviceWindow.h"
#include "app/TutorialLauncher.h"
#include "exercise/Lecciones.h"
#include "maintenance/CopiaSeg.h"
#include "maintenance/Cursos.h"
#include "maintenance/EJERCICI.h"
#include "maintenance/Leccion.h"
#include "maintenance/RecuperarCopia.h"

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
    screens_.insert(QStringLiteral("Clases"), [parent](const ScreenRequest&) {
        Clases classes(parent);
        classes.Activar();
    });
    screens_.insert(QStringLiteral("Cursos"), [parent](const ScreenRequest&) {
        Cursos courses(parent);
        courses.Activar();
    });
    screens_.insert(QStringLiteral("Leccion"), [parent](const ScreenRequest& request) {
        Leccion lessons(parent);
        lessons.Curso = property(request, QStringLiteral("Curso")).toInt();
        lessons.Activar();
    });
    screens_.insert(QStringLiteral("EJERCICI"), [parent](const ScreenRequest& request) {
        EJERCICI exercises(parent);
        exercises.Curso = property(request, QStringLiteral("Curso")).toInt();
        exercises.Leccion = property(request, QStringLiteral("Leccion")).toInt();
        exercises.Activar();
    });
    screens_.insert(QStringLiteral("CopiaSeg"), [parent](const ScreenRequest&) {
        CopiaSeg backup(parent);
        backup.Activar();
    });
    screens_.insert(QStringLiteral("RecuperarCopia"), [parent](const ScreenRequest&) {
        RecuperarCopia restore(parent);
        restore.Activar();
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
