#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

// What the menu items and toolbar buttons of the main window do: the dispatch table from
// (menu array, item index) to an action, the access rule that comes first, and the opening of
// screens through an injectable opener so that tests record what would open.

// One screen to open: its class name, the public properties set before Activar (in order),
// and whether Activar is assigned (false: loaded and shown modally as it is).
struct ScreenRequest
{
    QString screen;
    QList<QPair<QString, QVariant>> properties;
    bool activar = true;
};

// Opens the program's screens. exists() tells which screens this build has; an item whose
// screen does not exist is disabled and its action does nothing.
class ScreenOpener
{
public:
    virtual ~ScreenOpener();
    virtual bool exists(const QString& screen) const = 0;
    // Shows the screen modally; returns when it has closed.
    virtual void open(const ScreenRequest& request) = 0;
};

// What an action needs from the main window and the rest of the program. Every member has a
// working default except the window's own routines, which the window sets.
struct MenuActionHost
{
    // Program-wide user (defaults: nAlumnoActual, lProfesor, cRutaAudio).
    std::function<int()> alumnoActual;
    std::function<bool()> profesor;
    std::function<QString()> rutaAudio;
    // The main window's caption: the title of every box of the actions.
    std::function<QString()> caption;
    // True when the current student's ALUMNOS column restricts him (default: Buscar_Valor).
    std::function<bool(const QString& column)> columnRestricts;
    // Whether the current student may enter a course (the course launcher's Acces_Curs);
    // not set: no progress rule is applied.
    std::function<bool(int course)> accesCurs;
    // Course and lesson of the first entry of the done-texts list; false when it is empty.
    std::function<bool(int& course, int& lesson)> firstDoneText;
    // Whether messaging is offered now (default: CONFIG DISKET, MENSAJERIA, MENSA_ALPRO).
    std::function<bool()> messagingAvailable;
    // The window's routines: refresh for the current user, change of student, exit.
    std::function<void()> refrescarUsuari;
    std::function<void()> canviAlumne;
    std::function<void()> sortir;
    // Opens a local file or a web address with the desktop (default: QDesktopServices).
    std::function<bool(const QString& target, bool isWeb)> openExternal;
    // The folder of the installed program's own files (slides, help book, tutorial).
    std::function<QString()> programFolder;
    // The product's web address: PULSORIA WEB of the first row (default: through oCliente).
    std::function<QString()> webAddress;
};

class MenuActions
{
public:
    MenuActions(ScreenOpener& opener, MenuActionHost host);

    // Runs the item's action, its checks included. Returns false when the item has no
    // action, is not available in this build, or a check refused it.
    bool run(const QString& array, int index);
    // The toolbar button of that key (exact, case-sensitive).
    bool runButton(const QString& key);

    // Whether the item's action can run in this build (its screen exists). Items without an
    // action (separators, submenus) count as available.
    bool available(const QString& array, int index) const;
    bool buttonAvailable(const QString& key) const;
    // Whether (array, index) has an entry in the dispatch table.
    static bool hasAction(const QString& array, int index);

    // The address Help 50 opens: the stored address when it already names http or https,
    // otherwise "http://" in front of it; empty when the result is not a web address.
    static QString webUrl(const QString& stored);

    // The help book and the slides, as files of the program folder.
    static QString helpBookFile();
    static QString slidesFolder();

    MenuActionHost& host() { return host_; }

private:
    bool accessAllowed(const char* column, int course, const char* message);
    bool specialAvailable(int special) const;
    bool runSpecial(int special);
    void deny(const QString& message);

    ScreenOpener& opener_;
    MenuActionHost host_;
};
