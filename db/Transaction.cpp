#include "db/Transaction.h"

#include "db/Cliente.h"
#include "db/Presence.h"
#include "db/SqlDialect.h"
#include "db/SqliteSupport.h"

namespace {

QString savepoint(int level)
{
    return QStringLiteral("pulsoria_%1").arg(level);
}

} // namespace

Transaction::Transaction(Cliente& cliente) : cliente_(cliente), level_(cliente.transactionDepth_)
{
    const QSqlDatabase db = SqliteSupport::openConnection(cliente_.connectionName_);
    // A program that lost its mark on the database takes it again, or writes nothing.
    if (level_ == 0)
        Presence::beforeWrite(cliente_.connectionName_);
    try {
        // IMMEDIATE takes the file's write lock now, so a busy database is found before any
        // change; a server locks only the rows written, each when it is written.
        const bool server = SqlDialect::engineOf(db) == SqlDialect::Engine::Postgres;
        SqliteSupport::run(db, level_ > 0 ? QStringLiteral("SAVEPOINT ") + savepoint(level_)
                               : server   ? QStringLiteral("BEGIN")
                                          : QStringLiteral("BEGIN IMMEDIATE"));
    } catch (const DatabaseError& e) {
        if (e.Number() == DatabaseError::RecordLocked)
            throw DatabaseError(DatabaseError::DatabaseInUse,
                                QStringLiteral("The database is in use by another workstation."));
        throw;
    }
    ++cliente_.transactionDepth_;
}

Transaction::~Transaction()
{
    if (done_)
        return;
    try {
        Rollback();
    } catch (const DatabaseError&) {
        // Closing the database has already undone the changes.
    }
}

void Transaction::Commit()
{
    if (done_)
        return;
    const QSqlDatabase db = SqliteSupport::openConnection(cliente_.connectionName_);
    // A program that lost its mark on the database takes it again, or writes nothing.
    if (level_ == 0)
        Presence::beforeWrite(cliente_.connectionName_);
    try {
        SqliteSupport::run(db, level_ == 0 ? QStringLiteral("COMMIT")
                                           : QStringLiteral("RELEASE ") + savepoint(level_));
    } catch (const DatabaseError& failure) {
        // A COMMIT that failed on a full disk or a write error may already have been undone by
        // the engine; a busy one leaves the transaction open. Only an open one is rolled back
        // here, and the user hears the COMMIT's own cause, not the rollback's.
        if (level_ > 0 || SqliteSupport::inTransaction(db)) {
            try {
                Rollback();
            } catch (const DatabaseError&) {
            }
        }
        done_ = true;
        cliente_.transactionDepth_ = level_;
        if (failure.Number() == DatabaseError::RecordLocked)
            throw DatabaseError(DatabaseError::DatabaseInUse, failure.Description());
        throw;
    }
    done_ = true;
    cliente_.transactionDepth_ = level_;
}

void Transaction::Rollback()
{
    if (done_)
        return;
    done_ = true;
    cliente_.transactionDepth_ = level_;
    const QSqlDatabase db = SqliteSupport::openConnection(cliente_.connectionName_);
    if (level_ == 0) {
        SqliteSupport::run(db, QStringLiteral("ROLLBACK"));
    } else {
        SqliteSupport::run(db, QStringLiteral("ROLLBACK TO ") + savepoint(level_));
        SqliteSupport::run(db, QStringLiteral("RELEASE ") + savepoint(level_));
    }
}
