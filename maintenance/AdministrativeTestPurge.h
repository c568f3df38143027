#pragma once

class Cliente;

// Deletes the results of every administrative typing test of every student (delivery notes,
// database records, numeric block) in one transaction. Throws DatabaseError with nothing
// changed: DatabaseInUse when another workstation holds the database.
void PurgeAdministrativeTests(Cliente& cliente);
