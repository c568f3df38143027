#pragma once

#include "localisation/MsgBoxCodes.h"

#include <QString>

// Shows one modal message box and answers the code of the button pressed. Every message of
// the program goes through the presenter installed here, so tests can install a fake that
// records what would be shown and answers in the user's place.
class MessagePresenter
{
public:
    virtual ~MessagePresenter();

    // `style` is the Windows style value (buttons, icon, default button, see MsgBoxCodes.h);
    // line breaks in `text` are carriage returns; the result is the Windows button code.
    virtual int show(const QString& text, int style, const QString& title) = 0;
    // The same with the buttons in `language` (0 Spanish, 1 Catalan, 2 English) instead of the
    // running program's language, for a text shown in another language than the program's.
    virtual int showWithButtonsIn(int language, const QString& text, int style, const QString& title);

    // The installed presenter, or the QMessageBox one when none is installed.
    static MessagePresenter& current();
    // Installs `presenter` (not owned; nullptr restores the QMessageBox presenter).
    static void install(MessagePresenter* presenter);
};

// The plain message box: shows `text` as it is (no catalogue), through the current presenter.
int MsgBox(const QString& text, int style = vbOKOnly, const QString& title = QString());
// The plain message box with its buttons in `language`.
int MsgBoxIn(int language, const QString& text, int style = vbOKOnly, const QString& title = QString());
// A failure's number before what happened, in the one form every plain box gives it:
// "3343 - El archivo ...".
QString NumberedText(int number, const QString& text);
