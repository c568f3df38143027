#pragma once

#include <QString>

// What the login changes on the main window. The main window implements it and hands it to
// the login screen (Usuario::setDisplay); without one the login only sets the program-wide
// user variables.
class LoginDisplay
{
public:
    virtual ~LoginDisplay() = default;

    // Before the session starts: the course list and the list of done texts are emptied.
    virtual void clearLists() = 0;
    // The user label (" NAME" or " NAME (PROFESOR)"), the centre name, and, for the teacher,
    // the heading of the done-texts list ("TEXTOS REALIZADOS"; empty for a student).
    virtual void showSession(const QString& userLabel, const QString& centreName,
                             const QString& textsHeading) = 0;
};
