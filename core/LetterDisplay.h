#pragma once

#include "core/LanguageLocale.h"

#include <QCollator>
#include <QLocale>
#include <QString>

// How the characters of the stored error records (EJER_LETRAS) are shown and ordered on every
// screen that lists them. Lookups and sums keep the stored character; only the display and
// the order follow these.

// The two halves of the space bar ("_ESQ", "_DRET"), which are no characters of their own.
bool isSpaceHalf(const QString& stored);

// A stored character as shown: without blanks around it, in lower case ("A" and "a" are one
// character), a line end (CR, LF or both) as "↵". The space-bar halves keep their names.
QString shownLetter(const QString& stored);

// The collation of the program's current language.
QCollator letterCollator();
