#include "db/Transaction.h"

#include "db/Cliente.h"
#include "db/DatabaseEngine.h"
#include "db/Statements.h"

namespace {

QString savepoint(int level)
{
    return QStringLiteral("pulsoria_%1").arg(level);
}

} // namespace

Transaction::Transaction(Cliente& cliente) : cliente_(cliente), level_(cliente.transactionDepth_)
{
    QSqlDatabase db = Statements::openConnection(cliente_.connectionName_);
    if (level_ == 0) {
        // A program that lost its mark on the database takes it again, or writes nothing.
        Statements::beforeWrite(cliente_.connectionName_);
        // Nothing more is written while a COMMIT that got no answer may still land.
        if (!cliente_.unansweredCommit_.isEmpty()) {
            cliente_.LastCommitOutcome();
            db = Statements::openConnection(cliente_.connectionName_);
        }
    }
    try {
        // A busy database is found before any change (see DatabaseEngine::beginWrite).
        try {
            Statements::execute(db, level_ > 0 ? QStringLiteral("SAVEPOINT ") + savepoint(level_)
                                               : DatabaseEngine::of(db).beginWrite());
        } catch (const DatabaseError& e) {
            // A session the server ended (a restart) is found by the first statement on it; a
            // transaction not yet begun loses nothing, so it begins on the session made again.
            // A server that did not answer is not tried again now: its box comes within the
            // bound, and Retry connects again.
            if (level_ > 0 || e.Number() != DatabaseError::ConnectionLost
                || AnswerDeadline::lastEndedInThisThread() != AnswerDeadline::GivenUp::No)
                throw;
            db = Statements::openConnection(cliente_.connectionName_);
            Statements::execute(db, DatabaseEngine::of(db).beginWrite());
        }
    } catch (const DatabaseError& e) {
        if (e.Number() == DatabaseError::RecordLocked)
            throw DatabaseError(DatabaseError::DatabaseInUse,
                                QStringLiteral("The database is in use by another workstation."));
        throw;
    }
    ++cliente_.transactionDepth_;
    // What tells, should the COMMIT get no answer, whether the server kept the changes.
    if (level_ == 0) {
        try {
            mark_ = DatabaseEngine::of(db).commitMark(db);
        } catch (...) {
            try {
                Rollback();
            } catch (const DatabaseError&) {
                // The session that failed took the transaction with it.
            }
            throw;
        }
    }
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
    const QSqlDatabase db = Statements::openConnection(cliente_.connectionName_);
    // A program that lost its mark on the database takes it again, or writes nothing.
    if (level_ == 0)
        Statements::beforeWrite(cliente_.connectionName_);
    try {
        Statements::execute(db, level_ == 0 ? QStringLiteral("COMMIT")
                                               : QStringLiteral("RELEASE ") + savepoint(level_));
    } catch (const DatabaseError& failure) {
        if (level_ == 0 && !mark_.isEmpty() && failure.Number() == DatabaseError::ConnectionLost) {
            // The COMMIT went and no answer came: the server may have kept the changes. It is
            // asked before anything more is written, and the work is not done again blindly.
            done_ = true;
            cliente_.transactionDepth_ = level_;
            cliente_.unansweredCommit_ = mark_;
            throw DatabaseError(DatabaseError::ConnectionLost,
                                QStringLiteral("No answer came to the COMMIT; whether the changes were kept is asked "
                                               "of the server before anything more is written: %1")
                                    .arg(failure.Description()));
        }
        // A COMMIT that failed on a full disk or a write error may already have been undone by
        // the engine; a busy one leaves the transaction open. Only an open one is rolled back
        // here, and the user hears the COMMIT's own cause, not the rollback's.
        if (level_ > 0 || Statements::inTransaction(db)) {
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
    // A server session that was lost took its transaction with it: none is made again only to
    // roll back, so a failed save is told without waiting for a connection.
    if (QSqlDatabase::contains(cliente_.connectionName_)
        && !QSqlDatabase::database(cliente_.connectionName_, false).isOpen())
        return;
    const QSqlDatabase db = Statements::openConnection(cliente_.connectionName_);
    if (level_ == 0) {
        Statements::execute(db, QStringLiteral("ROLLBACK"));
    } else {
        Statements::execute(db, QStringLiteral("ROLLBACK TO ") + savepoint(level_));
        Statements::execute(db, QStringLiteral("RELEASE ") + savepoint(level_));
    }
}
