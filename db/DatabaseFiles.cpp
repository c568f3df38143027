#include "db/DatabaseFiles.h"

#include "db/LanguageMark.h"
#include "db/ServerSchema.h"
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
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name_);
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

} // namespace DatabaseFiles
