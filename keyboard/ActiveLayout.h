#pragma once

#include <QString>

// Tells which keyboard layout the desktop has active, as a Windows keyboard layout id (8
// upper-case hexadecimal digits), so that it can be found in the keyboard table. The default
// source reads the active XKB layout and variant of the X display; tests install their own.
class ActiveLayout
{
public:
    virtual ~ActiveLayout();
    // The active layout's id, or an empty string when none can be had (no X display, an XKB
    // layout that has no Windows counterpart).
    virtual QString windowsLayoutId() const = 0;

    static const ActiveLayout& instance();
    // nullptr restores the XKB source. The caller keeps ownership.
    static void setInstance(const ActiveLayout* source);
};

// The Windows layout id of an XKB layout and variant (variant may be empty); an unlisted variant
// answers as its layout's default; empty when the layout is unknown.
QString windowsLayoutIdForXkb(const QString& layout, const QString& variant);
