#pragma once

#include <QString>

class DatabaseError;

// What a user is told when the data server named by SERVIDOR cannot be used: what happened,
// with the server's name, and what to do, in the program's language (0 Spanish, 1 Catalan,
// 2 English). Empty for an error that is not about the server.
QString ServerFailureText(const DatabaseError& error, int idioma, const QString& server);
