#pragma once

#include <QList>
#include <QString>

// Which menu items and toolbar buttons the current user sees and may use: the teacher, a
// student, or a student who logged in with the teacher's password (teacher rights), under the
// centre's key-diskette and messaging settings. Plain data, applied by the main window.

struct MenuUser
{
    bool student = false;        // current user code 1 or above
    bool teacherRights = false;  // lProfesor (only looked at for a student)
    bool disket = false;         // CONFIG DISKET
    bool mensajeria = false;     // CONFIG MENSAJERIA
    bool mensaAlpro = false;     // CONFIG MENSA_ALPRO
};

// One change to one item, applied in list order.
struct MenuStateChange
{
    enum Property { Visible, Enabled };
    QString array;
    int index;     // -1: a single control without index
    Property property;
    bool value;
};

namespace MenuVisibility {

// Messaging is offered only without key diskettes, and then when either messaging setting is on.
bool messagingAvailable(bool disket, bool mensajeria, bool mensaAlpro);

// The changes for this user, in the order they are made. Items not listed keep their state.
QList<MenuStateChange> plan(const MenuUser& user);

// Toolbar: every button enabled for a student; for the teacher only the button "Salir".
bool toolbarButtonEnabled(const MenuUser& user, const QString& key);

// Whether a user with these rights may run a teacher's item (classes, courses, lessons,
// exercises, options, new school year, compaction, purge, backup, restore, import, the
// teacher's listings, program update): the teacher, or a student with teacher rights.
bool mayUseTeacherItems(int nAlumnoActual, bool lProfesor);

} // namespace MenuVisibility
