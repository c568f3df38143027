#pragma once

#include <QString>

class CIdioma;
class Cliente;

// Compacts the program's database in place with the engine's own VACUUM, which rewrites the
// file inside one transaction: a failure rolls back and leaves the database as it was, and no
// new file is renamed over a database other workstations have open. Whatever happens, the
// database is open again afterwards.
// Another program inside the database (Cliente::TakeExclusiveUse) or another workstation writing:
// message 85, and the program goes on with the uncompacted database. Any other failure
// (LockFileUnusable among them) throws its DatabaseError once the database is open again (the
// database itself is untouched).
// On a server whose tables this login may not compact, the user is told that the server keeps
// them itself (nothing is said when the work was done), unless `avisServidor` is false: a job
// that compacts as its last step (the new school year) says what it did in its own summary.
void Compactar_BD(bool avisServidor = true);
void Compactar_BD(Cliente& cliente, const QString& databasePath, CIdioma& idioma, bool avisServidor = true);
