#include "exercise/OnScreenKeyLookup.h"

#include "keyboard/Cp1252.h"
#include "keyboard/KeyboardLayoutTable.h"

namespace {

// Characters whose key is not the one of their own code: the key on the Spanish keyboard
// (before the layout's own rule) and, for two of them, the keypad key of numeric mode.
struct SpecialKey
{
    const char* characters;  // UTF-8
    int keyIds[4];           // one per character, or the first for all
    int numericKeyId;        // 0: no keypad key
};

const SpecialKey specialKeys[] = {
    {"!", {49}, 0},
    {"¡", {565}, 0},
    {"\"", {50}, 0},
    {"'", {564}, 0},
    {"#$%&", {51, 52, 53, 54}, 0},
    {"*", {580}, 342},
    {"/", {55}, 347},
    {"()", {56, 57}, 0},
    {"=", {48}, 0},
    {"@", {50}, 0},
    {";:", {44, 46}, 0},
    {"_", {45}, 0},
    {"^[", {579}, 0},
    {"]", {580}, 0},
    {"{}", {606, 607}, 0},
    {"<>", {609}, 0},
    {"?", {564}, 0},
    {"çÇ", {607}, 0},
    {"¿", {565}, 0},
    {"ÁÀÄÂáàäâ", {65}, 0},
    {"ÉÈËÊéèëê", {69}, 0},
    {"ÍÌÏÎíìïî", {73}, 0},
    {"ÓÒÖÔóòöô", {79}, 0},
    {"ÚÙÜÛúùüû", {85}, 0},
    {"·", {51}, 0},
};

constexpr QChar middleDot(0x00B7);

int layoutKey(const KeyboardLayoutTable* keyboard, const QString& text, int keyId)
{
    return keyboard ? keyboard->Lletra(text, keyId) : keyId;
}

bool findSpecial(QChar c, bool numeric, const KeyboardLayoutTable* keyboard, KeyHighlight& h)
{
    for (const SpecialKey& line : specialKeys) {
        const QString chars = QString::fromUtf8(line.characters);
        const qsizetype i = chars.indexOf(c);
        if (i < 0)
            continue;
        h.text = QString(c);
        if (numeric && line.numericKeyId != 0) {
            h.keyId = line.numericKeyId;
            return true;
        }
        const int keyId = line.keyIds[1] == 0 ? line.keyIds[0] : line.keyIds[i];
        // The middle dot is looked up through the full stop, whose key it shares.
        const QString looked = c == middleDot ? QStringLiteral(".") : h.text;
        h.keyId = layoutKey(keyboard, looked, keyId);
        return true;
    }
    return false;
}

} // namespace

KeyHighlight locateKey(int code, bool numeric, const KeyboardLayoutTable* keyboard,
                       const QString& spaceText)
{
    KeyHighlight h;
    if (code == 10 || code == 13) {
        h.text = numeric ? QStringLiteral("Ret") : QStringLiteral("Return");
        h.keyId = numeric ? 249 : 500;
        h.width = numeric ? 700 : 1600;
        h.shadowWidth = numeric ? 688 : 1588;
        return h;
    }
    if (code == 32) {
        h.text = numeric ? QStringLiteral("Ret") : spaceText;
        h.keyId = numeric ? 249 : 32;
        h.width = numeric ? 700 : 1600;
        h.shadowWidth = numeric ? 688 : 1588;
        return h;
    }
    const QChar c = cp1252Char(code);
    if (c.isNull())
        return h;
    if (findSpecial(c, numeric, keyboard, h))
        return h;

    h.text = QString(c.toUpper());
    const int textCode = cp1252Code(c.toUpper());
    if (numeric) {
        const bool keypad = (code >= '0' && code <= '9') || h.text == QLatin1String(".")
                            || h.text == QLatin1String("-") || h.text == QLatin1String("+");
        h.keyId = keypad ? textCode + 300 : textCode;
    } else {
        h.keyId = layoutKey(keyboard, h.text, textCode);
    }
    return h;
}
