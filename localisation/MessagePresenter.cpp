/*
 * Sends message boxes through one replaceable presenter, falling back to the Qt box when none is
 * installed.
 */
#include "localisation/MessagePresenter.h"

#include "localisation/QMessageBoxPresenter.h"

namespace {
// Not owned, so the presenter must stay alive until another one, or nullptr, is installed.
MessagePresenter* installedPresenter = nullptr;
}

MessagePresenter::~MessagePresenter() = default;

// By default the language is ignored, so a presenter that implements only show still answers.
int MessagePresenter::showWithButtonsIn(int, const QString& text, int style, const QString& title)
{
    return show(text, style, title);
}

MessagePresenter& MessagePresenter::current()
{
    // Built on the first call, even when another presenter is installed.
    static QMessageBoxPresenter realBox;
    return installedPresenter ? *installedPresenter : realBox;
}

void MessagePresenter::install(MessagePresenter* presenter)
{
    installedPresenter = presenter;
}

int MsgBox(const QString& text, int style, const QString& title)
{
    return MessagePresenter::current().show(text, style, title);
}

int MsgBoxIn(int language, const QString& text, int style, const QString& title)
{
    return MessagePresenter::current().showWithButtonsIn(language, text, style, title);
}

QString NumberedText(int number, const QString& text)
{
    return QString::number(number) + QStringLiteral(" - ") + text;
}
