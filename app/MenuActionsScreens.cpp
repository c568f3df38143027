/*
 * Maps screen names to functions that build and run the matching window. The constructor fills the
 * table once; open() looks up the requested name and calls the function stored there, while
 * exists() and names() answer from the same table, so what is reported as present is what can be
 * opened. An entry typically creates its window as a local object, copies values from the request
 * into it, runs it and lets it be destroyed on return. A few entries also tie a window to the main
 * program through callbacks given to the constructor.
 */
#include "app/MenuActionsScreens.h"

#include "administration/Alumnos.h"
#include "administration/Clases.h"
#include "administration/Configuracion.h"
#include "administration/EnvMensa.h"
#include "administration/ExportDatos.h"
#include "administration/Importar.h"
#include "administration/ObtMensa.h"
#include "admintests/Albaran.h"
#include "admintests/BaseDatos.h"
#include "admintests/PruebasControl.h"
#include "admintests/PruebasNumericas.h"
#include "admintests/TestResultChart.h"
#include "admintests/TestResultListing.h"
#include "analysis/Valoracion.h"
#include "analysis/optimizares.h"
#include "app/AboutBox.h"
#include "app/AdviceWindow.h"
#include "app/TutorialLauncher.h"
#include "exercise/EditText.h"
#include "exercise/Lecciones.h"
#include "maintenance/Actualizar.h"
#include "maintenance/BorrarPAdmin.h"
#include "maintenance/CopiaSeg.h"
#include "maintenance/Cursos.h"
#include "maintenance/EJERCICI.h"
#include "maintenance/Importa50.h"
#include "maintenance/Leccion.h"
#include "maintenance/NuevoCurso.h"
#include "maintenance/Optimizacion.h"
#include "maintenance/RecuperarCopia.h"
#include "reports/LisAlumnos.h"
#include "reports/LisCursos.h"
#include "reports/LisEjercicios.h"
#include "reports/LisLecciones.h"
#include "reports/LisRankingPPM.h"
#include "reports/Lisclases.h"
#include "statistics/FollowUpScreens.h"

#include <QPointer>
#include <QWidget>

namespace {

// Searches the list from the front, so the first of two equal names wins. A name that is not there
// gives an invalid QVariant, which the callers turn into 0 with toInt() or false with toBool(): a
// request without Curso sets course 0.
QVariant property(const ScreenRequest& request, const QString& name)
{
    for (const auto& p : request.properties)
        if (p.first == name)
            return p.second;
    return QVariant();
}

} // namespace

