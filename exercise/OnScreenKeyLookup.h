#pragma once

#include <QString>

class KeyboardLayoutTable;

// Where the on-screen keyboard puts its highlight for the next character to type.
struct KeyHighlight
{
    QString text;          // what the highlight shows
    int keyId = 0;         // the key it covers (the ids of OnScreenKeyboardLayout)
    int width = 468;       // twips
    int shadowWidth = 456;

    bool operator==(const KeyHighlight&) const = default;
};

// The key of a Windows-1252 character code on the current layout of `keyboard` (may be null:
// the Spanish keys then). In numeric mode digits, ".", "-", "+", "*", "/", line ends and the
// space go to the numeric keypad. `spaceText` is what the space bar's highlight shows.
KeyHighlight locateKey(int code, bool numeric, const KeyboardLayoutTable* keyboard,
                       const QString& spaceText);
