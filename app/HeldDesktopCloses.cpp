#include "app/HeldDesktopCloses.h"

#include "db/server/AnswerWait.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

// Qt's xcb plugin gives out what a wait held before anything that came after it, once an event
// loop lets the user's input through again. A wait's end sends a mark of its own to a window of
// the program's that nobody sees, after whatever the wait held: a request to close that comes
// out before the mark is one the wait held.
class HeldCloseFilter final : public QAbstractNativeEventFilter
{
public:
    explicit HeldCloseFilter(xcb_connection_t* connection)
        : connection_(connection),
          protocols_(atomNamed(connection, "WM_PROTOCOLS")),
          deleteWindow_(atomNamed(connection, "WM_DELETE_WINDOW")),
          waitEnded_(atomNamed(connection, "_PULSORIA_SERVER_WAIT_ENDED"))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        markWindow_ = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, markWindow_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_flush(connection);
    }

    bool usable() const { return protocols_ && deleteWindow_ && waitEnded_; }

    void waitEnded()
    {
        watching_ = true;
        xcb_client_message_event_t mark{};
        mark.response_type = XCB_CLIENT_MESSAGE;
        mark.format = 32;
        mark.window = markWindow_;
        mark.type = waitEnded_;
        // To the window's own client, this program.
        xcb_send_event(connection_, 0, markWindow_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&mark));
        xcb_flush(connection_);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (!watching_ || type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (client->type == waitEnded_ && client->window == markWindow_) {
            // Whatever the wait held has come out (or is held by a wait that sends its own mark).
            watching_ = false;
            return true;
        }
        if (client->format != 32 || client->type != protocols_ || client->data.data32[0] != deleteWindow_)
            return false;
        QWindow* asked = windowOf(client->window);
        if (!asked)
            return false;
        AnswerWait::closeAfterWait(asked);
        return true;
    }

private:
    static QWindow* windowOf(xcb_window_t id)
    {
        for (QWindow* window : QGuiApplication::allWindows())
            if (window->handle() && window->winId() == id)
                return window;
        return nullptr;
    }

    xcb_connection_t* connection_;
    xcb_atom_t protocols_;
    xcb_atom_t deleteWindow_;
    xcb_atom_t waitEnded_;
    xcb_window_t markWindow_ = 0;
    bool watching_ = false; // a wait has ended and its mark has not come back yet
};

} // namespace

namespace HeldDesktopCloses {

void install()
{
    static HeldCloseFilter* installed = nullptr;
    if (installed || !qGuiApp)
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    // Lives as long as the application's X connection, which is the process's.
    auto* filter = new HeldCloseFilter(x11->connection());
    if (!filter->usable()) {
        delete filter;
        return;
    }
    installed = filter;
    qGuiApp->installNativeEventFilter(filter);
    AnswerWait::setHeldCloseWatch([filter] { filter->waitEnded(); });
}

} // namespace HeldDesktopCloses
