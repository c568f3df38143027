#include "exercise/KeyEventCodes.h"

#include "keyboard/Cp1252.h"

#include <algorithm>

namespace {

struct KeyNumber
{
    int qtKey;
    int vk;
};

constexpr KeyNumber keyNumbers[] = {
    {Qt::Key_Backspace, 8},  {Qt::Key_Tab, 9},       {Qt::Key_Backtab, 9},
    {Qt::Key_Return, 13},    {Qt::Key_Enter, 13},    {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},   {Qt::Key_Alt, 18},      {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},  {Qt::Key_Escape, 27},   {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},    {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},
    {Qt::Key_Home, 36},      {Qt::Key_Left, 37},     {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},     {Qt::Key_Down, 40},     {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},    {Qt::Key_NumLock, 144}, {Qt::Key_ScrollLock, 145},
};

bool isControl(QChar c)
{
    return c.unicode() < 32 || c.unicode() == 127;
}

void appendText(QList<int>& codes, const QString& text)
{
    for (QChar c : text) {
        // Control characters in a text (Delete's 127 and the like) are no characters.
        if (isControl(c))
            continue;
        const int code = cp1252Code(c);
        codes.append(code < 0 ? nonTypingCharacter : code);
    }
}

// A text of one printable character.
bool isOnePrintable(const QString& text)
{
    return text.size() == 1 && !isControl(text.at(0));
}

// AltGr that left the key's own letter, digit or blank: the key has no third level, so AltGr
// was held as Alt.
bool noThirdLevel(int qtKey, const QString& text)
{
    const bool plainKey = (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
                          || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || qtKey == Qt::Key_Space;
    return plainKey && isOnePrintable(text) && text.at(0).toUpper().unicode() == qtKey;
}

} // namespace

int virtualKeyCode(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    for (const KeyNumber& k : keyNumbers)
        if (k.qtKey == qtKey)
            return k.vk;
    return 0;
}

int shiftState(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
           | (modifiers & Qt::AltModifier ? 4 : 0);
}

QList<int> characterCodes(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text)
{
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    // An Alt chord is a command (an access key, or one that found none), never typing.
    if (alt && !ctrl)
        return {};
    // AltGr comes as the level shift (X11) or as Ctrl+Alt (Windows, remote sessions): the
    // third-level character it gives types; on a key without one it is Alt.
    const bool altGr = (alt && ctrl) || (modifiers & Qt::GroupSwitchModifier);
    if (altGr && noThirdLevel(qtKey, text))
        return {};
    // A Ctrl+Alt chord that gives no character (a control character or nothing) types nothing.
    if (alt && ctrl)
        return isOnePrintable(text) ? committedCodes(text) : QList<int>{};
    switch (qtKey) {
    case Qt::Key_Backspace: return {8};
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return {9};
    case Qt::Key_Return:
    case Qt::Key_Enter: return {ctrl ? 10 : 13};
    case Qt::Key_Escape: return {27};
    default: break;
    }
    if (ctrl) {
        if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
            return {qtKey - Qt::Key_A + 1};
        return {};
    }
    // A key whose text is a control character alone (Linefeed) is that character's key, a
    // wrong one wherever a character is due; Delete stays an editing key.
    if (qtKey != Qt::Key_Delete && !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 32; })) {
        QList<int> codes;
        for (QChar c : text)
            codes.append(c.unicode());
        return codes;
    }
    QList<int> codes;
    appendText(codes, text);
    return codes;
}

QList<int> committedCodes(const QString& text)
{
    QList<int> codes;
    appendText(codes, text);
    return codes;
}

QList<QChar> typedCharacters(const QString& text)
{
    QList<QChar> chars;
    for (QChar c : text)
        if (c.unicode() >= 32 && c.unicode() != 127)
            chars.append(c);
    return chars;
}

bool movesCaret(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return true;
    default: return false;
    }
}

QString lastKeyShown(int code, QChar typed)
{
    if (code == 13 || code == 10)
        return QStringLiteral("↵");
    const QChar c = code == nonTypingCharacter ? typed : code >= 32 ? cp1252Char(code) : QChar();
    return c.isNull() ? QString() : QString(c);
}
