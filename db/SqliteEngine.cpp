#include "db/SqliteEngine.h"

#include "db/Cliente.h"
#include "db/ConnectionTeardown.h"
#include "db/DatabaseFiles.h"
#include "db/FreeSpace.h"
#include "db/LanguageMark.h"
#include "db/NameCollation.h"
#include "db/outside/OutsideFile.h"
#include "db/outside/SchemaCheck.h"
#include "db/Presence.h"
#include "db/SamePlace.h"
#include "db/Transaction.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>

using namespace DatabaseFiles;

namespace {

void textSumStep(sqlite3_context* context, int, sqlite3_value** arguments)
{
    auto* sum = static_cast<qint64*>(sqlite3_aggregate_context(context, sizeof(qint64)));
    if (!sum || sqlite3_value_type(arguments[0]) == SQLITE_NULL)
        return;
    const auto toNumber = reinterpret_cast<Statements::TextToNumber>(sqlite3_user_data(context));
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const int bytes = sqlite3_value_bytes(arguments[0]);
    // Stored times are short and ASCII: widened on the stack, without an allocation per row.
    char16_t wide[32];
    bool ascii = bytes <= int(std::size(wide));
    for (int i = 0; ascii && i < bytes; ++i) {
        ascii = static_cast<unsigned char>(text[i]) < 0x80;
        wide[i] = char16_t(text[i]);
    }
    *sum += ascii ? toNumber(QStringView(wide, bytes)) : toNumber(QString::fromUtf8(text, bytes));
}

void textSumFinal(sqlite3_context* context)
{
    auto* sum = static_cast<qint64*>(sqlite3_aggregate_context(context, 0));
    sqlite3_result_int64(context, sum ? *sum : 0);
}

// SQLite hands both texts as UTF-16 (the collation is registered so): compared in place.
int compareNames(void* collator, int bytesA, const void* a, int bytesB, const void* b)
{
    return static_cast<const QCollator*>(collator)->compare(
        QStringView(static_cast<const char16_t*>(a), bytesA / 2),
        QStringView(static_cast<const char16_t*>(b), bytesB / 2));
}

void deleteCollator(void* collator)
{
    delete static_cast<QCollator*>(collator);
}

// A sample of each table is enough for the planner and keeps an analysis within milliseconds
// on a school year of results.
void limitAnalysis(const QSqlDatabase& db)
{
    Statements::run(db, QStringLiteral("PRAGMA analysis_limit=1000"));
}

// A busy database met by a job that needs it alone is a database in use.
[[noreturn]] void rethrowAsInUse(const DatabaseError& e)
{
    if (e.Number() == DatabaseError::RecordLocked)
        throw DatabaseError(DatabaseError::DatabaseInUse,
                            QStringLiteral("The database is in use by another workstation."));
    throw e;
}

} // namespace

const DatabaseEngine& DatabaseEngine::file()
{
    static const SqliteEngine engine;
    return engine;
}

sqlite3* SqliteEngine::handle(const QSqlDatabase& db)
{
    const QVariant handle = db.isValid() ? db.driver()->handle() : QVariant();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
               ? *static_cast<sqlite3* const*>(handle.constData())
               : nullptr;
}

