#include "db/DatabaseFiles.h"

#include "db/ConnectionTeardown.h"
#include "db/EngineDescriptors.h"
#include "db/LanguageMark.h"
#include "db/server/ServerSchema.h"
#include "db/SqliteEngine.h"
#include "db/Statements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DatabaseFiles {

namespace {

std::atomic<int> connectionCounter{0};

} // namespace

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
    EngineDescriptors::watch();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(uriFor(path, mode));
    db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    return db;
}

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
    if (sqlite3* handle = SqliteEngine::handle(db))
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


ScopedConnection::ScopedConnection(const QString& path, const char* mode, int busyTimeoutMs)
    : name_(newConnectionName("job"))
{
    QSqlDatabase db = addConnection(name_, path, mode, busyTimeoutMs);
    if (!openWaitingForLocks(db, busyTimeoutMs))
        error_ = db.lastError();
}

ScopedConnection::~ScopedConnection()
{
    tearDownConnection(name_);
}

bool ScopedConnection::isOpen() const
{
    return QSqlDatabase::database(name_, false).isOpen();
}

QSqlDatabase ScopedConnection::db() const
{
    return QSqlDatabase::database(name_, false);
}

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

namespace {

// A database file as the engine sees it, through a read-only engine connection of its own that
// reads no page: its header and size, and the engine's own test of a writer. It takes no lock
// but the engine's shared one, and that only when asked. Closing a descriptor of the file drops
// every record lock the process holds on it; the engine keeps its descriptors open while any of
// its connections in the process holds a lock on the file, so this never drops a lock of the
// program's other connections, as a file opened and closed beside the engine would.
class EngineFile
{
public:
    explicit EngineFile(const QString& path)
    {
        EngineDescriptors::watch();
        const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
        if (sqlite3_open_v2(name.constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
            || sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file_) != SQLITE_OK
            || !file_ || !file_->pMethods)
            file_ = nullptr;
    }
    ~EngineFile()
    {
        if (shared_)
            file_->pMethods->xUnlock(file_, SQLITE_LOCK_NONE);
        sqlite3_close(db_);
    }
    EngineFile(const EngineFile&) = delete;
    EngineFile& operator=(const EngineFile&) = delete;

    bool isOpen() const { return file_ != nullptr; }

    // The first `bytes` bytes of the file (fewer when it is shorter; none on a failed read) and
    // then its size (-1 when it cannot be told). Without the shared lock another workstation's
    // save may change the file between the two.
    struct Look
    {
        QByteArray start;
        qint64 size = -1;
    };
    Look look(int bytes) const
    {
        Look seen;
        sqlite3_int64 size = 0;
        if (!file_ || file_->pMethods->xFileSize(file_, &size) != SQLITE_OK)
            return seen;
        QByteArray read(int(std::min<sqlite3_int64>(size, bytes)), '\0');
        if (!read.isEmpty() && file_->pMethods->xRead(file_, read.data(), int(read.size()), 0) != SQLITE_OK)
            return seen;
        // The size the header is held against is the one after it was read.
        if (file_->pMethods->xFileSize(file_, &size) != SQLITE_OK)
            return seen;
        seen.start = read;
        seen.size = size;
        return seen;
    }

    // Takes the engine's shared lock, the one every reader of the database holds: while it is
    // held no save writes into the file, so what look() reads belongs to one moment (a save cut
    // short by a crash aside, whose journal tells it). A save being written into the file keeps
    // it out; waits for that as a connection does, up to `timeoutMs`. False when the lock could
    // not be had then; a file system that keeps no locks keeps none here either, and is looked
    // at as it is.
    bool lockShared(int timeoutMs)
    {
        if (!file_)
            return false;
        for (int tries = 0;; ++tries) {
            const int result = file_->pMethods->xLock(file_, SQLITE_LOCK_SHARED);
            if (result == SQLITE_OK) {
                shared_ = true;
                return true;
            }
            if (result != SQLITE_BUSY)
                return true;
            if (!waitForLock(reinterpret_cast<void*>(std::intptr_t(timeoutMs)), tries))
                return false;
        }
    }

