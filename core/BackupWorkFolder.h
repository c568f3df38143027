#pragma once

#include "core/FailureClass.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct stat;

// A folder of a job's own below the backup folder's work folder "TMP" (made, and the backup
// folder, when missing, each like the folder it is made in: core/SharedFolders.h; a link there
// is used as the folder it names when the super-user or the owner of the database's folder made
// it): the backup of the day compacts and packs there, a restore unpacks there. Where "TMP" is
// another account's, or cannot be written, a job makes its folder directly in a folder it holds
// open instead: the weekday folder for the backup, the database's folder for a restore. What makes the folder the program's is a file only it writes there, its mark,
// locked for as long as the job that made it lives (db/FileLock.h), and made as only the
// program makes it: the folder private to its maker (0700), the mark its maker's and private
// too (0600). No name, age or clock tells.
//
// The job holds its folder open from its making to its end, and everything it removes it
// removes through that: a folder moved away and another put in its name meanwhile is never
// touched, and its own folder, wherever it went, is emptied. Each job removes only its own
// folder when it goes, then "TMP" when nothing is left in it; another job's folder, and anything
// the program did not make, is never touched.
class BackupWorkFolder
{
public:
    enum Job { DayBackup, Restore };
    BackupWorkFolder(const QString& backupFolder, Job job);
    // The job's folder directly in the folder open as `folder` (at `path`, the place told of a
    // failure), which it holds from here on: what is put at that folder's name meanwhile is
    // never reached.
    BackupWorkFolder(int folder, const QString& path, Job job);
    // A restore's folder: below "TMP" of `backupFolder`, else, where the backup folder cannot be
    // written (a read-only disk: a restore only reads the backup) or "TMP" is another account's,
    // directly in the database's folder, whose failure is then the one told.
    static std::unique_ptr<BackupWorkFolder> forRestore(const QString& backupFolder);
    ~BackupWorkFolder();
    BackupWorkFolder(const BackupWorkFolder&) = delete;
    BackupWorkFolder& operator=(const BackupWorkFolder&) = delete;

    bool isValid() const;
    QString path() const;
    QString filePath(const QString& name) const;
    // "TMP" itself (the folder it was made in).
    QString root() const { return root_; }
    static QString rootIn(const QString& backupFolder);

    // Whether the folder this job made is still where it made it; a step that writes there by
    // name asks first.
    bool inPlace() const;

    // What moving a file out came to.
    enum class Moved {
        InPlace,      // the file is at its target
        AlreadyThere, // a file `whole` accepts was there already: nothing was moved
        Failed,       // see failureClass, failedAt, failure
    };

    // Moves the file `name` of this folder to `target` (its path, told of a failure) in the
    // folder open as `targetFolder`, whatever is at that folder's name by now, whole or not at
    // all, whatever disks the two are on: renamed where one disk holds both, else copied into a
    // folder of this job's own in that folder (made and known to the clean-up like this one),
    // written to its disk, and renamed there. A file at `target` is never replaced when `whole` (given its path)
    // accepts it, and always otherwise; a file another account made in a folder that lets only
    // its owner remove it cannot be replaced and is told as damaged. The file is written to its
    // disk first and takes the read bits and group of `target`'s folder; a job killed meanwhile
    // leaves in that folder only its own folder, which the next clean-up takes. `stop`, when
    // given, is asked as the copy across disks goes, and `progress` told the share copied (0 to
    // 1): stopped, Failed with ECANCELED's words and nothing left of the copy. Failed on failure
    // too, with the failure's class, place and the system's words.
    Moved moveOut(const QString& name, int targetFolder, const QString& target,
                  const std::function<bool(const QString&)>& whole, const std::function<bool()>& stop = {},
                  const std::function<void(double)>& progress = {});

    // When no folder could be made, or a move failed: why, and the folder or file to name
    // ("TMP", or the one on its way that is wrong; the target of a move), and the system's
    // words for the log.
    FailureClass failureClass() const { return failureClass_; }
    QString failedAt() const { return failedAt_; }
    QString failure() const { return failure_; }

private:
    // Making the folder: "TMP", the job's folder in it, then its mark and the mark's lock. A
    // step may ask for the whole to begin again (something another job did meanwhile).
    enum class Step { Done, Again, Failed };
    struct Making;
    void make();
    Step openRoot(Making& making, bool last);
    Step makeJobFolder(Making& making, bool last);
    Step markJobFolder(Making& making, bool last);
    // Moving the archive out.
    Moved putInPlace(int from, const QByteArray& file, int into, const QString& target,
                     const std::function<bool(const QString&)>& whole);
    Moved copyAcross(int source, const QByteArray& file, int into, const QString& target,
                     const struct stat& folderStatus, const std::function<bool(const QString&)>& whole,
                     const std::function<bool()>& stop, const std::function<void(double)>& progress);
    int copyPieces(int source, int copy, const std::function<bool()>& stop,
                   const std::function<void(double)>& progress, QString* place) const;
    void fail(int cause, const QString& what);
    // A failure the system's errno `cause` tells the class of.
    void failSystem(int cause, const QString& place, const QString& what);
    void failAt(int cause, const QString& place, const QString& what, FailureClass failureClass);
    // Where the folder this job made is now (its path when in place); empty when unknown.
    QByteArray whereNow() const;

    QString root_;
    QString trusted_; // the folder whose owner's link at "TMP" is followed
    Job job_;
    int parent_ = -1; // the folder given open, where the job's folder is made directly
    bool ownsRoot_ = false; // "TMP": made when missing, removed once empty
    QString path_;
    QByteArray name_; // the folder's name in root_ when made
    int rootFd_ = -1;
    int folder_ = -1; // the folder made, held from its making
    int marker_ = -1; // the mark, holding the job's lock
    FailureClass failureClass_ = FailureClass::Other;
    QString failedAt_;
    QString failure_;
};

// Removes from "TMP" below `backupFolder`, from its weekday folders (core/DayBackupFolders.h)
// and from the database's folder the folders that jobs of a killed program left: those whose mark is one the program made and no job holds, or that
// hold only a mark begun and never finished, or nothing at all under a name a job gives. A
// folder this account may not remove (another account's) is left alone. Returns the paths
// removed.
QStringList RemoveBackupLeftovers(const QString& backupFolder);
