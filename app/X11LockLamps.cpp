/*
 * Reads the lock lamps from the X server through XKB and offers them through the LockKeys
 * interface. install() borrows Qt's own xcb connection, so the application object must exist
 * first; without an X11 connection it registers nothing. The reader negotiates XKB once, in its
 * constructor, and then asks the server anew at each query.
 */
#include "app/X11LockLamps.h"

#include "core/LockKeys.h"

#include <QGuiApplication>

#include <xcb/xcb.h>
// The XKB header names a field "explicit", a C++ keyword.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>

namespace {

// XKB names the first three indicators of the core keyboard in this order.
constexpr unsigned capsIndicator = 1u << 0;
constexpr unsigned numIndicator = 1u << 1;
constexpr unsigned scrollIndicator = 1u << 2;

class X11LockKeys final : public LockKeys
{
public:
    explicit X11LockKeys(xcb_connection_t* connection) : connection_(connection)
    {
        auto cookie = xcb_xkb_use_extension(connection_, XCB_XKB_MAJOR_VERSION,
                                            XCB_XKB_MINOR_VERSION);
        auto* reply = xcb_xkb_use_extension_reply(connection_, cookie, nullptr);
        // A null reply or an unsupported version leaves this false, and lamp() then returns the
        // inferred state without sending a request.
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
        // With Caps and Scroll Lock lit, state has bits 101 (5): 5 & 2 is 0, so Num Lock reads as
        // off.
        const bool on = (reply->state & bit) != 0;
        std::free(reply);
        return on;
    }

    xcb_connection_t* connection_;
    bool usable_ = false;
};

} // namespace

namespace X11LockLamps {

void install()
{
    // Stays null after a call made too early, so a later one can still install; once set, further
    // calls do nothing.
    static X11LockKeys* installed = nullptr;
    if (installed || !qGuiApp)
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    // Lives as long as the application's X connection, which is the process's.
    installed = new X11LockKeys(x11->connection());
    LockKeys::setPlatformService(installed);
}

} // namespace X11LockLamps
