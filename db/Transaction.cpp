#include "db/Transaction.h"

#include "db/Cliente.h"
#include "db/SqliteSupport.h"

#include <QSqlDriver>

#include <sqlite3.h>

namespace {

QString savepoint(int level)
{
    return QStringLiteral("pulsoria_%1").arg(level);
}

// Whether the engine still holds the connection's transaction open. A COMMIT that fails on a
// full disk or an I/O error is rolled back by the engine itself; a busy one stays open.
bool engineInTransaction(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        if (sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData()))
            return sqlite3_get_autocommit(connection) == 0;
    return true;
}

} // namespace

Transaction::Transaction(Cliente& cliente) : cliente_(cliente), level_(cliente.transactionDepth_)
{
    const QSqlDatabase db = SqliteSupport::openConnection(cliente_.connectionName_);
    try {
        // IMMEDIATE takes the write lock now, so a busy database is found before any change.
        SqliteSupport::run(db, level_ == 0 ? QStringLiteral("BEGIN IMMEDIATE")
                                           : QStringLiteral("SAVEPOINT ") + savepoint(level_));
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
    try {
        SqliteSupport::run(db, level_ == 0 ? QStringLiteral("COMMIT")
                                           : QStringLiteral("RELEASE ") + savepoint(level_));
    } catch (const DatabaseError&) {
        // The COMMIT's own error is the one to report, never a failing rollback after it.
        if (engineInTransaction(db)) {
            try {
                Rollback();
            } catch (const DatabaseError&) {
            }
        }
        done_ = true;
        cliente_.transactionDepth_ = level_;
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
