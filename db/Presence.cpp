#include "db/Presence.h"

#include "db/DatabaseError.h"
#include "db/EngineDescriptors.h"
#include "db/FileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Presence::~Presence() = default;

void Presence::markStudent(int) {}

std::optional<bool> Presence::studentInsideElsewhere(int)
{
    return std::nullopt;
}

QString Presence::locksHeldOutside()
{
    return {};
}

ExclusiveUse::ExclusiveUse(std::shared_ptr<Presence> presence) : presence_(std::move(presence))
{
    if (presence_)
        presence_->TakeAlone();
}

ExclusiveUse::~ExclusiveUse()
{
    if (presence_)
        presence_->LeaveAlone();
}

namespace {

std::mutex& guardsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<QString, std::weak_ptr<Presence>>& guards()
{
    static std::map<QString, std::weak_ptr<Presence>> all;
    return all;
}

} // namespace

void Presence::guardWrites(const QString& connectionName, const std::shared_ptr<Presence>& presence)
{
    const std::lock_guard<std::mutex> hold(guardsMutex());
    guards()[connectionName] = presence;
}

void Presence::unguardWrites(const QString& connectionName)
{
    const std::lock_guard<std::mutex> hold(guardsMutex());
    guards().erase(connectionName);
}

namespace {

std::shared_ptr<Presence> guarding(const QString& connectionName)
{
    const std::lock_guard<std::mutex> hold(guardsMutex());
    const auto it = guards().find(connectionName);
    return it != guards().end() ? it->second.lock() : nullptr;
}

} // namespace

void Presence::beforeWrite(const QString& connectionName)
{
    if (const std::shared_ptr<Presence> presence = guarding(connectionName))
        presence->retakeBeforeWrite();
}

bool Presence::unansweredFor(const QString& connectionName)
{
    const std::shared_ptr<Presence> presence = guarding(connectionName);
    return presence && presence->unanswered();
}

QString Presence::locksHeldOutsideFor(const QString& connectionName)
{
    const std::shared_ptr<Presence> presence = guarding(connectionName);
    return presence ? presence->locksHeldOutside() : QString();
}

namespace {

// Guards the table of marks and every mark's state: the program's threads share them. A mark
// may go (its destructor) while the table is held, hence recursive.
std::recursive_mutex& marksMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

int lockMark(int fd, short type)
{
    return FileLock::Set(fd, type, FilePresence::MarkOffset, 1);
}

// The student `code`'s byte: only ever locked shared, so a job's exclusive mark never meets it.
int lockStudent(int fd, short type, int code)
{
    return FileLock::Set(fd, type, FilePresence::MarkOffset + code, 1);
}

// The previous release's file beside the database: its programs lock the whole of it, shared
// while inside and exclusive in a job. This release's programs lock only up to one byte far
// out (OldFileOwnByte), which the previous release's locks cover: the shared mark that one
// byte, a job the file up to it. Both releases' programs and jobs keep each other out as
// before, and a lock past that byte is the previous release's.
constexpr off_t OldFileOwnByte = off_t(1) << 62;

int lockOldMark(int fd, short type)
{
    switch (type) {
    case F_WRLCK:
        return FileLock::Set(fd, F_WRLCK, 0, OldFileOwnByte + 1);
    case F_RDLCK:
        // From exclusive, the byte turns shared before the rest is let go, so it stays locked
        // throughout.
        if (const int error = FileLock::Set(fd, F_RDLCK, OldFileOwnByte, 1))
            return error;
        return FileLock::Set(fd, F_UNLCK, 0, OldFileOwnByte);
    default:
        return FileLock::Set(fd, F_UNLCK, 0, 0);
    }
}


QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

DatabaseError somebodyInside(const QString& what)
{
    return DatabaseError(DatabaseError::DatabaseInUse, what);
}

DatabaseError unusable(const QString& file, const QString& why)
{
    return DatabaseError(DatabaseError::LockFileUnusable,
                         QStringLiteral("'%1' cannot be locked to tell who is inside: %2")
                             .arg(QDir::toNativeSeparators(file), why));
}

void note(const QString& text)
{
    QTextStream(stderr) << "pulsoria: " << text << Qt::endl;
}

// A database file, whatever name it was reached by.
using FileKey = std::pair<dev_t, ino_t>;

class FileMark final : public Presence
{
public:
    explicit FileMark(const QString& databasePath) : database_(databasePath) {}
    ~FileMark() override;

