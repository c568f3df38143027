#pragma once

class Cliente;

// Deletes the results of every administrative typing test of every student (delivery notes,
// database records, numeric block) in one transaction, with nobody else inside
// (Cliente::TakeExclusiveUse). Throws DatabaseError with nothing changed: DatabaseInUse when another
// program is inside or another workstation holds the database, LockFileUnusable when that
// cannot be told.
void PurgeAdministrativeTests(Cliente& cliente);
