#pragma once

// The lock keys as a test sets them (all off until set), for LockKeys::setInstance.
// Header-only: any test includes "support/LockKeysDouble.h".

#include "core/LockKeys.h"

class LockKeysDouble final : public LockKeys
{
public:
    bool caps = false;
    bool num = false;
    bool scroll = false;
    bool capsLock() const override { return caps; }
    bool numLock() const override { return num; }
    bool scrollLock() const override { return scroll; }
};
