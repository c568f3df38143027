#include "db/Cliente.h"

#include "db/DatabaseCopy.h"
#include "db/FreeSpace.h"
#include "db/LanguageMark.h"
#include "db/NameCollation.h"
#include "db/OutsideFile.h"
#include "db/SchemaCheck.h"
#include "db/ServerConnection.h"
#include "db/ServerPresence.h"
#include "db/ServerSchema.h"
#include "db/SqlDialect.h"
#include "db/SqliteSupport.h"
#include "db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QTemporaryFile>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <filesystem>
#include <thread>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

std::atomic<int> connectionCounter{0};

QString newConnectionName(const char* purpose)
{
    return QStringLiteral("pulsoria-%1-%2").arg(QLatin1String(purpose)).arg(++connectionCounter);
}

// SQLite's URI form: mode=rw never creates a missing file, mode=ro never writes.
QString uriFor(const QString& path, const char* mode)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
           + QStringLiteral("?mode=") + QLatin1String(mode);
}

QSqlDatabase addConnection(const QString& name, const QString& path, const char* mode,
                           int busyTimeoutMs)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(uriFor(path, mode));
    db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    return db;
}

using SqliteSupport::engineHandle;

// SQLite's own busy wait sleeps longer the longer it has waited (up to 100 ms a try), so a
// workstation that has waited long tries less often than one that has just come, and loses
// the lock to it again and again. Here every try waits a short, jittered while that never
// grows with the time already waited (it shrinks, so that the longest waiters are the likeliest
// to take the lock when it comes free), up to the connection's limit; then the statement fails
// busy as before.
int waitForLock(void* limitMs, int tries)
{
    using Clock = std::chrono::steady_clock;
    // A thread runs one statement at a time: its current wait started at its first try.
    thread_local Clock::time_point started;
    const Clock::time_point now = Clock::now();
    if (tries == 0)
        started = now;
    const auto limit = std::chrono::milliseconds(reinterpret_cast<std::intptr_t>(limitMs));
    const auto waited = now - started;
    if (waited >= limit)
        return 0;
    // 1 to 3 ms at first, a tenth of that once a quarter of a second has been waited.
    const double waitedMs = std::chrono::duration<double, std::milli>(waited).count();
    const double scale = std::max(0.1, 1.0 - waitedMs / 250.0);
    const auto pause = std::chrono::microseconds(
        static_cast<qint64>(scale * double(1000 + QRandomGenerator::global()->bounded(2000))));
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, limit - waited));
    return 1;
}

// Opens the connection with the program's wait for other workstations' locks.
bool openWaitingForLocks(QSqlDatabase& db, int busyTimeoutMs)
{
    if (!db.open())
        return false;
    if (sqlite3* handle = engineHandle(db))
        sqlite3_busy_handler(handle, waitForLock, reinterpret_cast<void*>(std::intptr_t(busyTimeoutMs)));
    return true;
}

// Every writing connection keeps SQLite's rollback journal (WAL needs shared memory, which a
// network folder shared by several workstations does not give) in its DELETE form with full
// syncs: a save costs four syncs (the journal's pages, the folder that gained the journal, the
// journal's header, the database), the floor of a durable rollback-journal commit. A journal
// kept between saves (PERSIST, TRUNCATE) is opened for creation all the same, so its folder is
// synced at every save too, and zeroing or cutting it costs one sync more. NORMAL would skip
// the journal's second sync, which a power cut can turn into a damaged file.
void configureWriter(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    for (const char* pragma : {"PRAGMA journal_mode=DELETE", "PRAGMA synchronous=FULL"}) {
        q.exec(QLatin1String(pragma));
        q.finish();
    }
}

// A connection used for one job and removed when the job ends.
class ScopedConnection
{
public:
    ScopedConnection(const QString& path, const char* mode, int busyTimeoutMs = Cliente::BusyTimeoutMs)
        : name_(newConnectionName("job"))
    {
        QSqlDatabase db = addConnection(name_, path, mode, busyTimeoutMs);
        if (!openWaitingForLocks(db, busyTimeoutMs))
            error_ = db.lastError();
    }
    ~ScopedConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    bool isOpen() const { return QSqlDatabase::database(name_, false).isOpen(); }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
    QSqlError error() const { return error_; }

private:
    QString name_;
    QSqlError error_;
};

bool folderUsable(const QString& folder)
{
    const QFileInfo info(folder);
    return info.exists() && info.isDir() && info.isReadable() && info.isWritable()
           && info.isExecutable();
}