// Only registers the entries; no window is created until open() runs one. The callbacks are
// captured by value because the parameters are gone when the constructor returns, long before an
// entry is used. A key must be unique: inserting the same name again replaces the earlier entry.
ProgramScreens::ProgramScreens(QWidget* window, std::function<void()> openWeb, std::function<void()> leaveProgram,
                               std::function<void()> hideMailIcons, std::function<void()> afterNewSchoolYear,
                               std::function<void()> endSession)
{
    // The entries keep this guarded pointer instead of the raw one. If the main window is
    // destroyed first, it reads as null and a screen opened afterwards gets no parent, not a
    // dangling one.
    QPointer<QWidget> parent(window);
    screens_.insert(QStringLiteral("AcercaDe"), [parent, openWeb](const ScreenRequest&) {
        // A local object is enough because exec() returns only after the box has closed. An entry
        // written this way needs a call that blocks; with one that returned at once, the window
        // would be destroyed as soon as it appeared.
        AcercaDe box(openWeb, parent);
        box.exec();
    });
    screens_.insert(QStringLiteral("Conflictos"), [parent](const ScreenRequest&) {
        Conflictos advice(parent);
        advice.exec();
    });
    // The temporary lives until the end of the full statement, so it outlasts the Activar call.
    screens_.insert(QStringLiteral("Tutorial"), [](const ScreenRequest&) { Tutorial().Activar(); });
    screens_.insert(QStringLiteral("EditText"), [parent](const ScreenRequest&) {
        EditText editor(parent);
        editor.Activar();
    });
    screens_.insert(QStringLiteral("Lecciones"), [parent](const ScreenRequest& request) {
        Lecciones chooser(parent);
        chooser.setCurso(property(request, QStringLiteral("Curso")).toInt());
        chooser.Activar();
    });
    screens_.insert(QStringLiteral("Configuracion"), [parent, leaveProgram](const ScreenRequest&) {
        Configuracion settings(parent);
        // The result is known only once the settings screen has finished. The callback then runs
        // while the settings object still exists, since that is destroyed when the entry returns.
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
        // Both values have to be in place before Activar; either one missing from the request
        // becomes 0.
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
    screens_.insert(QStringLiteral("Importa50"), [parent](const ScreenRequest&) {
        Importa50 import(parent);
        import.Activar(true);
    });
    screens_.insert(QStringLiteral("Lisclases"), [parent](const ScreenRequest&) {
        Lisclases listing(parent);
        listing.Activar();
    });
    screens_.insert(QStringLiteral("LisCursos"), [parent](const ScreenRequest&) {
        LisCursos listing(parent);
        listing.Activar();
    });
    screens_.insert(QStringLiteral("LisLecciones"), [parent](const ScreenRequest&) {
        LisLecciones listing(parent);
        listing.Activar();
    });
    screens_.insert(QStringLiteral("LisEjercicios"), [parent](const ScreenRequest&) {
        LisEjercicios listing(parent);
        listing.Activar();
    });
    screens_.insert(QStringLiteral("LisAlumnos"), [parent](const ScreenRequest&) {
        LisAlumnos listing(parent);
        listing.Activar();
    });
    screens_.insert(QStringLiteral("LisRankingPPM"), [parent](const ScreenRequest&) {
        LisRankingPPM listing(parent);
        listing.Activar();
    });
    screens_.insert(QStringLiteral("EnvMensa"), [parent](const ScreenRequest&) {
        EnvMensa compose(parent);
        // Whether exec or Activar runs is fixed by each entry; request.activar is not consulted
        // here.
        compose.exec();
    });
    screens_.insert(QStringLiteral("ObtMensa"), [parent, hideMailIcons](const ScreenRequest& request) {
        ObtMensa inbox(parent);
        // Handed over before Activar, so that the inbox already has it while it is running.
        inbox.setHideMailIcons(hideMailIcons);
        inbox.Automatic = property(request, QStringLiteral("Automatic")).toBool();
        inbox.Activar();
    });
    // The follow-up screens open one another through their own registry; the menu opens them
    // there too.
    for (const QString name : {QStringLiteral("SeguiEjer"), QStringLiteral("DatosGrafSegui"), QStringLiteral("SeguiCursos"),
                               QStringLiteral("LisErrores"), QStringLiteral("ErrLetras"), QStringLiteral("errFilas"),
                               QStringLiteral("EvolucionGraf"), QStringLiteral("GrafLecciones"),
                               QStringLiteral("GrafErrores"), QStringLiteral("GrafErrLetras"), QStringLiteral("GrafErrFilas"),
                               QStringLiteral("GrafCursos")}) {
        // The name is captured by value, since the loop variable changes with each pass. One
        // function body thus serves all twelve names, and a further follow-up screen needs its
        // name in the list above to be reachable from here.
        screens_.insert(name, [parent, name](const ScreenRequest& request) {
            FollowUpRequest followUp;
            followUp.screen = name;
            // The whole property list is passed on unfiltered and in its order; no value is
            // interpreted here.
            followUp.values = request.properties;
            followUp.parent = parent;
            FollowUpScreens::open(followUp);
        });
    }
    screens_.insert(QStringLiteral("Importar"), [parent](const ScreenRequest&) { Importar(parent).Activar(); });
    screens_.insert(QStringLiteral("ExportDatos"), [parent, endSession](const ScreenRequest&) {
        ExportDatos screen(parent);
        // The screen must stay in scope after Activar, because DatosBorrados is asked of the same
        // object once it has closed.
        screen.Activar();
        // Whatever he did next would be saved for a student the database no longer holds.
        if (screen.DatosBorrados() && endSession)
            endSession();
    });

    // Administrative tests.
    screens_.insert(QStringLiteral("PruebasControl"), [parent](const ScreenRequest&) {
        PruebasControl test(parent);
        test.Activar();
    });
    screens_.insert(QStringLiteral("BaseDatos"), [parent](const ScreenRequest&) {
        BaseDatos test(parent);
        test.Activar();
    });
    screens_.insert(QStringLiteral("PruebasNumericas"), [parent](const ScreenRequest&) {
        PruebasNumericas test(parent);
        test.Activar();
    });
    screens_.insert(QStringLiteral("Albaran"), [parent](const ScreenRequest&) {
        Albaran test(parent);
        test.Activar();
    });
    // Result listings and speed charts of the data-entry tests.
    for (const TestResultMember member :
         {TestResultMember::BaseDatos, TestResultMember::Albaranes, TestResultMember::PruebasNumericas}) {
        // Used only to obtain the two keys; the entries capture the member itself. Each pass adds
        // a listing and a chart, so three members give six entries.
        const TestResultKind& kind = testResultKind(member);
        screens_.insert(QString::fromLatin1(kind.listingName), [parent, member](const ScreenRequest&) {
            TestResultListing listing(member, parent);
            listing.Activar();
        });
        screens_.insert(QString::fromLatin1(kind.chartName), [parent, member](const ScreenRequest&) {
            TestResultChart chart(member, parent);
            chart.Activar();
        });
    }
    screens_.insert(QStringLiteral("Valoracion"), [parent](const ScreenRequest& request) {
        Valoracion valuation(parent);
        // Unlike property(), this applies only what the request contains: without Alumno,
        // setAlumno is not called and the screen keeps its own value, where property() would have
        // given 0. Repeated names are applied in order, so Curso 3 followed by Curso 5 ends with
        // setCurso(5). Other names are skipped.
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
    screens_.insert(QStringLiteral("NuevoCurso"), [parent, afterNewSchoolYear](const ScreenRequest&) {
        NuevoCurso reset(parent);
        // Set before Activar, so the reset can already use it while the screen runs.
        reset.setRefrescarPrincipal(afterNewSchoolYear);
        reset.Activar();
    });
    screens_.insert(QStringLiteral("Optimizacion"), [parent](const ScreenRequest&) {
        Optimizacion compaction(parent);
        compaction.Activar();
    });
    screens_.insert(QStringLiteral("BorrarPAdmin"), [parent](const ScreenRequest&) {
        BorrarPAdmin purge(parent);
        purge.Activar();
    });
    screens_.insert(QStringLiteral("Actualizar"), [parent](const ScreenRequest&) {
        Actualizar update(parent);
        update.Activar(true);
    });
}

// The match is exact, case included: errFilas is a key, and errfilas does not match it.
bool ProgramScreens::exists(const QString& screen) const
{
    return screens_.contains(screen);
}

QStringList ProgramScreens::names() const
{
    QStringList all = screens_.keys();
    // Makes the order independent of how the table stores its keys. The comparison is by character
    // code, so capitals come first: Valoracion stands before errFilas and optimizares.
    all.sort();
    return all;
}

void ProgramScreens::open(const ScreenRequest& request)
{
    // For an unknown name value() returns an empty function and adds nothing to the table, so the
    // test below turns the request into a silent no-op. For a known one it returns a copy, which
    // stays valid for as long as the screen is open.
    const auto opener = screens_.value(request.screen);
    if (opener)
        opener(request);
}