DatabaseError SqliteEngine::errorFrom(const QSqlError& error, const QString& context)
{
    // The driver reports SQLite's result code; the low byte is the primary code.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    constexpr int sqliteBusy = 5, sqliteLocked = 6, sqliteReadOnly = 8, sqliteInterrupt = 9, sqliteIoError = 10,
                  sqliteCorrupt = 11, sqliteFull = 13, sqliteConstraint = 19, sqliteNotADatabase = 26;
    if (code == sqliteBusy || code == sqliteLocked)
        return DatabaseError(DatabaseError::RecordLocked,
                             QStringLiteral("The data is locked by another workstation: %1").arg(text));
    if (code == sqliteFull)
        return DatabaseError(DatabaseError::DiskFull, QStringLiteral("The disk is full: %1").arg(text));
    if (code == sqliteReadOnly)
        return DatabaseError(DatabaseError::ReadOnlyDatabase,
                             QStringLiteral("The database cannot be written: %1").arg(text));
    // Only the bound of work on a file from outside stops a statement (OutsideFile::WorkLimit).
    if (code == sqliteInterrupt)
        return DatabaseError(DatabaseError::NotThisProgramsDatabase,
                             QStringLiteral("Reading the file took more work than its size allows: %1 [%2]")
                                 .arg(text, context.simplified()));
    if (code == sqliteIoError)
        return DatabaseError(DatabaseError::DiskIoError,
                             QStringLiteral("The disk failed: %1 [%2]").arg(text, context.simplified()));
    if (code == sqliteCorrupt || code == sqliteNotADatabase)
        return DatabaseError(DatabaseError::DatabaseDamaged,
                             QStringLiteral("The database file is damaged: %1 [%2]").arg(text, context.simplified()));
    if (code == sqliteConstraint
        && (text.contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive)))
        return DatabaseError(DatabaseError::DuplicateKey,
                             QStringLiteral("The key is already present: %1").arg(text));
    return DatabaseError(DatabaseError::EngineError,
                         QStringLiteral("%1 [%2]").arg(text, context.simplified()));
}

// --- Statements ------------------------------------------------------------------------------

QString SqliteEngine::engineSql(const QSqlDatabase&, const QString& sql) const
{
    return sql;
}

QVariant SqliteEngine::bindable(const QVariant& value) const
{
    return value; // the driver binds dates, times and yes/no as the file keeps them
}

bool SqliteEngine::prepares(const QVariantList&) const
{
    return true;
}

void SqliteEngine::readChange(QSqlQuery& query, const QSqlDatabase&, const QString&,
                              Statements::ChangeResult& result) const
{
    result.rowsAffected = query.numRowsAffected();
    result.lastInsertId = query.lastInsertId().toLongLong();
}

// A write the system refused for want of room (a full disk, a quota, a file-size limit) reaches
// the engine as a plain write error when nothing at all could be written: told as a full disk.
DatabaseError SqliteEngine::errorFrom(const QSqlDatabase& db, const QSqlError& error, const QString& context) const
{
    constexpr int sqliteIoError = 10;
    if ((error.nativeErrorCode().toInt() & 0xff) == sqliteIoError) {
        if (sqlite3* connection = handle(db)) {
            const int cause = sqlite3_system_errno(connection);
            if (cause == ENOSPC || cause == EFBIG || cause == EDQUOT)
                return DatabaseError(DatabaseError::DiskFull,
                                     QStringLiteral("The disk is full: %1").arg(error.databaseText()));
            if (cause != 0)
                return DatabaseError(DatabaseError::DiskIoError,
                                     QStringLiteral("The disk failed: %1 (%2) [%3]")
                                         .arg(error.databaseText(), QString::fromLocal8Bit(std::strerror(cause)),
                                              context.simplified()));
        }
    }
    return errorFrom(error, context);
}

void SqliteEngine::noticeEndedSession(const QSqlDatabase&) const {}

// A file's engine works in this process: it answers, or fails with its own error.
AnswerDeadline SqliteEngine::answerDeadline(const QSqlDriver*, int) const
{
    return {};
}

bool SqliteEngine::roundTrip(const std::function<bool()>& call) const
{
    return call();
}

// A read holds the file's read lock from its first step to its end: rows are stepped, never
// taken whole.
bool SqliteEngine::streamsRows() const
{
    return true;
}

int SqliteEngine::longWorkBoundMs(const QString&) const
{
    return 0;
}

QString SqliteEngine::commitMark(const QSqlDatabase&) const
{
    return {};
}

std::optional<bool> SqliteEngine::committed(const QSqlDatabase&, const QString&) const
{
    return false;
}

bool SqliteEngine::inTransaction(const QSqlDatabase& db) const
{
    sqlite3* connection = handle(db);
    return connection && sqlite3_get_autocommit(connection) == 0;
}

// IMMEDIATE takes the file's write lock now, so a busy database is found before any change.
QString SqliteEngine::beginWrite() const
{
    return QStringLiteral("BEGIN IMMEDIATE");
}