// The kernel's answer, which also knows read-only mounts and immutable files (root included).
bool canWrite(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

bool folderReadable(const QString& folder)
{
    const QFileInfo info(folder);
    return info.exists() && info.isDir()
           && ::access(QFile::encodeName(folder).constData(), R_OK | X_OK) == 0;
}

// A rollback journal still holding a change cut short: SQLite deletes the journal or zeroes its
// header when a transaction ends, so a non-zero first byte means a save never finished.
bool hasHotJournal(const QString& path)
{
    QFile journal(path + QStringLiteral("-journal"));
    char first = 0;
    return journal.open(QIODevice::ReadOnly) && journal.getChar(&first) && first != 0;
}

QString invalidPathMessage(const QString& folder)
{
    return QStringLiteral("'%1' is not a valid path. Make sure that the path name is spelled "
                          "correctly and that the folder can be read and written.")
        .arg(QDir::toNativeSeparators(folder));
}

int fail(int number, const QString& text, QString* message)
{
    if (message)
        *message = text;
    return number;
}

// Flushes a file (or folder entry) to the disk, so a rename never publishes a half-written file.
void syncToDisk(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool samePath(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

} // namespace

Cliente::Cliente() : connectionName_(newConnectionName("cliente")), nameLocale_(NameCollation::defaultLocale()) {}

Cliente::~Cliente()
{
    TancarBD();
}

void Cliente::Iniciar(int /*mode*/) {}

namespace {

std::mutex servidorMutex;
QString& servidorSetting()
{
    static QString uri;
    return uri;
}

// The program's own databases are the ones that go to a server; transfer files never do.
bool isProgramDatabase(const QString& requiredTable)
{
    return requiredTable.compare(QLatin1String("CONFIG"), Qt::CaseInsensitive) == 0;
}

} // namespace

void Cliente::setServidor(const QString& uri)
{
    const std::lock_guard lock(servidorMutex);
    servidorSetting() = uri.trimmed();
}

QString Cliente::Servidor()
{
    const std::lock_guard lock(servidorMutex);
    return servidorSetting();
}

bool Cliente::ClientServidor() const
{
    return IsOpen() ? onServer() : !Servidor().isEmpty();
}

bool Cliente::onServer() const
{
    return QSqlDatabase::contains(connectionName_)
           && SqlDialect::engineOf(connectionName_) == SqlDialect::Engine::Postgres;
}

namespace {

// A database made before the language marks gets the one its file name gives; one another
// workstation is writing just now is marked at a later open.
void markLanguageFromName(const QSqlDatabase& db, const QString& path)
{
    const QString mark = LanguageMark::FromFileName(path);
    if (mark.isEmpty())
        return;
    try {
        if (LanguageMark::Read(db).isEmpty())
            LanguageMark::WriteMissing(db, mark);
    } catch (const DatabaseError&) {
    }
}

} // namespace

void Cliente::openOnServer(const QString& path, const QString& requiredTable)
{
    const ServerConnection server(Servidor());
    const QString schema = ServerConnection::SchemaFor(path);
    // Marked inside first: a program starting while another has the data alone stays out.
    std::shared_ptr<Presence> presence = ServerPresence::Enter(Servidor(), schema);
    server.Open(connectionName_, schema, busyTimeoutMs_);
    bool ready = false;
    try {
        ready = SqlDialect::hasTable(connectionName_, requiredTable);
    } catch (...) {
        TancarBD();
        throw;
    }
    if (!ready) {
        TancarBD();
        throw DatabaseError(DatabaseError::ServerNotSetUp,
                            QStringLiteral("The server %1 holds no data in schema %2 (for %3); set it up "
                                           "with pulsoria --server-setup or --server-import.")
                                .arg(server.DisplayName(), schema, QFileInfo(path).fileName()));
    }
    SqliteSupport::ensureNameCollation(connectionName_, nameLocale_);
    path_ = QFileInfo(path).absoluteFilePath();
    requiredTable_ = requiredTable;
    markLanguageFromName(QSqlDatabase::database(connectionName_, false), path_);
    presence_ = std::move(presence);
    Presence::guardWrites(connectionName_, presence_);
}

namespace {

QString notOursMessage(const QString& path)
{
    return QStringLiteral("'%1' is not a Pulsoria database.").arg(QDir::toNativeSeparators(path));
}

// What can be told without the engine: the folder, the file, its header (the SQLite magic text
// and, at offset 68, this program's application id) and whether it can be written. A foreign
// file is refused here, before SQLite could leave a journal or anything else beside it.
int checkFileOnDisk(const QString& path, Cliente::Access access, bool* writable, QString* message)
{
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    if (!folderReadable(folder))
        return fail(DatabaseError::InvalidPath, invalidPathMessage(folder), message);
    if (!file.exists())
        return fail(DatabaseError::FileNotFound,
                    QStringLiteral("Could not find file '%1'.").arg(QDir::toNativeSeparators(path)),
                    message);
    QFile f(path);
    if (!file.isFile() || !f.open(QIODevice::ReadOnly))
        return fail(DatabaseError::NotThisProgramsDatabase, notOursMessage(path), message);
    const QByteArray header = f.read(100);
    f.close();
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0"))
        || qFromBigEndian<qint32>(header.constData() + 68) != Cliente::ApplicationId)
        return fail(DatabaseError::NotThisProgramsDatabase, notOursMessage(path), message);
    // A file shorter than its header says is a cut copy, unless a save cut short is still to be
    // rolled back (the first page is written before the pages it adds).
    const quint32 pageSize = qFromBigEndian<quint16>(header.constData() + 16) == 1
                                 ? 65536u
                                 : qFromBigEndian<quint16>(header.constData() + 16);
    const bool sizeValid = qFromBigEndian<quint32>(header.constData() + 92)
                           == qFromBigEndian<quint32>(header.constData() + 24);
    const quint64 pages = qFromBigEndian<quint32>(header.constData() + 28);
    if (sizeValid && quint64(file.size()) < pages * pageSize && !hasHotJournal(path))
        return fail(DatabaseError::NotThisProgramsDatabase,
                    notOursMessage(path) + QStringLiteral(" The file is cut short."), message);

    // SQLite writes its journal beside the file: both the folder and the file must be writable.
    *writable = canWrite(folder) && canWrite(path);
    if (access == Cliente::Access::ReadWrite && !*writable)
        return fail(DatabaseError::ReadOnlyDatabase,
                    QStringLiteral("'%1' or its folder is read-only.").arg(QDir::toNativeSeparators(path)),
                    message);
    return 0;
}

// The check of the kind of database, on the connection that will be used. On a read-write
// connection the first read rolls a hot journal back, so a save cut short is undone here.
int checkConnection(const QSqlDatabase& db, const QString& path, const QString& requiredTable,
                    QString* message)
{
    QSqlError error = db.lastError();
    bool hasTable = false;
    if (db.isOpen()) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"));
        q.addBindValue(requiredTable);
        if (q.exec()) {
            hasTable = q.next();
            if (!hasTable && q.lastError().isValid())
                error = q.lastError();
        } else
            error = q.lastError();
        q.finish();
        if (hasTable)
            return 0;
        if (!error.isValid())
            return fail(DatabaseError::NotThisProgramsDatabase, notOursMessage(path), message);
    }
    const DatabaseError engine = SqliteSupport::errorFrom(error, path);
    if (engine.Number() == DatabaseError::RecordLocked)
        return fail(DatabaseError::RecordLocked, engine.Description(), message);
    if (hasHotJournal(path))
        return fail(DatabaseError::NotClosedProperly,
                    QStringLiteral("'%1' was not closed properly and its journal cannot be rolled "
                                   "back here: %2")
                        .arg(QDir::toNativeSeparators(path), engine.Description()),
                    message);
    return fail(DatabaseError::NotThisProgramsDatabase,
                notOursMessage(path) + QLatin1Char(' ') + engine.Description(), message);
}

// The engine's full check of a copy and its schema against the program's, on a connection
// that only reads it, under a bound of work.
void checkWholeCopy(const QString& source)
{
    ScopedConnection copy(source, "ro");
    if (!copy.isOpen())
        throw SqliteSupport::errorFrom(copy.error(), source);
    const OutsideFile::WorkLimit limit(copy.db(), QFileInfo(source).size());
    OutsideFile::checkWhole(copy.db(), source, SchemaCheck::program());
}

} // namespace

