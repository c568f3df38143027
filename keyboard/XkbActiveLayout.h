#pragma once

#include "keyboard/ActiveLayout.h"

// The active layout of the X display: the XKB group in effect, looked up in the layout and
// variant lists of the _XKB_RULES_NAMES root property, mapped to its Windows id.
class XkbActiveLayout : public ActiveLayout
{
public:
    QString windowsLayoutId() const override;
};