    // Takes the shared marks. Throws DatabaseInUse when another program has the database alone,
    // LockFileUnusable when the database cannot be locked.
    void enter();

    void TakeAlone() override;
    void LeaveAlone() override;
    void retakeBeforeWrite() override;
    void markStudent(int code) override;
    std::optional<bool> studentInsideElsewhere(int code) override;
    Turn tryDayBackupTurn() override;
    void giveDayBackupTurnBack() override;

    FileKey key{};

private:
    short held() const { return alone_ > 0 ? F_WRLCK : F_RDLCK; }
    // Locks the mark on the database, or throws.
    void lockDatabase(short type);
    // Opens the previous release's file, made when missing, again when its name no longer
    // leads to the file held; on failure oldProblem_ says why.
    void openOldMark();
    // The previous release's mark, shared: throws DatabaseInUse while a job of the previous
    // release has the database alone; a file that cannot be used is told on standard error.
    void shareOldMark();
    // The previous release's mark for a job, or throws.
    void takeOldMarkAlone();
    void backToShared();

    QString database_;
    int fd_ = -1;
    int oldFd_ = -1;
    bool oldWritable_ = false;
    QString oldProblem_;
    QString told_;
    int alone_ = 0;
    int student_ = 0; // whose byte this program holds (FilePresence::MarkOffset + code), 0: none
    bool turn_ = false; // the day backup's turn held (FilePresence::DayBackupTurnOffset)
};

std::map<FileKey, std::weak_ptr<FileMark>>& marks()
{
    static std::map<FileKey, std::weak_ptr<FileMark>> all;
    return all;
}

FileMark::~FileMark()
{
    const std::lock_guard<std::recursive_mutex> hold(marksMutex());
    // Another file than the database: closing it touches none of the engine's locks.
    if (oldFd_ >= 0)
        ::close(oldFd_);
    // The mark is let go at once; its descriptor, like any other of the database, closes only
    // once the engine has none of the file open (closing it would drop the engine's locks).
    if (fd_ >= 0) {
        lockMark(fd_, F_UNLCK);
        if (student_ > 0)
            lockStudent(fd_, F_UNLCK, student_);
        if (turn_)
            FileLock::Set(fd_, F_UNLCK, FilePresence::DayBackupTurnOffset, 1);
        EngineDescriptors::closeWhenEngineLetsGo(fd_);
    }
    const auto it = marks().find(key);
    if (it != marks().end() && it->second.expired())
        marks().erase(it);
}

void FileMark::enter()
{
    const QByteArray name = QFile::encodeName(database_);
    // Close-on-exec: a program started from this one must not carry the mark past its end.
    // Opened for writing where the data may be written, so a job may take the mark exclusive.
    fd_ = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0 && (errno == EACCES || errno == EROFS))
        fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0)
        throw unusable(database_, systemText(errno));
    struct stat file{};
    if (::fstat(fd_, &file) != 0)
        throw unusable(database_, systemText(errno));
    key = {file.st_dev, file.st_ino};
    lockDatabase(F_RDLCK);
    shareOldMark();
}

void FileMark::lockDatabase(short type)
{
    const int error = lockMark(fd_, type);
    if (error == 0)
        return;
    if (FileLock::IsConflict(error))
        throw somebodyInside(type == F_RDLCK ? QStringLiteral("Another program has the database alone.")
                                             : QStringLiteral("Another program is inside the database."));
    if (error == EBADF)
        throw unusable(database_, QStringLiteral("the file cannot be written"));
    throw unusable(database_, systemText(error));
}

