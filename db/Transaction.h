#pragma once

#include <QString>

class Cliente;

// One unit of work on the database: every change made through the Cliente (its Execute and the
// Update/Delete of its recordsets) between construction and Commit() is kept all together, or
// not at all. Leaving the scope without Commit() (an early return, an exception) rolls back.
//
//   Transaction t(*oCliente);
//   oCliente->Execute("DELETE FROM EJER_LETRAS WHERE Alumno=? AND Curso=?", {alumno, curso});
//   rsEjerAlum.Update();
//   t.Commit();
//
// The outermost transaction takes the database's write lock at once (another workstation
// writing makes the constructor throw DatabaseError::DatabaseInUse after the busy timeout);
// a transaction opened inside another one is a savepoint of it. Recordsets keep the rows they
// read: after a rollback, open them again. A Commit that throws ConnectionLost because the
// COMMIT got no answer may have been kept by the server: Cliente::LastCommitOutcome tells,
// and no other transaction of the Cliente begins before it has.
class Transaction
{
public:
    explicit Transaction(Cliente& cliente);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Makes the changes permanent (for a nested one: part of the enclosing transaction).
    void Commit();
    // Undoes the changes now; the destructor then does nothing.
    void Rollback();

private:
    Cliente& cliente_;
    int level_;
    bool done_ = false;
    QString mark_; // the engine's mark of the outermost transaction (DatabaseEngine::commitMark)
};
