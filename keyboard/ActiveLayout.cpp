/*
 * Answers with the installed source, or else with an XKB source built once on the first call. An
 * installed source is kept as a bare pointer, so it must outlive its use.
 */
#include "keyboard/ActiveLayout.h"

#include "keyboard/LayoutTables.h"
#include "keyboard/XkbActiveLayout.h"

namespace {

const ActiveLayout* g_installed = nullptr;

} // namespace

ActiveLayout::~ActiveLayout() = default;

const ActiveLayout& ActiveLayout::instance()
{
    static const XkbActiveLayout xkb;
    return g_installed ? *g_installed : xkb;
}

void ActiveLayout::setInstance(const ActiveLayout* source)
{
    g_installed = source;
}

QString windowsLayoutIdForXkb(const QString& layout, const QString& variant)
{
    QString layoutDefault;
    for (const XkbLayoutId& entry : xkbLayoutIds()) {
        if (layout != QLatin1String(entry.layout))
            continue;
        if (variant == QLatin1String(entry.variant))
            return QString::fromLatin1(entry.windowsId);
        // Remembered, not returned, because an exact variant match may still follow.
        if (entry.variant[0] == '\0')
            layoutDefault = QString::fromLatin1(entry.windowsId);
    }
    return layoutDefault;
}
