#include "localisation/MessagePresenter.h"

#include "localisation/QMessageBoxPresenter.h"

namespace {
MessagePresenter* installedPresenter = nullptr;
}

MessagePresenter::~MessagePresenter() = default;

MessagePresenter& MessagePresenter::current()
{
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
