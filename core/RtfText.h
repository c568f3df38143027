#pragma once

#include <QString>

// Texts of the previous version's editor were stored as rich text (RTF). These read such a
// text as words: what it says, without how it looked.

// True when the text is an RTF document ("{\rtf" at its start, blanks before it allowed).
bool isRtf(const QString& text);

// The words of an RTF document: paragraphs and line breaks as line feeds, tabs as tabs,
// "\'hh" as the Windows-1252 character hh, "\uN" as Unicode N (its stand-in characters
// skipped), escaped braces and backslashes as themselves; fonts, colours, styles, pictures and
// every other group that holds no text ("{\*...}", the font and colour tables ...) dropped.
// The line feed that ends the last paragraph is dropped too.
QString rtfPlainText(const QString& rtf);
