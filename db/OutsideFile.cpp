#include "db/OutsideFile.h"

#include "db/Cliente.h"
#include "db/DatabaseFiles.h"
#include "db/LanguageMark.h"
#include "db/Presence.h"
#include "db/SqliteEngine.h"
#include "db/Statements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The engine calls the limit once every this many of its steps.
constexpr int StepsPerCall = 1000;
// Reading a file whole (its integrity check, every row of every table, twice over for the seal)
// takes about two steps a byte; a statement that needs many times that is not reading a sound
// file of the program. The floor covers the smallest files' fixed costs.
constexpr qint64 StepsPerByte = 32;
constexpr qint64 FloorSteps = 20'000'000;
// The checks read a file at well over a megabyte a second even on a slow stick; the floor
// covers a loaded machine.
constexpr qint64 FloorCheckMs = 30'000;
constexpr qint64 BytesPerCheckMs = 1024;

// What SQLite keeps beside a database while a save is under way.
const char* const JournalSuffixes[] = {"-journal", "-wal"};
// The first eight bytes of a rollback journal, and the last eight of one that names a
// super-journal of a save across several files (which the program never makes).
const QByteArray JournalMagic = QByteArray::fromHex("d9d505f920a163d7");

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString notOurs(const QString& file, const QString& why)
{
    return QStringLiteral("'%1' is not a Pulsoria database: %2").arg(native(file), why);
}

[[noreturn]] void notClosedProperly(const QString& file, const QString& why)
{
    throw DatabaseError(DatabaseError::NotClosedProperly,
                        QStringLiteral("'%1' was not closed properly and its journal cannot be rolled back in a copy: %2")
                            .arg(native(file), why));
}

// A failure of the system while reading the user's file.
[[noreturn]] void sourceFailed(const QString& file, int error)
{
    const QString why = QString::fromLocal8Bit(std::strerror(error));
    switch (error) {
    case ENOENT:
        throw DatabaseError(DatabaseError::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(native(file)));
    case ENOTDIR:
        throw DatabaseError(DatabaseError::InvalidPath, DatabaseFiles::invalidPathMessage(QFileInfo(file).absolutePath()));
    case EIO:
        throw DatabaseError(DatabaseError::DiskIoError, QStringLiteral("The disk failed reading '%1': %2").arg(native(file), why));
    default:
        throw DatabaseError(DatabaseError::NotThisProgramsDatabase, notOurs(file, QStringLiteral("it cannot be read: ") + why));
    }
}

// A failure of the system while writing the private copy.
[[noreturn]] void copyFailed(const QString& copy, int error)
{
    const QString why = QString::fromLocal8Bit(std::strerror(error));
    if (error == ENOSPC || error == EDQUOT || error == EFBIG)
        throw DatabaseError(DatabaseError::DiskFull,
                            QStringLiteral("No room for a copy in '%1': %2").arg(native(QFileInfo(copy).absolutePath()), why));
    throw DatabaseError(DatabaseError::DiskIoError,
                        QStringLiteral("The copy '%1' could not be written: %2").arg(native(copy), why));
}

struct Descriptor
{
    int fd = -1;
    // The user's file, which may be a database the program has open by another name.
    bool besideEngine = false;
    ~Descriptor()
    {
        if (besideEngine)
            FilePresence::closeBesideEngine(fd);
        else if (fd >= 0)
            ::close(fd);
    }
};

bool isRegularFile(const struct stat& status)
{
    return S_ISREG(status.st_mode);
}

