#pragma once

#include <QString>

class DatabaseError;

// What a user is told when the data server named by SERVIDOR cannot be used: what happened,
// with the server's name, and what to do, in the program's language (0 Spanish, 1 Catalan,
// 2 English): an address with a password or one that cannot be used, a package missing, a
// server that does not answer, one starting up or shutting down or with no connection left (to
// try again), a server without the address's database, one that admits no connection from this
// workstation for that user, a refused login, a server without the data, a login that does not
// own the data (ServerSetup::NotOwner). Empty for an error that is not about the server.
QString ServerFailureText(const DatabaseError& error, int idioma, const QString& server);
