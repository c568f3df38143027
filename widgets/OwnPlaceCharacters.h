#pragma once

// Whether a character is drawn in a place of its own, the same glyph wherever it stands and
// whatever stands beside it: Latin letters and their accented forms, digits, punctuation,
// currency and letterlike symbols. Not combining marks, right-to-left letters, invisible
// controls beyond the Latin ones, nor a tab (whose width depends on what precedes it).
inline bool takesItsOwnPlace(char16_t c)
{
    return (c < 0x0300 && c != u'\t') || (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E)
           || (c >= 0x20A0 && c <= 0x20CF) || (c >= 0x2100 && c <= 0x214F);
}
