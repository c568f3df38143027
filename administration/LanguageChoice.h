#pragma once

#include <QString>

// The language chosen in the settings screen's "Idioma" list: it is kept in the user's settings
// file (IDIOMA: 0 Spanish, 1 Catalan, 2 English) and takes effect at the next start, when the
// program opens that language's own database.
namespace LanguageChoice {

// What the user is told, in the chosen language: it applies at the next start, and each
// language keeps its own students and results.
QString Notice(int idioma);

// The settings file could not be written (in the running program's language: nothing changed).
QString NotStoredNotice();

// Writes IDIOMA into the user's settings file; false when the file could not be written.
bool Store(int idioma);

} // namespace LanguageChoice