void FileMark::openOldMark()
{
    const QByteArray name = QFile::encodeName(FilePresence::LockFile(database_));
    if (oldFd_ >= 0) {
        struct stat byName{};
        struct stat held{};
        if (::stat(name.constData(), &byName) == 0 && ::fstat(oldFd_, &held) == 0
            && byName.st_dev == held.st_dev && byName.st_ino == held.st_ino)
            return;
        // Deleted or replaced: the previous release now looks at another file.
        ::close(oldFd_);
        oldFd_ = -1;
    }
    oldProblem_.clear();
    oldWritable_ = false;
    constexpr int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    // Never made through a symbolic link. A link in its place that leads to a file is used as
    // the previous release uses it (its programs follow it, so their marks are there).
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | flags, 0666);
    if (fd < 0 && errno == ELOOP)
        fd = ::open(name.constData(), O_RDWR | flags);
    oldWritable_ = fd >= 0;
    // Made by an account that left it closed to this one: a shared mark and the question who
    // holds it still work.
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(name.constData(), O_RDONLY | flags);
    if (fd < 0) {
        oldProblem_ = systemText(errno);
        return;
    }
    struct stat file{};
    struct stat database{};
    if (::fstat(fd, &file) != 0 || ::fstat(fd_, &database) != 0 || !S_ISREG(file.st_mode)) {
        ::close(fd);
        oldProblem_ = QStringLiteral("it is not a file");
        return;
    }
    // Whoever may write the database may take this mark as well: the file gets the database's
    // permissions, not its maker's umask (as the engine does with its journal), and when made
    // by the administrator, the database's owner.
    if (file.st_uid == ::geteuid()) {
        // Refused (the maker is not in the database's group, say): the others of that group can
        // read the mark but not take it for a job; told on standard error, for whoever looks.
        int owned = 0;
        if (::geteuid() == 0 && file.st_uid != database.st_uid)
            owned = ::fchown(fd, database.st_uid, database.st_gid);
        else if (file.st_gid != database.st_gid)
            owned = ::fchown(fd, uid_t(-1), database.st_gid);
        if (owned != 0) {
            const int error = errno;
            note(QStringLiteral("'%1' could not be given the database's owner and group: %2")
                     .arg(QDir::toNativeSeparators(FilePresence::LockFile(database_)), systemText(error)));
        }
        if ((file.st_mode & 0777) != (database.st_mode & 0666))
            (void)::fchmod(fd, database.st_mode & 0666);
    }
    oldFd_ = fd;
}

// Whether a lock that conflicts with a lock of `type` on the previous release's file is the
// previous release's (it reaches past this release's byte); false when that cannot be told.
bool previousReleaseHolds(int fd, short type)
{
    struct flock found;
    return FileLock::FirstConflict(fd, type, OldFileOwnByte + 1, 0, &found) && found.l_type != F_UNLCK;
}

void FileMark::shareOldMark()
{
    openOldMark();
    if (oldProblem_.isEmpty()) {
        const int error = lockOldMark(oldFd_, F_RDLCK);
        // A job of this release on another file of that name (the database replaced meanwhile)
        // holds it too.
        if (FileLock::IsConflict(error))
            throw somebodyInside(previousReleaseHolds(oldFd_, F_RDLCK)
                                     ? QStringLiteral("A program of the previous release has the database alone.")
                                     : QStringLiteral("Another program has the database alone."));
        if (error != 0)
            oldProblem_ = systemText(error);
    }
    if (!oldProblem_.isEmpty() && oldProblem_ != told_) {
        told_ = oldProblem_;
        note(unusable(FilePresence::LockFile(database_), oldProblem_).Description()
             + QStringLiteral("; programs of the previous release cannot see this one, and no job runs"));
    }
}

void FileMark::takeOldMarkAlone()
{
    const QString file = FilePresence::LockFile(database_);
    openOldMark();
    // Nothing there can tell whether a program of the previous release is inside.
    if (!oldProblem_.isEmpty())
        throw unusable(file, oldProblem_);
    // Held by a program of this release too while it is inside another file of that name (the
    // database replaced by a new file meanwhile): its mark on the database is on that file.
    const auto inside = [this] {
        return somebodyInside(previousReleaseHolds(oldFd_, F_WRLCK)
                                  ? QStringLiteral("A program of the previous release is inside the database.")
                                  : QStringLiteral("Another program is inside the database."));
    };
    if (oldWritable_) {
        const int error = lockOldMark(oldFd_, F_WRLCK);
        if (FileLock::IsConflict(error))
            throw inside();
        if (error != 0)
            throw unusable(file, systemText(error));
        return;
    }
    // Left closed to this account by the previous release: who holds it can be asked, though
    // programs of the previous release starting during the job are not kept out by it.
    struct flock found;
    if (!FileLock::FirstConflict(oldFd_, F_WRLCK, 0, 0, &found))
        throw unusable(file, systemText(errno));
    if (found.l_type != F_UNLCK)
        throw inside();
}

void FileMark::backToShared()
{
    // A lock turned shared again never conflicts; where the system still fails it, the mark
    // stays exclusive (nobody else gets in) and the next write takes it shared again.
    if (const int error = lockMark(fd_, F_RDLCK))
        note(unusable(database_, systemText(error)).Description()
             + QStringLiteral("; the mark is made shared again before the next write"));
    if (oldFd_ >= 0 && oldProblem_.isEmpty())
        lockOldMark(oldFd_, F_RDLCK);
}