void SqliteEngine::addTextSum(const QString& connectionName, const char* name, Statements::TextToNumber toNumber) const
{
    sqlite3* db = handle(Statements::openConnection(connectionName));
    if (!db)
        throw DatabaseError(DatabaseError::EngineError, QStringLiteral("No engine handle."));
    // Adding a function expires the connection's prepared statements: once per connection.
    const int added = sqlite3_create_function_v2(db, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                                 reinterpret_cast<void*>(toNumber), nullptr, textSumStep,
                                                 textSumFinal, nullptr);
    if (added != SQLITE_OK)
        throw DatabaseError(DatabaseError::EngineError, QString::fromUtf8(sqlite3_errmsg(db)));
}

bool SqliteEngine::setNameCollation(const QString& connectionName, const QLocale& locale) const
{
    sqlite3* db = handle(Statements::openConnection(connectionName));
    if (!db)
        throw DatabaseError(DatabaseError::EngineError, QStringLiteral("No engine handle."));
    // One collator per connection: a connection, and so its collator, stays on one thread.
    auto* collator = new QCollator(locale);
    collator->setCaseSensitivity(Qt::CaseInsensitive);
    const QByteArray name = NameCollation::name().toLatin1();
    const int added = sqlite3_create_collation_v2(db, name.constData(), SQLITE_UTF16, collator,
                                                  compareNames, deleteCollator);
    if (added != SQLITE_OK) {
        // Only a failed registration leaves the collator to its owner.
        delete collator;
        throw DatabaseError(DatabaseError::EngineError, QString::fromUtf8(sqlite3_errmsg(db)));
    }
    return false; // the registration itself expires the statements that use it
}

// --- The catalogue -----------------------------------------------------------------------------

QStringList SqliteEngine::tables(const QString& connectionName) const
{
    const QSqlDatabase db = Statements::openConnection(connectionName);
    QSqlQuery q = Statements::run(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' "
                                                     "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    return Statements::firstColumnTexts(q, connectionName, QStringLiteral("tables"));
}

QList<TableColumn> SqliteEngine::columns(const QString& connectionName, const QString& table) const
{
    QSqlQuery q = Statements::run(Statements::openConnection(connectionName),
                                  QStringLiteral("SELECT name, upper(type), \"notnull\", dflt_value, pk > 0 "
                                                 "FROM pragma_table_info(?) ORDER BY cid"),
                                  {table});
    QList<TableColumn> result;
    while (Statements::nextRow(q, connectionName, table))
        result << catalogueColumn(q);
    q.finish();
    return result;
}

QStringList SqliteEngine::rowIdentity(const QString&, const QString&) const
{
    return {QStringLiteral("rowid")};
}

QString SqliteEngine::returning(const QStringList&) const
{
    return {}; // a row's rowid never changes with a write
}

QString SqliteEngine::hiddenColumn() const
{
    return {};
}

QStringList SqliteEngine::addMissingRowKeys(const QString&) const
{
    return {}; // every row has its rowid
}

namespace {

// Whether the table has a counter of its own: a key column declared AUTOINCREMENT, whose last
// code sqlite_sequence keeps.
bool hasCounter(const QSqlDatabase& db, const QString& table, const QList<TableColumn>& columns)
{
    sqlite3* file = SqliteEngine::handle(db);
    for (const TableColumn& column : columns) {
        int counter = 0;
        if (file && column.primaryKey
            && sqlite3_table_column_metadata(file, nullptr, table.toUtf8().constData(), column.name.toUtf8().constData(),
                                             nullptr, nullptr, nullptr, nullptr, &counter)
                   == SQLITE_OK
            && counter)
            return true;
    }
    return false;
}

} // namespace

qint64 SqliteEngine::lastCode(const QString& connectionName, const QString& table) const
{
    const QSqlDatabase db = Statements::openConnection(connectionName);
    if (!hasCounter(db, table, columns(connectionName, table)))
        return 0;
    // The engine makes sqlite_sequence with the first table that has a counter.
    Statements::Query q = Statements::run(db, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"),
                                          {table});
    const qint64 last = Statements::nextRow(q, db, QStringLiteral("sqlite_sequence")) ? q.value(0).toLongLong() : 0;
    q.finish();
    return last;
}

// The engine's counter goes on after every key it was given by itself; `past` raises it further.
void SqliteEngine::continueCounters(const QString& connectionName, const QString& table, qint64 past) const
{
    if (past <= 0 || !hasCounter(Statements::openConnection(connectionName), table, columns(connectionName, table)))
        return;
    // `table` is a table of this database as the engine names it.
    Statements::runChange(connectionName, QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ? AND seq < ?"),
                          {past, table, past});
    Statements::runChange(connectionName,
                          QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?, ? "
                                         "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = ?)"),
                          {table, past, table});
}

