/*
 * Opens a short-lived connection to the X display, asks XKB for the active group, and picks that
 * group's layout and variant out of a root window property. The names are then mapped to a Windows
 * layout id. A failure at any step before the mapping yields empty names or an empty id rather
 * than an error.
 */
#include "keyboard/XkbActiveLayout.h"

#include <QByteArray>
#include <QList>

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>
// xcb/xkb.h names a struct member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

namespace {

// The xcb reply functions return malloc'ed memory that the caller must release with free, so the
// default delete would be wrong.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// A connection in the error state must be disconnected too, which this does on every return path.
struct ConnectionCloser {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

// Layout and variant names of the active group; empty when the display does not say.
struct XkbNames {
    QString layout;
    QString variant;
};

XkbNames activeNames(xcb_connection_t* connection)
{
    // The extension has to be set up on this connection before the XKB state request below.
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                     XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr,
                                     nullptr, nullptr))
        return {};
    const Reply<xcb_xkb_get_state_reply_t> state(xcb_xkb_get_state_reply(
        connection, xcb_xkb_get_state(connection, XCB_XKB_ID_USE_CORE_KBD), nullptr));
    if (!state)
        return {};

    static const char kAtomName[] = "_XKB_RULES_NAMES";
    // The 1 asks for the atom only if it already exists, so a display without the property answers
    // XCB_ATOM_NONE; the length leaves out the closing NUL.
    const Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof kAtomName - 1, kAtomName), nullptr));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!atom || atom->atom == XCB_ATOM_NONE || !screen)
        return {};
    // The length limit counts 32-bit units, so 1024 reads at most 4096 bytes. A missing property
    // still gives a reply, but with no data, and the field count below rejects it.
    const Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, screen->root, atom->atom, XCB_ATOM_STRING, 0, 1024),
        nullptr));
    if (!property)
        return {};

    // rules, model, layouts, variants, options: NUL-separated; layouts and variants are
    // comma-separated lists indexed by the group.
    const QByteArray raw(static_cast<const char*>(xcb_get_property_value(property.get())),
                         xcb_get_property_value_length(property.get()));
    const QList<QByteArray> fields = raw.split('\0');
    if (fields.size() < 4)
        return {};
    // For layouts "us,es" and variants ",cat", group 1 gives layout "es" with variant "cat", and
    // group 0 gives "us" with an empty variant.
    const QList<QByteArray> layouts = fields.at(2).split(',');
    const QList<QByteArray> variants = fields.at(3).split(',');
    const int group = state->group;
    if (group < 0 || group >= layouts.size())
        return {};
    // The variant list may be shorter than the layout list; a group past its end has no variant,
    // which is not a failure.
    return {QString::fromLatin1(layouts.at(group)).trimmed(),
            group < variants.size() ? QString::fromLatin1(variants.at(group)).trimmed()
                                    : QString()};
}

} // namespace

QString XkbActiveLayout::windowsLayoutId() const
{
    const std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(
        xcb_connect(nullptr, nullptr));
    if (!connection || xcb_connection_has_error(connection.get()))
        return {};
    const XkbNames names = activeNames(connection.get());
    if (names.layout.isEmpty())
        return {};
    return windowsLayoutIdForXkb(names.layout, names.variant);
}
