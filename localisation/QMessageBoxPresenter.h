#pragma once

#include "localisation/MessagePresenter.h"

// The real message box: a modal QMessageBox whose buttons, icon and default button come from
// the Windows style value, and whose answer is turned back into the Windows button code. The
// buttons read in the running program's language, or in the one asked for.
class QMessageBoxPresenter final : public MessagePresenter
{
public:
    int show(const QString& text, int style, const QString& title) override;
    int showWithButtonsIn(int language, const QString& text, int style, const QString& title) override;
};
