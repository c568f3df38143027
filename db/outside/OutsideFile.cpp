#include "db/outside/OutsideFile.h"

#include "db/Cliente.h"
#include "db/ConnectionTeardown.h"
#include "db/DatabaseFiles.h"
#include "db/EngineDescriptors.h"
#include "db/FreeSpace.h"
#include "db/LanguageMark.h"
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
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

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
// The first four bytes of a write-ahead log (its last bit tells the byte order of its sums).
constexpr quint32 WalMagic = 0x377f0682;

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

// This computer, not the file: no descriptor or memory left to the program or the system.
bool workstationShort(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOMEM;
}

[[noreturn]] void workstationFailed(const QString& file, int error)
{
    throw DatabaseError(DatabaseError::OutOfResources, QStringLiteral("'%1' could not be read: %2")
                                                           .arg(native(file), QString::fromLocal8Bit(std::strerror(error))));
}

// Whether the program can open no file now. Asked where a failure names no cause (an open by the
// engine, a read through Qt), right after it, so that a computer out of descriptors is not taken
// for a file that is not the program's.
bool descriptorsExhausted()
{
    const int probe = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (probe >= 0) {
        ::close(probe);
        return false;
    }
    return workstationShort(errno);
}

// A failure of the system while reading the user's file.
[[noreturn]] void sourceFailed(const QString& file, int error)
{
    if (workstationShort(error))
        workstationFailed(file, error);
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

// A failure of the system while writing the private copy into the work folder `work`.
[[noreturn]] void copyFailed(const QString& work, const QString& copy, int error)
{
    if (workstationShort(error))
        workstationFailed(copy, error);
    const QString why = QString::fromLocal8Bit(std::strerror(error));
    if (error == ENOSPC || error == EDQUOT || error == EFBIG)
        throw OutsideFile::NoRoom(work, QStringLiteral("No room for a copy in '%1': %2").arg(native(work), why));
    throw DatabaseError(DatabaseError::DiskIoError,
                        QStringLiteral("The copy '%1' could not be written: %2").arg(native(copy), why));
}

// A descriptor the gate opened itself, closed when it goes.
class Descriptor
{
public:
    // `besideEngine`: the user's file or one beside it, which may be a database the program has
    // open by another name.
    Descriptor(int fd, bool besideEngine) : fd_(fd), besideEngine_(besideEngine) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)), besideEngine_(other.besideEngine_) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor()
    {
        if (besideEngine_ && fd_ >= 0)
            EngineDescriptors::closeWhenEngineLetsGo(fd_);
        else if (fd_ >= 0)
            ::close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_;
    bool besideEngine_;
};

bool isRegularFile(const struct stat& status)
{
    return S_ISREG(status.st_mode);
}

quint32 bigEndian32(const QByteArray& bytes, qsizetype at)
{
    return bytes.size() >= at + 4 ? qFromBigEndian<quint32>(bytes.constData() + at) : 0;
}

// A page size the engine takes: a power of two from 512 to 65536.
bool enginePageSize(quint32 bytes)
{
    return bytes >= 512 && bytes <= 65536 && (bytes & (bytes - 1)) == 0;
}

// The first bytes of an open file, read where they are (the descriptor's offset stays).
QByteArray headOf(int fd, qsizetype count)
{
    QByteArray bytes(count, '\0');
    ssize_t got = -1;
    do
        got = ::pread(fd, bytes.data(), size_t(count), 0);
    while (got < 0 && errno == EINTR);
    bytes.truncate(std::max<ssize_t>(got, 0));
    return bytes;
}

// One file the gate takes into its private folder: the database, or a journal the engine would
// read beside it.
struct Piece
{
    std::optional<Descriptor> opened; // the user's file, open to read (copied)
    QString from;                     // the program's own work file (moved)
    qint64 size = 0;
    QByteArray head;                  // its first bytes
};

// What SQLite does with a journal: a rollback journal whose first byte is 0 is no journal to it
// (never rolled back, whatever follows), a write-ahead log without its magic number holds no
// save. Neither is taken.
bool engineReads(const char* suffix, const QByteArray& head)
{
    if (qstrcmp(suffix, "-wal") == 0)
        return (bigEndian32(head, 0) & ~1u) == WalMagic;
    return !head.isEmpty() && head.at(0) != '\0';
}

