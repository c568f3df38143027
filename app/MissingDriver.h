#pragma once

#include <QString>

// Every database of the program is reached through the toolkit's SQLite driver, which Debian
// ships in a package of its own. Without it start-up stops before it opens or writes any file
// and says which package is missing, instead of calling the database damaged.
bool SqliteDriverAvailable();

// The message, in the language `idioma` (0 Spanish, 1 Catalan, 2 English; else Spanish).
QString MissingDriverText(int idioma);

// The detail for whoever supports the school, on standard error.
void LogMissingDriver();