    // Whether a connection, of this program or another, holds the write lock a save keeps
    // from its first change to its end (RESERVED). True when the system cannot tell.
    bool writerInside() const
    {
        int reserved = 1;
        if (!file_ || file_->pMethods->xCheckReservedLock(file_, &reserved) != SQLITE_OK)
            return true;
        return reserved != 0;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_file* file_ = nullptr;
    bool shared_ = false;
};

// The journal's identity and whether it holds a change: SQLite deletes the journal or zeroes
// its header when a transaction ends, so a non-zero first byte means a save not finished.
struct JournalState
{
    bool holdsChange = false;
    dev_t device = 0;
    ino_t inode = 0;
};

JournalState journalOf(const QString& path)
{
    JournalState state;
    const int fd = ::open(QFile::encodeName(path + QStringLiteral("-journal")).constData(),
                          O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return state;
    struct stat file{};
    char first = 0;
    state.holdsChange = ::fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && ::pread(fd, &first, 1, 0) == 1
                        && first != 0;
    state.device = file.st_dev;
    state.inode = file.st_ino;
    ::close(fd); // the journal, not the database: the engine locks nothing on it
    return state;
}

} // namespace

bool journalHoldsChange(const QString& path)
{
    return journalOf(path).holdsChange;
}

// The engine's own test of a journal left behind: it holds a change and no connection holds the
// write lock on the database. A save in progress keeps that lock from before its journal is
// made until after it is gone, so a journal seen both before and after the lock was found free
// was left by a save that never finished.
bool hasHotJournal(const QString& path)
{
    const JournalState before = journalOf(path);
    if (!before.holdsChange)
        return false;
    if (EngineFile(path).writerInside())
        return false;
    const JournalState after = journalOf(path);
    return after.holdsChange && after.device == before.device && after.inode == before.inode;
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


QString notOursMessage(const QString& path)
{
    return QStringLiteral("'%1' is not a Pulsoria database.").arg(QDir::toNativeSeparators(path));
}

// A file shorter than its header says (the page count at offset 28, valid where the number at 92
// matches the change counter at 24) is a cut copy, unless its journal holds a save not finished,
// cut short or in progress (the first page is written before the pages it adds).
bool cutShort(const QString& path, const QByteArray& header, qint64 size)
{
    const bool sizeValid = qFromBigEndian<quint32>(header.constData() + 92)
                           == qFromBigEndian<quint32>(header.constData() + 24);
    const quint64 pages = qFromBigEndian<quint32>(header.constData() + 28);
    return sizeValid && quint64(std::max<qint64>(size, 0)) < pages * pageSizeOf(header) && !journalHoldsChange(path);
}

bool programsHeader(const QByteArray& header)
{
    return header.size() >= 100 && header.startsWith(QByteArrayLiteral("SQLite format 3\0"))
           && qFromBigEndian<qint32>(header.constData() + 68) == Cliente::ApplicationId;
}

// What can be told without the engine's reading a page: the folder, the file, its header (the
// SQLite magic text and, at offset 68, this program's application id), its length against its
// header and whether it can be written. A foreign file is refused here, before SQLite could leave
// a journal or anything else beside it.
int checkFileOnDisk(const QString& path, Cliente::Access access, bool* writable, QString* message, int busyTimeoutMs)
{
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    if (!folderReadable(folder))
        return fail(DatabaseError::InvalidPath, invalidPathMessage(folder), message);
    if (!file.exists())
        return fail(DatabaseError::FileNotFound,
                    QStringLiteral("Could not find file '%1'.").arg(QDir::toNativeSeparators(path)),
                    message);
    if (!file.isFile())
        return fail(DatabaseError::NotThisProgramsDatabase, notOursMessage(path), message);
    // Read through the engine: the file opened and closed here would drop the locks of the
    // program's other connections to it. The magic text and the application id never change;
    // the length and the page count change with every save that grows or shrinks the file.
    EngineFile engine(path);
    EngineFile::Look seen = engine.look(100);
    if (!programsHeader(seen.start))
        return fail(DatabaseError::NotThisProgramsDatabase, notOursMessage(path), message);
    if (cutShort(path, seen.start, seen.size)) {
        // Other workstations save into a shared file at any moment: the two reads may straddle a
        // save. Looked at again where no save can be written meanwhile, and only a file that
        // stays short is refused.
        if (!engine.lockShared(busyTimeoutMs))
            return fail(DatabaseError::RecordLocked,
                        QStringLiteral("The data is locked by another workstation: '%1' could not be read.")
                            .arg(QDir::toNativeSeparators(path)),
                        message);
        seen = engine.look(100);
        if (!programsHeader(seen.start) || cutShort(path, seen.start, seen.size))
            return fail(DatabaseError::NotThisProgramsDatabase,
                        notOursMessage(path) + QStringLiteral(" The file is cut short."), message);
    }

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
// Asked of the engine itself, whose result code tells a busy database from any other failure
// (Qt keeps no code for a statement that could not be prepared).
int checkConnection(const QSqlDatabase& db, const QString& path, const QString& requiredTable,
                    QString* message)
{
    QSqlError error = db.lastError();
    if (sqlite3* handle = db.isOpen() ? SqliteEngine::handle(db) : nullptr) {
        sqlite3_stmt* statement = nullptr;
        int result = sqlite3_prepare_v2(
            handle, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE", -1, &statement,
            nullptr);
        if (result == SQLITE_OK) {
            const QByteArray table = requiredTable.toUtf8();
            result = sqlite3_bind_text(statement, 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
            if (result == SQLITE_OK)
                result = sqlite3_step(statement);
        }
        const QString text = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(statement);
        if (result == SQLITE_ROW)
            return 0;
        if (result == SQLITE_DONE)
            return fail(DatabaseError::NotThisProgramsDatabase, notOursMessage(path), message);
        error = QSqlError(QString(), text, QSqlError::StatementError, QString::number(result));
    }
    const DatabaseError engine = SqliteEngine::errorFrom(error, path);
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

// The built-in schema for a new SQLite file: CreateDatabase stamps the application id itself and runs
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

quint32 pageSizeOf(const QByteArray& header)
{
    if (header.size() < 18)
        return 0;
    const quint16 declared = qFromBigEndian<quint16>(header.constData() + 16);
    return declared == 1 ? 65536u : declared;
}

} // namespace DatabaseFiles
