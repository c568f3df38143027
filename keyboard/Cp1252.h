#pragma once

#include <QChar>
#include <QString>

// Windows-1252 codes of characters: Latin-1 plus the 0x80..0x9F table. Keystroke scoring and
// the keyboards that compare character codes work on these codes.

// The cp1252 code of c (0..255), or -1 when cp1252 has no such character.
int cp1252Code(QChar c);
// As cp1252Code, but a character outside cp1252 counts as "?" (63), as a conversion to the
// code page would turn it.
int cp1252CodeOrQuestion(QChar c);
// The character of a cp1252 code (0..255); QChar() for any other number.
QChar cp1252Char(int code);

// The text upper-cased one character at a time, as Windows-1252 text is: a character whose
// capital is not a single Windows-1252 character ("ß", "´", "«", "µ") stays as it is.
QString upperEachCharacter(const QString& text);
