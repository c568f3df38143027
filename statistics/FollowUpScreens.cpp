/*
 * Opens follow-up screens by name, so a caller needs only a FollowUpRequest and not the screen
 * classes. A table maps each name to an opener that builds the screen, copies the request's values
 * into it, disables the buttons asked for and calls Activar. The table is shared by all callers
 * and starts with the screens listed here; install can replace, add or remove entries, and
 * restoreDefaults puts the starting set back.
 */
#include "statistics/FollowUpScreens.h"

#include "statistics/DatosGrafSegui.h"
#include "statistics/ErrLetras.h"
#include "statistics/EvolucionGraf.h"
#include "statistics/GrafCursos.h"
#include "statistics/GrafErrFilas.h"
#include "statistics/GrafErrLetras.h"
#include "statistics/GrafErrores.h"
#include "statistics/GrafLecciones.h"
#include "statistics/GrafPPMS.h"
#include "statistics/LisErrores.h"
#include "statistics/SeguiCursos.h"
#include "statistics/SeguiEjer.h"
#include "statistics/errFilas.h"

#include <QCheckBox>
#include <QHash>
#include <QPushButton>

// The first entry with the name wins. A missing name gives an invalid QVariant, whose toInt() is
// 0, so the openers below pass on 0 for any code the request leaves out.
QVariant FollowUpRequest::value(const QString& name) const
{
    for (const auto& v : values)
        if (v.first == name)
            return v.second;
    return QVariant();
}

