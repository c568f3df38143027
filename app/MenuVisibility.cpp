/*
 * Turns the kind of user into an ordered list of menu changes. plan() reads one column of a table
 * for the teacher or the student, then lays a further column over it for a student with teacher
 * rights, and the window applies the result from first to last. Nothing here touches a widget or
 * keeps state.
 */
#include "app/MenuVisibility.h"

namespace {

// How an item is set for each kind of user. A cell that leaves the item alone is Keep.
enum Cell { Keep, Shown, Hidden, On, Off };

// One cell sets either visibility or the enabled state, so an item needing both would need two
// rows.
struct Row
{
    const char* array;
    int index;
    Cell teacher;
    Cell student;
    Cell teacherRights; // applied on top of the student column
};

// clang-format off
// In the order the window applies them; the Listings menu keeps its fixed order (item 100 first
// for the teacher, items 5 to 80 before 90 to 150 for a student).
const Row TeacherFirst[] = {
    {"mnuOpcion", 30, Hidden, Shown, Keep},
    {"mnuOpcion", 40, Hidden, Shown, Keep},
    {"mnuOpcion", 50, Shown, Shown, Keep},
    {"mnuArchivos", 5, On, Off, On},
    {"mnuArchivos", 15, On, Off, On},
    {"mnuArchivos", 20, On, Off, On},
    {"mnuArchivos", 25, On, Off, On},
    {"mnuArchivos", 70, Off, On, Keep},
    {"mnuHerram", 10, On, Off, On},
    {"mnuHerram", 15, On, Off, On},
    {"mnuHerram", 17, On, Off, On},
    {"mnuHerram", 18, On, Off, On},
    {"mnuHerram", 37, On, Off, On},
    {"mnuHerram", 38, On, Off, On},
    {"mnuHerram", 35, On, Off, On},
    {"mnuSegui", 100, Shown, Keep, Keep},
    {"mnuSegui", 5, Hidden, Shown, Keep},
    {"mnuSegui", 10, Hidden, Shown, Keep},
    {"mnuSegui", 15, Hidden, Shown, Keep},
    {"mnuSegui", 17, Hidden, Shown, Keep},
    {"mnuSegui", 20, Hidden, Shown, Keep},
    {"mnuSegui", 40, Hidden, Shown, Keep},
    {"mnuSegui", 50, Hidden, Shown, Keep},
    {"mnuSegui", 60, Hidden, Shown, Keep},
    {"mnuSegui", 70, Hidden, Shown, Keep},
    {"mnuSegui", 80, Hidden, Shown, Keep},
    {"mnuSegui", 90, Hidden, Hidden, Shown},
    {"mnuOpcion", 60, Hidden, Shown, Keep},
    {"mnuSegui", 100, Shown, Hidden, Shown},
    {"mnuSegui", 107, Shown, Hidden, Shown},
    {"mnuSegui", 110, Shown, Hidden, Shown},
    {"mnuSegui", 120, Shown, Hidden, Shown},
    {"mnuSegui", 130, Shown, Hidden, Shown},
    {"mnuSegui", 140, Shown, Hidden, Shown},
    {"mnuSegui", 150, Shown, Hidden, Shown},
    {"mnuAyuda", 6, Shown, Hidden, Shown},
    {"mnuAyuda", 7, Shown, Hidden, Shown},
};
// clang-format on

void add(QList<MenuStateChange>& changes, const char* array, int index, Cell cell)
{
    // No entry is made, so the item keeps whatever an earlier change or user left.
    if (cell == Keep)
        return;
    // Shown and Hidden address visibility; On and Off address the enabled state.
    const bool visibility = cell == Shown || cell == Hidden;
    changes.append({QString::fromLatin1(array), index,
                    visibility ? MenuStateChange::Visible : MenuStateChange::Enabled,
                    cell == Shown || cell == On});
}

} // namespace

namespace MenuVisibility {

bool messagingAvailable(bool disket, bool mensajeria, bool mensaAlpro)
{
    return !disket && (mensajeria || mensaAlpro);
}

QList<MenuStateChange> plan(const MenuUser& user)
{
    QList<MenuStateChange> changes;
    // Depends on the centre's settings alone, so it comes before the user's columns.
    changes.append({QStringLiteral("mnuOpcion7"), -1, MenuStateChange::Enabled,
                    messagingAvailable(user.disket, user.mensajeria, user.mensaAlpro)});
    for (const Row& row : TeacherFirst)
        add(changes, row.array, row.index, user.student ? row.student : row.teacher);
    // Must follow the student pass, because the later change wins: (mnuArchivos, 5) is first set
    // Off, then On, and ends enabled.
    if (user.student && user.teacherRights)
        for (const Row& row : TeacherFirst)
            add(changes, row.array, row.index, row.teacherRights);
    return changes;
}

bool toolbarButtonEnabled(const MenuUser& user, const QString& key)
{
    // The key must match the toolbar table exactly, capitals included.
    return user.student || key == QLatin1String("Salir");
}

bool mayUseTeacherItems(int nAlumnoActual, bool lProfesor)
{
    // Codes below 1 mean the teacher, whatever lProfesor holds.
    return nAlumnoActual < 1 || lProfesor;
}

} // namespace MenuVisibility
