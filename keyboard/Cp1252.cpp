#include "keyboard/Cp1252.h"

#include <array>

namespace {

// Characters of codes 0x80..0x9F. The five codes that cp1252 leaves unassigned map to the C1
// control of the same number, as Windows converts them, so every code has one character.
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

int cp1252Code(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < int(kHighTable.size()); ++i) {
        if (kHighTable[i] == u)
            return 0x80 + i;
    }
    return -1;
}

int cp1252CodeOrQuestion(QChar c)
{
    const int code = cp1252Code(c);
    return code < 0 ? '?' : code;
}

QChar cp1252Char(int code)
{
    if (code < 0 || code > 0xFF)
        return {};
    if (code >= 0x80 && code < 0xA0)
        return QChar(kHighTable[code - 0x80]);
    return QChar(char16_t(code));
}

QString upperEachCharacter(const QString& text)
{
    QString upper = text;
    for (QChar& c : upper) {
        const QChar capital = c.toUpper();
        if (cp1252Code(capital) >= 0)
            c = capital;
    }
    return upper;
}