void FileMark::TakeAlone()
{
    const std::lock_guard<std::recursive_mutex> hold(marksMutex());
    if (alone_ > 0) {
        ++alone_;
        return;
    }
    // Turning this description's shared lock exclusive fails, leaving the shared one, while any
    // other description (another program) holds a lock.
    lockDatabase(F_WRLCK);
    try {
        takeOldMarkAlone();
    } catch (...) {
        backToShared();
        throw;
    }
    ++alone_;
}

void FileMark::LeaveAlone()
{
    const std::lock_guard<std::recursive_mutex> hold(marksMutex());
    if (alone_ == 0 || --alone_ > 0)
        return;
    backToShared();
}

void FileMark::retakeBeforeWrite()
{
    const std::lock_guard<std::recursive_mutex> hold(marksMutex());
    // A lock still held stays as it is; one the system dropped (a network folder's server that
    // restarted) is taken again, unless another program took the database meanwhile; the
    // student's with it.
    lockDatabase(held());
    if (student_ > 0)
        if (const int error = lockStudent(fd_, F_RDLCK, student_))
            throw unusable(database_, systemText(error));
    if (alone_ > 0)
        takeOldMarkAlone();
    else
        shareOldMark();
}

Presence::Turn FileMark::tryDayBackupTurn()
{
    const std::lock_guard<std::recursive_mutex> hold(marksMutex());
    if (fd_ < 0)
        return Turn::None;
    const int error = FileLock::Set(fd_, F_WRLCK, FilePresence::DayBackupTurnOffset, 1);
    if (error == 0) {
        turn_ = true;
        return Turn::Taken;
    }
    // Otherwise a file opened only to read (EBADF) or a folder without locks (ENOLCK).
    return FileLock::IsConflict(error) ? Turn::Held : Turn::None;
}

void FileMark::giveDayBackupTurnBack()
{
    const std::lock_guard<std::recursive_mutex> hold(marksMutex());
    if (turn_ && fd_ >= 0)
        FileLock::Set(fd_, F_UNLCK, FilePresence::DayBackupTurnOffset, 1);
    turn_ = false;
}

void FileMark::markStudent(int code)
{
    const std::lock_guard<std::recursive_mutex> hold(marksMutex());
    const int last = student_;
    student_ = code > 0 ? code : 0;
    // Nobody locks a student's byte exclusively, so taking it fails only where the system fails
    // (told here); the next write takes it again, or is refused.
    if (student_ > 0)
        if (const int error = lockStudent(fd_, F_RDLCK, student_))
            note(unusable(database_, systemText(error)).Description()
                 + QStringLiteral("; the student's mark is taken again before the next write"));
    if (last > 0 && last != student_)
        lockStudent(fd_, F_UNLCK, last);
}

std::optional<bool> FileMark::studentInsideElsewhere(int code)
{
    if (code < 1)
        return false;
    const std::lock_guard<std::recursive_mutex> hold(marksMutex());
    // Asked through the mark's own description, whose own lock never conflicts with itself.
    // A write lock is only asked about, never taken, so a read-only description asks too.
    struct flock found;
    if (!FileLock::FirstConflict(fd_, F_WRLCK, FilePresence::MarkOffset + code, 1, &found))
        return std::nullopt;
    return found.l_type != F_UNLCK;
}

} // namespace

namespace FilePresence {

QString LockFile(const QString& databasePath)
{
    return QFileInfo(databasePath).absoluteFilePath() + QStringLiteral("-presence");
}

std::shared_ptr<Presence> Enter(const QString& databasePath)
{
    const QString path = QFileInfo(databasePath).absoluteFilePath();
    const std::lock_guard<std::recursive_mutex> hold(marksMutex());
    // Found by the file itself: never by opening it again, since closing that descriptor would
    // drop the engine's locks of the program's other connections.
    struct stat file{};
    if (::stat(QFile::encodeName(path).constData(), &file) == 0)
        if (const auto it = marks().find({file.st_dev, file.st_ino}); it != marks().end())
            if (std::shared_ptr<FileMark> existing = it->second.lock())
                return existing;
    auto mark = std::make_shared<FileMark>(path);
    mark->enter();
    marks()[mark->key] = mark;
    return mark;
}

} // namespace FilePresence
