#pragma once

#include <QLocale>

// The locale of one of the program's languages (0 Spanish, 1 Catalan, 2 English; anything else
// Spanish): its alphabet's order and its number form, whatever the system's locale.
QLocale languageLocale(int idioma);
// The locale of the language the program runs in (oIdioma; Spanish without one).
QLocale programLocale();