// Copies `from` (the user's file or its journal) to `to`, opened only for reading; false when it
// is not there. Anything but a regular file is never opened (a FIFO would block the program, a
// device read for ever), and what is opened is a regular file still.
bool copyFile(const QString& from, const QString& to, qint64 maxBytes, const QString& file, bool journal)
{
    const QByteArray source = QFile::encodeName(from);
    struct stat status{};
    if (::stat(source.constData(), &status) != 0) {
        if (errno == ENOENT && journal)
            return false;
        if (journal)
            notClosedProperly(file, QString::fromLocal8Bit(std::strerror(errno)));
        sourceFailed(file, errno);
    }
    const auto refuseKind = [&] {
        if (journal)
            notClosedProperly(file, QStringLiteral("'%1' is not a file").arg(native(from)));
        throw DatabaseError(DatabaseError::NotThisProgramsDatabase, notOurs(file, QStringLiteral("it is not a file")));
    };
    if (!isRegularFile(status))
        refuseKind();
    Descriptor in{::open(source.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), true};
    if (in.fd < 0) {
        if (journal)
            notClosedProperly(file, QString::fromLocal8Bit(std::strerror(errno)));
        sourceFailed(file, errno);
    }
    if (::fstat(in.fd, &status) != 0 || !isRegularFile(status))
        refuseKind();
    if (maxBytes >= 0 && status.st_size > maxBytes)
        throw OutsideFile::FileTooLarge(file, maxBytes);

    Descriptor out{::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
    if (out.fd < 0)
        copyFailed(to, errno);
    qint64 total = 0;
    char block[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in.fd, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            if (journal)
                notClosedProperly(file, QString::fromLocal8Bit(std::strerror(errno)));
            sourceFailed(file, errno);
        }
        if (got == 0)
            break;
        total += got;
        if (maxBytes >= 0 && total > maxBytes)
            throw OutsideFile::FileTooLarge(file, maxBytes);
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(out.fd, block + written, size_t(got - written));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                copyFailed(to, errno);
            written += put;
        }
    }
    const int closed = ::close(out.fd);
    out.fd = -1;
    if (closed != 0)
        copyFailed(to, errno);
    return true;
}

QByteArray firstBytes(const QString& path, qint64 count)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(count) : QByteArray();
}

QByteArray lastBytes(const QString& path, qint64 count)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < count || !f.seek(f.size() - count))
        return QByteArray();
    return f.read(count);
}

} // namespace

namespace OutsideFile {

WorkLimit::WorkLimit(const QSqlDatabase& db, qint64 fileBytes, Timing timing)
    : connection_(db.connectionName()),
      stepsLeft_((FloorSteps + std::max<qint64>(fileBytes, 0) * StepsPerByte) / StepsPerCall),
      deadline_(timing == Timing::Checks ? QDeadlineTimer(FloorCheckMs + std::max<qint64>(fileBytes, 0) / BytesPerCheckMs)
                                         : QDeadlineTimer(QDeadlineTimer::Forever))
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
    return --self->stepsLeft_ < 0 || self->deadline_.hasExpired() ? 1 : 0;
}