void SqliteEngine::forget(const QString&) const {}

// --- The program's database --------------------------------------------------------------------

bool SqliteEngine::clientServer() const
{
    return false;
}

int SqliteEngine::checkBeforeOpen(const QString& path, QString* message) const
{
    return Cliente::CheckDatabaseFile(path, message);
}

void SqliteEngine::open(Cliente& cliente, const QString& path, const QString& requiredTable) const
{
    QString message;
    bool writable = false;
    if (const int number = checkFileOnDisk(path, Cliente::Access::ReadWrite, &writable, &message, cliente.busyTimeoutMs_))
        throw DatabaseError(number, message);
    std::shared_ptr<Presence> presence;
    if (Cliente::isProgramDatabase(requiredTable))
        presence = FilePresence::Enter(path);
    QSqlDatabase db = addConnection(cliente.connectionName_, path, "rw", cliente.busyTimeoutMs_);
    openWaitingForLocks(db, cliente.busyTimeoutMs_);
    if (const int number = checkConnection(db, path, requiredTable, &message)) {
        db = QSqlDatabase();
        tearDownConnection(cliente.connectionName_);
        throw DatabaseError(number, message);
    }
    configureWriter(db);
    Statements::ensureNameCollation(cliente.connectionName_, cliente.nameLocale_);
    cliente.path_ = QFileInfo(path).absoluteFilePath();
    cliente.requiredTable_ = requiredTable;
    cliente.presence_ = std::move(presence);
    if (cliente.presence_) {
        Presence::guardWrites(cliente.connectionName_, cliente.presence_);
        markLanguageFromName(db, cliente.path_);
        // A copy of an earlier release, or one restored without them, gets the program's indexes
        // and the tables it makes itself.
        SchemaCheck::addMissingObjects(db);
    }
}

int SqliteEngine::executeErasing(Cliente& cliente, const QString& sql, const QVariantList& values) const
{
    const QSqlDatabase db = Statements::openConnection(cliente.connectionName_);
    // The engine may be built with it on already; the connection keeps what it had.
    QSqlQuery before = Statements::run(db, QStringLiteral("PRAGMA secure_delete"));
    const int previous = before.next() ? before.value(0).toInt() : 0;
    before.finish();
    Statements::run(db, QStringLiteral("PRAGMA secure_delete=1"));
    struct Restore
    {
        const QSqlDatabase& db;
        int previous;
        ~Restore()
        {
            QSqlQuery back(db);
            back.exec(QStringLiteral("PRAGMA secure_delete=%1").arg(previous));
        }
    } restore{db, previous};
    return cliente.Execute(sql, values);
}