namespace {

void disableButtons(QWidget& screen, const QStringList& names)
{
    // Buttons are looked up by object name anywhere below the screen; a name that matches no
    // button is skipped without notice.
    for (const QString& name : names)
        if (auto* button = screen.findChild<QPushButton*>(name))
            button->setEnabled(false);
}

// The evolution charts take their values in the caller's order; the menu also hands the
// caption and the compare box's value.
void openEvolucionGraf(const FollowUpRequest& request)
{
    // The screen is a local object here and in the other openers, so it is destroyed as soon as
    // Activar returns.
    EvolucionGraf screen(request.parent);
    // Entries are applied in the order given because setCurso and setLeccion act at once on the
    // lists: the course should come before the lesson that is to be selected in it. If a name is
    // repeated the last entry wins, unlike in value().
    for (const auto& [name, value] : request.values) {
        if (name == QLatin1String("Caption"))
            screen.setWindowTitle(value.toString());
        else if (name == QLatin1String("chComparar"))
            screen.chComparar->setChecked(value.toInt() != 0);
        else if (name == QLatin1String("Curso"))
            screen.setCurso(value.toInt());
        else if (name == QLatin1String("Leccion"))
            screen.setLeccion(value.toInt());
        else if (name == QLatin1String("Alumno"))
            screen.Alumno = value.toInt();
    }
    // This runs after the loop, so a ticked box prevails even when the values carried chComparar
    // as 0.
    if (request.tickedBoxes.contains(QStringLiteral("chComparar")))
        screen.chComparar->setChecked(true);
    disableButtons(screen, request.disabledButtons);
    screen.Activar();
}

void openGrafLecciones(const FollowUpRequest& request)
{
    GrafLecciones screen(request.parent);
    screen.Alumno = request.value(QStringLiteral("Alumno")).toInt();
    screen.Curso = request.value(QStringLiteral("Curso")).toInt();
    screen.Leccion = request.value(QStringLiteral("Leccion")).toInt();
    disableButtons(screen, request.disabledButtons);
    screen.Activar();
}

// The error screens of a lesson open on the student, course and lesson they are handed.
void openLessonErrors(LessonErrorsScreen& screen, const FollowUpRequest& request)
{
    // The codes are plain fields that must be filled before Activar, which is the last step.
    screen.Alumno = request.value(QStringLiteral("Alumno")).toInt();
    screen.Curso = request.value(QStringLiteral("Curso")).toInt();
    screen.Leccion = request.value(QStringLiteral("Leccion")).toInt();
    // Only this button name is honoured for these screens; other names in the request have no
    // effect.
    if (request.disabledButtons.contains(QStringLiteral("cmdGrafica")))
        screen.cmdGrafica->setEnabled(false);
    screen.Activar();
}

// Builds a new table on each call, so restoring the defaults does not depend on what was installed
// meanwhile. Keys are case sensitive: errFilas starts with a small letter, ErrLetras with a
// capital.
QHash<QString, FollowUpScreens::Opener> ownScreens()
{
    QHash<QString, FollowUpScreens::Opener> screens;
    screens.insert(QStringLiteral("LisErrores"), [](const FollowUpRequest& request) {
        LisErrores screen(request.parent);
        openLessonErrors(screen, request);
    });
    screens.insert(QStringLiteral("ErrLetras"), [](const FollowUpRequest& request) {
        ErrLetras screen(request.parent);
        openLessonErrors(screen, request);
    });
    screens.insert(QStringLiteral("errFilas"), [](const FollowUpRequest& request) {
        errFilas screen(request.parent);
        openLessonErrors(screen, request);
    });
    // This opener uses nothing from the request but the parent; values and button names are
    // ignored.
    screens.insert(QStringLiteral("SeguiEjer"), [](const FollowUpRequest& request) {
        SeguiEjer screen(request.parent);
        screen.Activar();
    });
    screens.insert(QStringLiteral("DatosGrafSegui"), [](const FollowUpRequest& request) {
        DatosGrafSegui screen(request.parent);
        screen.Curso = request.value(QStringLiteral("Curso")).toInt();
        screen.Alumno = request.value(QStringLiteral("Alumno")).toInt();
        if (request.disabledButtons.contains(QStringLiteral("cmdGrafica")))
            screen.cmdGrafica->setEnabled(false);
        screen.Activar();
    });
    screens.insert(QStringLiteral("SeguiCursos"), [](const FollowUpRequest& request) {
        SeguiCursos screen(request.parent);
        if (request.disabledButtons.contains(QStringLiteral("cmdGrafica")))
            screen.cmdGrafica->setEnabled(false);
        screen.Activar();
    });
    screens.insert(QStringLiteral("EvolucionGraf"), openEvolucionGraf);
    screens.insert(QStringLiteral("GrafLecciones"), openGrafLecciones);
    screens.insert(QStringLiteral("GrafErrores"), [](const FollowUpRequest& request) {
        GrafErrores screen(request.parent);
        // The student goes through a setter here and in GrafPPMS, while the other screens take it
        // as a plain field.
        screen.setAlumno(request.value(QStringLiteral("Alumno")).toInt());
        screen.Curso = request.value(QStringLiteral("Curso")).toInt();
        screen.Leccion = request.value(QStringLiteral("Leccion")).toInt();
        if (request.disabledButtons.contains(QStringLiteral("cmdDatos")))
            screen.cmdDatos->setEnabled(false);
        screen.Activar();
    });
    screens.insert(QStringLiteral("GrafPPMS"), [](const FollowUpRequest& request) {
        GrafPPMS screen(request.parent);
        screen.setAlumno(request.value(QStringLiteral("Alumno")).toInt());
        if (request.disabledButtons.contains(QStringLiteral("cmdDatos")))
            screen.cmdDatos->setEnabled(false);
        screen.Activar();
    });
    // The chart twins: a fresh screen per opening, so a course and lesson left unset start at
    // the student's own.
    auto lessonChart = [](LessonChartScreen& screen, const FollowUpRequest& request) {
        // Takes the screen by its base class, so one body serves both chart screens registered
        // below.
        screen.Alumno = request.value(QStringLiteral("Alumno")).toInt();
        screen.Curso = request.value(QStringLiteral("Curso")).toInt();
        screen.Leccion = request.value(QStringLiteral("Leccion")).toInt();
        if (request.disabledButtons.contains(QStringLiteral("cmdDatos")))
            screen.cmdDatos->setEnabled(false);
        screen.Activar();
    };
    // The helper is captured by value because the opener outlives this function; a reference to
    // the local lambda would dangle once the table is returned.
    screens.insert(QStringLiteral("GrafErrLetras"), [lessonChart](const FollowUpRequest& request) {
        GrafErrLetras screen(request.parent);
        lessonChart(screen, request);
    });
    screens.insert(QStringLiteral("GrafErrFilas"), [lessonChart](const FollowUpRequest& request) {
        GrafErrFilas screen(request.parent);
        lessonChart(screen, request);
    });
    screens.insert(QStringLiteral("GrafCursos"), [](const FollowUpRequest& request) {
        GrafCursos screen(request.parent);
        if (request.disabledButtons.contains(QStringLiteral("cmdDatos")))
            screen.cmdDatos->setEnabled(false);
        screen.Activar();
    });
    return screens;
}

QHash<QString, FollowUpScreens::Opener>& registry()
{
    // Built on first use and kept for the life of the program. It is returned by reference, so
    // changes made through install are seen by every later exists and open.
    static QHash<QString, FollowUpScreens::Opener> screens = ownScreens();
    return screens;
}

} // namespace

namespace FollowUpScreens {

bool exists(const QString& screen)
{
    return registry().contains(screen);
}

void open(const FollowUpRequest& request)
{
    // An unknown name yields a default, empty opener, and the request is then dropped silently;
    // callers that need to know can ask exists first. The opener is a copy, so it stays valid even
    // if the table changes while its screen is open.
    const Opener opener = registry().value(request.screen);
    if (opener)
        opener(request);
}

// An existing name is overwritten, built-in ones included. An empty opener removes the name, after
// which exists returns false for it until it is installed again or the defaults are restored.
void install(const QString& screen, Opener opener)
{
    if (opener)
        registry().insert(screen, std::move(opener));
    else
        registry().remove(screen);
}

void restoreDefaults()
{
    // Replaces the whole table, so added screens disappear and removed or replaced built-in ones
    // return.
    registry() = ownScreens();
}

} // namespace FollowUpScreens
