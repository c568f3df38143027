#pragma once

#include <QRect>
#include <QString>

#include <span>

// The drawing of the on-screen keyboard, in twips (the whole keyboard is 11800 x 3200): one
// entry per key with its id (the ids the keyboard-layout library shares), its initial caption,
// the place of its caption (the highlight of a key sits 150 left of and 90 above it) and its
// cap. The positions are those of a Spanish keyboard; other layouts only change captions.
struct OnScreenKey
{
    int id;
    const char* caption;   // UTF-8
    int labelLeft;
    int labelTop;
    QRect cap;
    bool characterKey;     // types a character (captions and finger colours follow the layout)
};

namespace OnScreenKeyboardLayout {

inline constexpr int width = 11800;
inline constexpr int height = 3200;

std::span<const OnScreenKey> keys();
// The key of an id; nullptr when the drawing has none.
const OnScreenKey* key(int id);

// The cap pictures without an id: the four arrow keys below the navigation block.
struct ArrowKey
{
    const char* glyph;
    QRect cap;
};
std::span<const ArrowKey> arrowKeys();

// The lock lamps: caption and bar, index 0 Num Lock, 1 Caps Lock, 2 Scroll Lock.
struct Lamp
{
    const char* caption;
    QRect captionRect;
    QRect bar;
};
std::span<const Lamp> lamps();

} // namespace OnScreenKeyboardLayout