bool SqliteEngine::compact(Cliente& cliente, const QString& targetPath) const
{
    const QString targetFolder = QFileInfo(targetPath).absolutePath();
    if (!folderUsable(targetFolder))
        throw DatabaseError(DatabaseError::InvalidPath, invalidPathMessage(targetFolder));

    if (samePlace(cliente.path_, targetPath)) {
        // In place, SQLite rewrites the file inside one transaction of its own: a failure rolls
        // back, and other workstations' open connections stay valid. Renaming a new file over
        // a database others have open would send their later writes to the replaced file.
        ScopedConnection live(cliente.path_, "rw", cliente.busyTimeoutMs_);
        if (!live.isOpen())
            throw errorFrom(live.error(), cliente.path_);
        configureWriter(live.db());
        try {
            Statements::run(live.db(), QStringLiteral("VACUUM"));
        } catch (const DatabaseError& e) {
            rethrowAsInUse(e);
        }
        if (cliente.IsOpen())
            cliente.OptimiseDatabase(); // this connection has seen the session's queries
        return true;
    }

    QTemporaryFile temporary(targetFolder + QStringLiteral("/.pulsoria-XXXXXX.tmp"));
    if (!temporary.open())
        throw DatabaseError(DatabaseError::InvalidPath, invalidPathMessage(targetFolder));
    temporary.close(); // an empty file is a valid destination of VACUUM INTO
    {
        ScopedConnection source(cliente.path_, "rw", cliente.busyTimeoutMs_);
        if (!source.isOpen())
            throw errorFrom(source.error(), cliente.path_);
        configureWriter(source.db());
        // Nobody else may be writing: an exclusive lock taken and released proves it.
        try {
            Statements::run(source.db(), QStringLiteral("BEGIN EXCLUSIVE"));
            Statements::run(source.db(), QStringLiteral("COMMIT"));
        } catch (const DatabaseError& e) {
            rethrowAsInUse(e);
        }
        Statements::run(source.db(), QStringLiteral("VACUUM INTO ?"), {temporary.fileName()});
    }
    publishCopy(temporary, targetPath, cliente.requiredTable_);
    return true;
}

// The engine writes the copy's pages into the file and keeps the pages they replace in the
// journal beside it. Asked of the file system itself: it answers where no mount table can be read.
qint64 SqliteEngine::freeBytes(const Cliente& cliente) const
{
    return FreeBytesAt(QFileInfo(cliente.path_).absolutePath());
}