std::unique_ptr<WorkLimit> confine(const QSqlDatabase& db, qint64 fileBytes, WorkLimit::Timing timing)
{
    sqlite3* handle = SqliteEngine::handle(db);
    if (!handle)
        throw DatabaseError(DatabaseError::EngineError, QStringLiteral("No engine handle."));
    const struct
    {
        int option;
        int value;
    } settings[] = {
        {SQLITE_DBCONFIG_DEFENSIVE, 1},       {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
        {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},  {SQLITE_DBCONFIG_ENABLE_VIEW, 0},
        {SQLITE_DBCONFIG_DQS_DDL, 0},         {SQLITE_DBCONFIG_DQS_DML, 0},
        {SQLITE_DBCONFIG_WRITABLE_SCHEMA, 0}, {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
    };
    for (const auto& setting : settings)
        if (sqlite3_db_config(handle, setting.option, setting.value, nullptr) != SQLITE_OK)
            throw DatabaseError(DatabaseError::EngineError, QString::fromUtf8(sqlite3_errmsg(handle)));
    // No value of the file is longer than the file; the program's own statements are short.
    const int valueBytes = int(std::clamp<qint64>(fileBytes, 1 << 20, INT_MAX));
    const struct
    {
        int limit;
        int value;
    } limits[] = {
        {SQLITE_LIMIT_LENGTH, valueBytes},     {SQLITE_LIMIT_SQL_LENGTH, 1 << 20},
        {SQLITE_LIMIT_COLUMN, 256},            {SQLITE_LIMIT_EXPR_DEPTH, 100},
        {SQLITE_LIMIT_COMPOUND_SELECT, 20},    {SQLITE_LIMIT_VDBE_OP, 1'000'000},
        {SQLITE_LIMIT_FUNCTION_ARG, 16},       {SQLITE_LIMIT_ATTACHED, 0},
        {SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 100}, {SQLITE_LIMIT_VARIABLE_NUMBER, 1000},
        {SQLITE_LIMIT_TRIGGER_DEPTH, 1},       {SQLITE_LIMIT_WORKER_THREADS, 0},
    };
    for (const auto& limit : limits)
        sqlite3_limit(handle, limit.limit, limit.value);
    for (const char* pragma : {"PRAGMA ignore_check_constraints=ON", "PRAGMA cell_size_check=ON"})
        Statements::run(db, QLatin1String(pragma));
    return std::make_unique<WorkLimit>(db, fileBytes, timing);
}

FileTooLarge::FileTooLarge(const QString& file, qint64 limit)
    : DatabaseError(NotThisProgramsDatabase,
                    QStringLiteral("'%1' is larger than the %2 bytes read of such a file.").arg(native(file)).arg(limit)),
      limit_(limit)
{
}

CheckedCopy::CheckedCopy(const QString& file, const ExpectedSchema& expected, const Rules& rules)
    : file_(file),
      folder_((rules.workFolder.isEmpty() ? QDir::tempPath() : rules.workFolder) + QStringLiteral("/pulsoria-outside-XXXXXX"))
{
    try {
        takeCopy(rules);
        checkHeader(rules.programFile, false);
        if (journalBeside_ || firstBytes(path_, 20).mid(18, 2) != QByteArrayLiteral("\x01\x01"))
            settleJournal();
        checkHeader(rules.programFile, true);
        size_ = QFileInfo(path_).size();
        check(expected);
    } catch (...) {
        close();
        throw;
    }
}

CheckedCopy::~CheckedCopy()
{
    close();
}

QSqlDatabase CheckedCopy::db() const
{
    return QSqlDatabase::database(connection_, false);
}

QString CheckedCopy::languageMark() const
{
    try {
        return LanguageMark::Read(db());
    } catch (const DatabaseError&) {
        return QString();
    }
}

// 1. The file and what is beside it, copied into the private folder.
void CheckedCopy::takeCopy(const Rules& rules)
{
    if (!folder_.isValid()) {
        const QString work = rules.workFolder.isEmpty() ? QDir::tempPath() : rules.workFolder;
        throw DatabaseError(DatabaseError::InvalidPath, DatabaseFiles::invalidPathMessage(work));
    }
    path_ = QDir(folder_.path()).filePath(QStringLiteral("copy.db"));
    copyFile(file_, path_, rules.maxBytes, file_, false);
    for (const char* suffix : JournalSuffixes) {
        const QString journal = path_ + QLatin1String(suffix);
        journalBeside_ = copyFile(file_ + QLatin1String(suffix), journal, rules.maxBytes, file_, true) || journalBeside_;
    }
    // A save across several files names its super-journal at the journal's end; rolling such a
    // journal back would delete that file, wherever it is.
    const QString journal = path_ + QLatin1String(JournalSuffixes[0]);
    if (QFileInfo::exists(journal) && firstBytes(journal, 1) != QByteArray(1, '\0')
        && lastBytes(journal, JournalMagic.size()) == JournalMagic)
        notClosedProperly(file_, QStringLiteral("its journal names another one"));
}

// 2. Journal first: the copy opened to write, for the engine to roll a save cut short back and to
// take a write-ahead log's saves in, and set back to the rollback journal.
void CheckedCopy::settleJournal()
{
    {
        DatabaseFiles::ScopedConnection copy(path_, "rw", 0);
        if (!copy.isOpen())
            notClosedProperly(file_, copy.error().text());
        std::unique_ptr<WorkLimit> limit = confine(copy.db(), QFileInfo(path_).size(), WorkLimit::Timing::Checks);
        try {
            // Reading the header takes the copy's first lock, which rolls a journal back.
            Statements::run(copy.db(), QStringLiteral("PRAGMA user_version"));
            QSqlQuery mode = Statements::run(copy.db(), QStringLiteral("PRAGMA journal_mode=DELETE"));
            const QString now = Statements::nextRow(mode, copy.db(), file_) ? mode.value(0).toString() : QString();
            mode.finish();
            if (now.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
                notClosedProperly(file_, QStringLiteral("it stays in journal mode '%1'").arg(now));
        } catch (const DatabaseError& e) {
            if (e.Number() == DatabaseError::NotClosedProperly || e.Number() == DatabaseError::DiskFull
                || e.Number() == DatabaseError::DiskIoError)
                throw;
            notClosedProperly(file_, e.Description());
        }
        limit.reset(); // before its connection closes
        Statements::forget(copy.db().connectionName());
    }
    if (DatabaseFiles::hasHotJournal(path_) || QFileInfo::exists(path_ + QLatin1String(JournalSuffixes[1])))
        notClosedProperly(file_, QStringLiteral("the journal stays"));
    // What the engine left of a journal that was not hot, and its shared memory.
    for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-shm")})
        QFile::remove(path_ + suffix);
}

// 3. SQLite's header, the program's application id in it, in rollback-journal mode once the
// journal is settled, and not cut short.
void CheckedCopy::checkHeader(bool programFile, bool settled) const
{
    const QByteArray header = firstBytes(path_, 100);
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        throw DatabaseError(DatabaseError::NotThisProgramsDatabase, notOurs(file_, QStringLiteral("not SQLite")));
    if (programFile && qFromBigEndian<qint32>(header.constData() + 68) != Cliente::ApplicationId)
        throw DatabaseError(DatabaseError::NotThisProgramsDatabase, notOurs(file_, QStringLiteral("another application id")));
    if (!settled)
        return;
    if (header[18] != 1 || header[19] != 1)
        notClosedProperly(file_, QStringLiteral("it cannot be set to the rollback journal"));
    const quint16 declared = qFromBigEndian<quint16>(header.constData() + 16);
    const quint64 pageSize = declared == 1 ? 65536u : declared;
    const bool sizeValid = qFromBigEndian<quint32>(header.constData() + 92) == qFromBigEndian<quint32>(header.constData() + 24);
    const quint64 pages = qFromBigEndian<quint32>(header.constData() + 28);
    if (sizeValid && quint64(QFileInfo(path_).size()) < pages * pageSize)
        throw DatabaseError(DatabaseError::DatabaseDamaged,
                            QStringLiteral("'%1' is cut short: it holds fewer pages than its header says.").arg(native(file_)));
}

// 4 and 5, on the connection the reader keeps, read-only and confined.
void CheckedCopy::check(const ExpectedSchema& expected)
{
    connection_ = DatabaseFiles::newConnectionName("outside");
    QSqlDatabase db = DatabaseFiles::addConnection(connection_, path_, "ro", 0);
    if (!DatabaseFiles::openWaitingForLocks(db, 0))
        throw DatabaseError(DatabaseError::DatabaseDamaged,
                            QStringLiteral("'%1' cannot be opened: %2").arg(native(file_), db.lastError().text()));
    limit_ = confine(db, size_, WorkLimit::Timing::Checks);
    try {
        if (const auto problem = SchemaCheck::problemOf(db, expected))
            throw SchemaMismatch(*problem, file_);
        // The full check, not quick_check: indexes that disagree with their tables would give
        // wrong lists and refused saves once the file's rows are in.
        QSqlQuery integrity = Statements::run(db, QStringLiteral("PRAGMA integrity_check(1)"));
        const QString verdict = Statements::nextRow(integrity, db, file_) ? integrity.value(0).toString() : QString();
        integrity.finish();
        if (verdict != QLatin1String("ok"))
            throw DatabaseError(DatabaseError::DatabaseDamaged,
                                QStringLiteral("'%1' fails the integrity check: %2").arg(native(file_), verdict));
        if (const auto problem = SchemaCheck::counterProblemOf(db, expected))
            throw SchemaMismatch(*problem, file_);
    } catch (const SchemaMismatch&) {
        throw;
    } catch (const DatabaseError& e) {
        // A disk that fails is said as such; a file the engine cannot even read through, or one
        // that takes more work than its size allows, is damaged.
        if (e.Number() == DatabaseError::DiskIoError || e.Number() == DatabaseError::DiskFull
            || e.Number() == DatabaseError::DatabaseDamaged)
            throw;
        throw DatabaseError(DatabaseError::DatabaseDamaged,
                            QStringLiteral("'%1' cannot be checked: %2").arg(native(file_), e.Description()));
    }
    // From here on the reader's statements, bounded by work alone: a reader may wait between
    // them (for the teacher's answer, for a server).
    limit_.reset();
    limit_ = std::make_unique<WorkLimit>(db, size_);
}

void CheckedCopy::close()
{
    limit_.reset(); // before its connection closes
    if (connection_.isEmpty())
        return;
    Statements::forget(connection_);
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
    connection_.clear();
}

} // namespace OutsideFile
