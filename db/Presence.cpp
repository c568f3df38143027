#include "db/Presence.h"

#include "db/DatabaseError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

Presence::~Presence() = default;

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

// Guards the table of marks and every mark's state: the program's threads share them. A mark
// may go (its destructor) while the table is held, hence recursive.
std::recursive_mutex& marksMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

bool isConflict(int error)
{
    return error == EAGAIN || error == EACCES;
}

// A whole-file lock of the open file description `fd`: F_RDLCK, F_WRLCK or F_UNLCK.
// Returns 0 or the errno.
int setLock(int fd, short type)
{
    struct flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

DatabaseError somebodyInside()
{
    return DatabaseError(DatabaseError::DatabaseInUse,
                         QStringLiteral("Another program is inside the database."));
}

class FileMark final : public Presence
{
public:
    explicit FileMark(const QString& lockFile) : lockFile_(lockFile) {}
    ~FileMark() override;

    // Takes the shared mark. Throws DatabaseInUse when another program has the database alone.
    void enter();

    void TakeAlone() override;
    void LeaveAlone() override;

    QString key;

private:
    // Opens the lock file (made when missing); 0 or the errno.
    int open();
    DatabaseError unusable(const QString& why) const;

    QString lockFile_;
    int fd_ = -1;
    int alone_ = 0;
};

std::map<QString, std::weak_ptr<FileMark>>& marks()
{
    static std::map<QString, std::weak_ptr<FileMark>> all;
    return all;
}

FileMark::~FileMark()
{
    const std::lock_guard<std::recursive_mutex> hold(marksMutex());
    // Closing the file's only descriptor drops its lock.
    if (fd_ >= 0)
        ::close(fd_);
    const auto it = marks().find(key);
    if (it != marks().end() && it->second.expired())
        marks().erase(it);
}

int FileMark::open()
{
    const QByteArray name = QFile::encodeName(lockFile_);
    // Close-on-exec: a program started from this one must not carry the mark past its end.
    fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // Made by another user without write access for this one: a shared mark still works.
    if (fd_ < 0 && errno == EACCES)
        fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    return fd_ >= 0 ? 0 : errno;
}

DatabaseError FileMark::unusable(const QString& why) const
{
    return DatabaseError(DatabaseError::LockFileUnusable,
                         QStringLiteral("'%1' cannot be made or locked: %2")
                             .arg(QDir::toNativeSeparators(lockFile_), why));
}

void FileMark::enter()
{
    if (const int error = open()) {
        QTextStream(stderr) << "pulsoria: " << unusable(systemText(error)).Description()
                            << "; the database is opened unmarked" << Qt::endl;
        return;
    }
    const int error = setLock(fd_, F_RDLCK);
    if (error == 0)
        return;
    ::close(fd_);
    fd_ = -1;
    if (isConflict(error))
        throw somebodyInside();
    QTextStream(stderr) << "pulsoria: " << unusable(systemText(error)).Description()
                        << "; the database is opened unmarked" << Qt::endl;
}

void FileMark::TakeAlone()
{
    const std::lock_guard<std::recursive_mutex> hold(marksMutex());
    if (alone_ > 0) {
        ++alone_;
        return;
    }
    if (fd_ < 0) {
        if (const int error = open())
            throw unusable(systemText(error));
    }
    // Turning this description's shared lock exclusive fails, leaving the shared one, while any
    // other description (another program) holds a lock.
    const int error = setLock(fd_, F_WRLCK);
    if (isConflict(error))
        throw somebodyInside();
    if (error == EBADF)
        throw unusable(QStringLiteral("the file cannot be written"));
    if (error != 0)
        throw unusable(systemText(error));
    ++alone_;
}

void FileMark::LeaveAlone()
{
    const std::lock_guard<std::recursive_mutex> hold(marksMutex());
    if (alone_ == 0 || --alone_ > 0)
        return;
    // A lock turned shared again never conflicts.
    if (setLock(fd_, F_RDLCK) != 0)
        setLock(fd_, F_UNLCK);
}

} // namespace

namespace FilePresence {

QString LockFile(const QString& databasePath)
{
    return QFileInfo(databasePath).absoluteFilePath() + QStringLiteral("-presence");
}

std::shared_ptr<Presence> Enter(const QString& databasePath)
{
    const QFileInfo database(databasePath);
    QString key = database.canonicalFilePath();
    if (key.isEmpty())
        key = database.absoluteFilePath();
    const std::lock_guard<std::recursive_mutex> hold(marksMutex());
    if (const auto it = marks().find(key); it != marks().end())
        if (std::shared_ptr<FileMark> existing = it->second.lock())
            return existing;
    auto mark = std::make_shared<FileMark>(LockFile(databasePath));
    mark->key = key;
    mark->enter();
    marks()[key] = mark;
    return mark;
}

} // namespace FilePresence
