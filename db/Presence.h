#pragma once

#include <QString>

#include <memory>

// Who is inside a database. Every program that has the database open holds a shared mark on it
// while it is open; a job that must be alone with the data (a restore, a new school year, a
// compaction, a purge, an import over it) turns this program's mark exclusive, which succeeds
// only while no other program holds a mark, and keeps programs that start meanwhile out until
// it ends. There is one mark per program and database: the program's own connections (a
// worker's Cliente beside the main one) never count as somebody else.
//
// Cliente owns the mark of the database it has open and hands out ExclusiveUse (see
// Cliente::UsoExclusiu); another kind of database (a server) brings its own implementation.
class Presence
{
public:
    virtual ~Presence();

    // Makes this program's mark exclusive, without waiting; calls nest. Throws DatabaseError:
    // DatabaseInUse while another program is inside, LockFileUnusable when nobody can tell
    // (the mark cannot be made or locked there).
    virtual void TakeAlone() = 0;
    // Undoes one TakeAlone; after the last one the mark is shared again.
    virtual void LeaveAlone() = 0;
    // Before a write on a connection made again (the server ended the former): this program's
    // mark, gone with the server's sessions, is taken again. Throws DatabaseError when it
    // cannot be (DatabaseInUse: another program has the data alone; the server unreachable),
    // and then nothing may be written. A mark that cannot be lost does nothing.
    virtual void retakeBeforeWrite() {}
};

// While alive, this program has the database alone; the mark is shared again when it goes,
// whichever way the job ends.
//
//   const ExclusiveUse alone = oCliente->UsoExclusiu();   // throws when somebody is inside
//   ...change everything...
class ExclusiveUse
{
public:
    explicit ExclusiveUse(std::shared_ptr<Presence> presence);
    ~ExclusiveUse();
    ExclusiveUse(ExclusiveUse&& other) noexcept = default;
    ExclusiveUse& operator=(ExclusiveUse&&) = delete;
    ExclusiveUse(const ExclusiveUse&) = delete;
    ExclusiveUse& operator=(const ExclusiveUse&) = delete;

private:
    std::shared_ptr<Presence> presence_;
};

// The mark of a database file: a lock on the small file beside it named as the database with
// "-presence" added (made when missing; never deleted, and never part of a backup). The lock
// belongs to an open file description of its own, so closing any other descriptor of the
// database (the engine does) never drops it, and the system drops it when the program ends,
// killed or not. It works wherever the engine's own locks do, network folders included.
namespace FilePresence {

// The file that carries the marks of `databasePath`.
QString LockFile(const QString& databasePath);

// This program's shared mark on the database (the same object for every Cliente of the program
// on that file; it lasts while any holds it). Throws DatabaseError DatabaseInUse while another
// program has the database alone. Where the mark cannot be made (no lock support, a lock file
// that cannot be created) the program still opens the database, unmarked, and says so on
// standard error; TakeAlone then fails with LockFileUnusable.
std::shared_ptr<Presence> Enter(const QString& databasePath);

} // namespace FilePresence