// The size a rollback gives the copy: the engine sets it to the page count the journal's first
// header names, in the journal's pages (the database's when the journal's own is not one the
// engine takes); 0 for a journal it plays nothing of.
qint64 rollbackSize(const QByteArray& journalHead, quint32 databasePageSize)
{
    if (journalHead.size() < 28 || !journalHead.startsWith(JournalMagic))
        return 0;
    quint32 pageSize = bigEndian32(journalHead, 24);
    if (!enginePageSize(pageSize))
        pageSize = databasePageSize;
    return qint64(bigEndian32(journalHead, 16)) * qint64(pageSize);
}

// The user's file, opened once to read, following links: only a regular file is opened (stat
// first, then opened non-blocking and checked again), so a FIFO or device never blocks.
Piece openUserFile(const QString& file)
{
    const QByteArray name = QFile::encodeName(file);
    struct stat status{};
    if (::stat(name.constData(), &status) != 0)
        sourceFailed(file, errno);
    const auto notAFile = [&] {
        throw DatabaseError(DatabaseError::NotThisProgramsDatabase, notOurs(file, QStringLiteral("it is not a file")));
    };
    if (!isRegularFile(status))
        notAFile();
    Piece piece;
    piece.opened.emplace(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), true);
    if (piece.opened->fd() < 0)
        sourceFailed(file, errno);
    if (::fstat(piece.opened->fd(), &status) != 0 || !isRegularFile(status))
        notAFile();
    piece.size = status.st_size;
    piece.head = headOf(piece.opened->fd(), 100);
    return piece;
}

// The folder holding the file that was opened, and the file's name there: by the system's
// record of the descriptor, else by the given name with every link resolved. Either way that
// name in that folder must be the very file opened (its device and inode), so what is looked
// for beside it is beside the file read, never beside a link's name.
struct Place
{
    Descriptor folder{-1, false};
    QByteArray name;
    QString path;
};

Place placeOf(const Piece& opened, const QString& file)
{
    QByteArray real;
    char buffer[PATH_MAX];
    const QByteArray record = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(opened.opened->fd());
    const ssize_t length = ::readlink(record.constData(), buffer, sizeof buffer);
    if (length > 0 && length < ssize_t(sizeof buffer) && buffer[0] == '/') {
        real = QByteArray(buffer, length);
    } else if (char* resolved = ::realpath(QFile::encodeName(file).constData(), nullptr)) {
        real = resolved;
        std::free(resolved);
    }
    const qsizetype slash = real.lastIndexOf('/');
    const QByteArray folder = slash == 0 ? QByteArrayLiteral("/") : real.left(slash);
    Place place{Descriptor(slash >= 0 ? ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC) : -1, false),
                slash >= 0 ? real.mid(slash + 1) : QByteArray(), QFile::decodeName(real)};
    if (slash >= 0 && place.folder.fd() < 0 && workstationShort(errno))
        workstationFailed(file, errno);
    struct stat opens{};
    struct stat named{};
    if (place.folder.fd() < 0 || place.name.isEmpty() || ::fstat(opened.opened->fd(), &opens) != 0
        || ::fstatat(place.folder.fd(), place.name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0
        || !isRegularFile(named) || named.st_dev != opens.st_dev || named.st_ino != opens.st_ino)
        throw DatabaseError(DatabaseError::NotThisProgramsDatabase,
                            notOurs(file, QStringLiteral("it was moved or replaced while it was opened")));
    return place;
}

