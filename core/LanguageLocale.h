#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

// The locale of one of the program's languages (0 Spanish, 1 Catalan, 2 English; anything else
// Spanish): its alphabet's order and its number form, whatever the system's locale.
QLocale languageLocale(int idioma);
// The locale of the language the program runs in (oIdioma; Spanish without one).
QLocale programLocale();

// Numbers and dates as the program shows, prints and exports them: in the form of the program's
// language, never the machine's (a school image under LANG=C.UTF-8 still shows a Spanish
// program's decimal comma). Code of the program formats nothing a user reads with QLocale() or
// QLocale::system(); it goes through these or through programLocale().

// `value` with `decimals` decimals and the language's grouping ("1172,50" and "11.172,50" in
// Spanish, "1,172.50" in English).
QString shownNumber(double value, int decimals);
QString shownNumber(qint64 value);
// A number as shownNumber (or any grouping of the language) writes it; 0 and *ok false for a
// text that is no number of the language.
double readShownNumber(const QString& text, bool* ok = nullptr);
// A date in the language's short form, its own day and month order and names.
QString shownDate(const QDate& date);
