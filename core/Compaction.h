#pragma once

#include <QString>

class CIdioma;
class Cliente;

// Compacts the program's database in place. The compacted copy is written to a temporary file
// in the database's folder, checked and renamed over the database, so a failure leaves the
// database as it was. Whatever happens, the database is open again afterwards.
// Another workstation inside the database: message 85, and the program goes on with the
// uncompacted database. Any other failure throws its DatabaseError once the database is open
// again (the database itself is untouched).
void Compactar_BD();
void Compactar_BD(Cliente& cliente, const QString& databasePath, CIdioma& idioma);
