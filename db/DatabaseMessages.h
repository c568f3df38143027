#pragma once

#include <QString>

// What a user is told when a database file cannot be used, in the program's three languages
// (0 Spanish, 1 Catalan, 2 English; anything else reads as Spanish): what happened and what to
// do, never the engine's own text. The engine's detail (DatabaseError::Description) belongs on
// standard error, not in the message.
namespace DatabaseMessages {

// The text for a DatabaseError number about the file `path`, or an empty text when the table
// has none for that number.
QString Text(int number, int idioma, const QString& path);

} // namespace DatabaseMessages