int Cliente::CheckDatabaseFile(const QString& path, QString* message, const QString& requiredTable,
                               Access access)
{
    bool writable = false;
    if (const int number = checkFileOnDisk(path, access, &writable, message))
        return number;
    // A read-only source is read without writing, unless a save cut short must be rolled back
    // first and the place allows it.
    const bool readWrite = access == Access::ReadWrite || (writable && hasHotJournal(path));
    ScopedConnection connection(path, readWrite ? "rw" : "ro");
    if (const int number = checkConnection(connection.db(), path, requiredTable, message))
        return number;
    if (message)
        message->clear();
    return 0;
}

void Cliente::ObrirBD(const QString& path, const QString& requiredTable)
{
    // Reopening the same file keeps this program's mark on it throughout.
    const std::shared_ptr<Presence> previous = std::move(presence_);
    TancarBD();
    if (isProgramDatabase(requiredTable) && !Servidor().isEmpty())
        return openOnServer(path, requiredTable);
    QString message;
    bool writable = false;
    if (const int number = checkFileOnDisk(path, Access::ReadWrite, &writable, &message))
        throw DatabaseError(number, message);
    std::shared_ptr<Presence> presence;
    if (isProgramDatabase(requiredTable))
        presence = FilePresence::Enter(path);
    QSqlDatabase db = addConnection(connectionName_, path, "rw", busyTimeoutMs_);
    openWaitingForLocks(db, busyTimeoutMs_);
    if (const int number = checkConnection(db, path, requiredTable, &message)) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        throw DatabaseError(number, message);
    }
    configureWriter(db);
    SqliteSupport::ensureNameCollation(connectionName_, nameLocale_);
    path_ = QFileInfo(path).absoluteFilePath();
    requiredTable_ = requiredTable;
    presence_ = std::move(presence);
    if (presence_) {
        Presence::guardWrites(connectionName_, presence_);
        markLanguageFromName(db, path_);
    }
}

