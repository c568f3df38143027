#include "db/OutsideFile.h"

#include "db/SqliteEngine.h"
#include "db/Statements.h"

#include <QDir>
#include <QSqlQuery>

#include <sqlite3.h>

namespace {

// The engine calls the limit once every this many of its steps.
constexpr int StepsPerCall = 1000;
// Reading a file whole (its integrity check, every row of every table, twice over for the seal)
// takes about two steps a byte; a statement that needs many times that is not reading a sound
// file of the program. The floor covers the smallest files' fixed costs.
constexpr qint64 StepsPerByte = 32;
constexpr qint64 FloorSteps = 20'000'000;

} // namespace

namespace OutsideFile {

WorkLimit::WorkLimit(const QSqlDatabase& db, qint64 fileBytes)
    : connection_(db.connectionName()),
      stepsLeft_((FloorSteps + std::max<qint64>(fileBytes, 0) * StepsPerByte) / StepsPerCall)
{
    sqlite3* handle = SqliteEngine::handle(db);
    if (!handle)
        throw DatabaseError(DatabaseError::EngineError, QStringLiteral("No engine handle."));
    sqlite3_progress_handler(handle, StepsPerCall, step, this);
}

WorkLimit::~WorkLimit()
{
    if (!QSqlDatabase::contains(connection_))
        return;
    const QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (sqlite3* handle = db.isOpen() ? SqliteEngine::handle(db) : nullptr)
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
}

int WorkLimit::step(void* limit)
{
    auto* self = static_cast<WorkLimit*>(limit);
    return --self->stepsLeft_ < 0 ? 1 : 0;
}

void checkWhole(const QSqlDatabase& db, const QString& shownAs, const ExpectedSchema& expected)
{
    const QString shown = QDir::toNativeSeparators(shownAs);
    QString verdict;
    try {
        // The full check, not quick_check: indexes that disagree with their tables would give
        // wrong lists and refused saves once the file's rows are in.
        QSqlQuery check = Statements::run(db, QStringLiteral("PRAGMA integrity_check(1)"));
        verdict = Statements::nextRow(check, db, shown) ? check.value(0).toString() : QString();
        check.finish();
    } catch (const DatabaseError& e) {
        // A disk that fails is said as such; a file the engine cannot even read through, or
        // one that takes more work than its size allows, is damaged.
        if (e.Number() == DatabaseError::DiskIoError || e.Number() == DatabaseError::DiskFull)
            throw;
        throw DatabaseError(DatabaseError::DatabaseDamaged,
                            QStringLiteral("'%1' cannot be checked: %2").arg(shown, e.Description()));
    }
    if (verdict != QLatin1String("ok"))
        throw DatabaseError(DatabaseError::DatabaseDamaged,
                            QStringLiteral("'%1' fails the integrity check: %2").arg(shown, verdict));
    if (const auto problem = SchemaCheck::problemOf(db, expected))
        throw SchemaMismatch(*problem, shownAs);
}

} // namespace OutsideFile
