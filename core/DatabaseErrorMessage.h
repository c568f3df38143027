#pragma once

#include <QString>

#include <exception>

class DatabaseError;
struct SchemaProblem;

// What a user is told about a DatabaseError: what happened and what to do, in the program's
// language (0 Spanish, 1 Catalan, 2 English; anything else Spanish), never the engine's text or
// its SQL. The engine's detail goes to standard error instead, for whoever supports the school.
QString DatabaseErrorText(const DatabaseError& error, int idioma);
// The same in the language of the running program (oIdioma), the detail written to standard error.
QString DatabaseErrorText(const DatabaseError& error);
// The server's own words in a refusal of its connection (ServerRefused: the last error libpq's
// words in the description tell, without severity, code or location), or the description's
// first line where they tell none; for a sentence that quotes them.
QString ServerWords(const DatabaseError& error);
// The same for any failure caught: a DatabaseError as above, anything else as the database's
// unknown failure, its own text written to standard error.
QString CaughtErrorText(const std::exception& error);
// What a file from outside holds against the program's schema (SchemaCheck), one sentence in
// `idioma` (as DatabaseErrorText), so that it reads in the language of the sentence around it.
QString SchemaProblemText(const SchemaProblem& problem, int idioma);
// The same in the language of the running program.
QString SchemaProblemText(const SchemaProblem& problem);
// Writes the error's number and the engine's detail to standard error.
void LogDatabaseError(const DatabaseError& error);
// A critical box with `heading` (already in the user's language, may be empty) above the text.
void ShowDatabaseError(const DatabaseError& error, const QString& title, const QString& heading = QString());
