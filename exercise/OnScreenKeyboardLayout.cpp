/*
 * Holds the fixed geometry of the on-screen keyboard in twips and hands it out as read-only views.
 * The painter walks the key, arrow and lamp tables to draw the caps, while highlighting looks a
 * single key up by id. Ids tie the table to locateKey: letters and digits of the main block use
 * their character code (A is 65), and the keypad's digits and signs use that code plus 300, so 7
 * is 55 + 300 = 355. A row's caption place positions the highlight; the caption itself is centred
 * in the cap.
 */
#include "exercise/OnScreenKeyboardLayout.h"

#include <array>

namespace {

// At the design scale of 15 twips a pixel this is 28 pixels. paintKey uses the same 420 as a
// literal for the step in the Return key's outline, so the two must change together.
constexpr int capHeight = 420;

// Tops of the key rows (function, number, upper, home, lower, bottom).
constexpr int fnTop = 150;
// The number row ends at 615 + 420 = 1035, which leaves 75 twips before the upper letter row.
constexpr int numTop = 615;
// Return's cap starts here and is homeTop + capHeight - upTop = 1590 + 420 - 1110 = 900 high, so
// it stays level with the bottom of the home row if either row moves.
constexpr int upTop = 1110;
// Caption places do not follow this value. Key A has its caption place at 1455, 1680, which puts
// its highlight at 1305, 1590 (150 left, 90 up); moving the row means moving those numbers too.
// The keypad row at 1590 is also a separate literal.
constexpr int homeTop = 1590;
constexpr int lowTop = 2040;
// The space bar's row also places the left, down and right arrows; the up arrow follows lowTop.
constexpr int botTop = 2520;

// With the default width, neighbours in the number row stand 415 apart, so 15 twips stay free
// between caps: 970 + 400 = 1370, and the next starts at 1385. An entry given a null QRect
// instead, as 500 is, is skipped when drawing but can still be found for the highlight.
constexpr QRect cap(int x, int y, int w = 400, int h = capHeight) { return QRect(x, y, w, h); }

// Key id, caption, caption place, cap, types a character.
const std::array keyTable = {
    // Function row
    OnScreenKey{27, "E", 705, 240, cap(555, fnTop), false},
    OnScreenKey{632, "f1", 1230, 240, cap(1110, fnTop), false},
    OnScreenKey{635, "f2", 1590, 240, cap(1515, fnTop), false},
    OnScreenKey{634, "f3", 2010, 240, cap(1920, fnTop), false},
    OnScreenKey{636, "f4", 2415, 240, cap(2325, fnTop), false},
    OnScreenKey{637, "f5", 2925, 240, cap(2820, fnTop), false},
    OnScreenKey{639, "f6", 3330, 240, cap(3225, fnTop), false},
    OnScreenKey{640, "f7", 3735, 240, cap(3630, fnTop), false},
    OnScreenKey{641, "f8", 4155, 240, cap(4035, fnTop), false},
    OnScreenKey{642, "f9", 4635, 240, cap(4530, fnTop), false},
    OnScreenKey{1001, "f10", 5010, 240, cap(4935, fnTop), false},
    OnScreenKey{1002, "f11", 5415, 240, cap(5340, fnTop), false},
    OnScreenKey{1003, "f12", 5835, 240, cap(5745, fnTop), false},
    // Number row
    OnScreenKey{555, "º", 705, 705, cap(555, numTop), true},
    OnScreenKey{49, "1", 1080, 720, cap(970, numTop), true},
    OnScreenKey{50, "2", 1485, 705, cap(1385, numTop), true},
    OnScreenKey{51, "3", 1905, 705, cap(1800, numTop), true},
    OnScreenKey{52, "4", 2310, 705, cap(2215, numTop), true},
    OnScreenKey{53, "5", 2715, 705, cap(2630, numTop), true},
    OnScreenKey{54, "6", 3135, 705, cap(3045, numTop), true},
    OnScreenKey{55, "7", 3525, 705, cap(3460, numTop), true},
    OnScreenKey{56, "8", 3945, 705, cap(3875, numTop), true},
    OnScreenKey{57, "9", 4365, 705, cap(4290, numTop), true},
    OnScreenKey{48, "0", 4785, 705, cap(4705, numTop), true},
    OnScreenKey{564, "?", 5190, 705, cap(5120, numTop), true},
    OnScreenKey{565, "¡", 5610, 705, cap(5535, numTop), true},
    OnScreenKey{567, "DEL", 6105, 690, cap(5950, numTop, 650), false},
    // Upper letter row
    OnScreenKey{568, "TAB", 690, 1200, cap(555, upTop, 635), false},
    OnScreenKey{81, "Q", 1350, 1200, cap(1230, upTop), true},
    OnScreenKey{87, "W", 1755, 1200, cap(1640, upTop), true},
    OnScreenKey{69, "E", 2145, 1200, cap(2045, upTop), true},
    OnScreenKey{82, "R", 2520, 1200, cap(2450, upTop), true},
    OnScreenKey{84, "T", 2940, 1200, cap(2855, upTop), true},
    OnScreenKey{89, "Y", 3330, 1200, cap(3260, upTop), true},
    OnScreenKey{85, "U", 3720, 1200, cap(3665, upTop), true},
    OnScreenKey{73, "I", 4095, 1200, cap(4070, upTop), true},
    OnScreenKey{79, "O", 4560, 1200, cap(4475, upTop), true},
    OnScreenKey{80, "P", 4950, 1200, cap(4880, upTop), true},
    OnScreenKey{579, "`", 5370, 1200, cap(5285, upTop), true},
    OnScreenKey{580, "+", 5790, 1200, cap(5690, upTop), true},
    // The Return key spans the upper and home rows (drawn specially); 500 is where its
    // highlight goes.
    OnScreenKey{13, "", 6210, 1185, cap(6095, upTop, 505, homeTop + capHeight - upTop), false},
    OnScreenKey{500, "", 6495, 1335, QRect(), false},
    // Home row
    OnScreenKey{590, "MAY", 735, 1665, cap(555, homeTop, 740), false},
    OnScreenKey{65, "A", 1455, 1680, cap(1335, homeTop), true},
    OnScreenKey{83, "S", 1845, 1680, cap(1750, homeTop), true},
    OnScreenKey{68, "D", 2265, 1680, cap(2165, homeTop), true},
    OnScreenKey{70, "F", 2655, 1680, cap(2580, homeTop), true},
    OnScreenKey{71, "G", 3075, 1680, cap(2995, homeTop), true},
    OnScreenKey{72, "H", 3495, 1680, cap(3410, homeTop), true},
    OnScreenKey{74, "J", 3915, 1680, cap(3825, homeTop), true},
    OnScreenKey{75, "K", 4335, 1680, cap(4240, homeTop), true},
    OnScreenKey{76, "L", 4755, 1680, cap(4655, homeTop), true},
    OnScreenKey{209, "Ñ", 5175, 1680, cap(5070, homeTop), true},
    OnScreenKey{606, "´", 5595, 1680, cap(5485, homeTop), true},
    OnScreenKey{607, "Ç", 6015, 1680, cap(5900, homeTop), true},
    // Lower row
    OnScreenKey{608, "SHIFT", 690, 2130, cap(555, lowTop, 680), false},
    OnScreenKey{609, "<", 1395, 2145, cap(1275, lowTop), true},
    OnScreenKey{90, "Z", 1830, 2130, cap(1690, lowTop), true},
    OnScreenKey{88, "X", 2250, 2130, cap(2105, lowTop), true},
    OnScreenKey{67, "C", 2655, 2130, cap(2520, lowTop), true},
    OnScreenKey{86, "V", 3060, 2130, cap(2935, lowTop), true},
    OnScreenKey{66, "B", 3495, 2130, cap(3350, lowTop), true},
    OnScreenKey{78, "N", 3915, 2130, cap(3765, lowTop), true},
    OnScreenKey{77, "M", 4335, 2130, cap(4180, lowTop), true},
    OnScreenKey{44, ",", 4770, 2145, cap(4595, lowTop), true},
    OnScreenKey{46, ".", 5190, 2130, cap(5010, lowTop), true},
    OnScreenKey{45, "-", 5610, 2145, cap(5425, lowTop), true},
    OnScreenKey{620, "SHIFT", 6135, 2130, cap(5840, lowTop, 760), false},
    // Bottom row
    OnScreenKey{621, "C", 735, 2610, cap(555, botTop, 600), false},
    OnScreenKey{625, "ALT", 1335, 2610, cap(1200, botTop, 560), false},
    OnScreenKey{32, "Espacio", 2010, 2610, cap(1800, botTop, 2960), true},
    OnScreenKey{626, "ALT", 4965, 2610, cap(4800, botTop, 560), false},
    OnScreenKey{628, "CTRL", 5865, 2610, cap(5700, botTop, 900), false},
    // Navigation block
    OnScreenKey{690, "Im", 8055, 225, cap(7935, fnTop), false},
    OnScreenKey{691, "Bl", 8535, 225, cap(8415, fnTop), false},
    OnScreenKey{692, "P", 8955, 225, cap(8835, fnTop), false},
    OnScreenKey{950, "I", 8055, 1200, cap(7935, upTop), false},
    OnScreenKey{951, "In", 8535, 1200, cap(8415, upTop), false},
    OnScreenKey{953, "R", 8970, 1200, cap(8835, upTop), false},
    OnScreenKey{954, "S", 8070, 1695, cap(7935, homeTop), false},
    OnScreenKey{955, "F", 8535, 1695, cap(8415, homeTop), false},
    OnScreenKey{956, "A", 8970, 1695, cap(8835, homeTop), false},
    // Numeric keypad
    OnScreenKey{701, "B", 10125, 795, cap(9990, 660), false},
    OnScreenKey{347, "/", 10485, 795, cap(10395, 660), false},
    OnScreenKey{342, "*", 10875, 750, cap(10800, 660), false},
    OnScreenKey{345, "-", 11355, 750, cap(11205, 660), false},
    OnScreenKey{355, "7", 10125, 1230, cap(9990, 1140), false},
    OnScreenKey{356, "8", 10515, 1230, cap(10395, 1140), false},
    OnScreenKey{357, "9", 10905, 1230, cap(10800, 1140), false},
    OnScreenKey{343, "+", 11370, 1365, cap(11205, 1140, 400, 870), false},
    OnScreenKey{352, "4", 10125, 1680, cap(9990, 1590), false},
    OnScreenKey{353, "5", 10515, 1680, cap(10395, 1590), false},
    OnScreenKey{354, "6", 10905, 1665, cap(10800, 1590), false},
    OnScreenKey{349, "1", 10170, 2130, cap(9990, 2040), false},
    OnScreenKey{350, "2", 10530, 2130, cap(10395, 2040), false},
    OnScreenKey{351, "3", 10920, 2130, cap(10800, 2040), false},
    OnScreenKey{249, "I", 11370, 2385, cap(11205, 2040, 400, 840), false},
    OnScreenKey{348, "0", 10140, 2550, cap(9990, 2460, 805), false},
    OnScreenKey{346, ".", 10890, 2505, cap(10800, 2460), false},
};

// Arrows carry no key id, so key() cannot find them and the highlight cannot land on them. They
// are painted with the plain cap colour.
const std::array<OnScreenKeyboardLayout::ArrowKey, 4> arrowTable = {{
    {"↑", cap(8415, lowTop)},
    {"←", cap(7935, botTop)},
    {"↓", cap(8415, botTop)},
    {"→", cap(8835, botTop)},
}};

// The order must stay Num Lock, Caps Lock, Scroll Lock: the widget pairs these entries by index
// with its lamp states, and replaces the caption of entry 1 with that of key 590.
const std::array<OnScreenKeyboardLayout::Lamp, 3> lampTable = {{
    {"NUM", QRect(10065, 150, 420, 240), QRect(10065, 420, 300, 60)},
    {"MAY", QRect(10575, 150, 420, 240), QRect(10575, 420, 300, 60)},
    {"DESP", QRect(11070, 150, 500, 240), QRect(11070, 420, 300, 60)},
}};

} // namespace

namespace OnScreenKeyboardLayout {

// The spans point into constant tables that live as long as the program, so callers may keep them
// or pointers to their entries.
std::span<const OnScreenKey> keys() { return keyTable; }

const OnScreenKey* key(int id)
{
    // Ids should be unique, since the first match wins. The entry for 607 must stay, because the
    // Return key's outline is worked out from its cap.
    for (const OnScreenKey& k : keyTable)
        if (k.id == id)
            return &k;
    // Null is an ordinary answer: with no layout table a plus sign outside numeric mode gets id
    // 43, which has no entry, and placeHighlight then searches the captions for it.
    return nullptr;
}

std::span<const ArrowKey> arrowKeys() { return arrowTable; }
std::span<const Lamp> lamps() { return lampTable; }

} // namespace OnScreenKeyboardLayout
