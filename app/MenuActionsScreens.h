#pragma once

#include "app/MenuActions.h"

#include <QHash>
#include <QStringList>

#include <functional>

class QWidget;

// The screens this build can open from the main window's menus, by class name. A screen of a
// later part of the program is added here with the few lines that load it, set its properties
// and run its Activar; until then its menu items stay disabled.
class ProgramScreens : public ScreenOpener
{
public:
    // `window` is the parent of the screens; `openWeb` runs the Help menu's web-page item
    // (the about box's link); `leaveProgram` leaves through the exit item with the backup of
    // the day (a first run abandoned in the settings screen); `hideMailIcons` hides the main
    // window's mail icons (the received messages are all deleted); `afterNewSchoolYear` is the
    // main window's part of a new school year (empty the done texts, refresh for the current user);
    // `endSession` ends the current user's session (his export removed his rows).
    ProgramScreens(QWidget* window, std::function<void()> openWeb, std::function<void()> leaveProgram = {},
                   std::function<void()> hideMailIcons = {}, std::function<void()> afterNewSchoolYear = {},
                   std::function<void()> endSession = {});

    bool exists(const QString& screen) const override;
    void open(const ScreenRequest& request) override;
    // Every screen it opens, by class name, in alphabetical order.
    QStringList names() const;

private:
    using Opener = std::function<void(const ScreenRequest&)>;
    QHash<QString, Opener> screens_;
};
