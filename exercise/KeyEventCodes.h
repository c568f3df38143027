#pragma once

#include <QList>
#include <QString>
#include <Qt>

// How a key event reads as the classic key codes the typing screens judge.

// A character that Windows-1252 lacks: it counts as a key, never as a typing key.
inline constexpr int nonTypingCharacter = -1;

// Virtual-key number of a Qt key (8 Backspace, 13 Enter, 33–40 page/home/arrows, 65–90 the
// letters …); 0 for keys without one (dead keys among them).
int virtualKeyCode(int qtKey);

// The shift state of the key-down event: 1 Shift, 2 Ctrl, 4 Alt.
int shiftState(Qt::KeyboardModifiers modifiers);

// The character codes a key press delivers, in order. Backspace (8), Tab (9), Enter (13),
// Ctrl+Enter (10), Escape (27) and Ctrl+letter (1–26) come from the key and its modifiers,
// never from the text; other keys deliver the Windows-1252 codes of their text
// (nonTypingCharacter for a character outside it), and a key whose text is control
// characters alone (Linefeed) delivers their codes. A key with no text (a dead key, a
// modifier, an arrow), Delete and every Alt chord deliver nothing. AltGr types its third
// level whether it comes as Ctrl+Alt (Windows, remote sessions) or as the level shift of
// X11; where the key has no third level (AltGr+R giving "r"), AltGr is Alt.
QList<int> characterCodes(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);

// The codes of a text committed by an input method (a composed or dead-key character).
QList<int> committedCodes(const QString& text);

// The characters of a key's text that its codes stand for, in the same order (control
// characters and Delete have none).
QList<QChar> typedCharacters(const QString& text);

// A key that only moves the caret (arrows, Home, End, Page Up, Page Down).
bool movesCaret(int qtKey);

// What the last-key box shows of a delivered code: its character (`typed`, the key's own
// character, for one outside Windows-1252), Enter as "↵", nothing for the other control keys.
QString lastKeyShown(int code, QChar typed);