namespace {

// The live file's counters go into the gate's copy, where the copy's are behind (codes given
// since the backup, some of them on students' sticks): the counters go on from the higher of the
// two, never back, and go in with the copy's pages, in the same step. The copy is the program's
// own once it has passed the gate; it is written on a connection confined as the gate's.
void raiseCopyCounters(const OutsideFile::CheckedCopy& source, const QSqlDatabase& live)
{
    QList<std::pair<QString, qint64>> liveCounters;
    {
        Statements::Query q = Statements::run(live, QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
        while (Statements::nextRow(q, live, QStringLiteral("sqlite_sequence")))
            liveCounters.append({q.value(0).toString(), q.value(1).toLongLong()});
    }
    if (liveCounters.isEmpty())
        return;
    ScopedConnection copy(source.path(), "rw", 0);
    if (!copy.isOpen())
        throw SqliteEngine::errorFrom(copy.error(), source.path());
    std::unique_ptr<OutsideFile::WorkLimit> limit = OutsideFile::confine(copy.db(), source.size());
    const QString name = copy.db().connectionName();
    const auto forget = qScopeGuard([&] {
        limit.reset(); // before its connection closes
        Statements::forget(name);
    });
    Statements::execute(copy.db(), QStringLiteral("BEGIN IMMEDIATE"));
    try {
        for (const auto& [table, last] : std::as_const(liveCounters))
            DatabaseEngine::file().continueCounters(name, table, last);
        Statements::execute(copy.db(), QStringLiteral("COMMIT"));
    } catch (...) {
        QSqlQuery(copy.db()).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

} // namespace

// The engine's online backup copies the gate's copy page by page into the open database under
// its write lock: the file stays in place, so this and other workstations' connections stay
// valid and see the restored rows. The copy is in the rollback journal's format (its header's
// bytes 18 and 19), which the pages carry into the database. A failure leaves the database as
// it was; a restore cut anywhere leaves it as it was or restored whole, its counters never
// behind the live ones.
void SqliteEngine::restore(Cliente& cliente, const OutsideFile::CheckedCopy& source, const QString& mark) const
{
    ScopedConnection live(cliente.path_, "rw", cliente.busyTimeoutMs_);
    if (!live.isOpen())
        throw errorFrom(live.error(), cliente.path_);
    sqlite3* target = handle(live.db());
    sqlite3* from = handle(source.db());
    if (!target || !from)
        throw DatabaseError(DatabaseError::EngineError, QStringLiteral("No engine handle."));
    raiseCopyCounters(source, live.db());
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", from, "main");
    if (!backup)
        throw DatabaseError(DatabaseError::EngineError, QString::fromUtf8(sqlite3_errmsg(target)));
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    const int result = stepped == SQLITE_DONE ? finished : stepped;
    if (result == SQLITE_BUSY || result == SQLITE_LOCKED)
        throw DatabaseError(DatabaseError::DatabaseInUse,
                            QStringLiteral("The database is in use by another workstation."));
    if (result == SQLITE_FULL)
        throw DatabaseError(DatabaseError::DiskFull, QString::fromUtf8(sqlite3_errstr(result)));
    if (result != SQLITE_OK && result != SQLITE_DONE)
        throw DatabaseError(DatabaseError::EngineError, QString::fromUtf8(sqlite3_errstr(result)));
    const QSqlDatabase db = Statements::openConnection(cliente.connectionName_);
    if (!mark.isEmpty() && Cliente::LanguageMarkOfFile(cliente.path_).isEmpty())
        LanguageMark::WriteMissing(db, mark);
    // The program's indexes and own tables the copy lacked (an earlier release's); else at the
    // next open.
    SchemaCheck::addMissingObjects(db);
    // The backup's statistics describe the backup's day, or nothing at all.
    cliente.AnalyseTables();
}

bool SqliteEngine::optimize(Cliente& cliente) const
{
    try {
        const QSqlDatabase db = Statements::openConnection(cliente.connectionName_);
        limitAnalysis(db);
        // Tables that hold rows but have no statistics yet (shipped empty, filled since): the
        // planner would take each for a million rows, and SQLite's optimize only looks at
        // tables with indexes. Table names come from the database's own schema.
        QSqlQuery statistics = Statements::run(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE name='sqlite_stat1'"));
        const bool haveStatistics = Statements::nextRow(statistics, db, QStringLiteral("sqlite_stat1"));
        statistics.finish();
        QSqlQuery tables = Statements::run(
            db, haveStatistics ? QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' "
                                                "AND name NOT LIKE 'sqlite_%' "
                                                "AND name NOT IN (SELECT tbl FROM sqlite_stat1)")
                               : QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' "
                                                "AND name NOT LIKE 'sqlite_%'"));
        QStringList unanalysed;
        while (Statements::nextRow(tables, db, QStringLiteral("sqlite_master")))
            unanalysed << tables.value(0).toString();
        tables.finish();
        for (const QString& table : std::as_const(unanalysed)) {
            const QString name = Statements::quoted(table);
            QSqlQuery any = Statements::run(db, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(name));
            const bool filled = Statements::nextRow(any, db, name);
            any.finish();
            if (filled)
                Statements::run(db, QStringLiteral("ANALYZE %1").arg(name));
        }
        Statements::run(db, QStringLiteral("PRAGMA optimize"));
    } catch (const DatabaseError&) {
        return false;
    }
    return true;
}

void SqliteEngine::analyseAll(Cliente& cliente) const
{
    Statements::run(Statements::openConnection(cliente.connectionName_), QStringLiteral("ANALYZE"));
}

bool SqliteEngine::analyseTables(Cliente& cliente, const QStringList& tables) const
{
    try {
        const QSqlDatabase db = Statements::openConnection(cliente.connectionName_);
        limitAnalysis(db);
        if (tables.isEmpty()) {
            Statements::run(db, QStringLiteral("ANALYZE"));
            return true;
        }
        Transaction analysis(cliente);
        for (const QString& table : tables)
            Statements::run(db, QStringLiteral("ANALYZE %1").arg(Statements::quoted(table)));
        analysis.Commit();
    } catch (const DatabaseError&) {
        return false;
    }
    return true;
}

bool SqliteEngine::readStatistics(Cliente& cliente) const
{
    try {
        // Gathers nothing (the engine keeps no statistics of its own schema table) but reloads
        // every table's.
        Statements::run(Statements::openConnection(cliente.connectionName_), QStringLiteral("ANALYZE sqlite_schema"));
    } catch (const DatabaseError&) {
        return false;
    }
    return true;
}