void Cliente::CheckOutsideFile(const ExpectedSchema& expected, const QString& shownAs)
{
    const QSqlDatabase db = SqliteSupport::openConnection(connectionName_);
    if (!engineHandle(db))
        throw DatabaseError(DatabaseError::EngineError, QStringLiteral("Only a file is checked whole."));
    workLimit_ = std::make_unique<OutsideFile::WorkLimit>(db, QFileInfo(path_).size());
    OutsideFile::checkWhole(db, shownAs, expected);
}

Recordset Cliente::ObrirRecordset(const QString& sqlOrTable, const QVariantList& values)
{
    SqliteSupport::openConnection(connectionName_);
    return Recordset::open(connectionName_, sqlOrTable, values);
}

int Cliente::Execute(const QString& sql, const QVariantList& values)
{
    static const QRegularExpression change(QStringLiteral(R"(^\s*(INSERT|UPDATE|DELETE|REPLACE)\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (!change.match(sql).hasMatch())
        throw DatabaseError(DatabaseError::EngineError,
                            QStringLiteral("Only INSERT, UPDATE and DELETE statements are run."));
    return SqliteSupport::runChange(connectionName_, sql, values).rowsAffected;
}

int Cliente::ExecuteErasing(const QString& sql, const QVariantList& values)
{
    if (onServer())
        return Execute(sql, values);
    const QSqlDatabase db = SqliteSupport::openConnection(connectionName_);
    // The engine may be built with it on already; the connection keeps what it had.
    QSqlQuery before = SqliteSupport::run(db, QStringLiteral("PRAGMA secure_delete"));
    const int previous = before.next() ? before.value(0).toInt() : 0;
    before.finish();
    SqliteSupport::run(db, QStringLiteral("PRAGMA secure_delete=1"));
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
    return Execute(sql, values);
}

void Cliente::ExecuteDefinition(const QString& sql)
{
    static const QRegularExpression definition(
        QStringLiteral(R"(^\s*(CREATE\s+TABLE|ALTER\s+TABLE\s+\w+\s+ADD\s+COLUMN)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    if (!definition.match(sql).hasMatch())
        throw DatabaseError(DatabaseError::EngineError,
                            QStringLiteral("Only CREATE TABLE and ALTER TABLE ... ADD COLUMN are run here."));
    SqliteSupport::runChange(connectionName_, sql, {});
}

void Cliente::AfegirSumaDeTextos(const char* name, qint64 (*toNumber)(QStringView text))
{
    SqliteSupport::ensureTextSum(connectionName_, name, toNumber);
}

void Cliente::setNameLocale(const QLocale& locale)
{
    nameLocale_ = locale;
    if (IsOpen())
        SqliteSupport::ensureNameCollation(connectionName_, nameLocale_);
}

void Cliente::TancarBD()
{
    if (!QSqlDatabase::contains(connectionName_))
        return;
    workLimit_.reset(); // before its connection closes
    SqliteSupport::forget(connectionName_);
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (transactionDepth_ > 0 && db.isOpen()) {
            QSqlQuery rollback(db);
            rollback.exec(QStringLiteral("ROLLBACK"));
        }
        db.close();
    }
    transactionDepth_ = 0;
    QSqlDatabase::removeDatabase(connectionName_);
    Presence::unguardWrites(connectionName_);
    // After the engine has closed the file (see FilePresence).
    presence_.reset();
}

ExclusiveUse Cliente::UsoExclusiu()
{
    if (!IsOpen() || !isProgramDatabase(requiredTable_))
        throw DatabaseError(DatabaseError::ObjectClosed, QStringLiteral("No database of the program is open."));
    if (!presence_)
        throw DatabaseError(DatabaseError::ObjectClosed, QStringLiteral("No database of the program is open."));
    return ExclusiveUse(presence_);
}

namespace {

// A connection of its own to the server for one job (a backup, a compaction), so the
// component's connection and its statements stay as they are.
class ServerJob
{
public:
    ServerJob(const QString& path, int lockTimeoutMs) : name_(newConnectionName("server-job"))
    {
        ServerConnection(Cliente::Servidor()).Open(name_, ServerConnection::SchemaFor(path), lockTimeoutMs);
    }
    ~ServerJob()
    {
        SqliteSupport::forget(name_);
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    const QString& name() const { return name_; }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

private:
    QString name_;
};

// The built-in schema for a new SQLite file: CrearBD stamps the application id itself and runs
// the statements in its own transaction.
QStringList fileSchemaStatements()
{
    static const QRegularExpression ownTransaction(QStringLiteral(R"(^\s*(BEGIN|COMMIT)\s*$)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    try {
        for (const QString& statement : ServerSchema::fileStatements())
            if (!ownTransaction.match(statement).hasMatch())
                statements << statement;
    } catch (const ServerSchema::SchemaRuleError& e) {
        throw DatabaseError(DatabaseError::EngineError, e.message);
    }
    return statements;
}

// Syncs a finished copy, checks it and renames it over the target.
void publishCopy(QTemporaryFile& temporary, const QString& targetPath, const QString& requiredTable)
{
    const QString targetFolder = QFileInfo(targetPath).absolutePath();
    syncToDisk(temporary.fileName());
    QString problem;
    if (Cliente::CheckDatabaseFile(temporary.fileName(), &problem, requiredTable) != 0)
        throw DatabaseError(DatabaseError::EngineError,
                            QStringLiteral("The compacted copy could not be checked: %1").arg(problem));

    std::error_code error;
    std::filesystem::rename(QFile::encodeName(temporary.fileName()).toStdString(),
                            QFile::encodeName(targetPath).toStdString(), error);
    if (error)
        throw DatabaseError(DatabaseError::EngineError,
                            QStringLiteral("'%1' could not be replaced: %2")
                                .arg(QDir::toNativeSeparators(targetPath),
                                     QString::fromStdString(error.message())));
    temporary.setAutoRemove(false);
    syncToDisk(targetFolder);
}

} // namespace

void Cliente::CompactarBD(const QString& target)
{
    if (path_.isEmpty())
        throw DatabaseError(DatabaseError::ObjectClosed, QStringLiteral("No database was opened."));
    if (transactionDepth_ > 0)
        throw DatabaseError(DatabaseError::EngineError,
                            QStringLiteral("The database cannot be compacted inside a transaction."));
    const QString targetPath = QFileInfo(target).absoluteFilePath();
    const QString targetFolder = QFileInfo(targetPath).absolutePath();
    if (isProgramDatabase(requiredTable_) && !Servidor().isEmpty()) {
        const ServerJob server(path_, busyTimeoutMs_);
        if (samePath(path_, targetPath)) {
            // The server keeps its files itself: its space and statistics are brought up to date.
            // Only a table's owner may; under a login that owns none the server's autovacuum
            // does the same on its own.
            QSqlQuery owned = SqliteSupport::run(
                server.db(), QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema() "
                                            "AND pg_has_role(tableowner, 'USAGE') ORDER BY 1"));
            QStringList tables;
            while (SqliteSupport::nextRow(owned, server.db(), QStringLiteral("pg_tables")))
                tables << owned.value(0).toString();
            owned.finish();
            for (const QString& table : std::as_const(tables))
                SqliteSupport::run(server.db(), QStringLiteral("VACUUM (ANALYZE) %1").arg(SqliteSupport::quoted(table)));
            return;
        }
        if (!folderUsable(targetFolder))
            throw DatabaseError(DatabaseError::InvalidPath, invalidPathMessage(targetFolder));
        QTemporaryFile temporary(targetFolder + QStringLiteral("/.pulsoria-XXXXXX.tmp"));
        if (!temporary.open())
            throw DatabaseError(DatabaseError::InvalidPath, invalidPathMessage(targetFolder));
        temporary.close();
        CrearBD(temporary.fileName(), fileSchemaStatements());
        {
            ScopedConnection file(temporary.fileName(), "rw");
            if (!file.isOpen())
                throw SqliteSupport::errorFrom(file.error(), temporary.fileName());
            // One snapshot of every table, whatever other workstations save meanwhile.
            SqliteSupport::run(server.db(), QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
            SqliteSupport::run(file.db(), QStringLiteral("BEGIN"));
            try {
                DatabaseCopy::copyRows(server.name(), file.db().connectionName());
                SqliteSupport::run(file.db(), QStringLiteral("COMMIT"));
            } catch (...) {
                QSqlQuery(file.db()).exec(QStringLiteral("ROLLBACK"));
                QSqlQuery(server.db()).exec(QStringLiteral("ROLLBACK"));
                throw;
            }
            SqliteSupport::run(server.db(), QStringLiteral("COMMIT"));
            SqliteSupport::forget(file.db().connectionName());
        }
        publishCopy(temporary, targetPath, requiredTable_);
        return;
    }
    if (!folderUsable(targetFolder))
        throw DatabaseError(DatabaseError::InvalidPath, invalidPathMessage(targetFolder));

    if (samePath(path_, targetPath)) {
        // In place, SQLite rewrites the file inside one transaction of its own: a failure rolls
        // back, and other workstations' open connections stay valid. Renaming a new file over
        // a database others have open would send their later writes to the replaced file.
        ScopedConnection live(path_, "rw", busyTimeoutMs_);
        if (!live.isOpen())
            throw SqliteSupport::errorFrom(live.error(), path_);
        configureWriter(live.db());
        try {
            SqliteSupport::run(live.db(), QStringLiteral("VACUUM"));
        } catch (const DatabaseError& e) {
            if (e.Number() == DatabaseError::RecordLocked)
                throw DatabaseError(DatabaseError::DatabaseInUse,
                                    QStringLiteral("The database is in use by another workstation."));
            throw;
        }
        if (IsOpen())
            OptimitzarBD(); // this connection has seen the session's queries
        return;
    }

    QTemporaryFile temporary(targetFolder + QStringLiteral("/.pulsoria-XXXXXX.tmp"));
    if (!temporary.open())
        throw DatabaseError(DatabaseError::InvalidPath, invalidPathMessage(targetFolder));
    temporary.close(); // an empty file is a valid destination of VACUUM INTO
    {
        ScopedConnection source(path_, "rw", busyTimeoutMs_);
        if (!source.isOpen())
            throw SqliteSupport::errorFrom(source.error(), path_);
        configureWriter(source.db());
        // Nobody else may be writing: an exclusive lock taken and released proves it.
        try {
            SqliteSupport::run(source.db(), QStringLiteral("BEGIN EXCLUSIVE"));
            SqliteSupport::run(source.db(), QStringLiteral("COMMIT"));
        } catch (const DatabaseError& e) {
            if (e.Number() == DatabaseError::RecordLocked)
                throw DatabaseError(DatabaseError::DatabaseInUse,
                                    QStringLiteral("The database is in use by another workstation."));
            throw;
        }
        SqliteSupport::run(source.db(), QStringLiteral("VACUUM INTO ?"), {temporary.fileName()});
    }
    publishCopy(temporary, targetPath, requiredTable_);
}

// The engine's online backup copies the file page by page into the open database under its
// write lock: the file stays in place, so this and other workstations' connections stay valid
// and see the restored rows. A failure leaves the database as it was.
void Cliente::RestaurarBD(const QString& source, const QString& markByName, qint64 reserveBytes)
{
    if (!IsOpen())
        throw DatabaseError(DatabaseError::ObjectClosed, QStringLiteral("No database is open."));
    if (transactionDepth_ > 0)
        throw DatabaseError(DatabaseError::EngineError,
                            QStringLiteral("The database cannot be restored inside a transaction."));
    if (samePath(source, path_))
        throw DatabaseError(DatabaseError::EngineError,
                            QStringLiteral("The file to restore is the database in use."));
    const ExclusiveUse alone = UsoExclusiu();
    QString problem;
    if (const int number = CheckDatabaseFile(source, &problem, requiredTable_))
        throw DatabaseError(number, problem);
    try {
        checkWholeCopy(source);
    } catch (const SchemaMismatch&) {
        throw;
    } catch (const DatabaseError& e) {
        // A copy the engine cannot even read through is damaged as well; a failing disk is said.
        if (e.Number() == DatabaseError::DiskIoError)
            throw;
        throw DatabaseError(DatabaseError::DatabaseDamaged, e.Description());
    }
    const QString mark = MarcaIdioma();
    if (!mark.isEmpty()) {
        QString copyMark = MarcaIdiomaDe(source);
        if (copyMark.isEmpty())
            copyMark = markByName;
        if (copyMark.isEmpty())
            throw DatabaseError(DatabaseError::UnmarkedCopy,
                                QStringLiteral("Nothing tells the language of '%1'.").arg(QDir::toNativeSeparators(source)));
        if (!LanguageMark::Same(copyMark, mark))
            throw DatabaseError(DatabaseError::OtherLanguageCopy,
                                QStringLiteral("'%1' is a copy of %2, not of %3.")
                                    .arg(QDir::toNativeSeparators(source), copyMark, mark));
    }
    // The engine writes the copy's pages into the file and keeps the pages they replace in the
    // journal beside it: about the copy's size in all.
    // Asked of the file system itself: it answers where no mount table can be read.
    const qint64 available = onServer() ? -1 : FreeBytesAt(QFileInfo(path_).absolutePath());
    const qint64 needed = QFileInfo(source).size() + reserveBytes;
    if (available >= 0 && available < needed)
        throw DatabaseError(DatabaseError::DiskFull,
                            QStringLiteral("Restoring '%1' needs %2 bytes free on the database's disk; %3 are.")
                                .arg(QDir::toNativeSeparators(source))
                                .arg(needed)
                                .arg(available));

    if (onServer()) {
        // Every table's rows replaced in one transaction, with nobody else inside: no
        // workstation meets half a restore or saves a result into rows about to be replaced.
        const ExclusiveUse alone = UsoExclusiu();
        ScopedConnection file(source, "ro");
        if (!file.isOpen())
            throw SqliteSupport::errorFrom(file.error(), source);
        try {
            Transaction replace(*this);
            DatabaseCopy::emptyTables(connectionName_);
            DatabaseCopy::copyRows(file.db().connectionName(), connectionName_);
            replace.Commit();
        } catch (const DatabaseError& e) {
            SqliteSupport::forget(file.db().connectionName());
            if (e.Number() == DatabaseError::RecordLocked)
                throw DatabaseError(DatabaseError::DatabaseInUse,
                                    QStringLiteral("The database is in use by another workstation."));
            throw;
        }
        SqliteSupport::forget(file.db().connectionName());
        return;
    }

    ScopedConnection live(path_, "rw", busyTimeoutMs_);
    if (!live.isOpen())
        throw SqliteSupport::errorFrom(live.error(), path_);
    sqlite3* target = engineHandle(live.db());
    if (!target)
        throw DatabaseError(DatabaseError::EngineError, QStringLiteral("No engine handle."));

    sqlite3* from = nullptr;
    const QByteArray sourceName = QFile::encodeName(QFileInfo(source).absoluteFilePath());
    const int opened = sqlite3_open_v2(sourceName.constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(from, sqlite3_close);
    if (opened != SQLITE_OK)
        throw DatabaseError(DatabaseError::NotThisProgramsDatabase,
                            QString::fromUtf8(sqlite3_errstr(opened)));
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
    if (!mark.isEmpty() && MarcaIdiomaDe(path_).isEmpty())
        LanguageMark::WriteMissing(SqliteSupport::openConnection(connectionName_), mark);
    // The backup's statistics describe the backup's day, or nothing at all.
    AnalitzarTaules();
}

QString Cliente::MarcaIdioma() const
{
    QString mark;
    try {
        mark = LanguageMark::Read(SqliteSupport::openConnection(connectionName_));
    } catch (const DatabaseError&) {
    }
    return mark.isEmpty() ? LanguageMark::FromFileName(path_) : mark;
}

QString Cliente::MarcaIdiomaDe(const QString& path)
{
    ScopedConnection connection(path, "ro");
    try {
        return connection.isOpen() ? LanguageMark::Read(connection.db()) : QString();
    } catch (const DatabaseError&) {
        return QString();
    }
}

namespace {

// A sample of each table is enough for the planner and keeps an analysis within milliseconds
// on a school year of results.
void limitAnalysis(const QSqlDatabase& db)
{
    SqliteSupport::run(db, QStringLiteral("PRAGMA analysis_limit=1000"));
}

} // namespace

bool Cliente::OptimitzarBD()
{
    if (onServer())
        return true; // the server's own autovacuum keeps the planner's statistics
    try {
        const QSqlDatabase db = SqliteSupport::openConnection(connectionName_);
        limitAnalysis(db);
        // Tables that hold rows but have no statistics yet (shipped empty, filled since): the
        // planner would take each for a million rows, and SQLite's optimize only looks at
        // tables with indexes. Table names come from the database's own schema.
        QSqlQuery statistics = SqliteSupport::run(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE name='sqlite_stat1'"));
        const bool haveStatistics = SqliteSupport::nextRow(statistics, db, QStringLiteral("sqlite_stat1"));
        statistics.finish();
        QSqlQuery tables = SqliteSupport::run(
            db, haveStatistics ? QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' "
                                                "AND name NOT LIKE 'sqlite_%' "
                                                "AND name NOT IN (SELECT tbl FROM sqlite_stat1)")
                               : QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' "
                                                "AND name NOT LIKE 'sqlite_%'"));
        QStringList unanalysed;
        while (SqliteSupport::nextRow(tables, db, QStringLiteral("sqlite_master")))
            unanalysed << tables.value(0).toString();
        tables.finish();
        for (const QString& table : std::as_const(unanalysed)) {
            const QString name = SqliteSupport::quoted(table);
            QSqlQuery any = SqliteSupport::run(db, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(name));
            const bool filled = SqliteSupport::nextRow(any, db, name);
            any.finish();
            if (filled)
                SqliteSupport::run(db, QStringLiteral("ANALYZE %1").arg(name));
        }
        SqliteSupport::run(db, QStringLiteral("PRAGMA optimize"));
    } catch (const DatabaseError&) {
        return false;
    }
    return true;
}

void Cliente::AnalitzarBD()
{
    const QSqlDatabase db = SqliteSupport::openConnection(connectionName_);
    if (!onServer()) {
        SqliteSupport::run(db, QStringLiteral("ANALYZE"));
        return;
    }
    for (const QString& table : SqlDialect::tables(connectionName_))
        SqliteSupport::run(db, QStringLiteral("ANALYZE %1").arg(SqliteSupport::quoted(table)));
}

bool Cliente::AnalitzarTaules(const QStringList& tables)
{
    if (onServer())
        return true; // the server's own autovacuum analyses the tables a bulk change touched
    try {
        const QSqlDatabase db = SqliteSupport::openConnection(connectionName_);
        limitAnalysis(db);
        if (tables.isEmpty()) {
            SqliteSupport::run(db, QStringLiteral("ANALYZE"));
            return true;
        }
        Transaction analysis(*this);
        for (const QString& table : tables)
            SqliteSupport::run(db, QStringLiteral("ANALYZE %1").arg(SqliteSupport::quoted(table)));
        analysis.Commit();
    } catch (const DatabaseError&) {
        return false;
    }
    return true;
}

bool Cliente::LlegirEstadistiques()
{
    if (onServer())
        return true; // every connection of a server reads its current statistics
    try {
        // Gathers nothing (the engine keeps no statistics of its own schema table) but reloads
        // every table's.
        SqliteSupport::run(SqliteSupport::openConnection(connectionName_), QStringLiteral("ANALYZE sqlite_schema"));
    } catch (const DatabaseError&) {
        return false;
    }
    return true;
}

void Cliente::CrearBD(const QString& path, const QStringList& statements)
{
    const QFileInfo file(path);
    if (!folderUsable(file.absolutePath()))
        throw DatabaseError(DatabaseError::InvalidPath, invalidPathMessage(file.absolutePath()));
    if (file.exists() && (!file.isFile() || file.size() != 0))
        throw DatabaseError(DatabaseError::EngineError,
                            QStringLiteral("'%1' already exists.").arg(QDir::toNativeSeparators(path)));
    {
        ScopedConnection connection(path, "rwc");
        if (!connection.isOpen())
            throw SqliteSupport::errorFrom(connection.error(), path);
        SqliteSupport::run(connection.db(), QStringLiteral("PRAGMA application_id = %1").arg(ApplicationId));
        SqliteSupport::run(connection.db(), QStringLiteral("BEGIN"));
        try {
            for (const QString& statement : statements)
                SqliteSupport::run(connection.db(), statement);
            SqliteSupport::run(connection.db(), QStringLiteral("COMMIT"));
        } catch (...) {
            QSqlQuery(connection.db()).exec(QStringLiteral("ROLLBACK"));
            throw;
        }
    }
    syncToDisk(path);
}

void Cliente::setBusyTimeout(int milliseconds)
{
    busyTimeoutMs_ = milliseconds;
}

bool Cliente::IsOpen() const
{
    return QSqlDatabase::contains(connectionName_)
           && QSqlDatabase::database(connectionName_, false).isOpen();
}

QStringList Cliente::Taules() const
{
    return SqlDialect::tables(connectionName_);
}

QList<SqlDialect::Column> Cliente::Columnes(const QString& table) const
{
    return SqlDialect::columns(connectionName_, table);
}

QString Cliente::Path() const
{
    return path_;
}

bool Cliente::InTransaction() const
{
    return transactionDepth_ > 0;
}