// A journal beside the file opened, in its own folder (a link of the journal's own is followed,
// as the engine follows it), opened to read; none when it is not there.
std::optional<Piece> openBeside(const Place& place, const char* suffix, const QString& file)
{
    const QByteArray name = place.name + suffix;
    const QString shown = place.path + QLatin1String(suffix);
    struct stat status{};
    if (::fstatat(place.folder.fd(), name.constData(), &status, 0) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        notClosedProperly(file, QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (!isRegularFile(status))
        notClosedProperly(file, QStringLiteral("'%1' is not a file").arg(native(shown)));
    Piece piece;
    piece.opened.emplace(::openat(place.folder.fd(), name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), true);
    if (piece.opened->fd() < 0 && workstationShort(errno))
        workstationFailed(file, errno);
    if (piece.opened->fd() < 0)
        notClosedProperly(file, QString::fromLocal8Bit(std::strerror(errno)));
    if (::fstat(piece.opened->fd(), &status) != 0 || !isRegularFile(status))
        notClosedProperly(file, QStringLiteral("'%1' is not a file").arg(native(shown)));
    piece.size = status.st_size;
    piece.head = headOf(piece.opened->fd(), 32);
    return piece;
}

// A file of the program's own in its work folder (a backup it unpacked), or what is beside it:
// only a regular file under that very name; none when a journal is not there.
std::optional<Piece> ownFile(const QString& path, const QString& file, bool journal)
{
    struct stat status{};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        if (errno == ENOENT && journal)
            return std::nullopt;
        if (journal)
            notClosedProperly(file, QString::fromLocal8Bit(std::strerror(errno)));
        sourceFailed(file, errno);
    }
    if (!isRegularFile(status)) {
        if (journal)
            notClosedProperly(file, QStringLiteral("'%1' is not a file").arg(native(path)));
        throw DatabaseError(DatabaseError::NotThisProgramsDatabase, notOurs(file, QStringLiteral("it is not a file")));
    }
    Piece piece;
    piece.from = path;
    piece.size = status.st_size;
    QFile own(path);
    if (own.open(QIODevice::ReadOnly))
        piece.head = own.read(100);
    return piece;
}

// Copies an open file whole into `to`; gives the bytes read. More than `maxBytes` (a file that
// grew while read) is refused.
qint64 copyOpened(int from, const QString& to, qint64 maxBytes, const QString& file, bool journal, const QString& work)
{
    int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        copyFailed(work, to, errno);
    const struct Closer
    {
        int& fd;
        ~Closer()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } closer{out};
    if (::lseek(from, 0, SEEK_SET) != 0)
        sourceFailed(file, errno);
    qint64 total = 0;
    char block[1 << 16];
    for (;;) {
        const ssize_t got = ::read(from, block, sizeof block);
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
            const ssize_t put = ::write(out, block + written, size_t(got - written));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                copyFailed(work, to, errno);
            written += put;
        }
    }
    const int closed = ::close(out);
    out = -1;
    if (closed != 0)
        copyFailed(work, to, errno);
    return total;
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

QString encodingName(quint32 encoding)
{
    switch (encoding) {
    case 1: return QStringLiteral("UTF-8");
    case 2: return QStringLiteral("UTF-16le");
    case 3: return QStringLiteral("UTF-16be");
    default: return QString::number(encoding);
    }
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

NoRoom::NoRoom(const QString& folder, const QString& why) : DatabaseError(DiskFull, why), folder_(folder) {}

CheckedCopy::CheckedCopy(const QString& file, const ExpectedSchema& expected, const Rules& rules)
    : file_(file),
      work_(rules.workFolder.isEmpty() ? QDir::tempPath() : rules.workFolder),
      folder_(work_ + QStringLiteral("/pulsoria-outside-XXXXXX"))
{
    try {
        takeCopy(rules);
        checkHeader(rules.programFile, false);
        if (journalBeside_ || firstBytes(path_, 20).mid(18, 2) != QByteArrayLiteral("\x01\x01"))
            settleJournal();
        checkHeader(rules.programFile, true);
        size_ = QFileInfo(path_).size();
        // A rollback or a log's saves may have grown it: never past what such a file may be.
        if (rules.maxBytes >= 0 && size_ > rules.maxBytes)
            throw FileTooLarge(file_, rules.maxBytes);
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

// 1. The file and what SQLite keeps beside the file opened, copied (or, the program's own work
// file, moved) into the private folder once the room for all of it is known to be there.
void CheckedCopy::takeCopy(const Rules& rules)
{
    if (!folder_.isValid())
        throw DatabaseError(DatabaseError::InvalidPath, DatabaseFiles::invalidPathMessage(work_));
    path_ = QDir(folder_.path()).filePath(QStringLiteral("copy.db"));

    std::vector<std::pair<Piece, QString>> pieces; // each with where it goes
    std::optional<Place> place;
    if (rules.moveIn) {
        pieces.emplace_back(*ownFile(file_, file_, false), path_);
    } else {
        pieces.emplace_back(openUserFile(file_), path_);
        place.emplace(placeOf(pieces.front().first, file_));
    }
    const QByteArray header = pieces.front().first.head;
    const quint32 pageSize = DatabaseFiles::pageSizeOf(header);
    const qint64 fileBytes = pieces.front().first.size;
    qint64 rolledBack = 0;
    qint64 logBytes = 0;
    for (const char* suffix : JournalSuffixes) {
        std::optional<Piece> journal = rules.moveIn ? ownFile(file_ + QLatin1String(suffix), file_, true)
                                                    : openBeside(*place, suffix, file_);
        if (!journal || !engineReads(suffix, journal->head))
            continue;
        if (qstrcmp(suffix, "-wal") == 0)
            logBytes = journal->size;
        else
            rolledBack = rollbackSize(journal->head, pageSize);
        pieces.emplace_back(std::move(*journal), path_ + QLatin1String(suffix));
        journalBeside_ = true;
    }
    // Each as large as such a file may be, and the copy a rollback leaves too (from the page
    // count the journal names, not from what it holds).
    if (rules.maxBytes >= 0) {
        for (const auto& [piece, to] : pieces)
            if (piece.size > rules.maxBytes)
                throw FileTooLarge(file_, rules.maxBytes);
        if (rolledBack > rules.maxBytes)
            throw FileTooLarge(file_, rules.maxBytes);
    }
    // The room for everything written here: the copies, what a rollback adds to the file and
    // what a log's saves add to it.
    qint64 written = std::max<qint64>(rolledBack - fileBytes, 0) + logBytes;
    if (!rules.moveIn)
        for (const auto& [piece, to] : pieces)
            written += piece.size;
    const qint64 available = FreeBytesAt(work_);
    if (available >= 0 && written > available)
        throw NoRoom(work_, QStringLiteral("Taking '%1' needs %2 bytes in '%3'; %4 are free.")
                                .arg(native(file_))
                                .arg(written)
                                .arg(native(work_))
                                .arg(available));

    for (auto& [piece, to] : pieces) {
        const bool journal = to != path_;
        if (piece.opened) {
            bytesRead_ += copyOpened(piece.opened->fd(), to, rules.maxBytes, file_, journal, work_);
            continue;
        }
        if (std::rename(QFile::encodeName(piece.from).constData(), QFile::encodeName(to).constData()) != 0)
            copyFailed(work_, to, errno);
        bytesRead_ += piece.size;
    }
    // The user's file and its journals are closed here, before the engine opens the copy.
    pieces.clear();
    // A save across several files names its super-journal at the journal's end; rolling such a
    // journal back would delete that file, wherever it is.
    const QString journal = path_ + QLatin1String(JournalSuffixes[0]);
    if (QFileInfo::exists(journal) && lastBytes(journal, JournalMagic.size()) == JournalMagic)
        notClosedProperly(file_, QStringLiteral("its journal names another one"));
}

// 2. Journal first: the copy opened to write, for the engine to roll a save cut short back and to
// take a write-ahead log's saves in, and set back to the rollback journal.
void CheckedCopy::settleJournal()
{
    {
        DatabaseFiles::ScopedConnection copy(path_, "rw", 0);
        if (!copy.isOpen() && descriptorsExhausted())
            workstationFailed(file_, EMFILE);
        if (!copy.isOpen())
            notClosedProperly(file_, copy.error().text());
        std::unique_ptr<WorkLimit> limit = confine(copy.db(), bytesRead_, WorkLimit::Timing::Checks);
        try {
            // Reading the header takes the copy's first lock, which rolls a journal back.
            Statements::run(copy.db(), QStringLiteral("PRAGMA user_version"));
            QSqlQuery mode = Statements::run(copy.db(), QStringLiteral("PRAGMA journal_mode=DELETE"));
            const QString now = Statements::nextRow(mode, copy.db(), file_) ? mode.value(0).toString() : QString();
            mode.finish();
            if (now.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
                notClosedProperly(file_, QStringLiteral("it stays in journal mode '%1'").arg(now));
        } catch (const DatabaseError& e) {
            // The rollback writes into the copy, in the work folder.
            if (e.Number() == DatabaseError::DiskFull)
                throw NoRoom(work_, e.Description());
            if (e.Number() == DatabaseError::NotClosedProperly || e.Number() == DatabaseError::DiskIoError)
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

// 3. SQLite's header, whole: as the engine takes it, its texts in UTF-8 and the program's
// application id for the program's own kinds of files, in rollback-journal mode once the journal
// is settled, and not cut short.
void CheckedCopy::checkHeader(bool programFile, bool settled) const
{
    const QByteArray header = firstBytes(path_, 100);
    if (header.size() < 100 && descriptorsExhausted())
        workstationFailed(file_, EMFILE);
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        throw DatabaseError(DatabaseError::NotThisProgramsDatabase, notOurs(file_, QStringLiteral("not SQLite")));
    const quint32 pageSize = DatabaseFiles::pageSizeOf(header);
    const quint32 reserved = quint8(header[20]);
    if (!enginePageSize(pageSize) || pageSize - reserved < 480 || header.mid(21, 3) != QByteArrayLiteral("\x40\x20\x20")
        || bigEndian32(header, 44) > 4)
        throw DatabaseError(DatabaseError::DatabaseDamaged,
                            QStringLiteral("'%1' has a header the engine does not take (page size %2, %3 reserved bytes).")
                                .arg(native(file_))
                                .arg(pageSize)
                                .arg(reserved));
    if (programFile) {
        // The program writes UTF-8 only; pages in another encoding copied under its open
        // connection would leave every statement of it failing.
        if (const quint32 encoding = bigEndian32(header, 56); encoding != 1)
            throw SchemaMismatch(SchemaProblem{SchemaProblem::Kind::TextEncoding, {}, encodingName(encoding)}, file_);
        if (qFromBigEndian<qint32>(header.constData() + 68) != Cliente::ApplicationId)
            throw DatabaseError(DatabaseError::NotThisProgramsDatabase, notOurs(file_, QStringLiteral("another application id")));
    }
    if (!settled)
        return;
    if (header[18] != 1 || header[19] != 1)
        notClosedProperly(file_, QStringLiteral("it cannot be set to the rollback journal"));
    const bool sizeValid = bigEndian32(header, 92) == bigEndian32(header, 24);
    const quint64 pages = bigEndian32(header, 28);
    if (sizeValid && quint64(QFileInfo(path_).size()) < pages * pageSize)
        throw DatabaseError(DatabaseError::DatabaseDamaged,
                            QStringLiteral("'%1' is cut short: it holds fewer pages than its header says.").arg(native(file_)));
}

// 4 and 5, on the connection the reader keeps, read-only and confined.
void CheckedCopy::check(const ExpectedSchema& expected)
{
    connection_ = DatabaseFiles::newConnectionName("outside");
    QSqlDatabase db = DatabaseFiles::addConnection(connection_, path_, "ro", 0);
    if (!DatabaseFiles::openWaitingForLocks(db, 0) && descriptorsExhausted())
        workstationFailed(file_, EMFILE);
    if (!db.isOpen())
        throw DatabaseError(DatabaseError::DatabaseDamaged,
                            QStringLiteral("'%1' cannot be opened: %2").arg(native(file_), db.lastError().text()));
    limit_ = confine(db, bytesRead_, WorkLimit::Timing::Checks);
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
        // The engine's temporary files too need descriptors.
        if (descriptorsExhausted())
            workstationFailed(file_, EMFILE);
        throw DatabaseError(DatabaseError::DatabaseDamaged,
                            QStringLiteral("'%1' cannot be checked: %2").arg(native(file_), e.Description()));
    }
    // From here on the reader's statements, bounded by work alone: a reader may wait between
    // them (for the teacher's answer, for a server).
    limit_.reset();
    limit_ = std::make_unique<WorkLimit>(db, bytesRead_);
}

void CheckedCopy::close()
{
    if (connection_.isEmpty()) {
        limit_.reset();
        return;
    }
    tearDownConnection(connection_, {&limit_});
    limit_.reset();
    connection_.clear();
}

} // namespace OutsideFile
