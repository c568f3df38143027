#pragma once

#include "localisation/MessagePresenter.h"

// The real message box: a modal QMessageBox whose buttons, icon and default button come from
// the Windows style value, and whose answer is turned back into the Windows button code.
class QMessageBoxPresenter final : public MessagePresenter
{
public:
    int show(const QString& text, int style, const QString& title) override;
};
