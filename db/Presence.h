#pragma once

#include "db/FileLock.h"

#include <QString>

#include <memory>
#include <optional>

// Who is inside a database. Every program that has the database open holds a shared mark on it
// while it is open; a job that must be alone with the data (a restore, a new school year, a
// compaction, a purge, an import over it) turns this program's mark exclusive, which succeeds
// only while no other program holds a mark, and keeps programs that start meanwhile out until
// it ends. There is one mark per program and database: the program's own connections (a
// worker's Cliente beside the main one) never count as somebody else.
//
// A mark that cannot be taken or kept is never ignored: the program either holds it again
// before its next write (retakeBeforeWrite) or refuses the write, and a job that cannot learn
// who is inside does not run.
//
// Cliente owns the mark of the database it has open and hands out ExclusiveUse (see
// Cliente::TakeExclusiveUse); another kind of database (a server) brings its own implementation.
class Presence
{
public:
    virtual ~Presence();

    // Makes this program's mark exclusive, without waiting; calls nest. Throws DatabaseError:
    // DatabaseInUse while another program is inside, LockFileUnusable when nobody can tell
    // (the mark cannot be made or locked there).
    virtual void TakeAlone() = 0;
    // Undoes one TakeAlone; after the last one the mark is shared again. Never throws: a mark
    // that cannot be turned back is retaken by retakeBeforeWrite.
    virtual void LeaveAlone() = 0;

    // Makes sure this program still holds its mark (shared, or exclusive inside a job), taking
    // it again where it was lost (a lock a network folder dropped, a server session that
    // ended). Called before every write of a connection the mark guards, and after a server
    // connection was made again. Throws DatabaseError, and the write must not happen:
    // DatabaseInUse when another program has the data alone meanwhile (its job would undo the
    // write), LockFileUnusable or the server's error when the mark cannot be taken.
    virtual void retakeBeforeWrite() = 0;

    // Whether this program holds its mark as far as it can tell without waiting; false while a
    // mark it lost could not be taken again yet (a server that went away). True by default.
    virtual bool stands() const { return true; }
    // How many times this program has taken its mark again after losing it (a server back
    // after going away); 0 by default.
    virtual unsigned retaken() const { return 0; }
    // Whether the mark was lost for want of an answer (a link gone silent, a server that cannot
    // be reached) and is not held again yet: the program's other sessions on that server are
    // not waited on meanwhile. False by default.
    virtual bool unanswered() const { return false; }

    // The student this program's user is (0: none, or the teacher), marked beside this
    // program's own mark from his login to the end of his session, so that other programs can
    // tell he is inside here. One student at a time: a new code replaces the last. Never
    // throws; a student's mark lost with the program's is taken again with it.
    virtual void markStudent(int code);
    // Whether another program holds the mark of the student `code` (this program's own never
    // counts); std::nullopt when that cannot be told now (a server that does not answer in time,
    // or that started too lately for every program inside before to have marked its student again).
    virtual std::optional<bool> studentInsideElsewhere(int code);
    // The sessions, as the engine names them, that hold a lock on the data that no program's
    // everyday work takes (a table locked whole by a database tool), so that a wait for it that
    // ran out is told as theirs, not another workstation's; empty when there are none or that
    // cannot be told now. Empty by default.
    virtual QString locksHeldOutside();

    // The turn to make the backup of the day, which one program of the school takes at a time
    // so that exits at one moment make one copy, not one each. Asked once, without waiting:
    // Taken (this program's until giveDayBackupTurnBack, or its end however it ends), Held
    // while another program has it, None where this kind of mark keeps no such turn or it
    // cannot be taken here (a database this program may only read, a folder without locks):
    // the backup is then made without one. None by default.
    enum class Turn { Taken, Held, None };
    virtual Turn tryDayBackupTurn() { return Turn::None; }
    virtual void giveDayBackupTurnBack() {}

    // The writes of the connection `connectionName` are guarded by `presence`: every change on
    // it first calls retakeBeforeWrite (Statements::runChange, Transaction). Until
    // unguardWrites(connectionName); the mark itself stays its owner's.
    static void guardWrites(const QString& connectionName, const std::shared_ptr<Presence>& presence);
    static void unguardWrites(const QString& connectionName);
    // Calls retakeBeforeWrite of the mark guarding `connectionName`, if any.
    static void beforeWrite(const QString& connectionName);
    // Whether the mark guarding `connectionName` is unanswered (false without one).
    static bool unansweredFor(const QString& connectionName);
    // locksHeldOutside of the mark guarding `connectionName` (empty without one).
    static QString locksHeldOutsideFor(const QString& connectionName);
};

// While alive, this program has the database alone; the mark is shared again when it goes,
// whichever way the job ends.
//
//   const ExclusiveUse alone = oCliente->TakeExclusiveUse();   // throws when somebody is inside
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

// The mark of a database file: an open-file-description lock on one byte of the database file
// itself, far past any byte the engine writes or locks (FilePresence::MarkOffset). It follows
// the file, not a name: every name of it (a symbolic link, a hard link, the path as another
// workstation writes it) meets the same mark, and there is no file beside it to delete. It
// needs what the data needs: whoever may write the database may take it exclusive. The system
// drops it when the program ends, killed or not. It works wherever the engine's own locks do,
// network folders included; where locks do not work, the database is not opened.
//
// The previous release marked "<database>-presence" beside the database instead (a lock on the
// whole file, shared while inside, exclusive during a job). For as long as rooms may run both
// releases side by side, a program of this release holds that file's mark as well (shared on
// one byte far out, exclusive up to it: the previous release's locks meet both) so the previous
// release sees it, and a job checks it for programs of either release: a lock past that byte is
// the previous release's, one within it a program of this release inside another file of that
// name (the database replaced by a new file while it was inside).
namespace FilePresence {

// Where on the database file the mark sits: a byte the engine never writes or locks
// (FileLock::BeyondData, 2^62; db/FileLock.h tells the locks themselves). The mark of the
// student a program's user is (Presence::markStudent) is the byte MarkOffset + his code, just
// past it (codes run from 1 to 2^31 - 1), locked shared by the program's description of the
// file like its own mark; who holds it is asked as for a write lock on it, which only other
// descriptions' locks meet.
constexpr long long MarkOffset = FileLock::BeyondData;
// The turn to make the backup of the day (Presence::tryDayBackupTurn): the byte just before the
// mark, locked exclusive by the program's description of the file while its exit makes it.
constexpr long long DayBackupTurnOffset = MarkOffset - 1;

// The previous release's mark file of `databasePath` (the name as given, "-presence" added).
QString LockFile(const QString& databasePath);

// This program's shared mark on the database (the same object for every Cliente of the program
// on that file, whatever name it was opened by; it lasts while any holds it). Throws
// DatabaseError: DatabaseInUse while another program has the database alone, LockFileUnusable
// where the file cannot be locked (a folder without lock support). A previous release's mark
// file that cannot be used (a folder in its place) does not keep the program out, but no job
// runs until it can be (LockFileUnusable).
std::shared_ptr<Presence> Enter(const QString& databasePath);

} // namespace FilePresence
