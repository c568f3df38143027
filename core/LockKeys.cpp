/*
 * Tells whether the lock keys are on, by flipping a flag at each press it is shown. Two pointers
 * decide which object answers: a replacement comes first, then the platform's reader, then a
 * built-in object that only infers.
 */
#include "core/LockKeys.h"

#include <QKeyEvent>

namespace {

// The platform's reader, when the shell installed one (not owned).
LockKeys* platform = nullptr;
// A replacement a test installed (not owned).
LockKeys* installed = nullptr;

LockKeys& platformService()
{
    // Built at first use and kept, so its flags outlast a time when another service answers.
    static LockKeys inferred;
    return platform ? *platform : inferred;
}

} // namespace

LockKeys::~LockKeys() = default;

bool LockKeys::capsLock() const { return inferredCaps_; }
bool LockKeys::numLock() const { return inferredNum_; }
bool LockKeys::scrollLock() const { return inferredScroll_; }

void LockKeys::observeKey(const QKeyEvent& event)
{
    // A held key repeats its press, and counting the repeats would flip the flag back and forth.
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat())
        return;
    switch (event.key()) {
    case Qt::Key_CapsLock: inferredCaps_ = !inferredCaps_; break;
    case Qt::Key_NumLock: inferredNum_ = !inferredNum_; break;
    case Qt::Key_ScrollLock: inferredScroll_ = !inferredScroll_; break;
    default: break;
    }
}

LockKeys& LockKeys::instance()
{
    return installed ? *installed : platformService();
}

void LockKeys::setInstance(LockKeys* replacement)
{
    installed = replacement;
}

void LockKeys::setPlatformService(LockKeys* service)
{
    platform = service;
}
