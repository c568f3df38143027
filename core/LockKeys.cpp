#include "core/LockKeys.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <xcb/xcb.h>
// The XKB header names a field "explicit", a C++ keyword.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <memory>

namespace {

// XKB names the first three indicators of the core keyboard in this order.
constexpr unsigned capsIndicator = 1u << 0;
constexpr unsigned numIndicator = 1u << 1;
constexpr unsigned scrollIndicator = 1u << 2;

// Reads the lamps from the X server; falls back to the inferred state when the server does not
// answer (no XKB extension, lost connection).
class X11LockKeys final : public LockKeys
{
public:
    explicit X11LockKeys(xcb_connection_t* connection) : connection_(connection)
    {
        auto cookie = xcb_xkb_use_extension(connection_, XCB_XKB_MAJOR_VERSION,
                                            XCB_XKB_MINOR_VERSION);
        auto* reply = xcb_xkb_use_extension_reply(connection_, cookie, nullptr);
        usable_ = reply && reply->supported;
        std::free(reply);
    }

    bool capsLock() const override { return lamp(capsIndicator, inferredCaps_); }
    bool numLock() const override { return lamp(numIndicator, inferredNum_); }
    bool scrollLock() const override { return lamp(scrollIndicator, inferredScroll_); }

private:
    bool lamp(unsigned bit, bool fallback) const
    {
        if (!usable_)
            return fallback;
        auto cookie = xcb_xkb_get_indicator_state(connection_, XCB_XKB_ID_USE_CORE_KBD);
        auto* reply = xcb_xkb_get_indicator_state_reply(connection_, cookie, nullptr);
        if (!reply)
            return fallback;
        const bool on = (reply->state & bit) != 0;
        std::free(reply);
        return on;
    }

    xcb_connection_t* connection_;
    bool usable_ = false;
};

LockKeys* installed = nullptr;

LockKeys& platformService()
{
    static std::unique_ptr<LockKeys> service = [] {
        std::unique_ptr<LockKeys> made;
        if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                : nullptr) {
            if (x11->connection())
                made = std::make_unique<X11LockKeys>(x11->connection());
        }
        if (!made)
            made = std::make_unique<LockKeys>();
        return made;
    }();
    return *service;
}

} // namespace

LockKeys::~LockKeys() = default;

bool LockKeys::capsLock() const { return inferredCaps_; }
bool LockKeys::numLock() const { return inferredNum_; }
bool LockKeys::scrollLock() const { return inferredScroll_; }

void LockKeys::observeKey(const QKeyEvent& event)
{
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
