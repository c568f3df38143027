#pragma once

#include "core/FailureClass.h"

#include <QString>
#include <QStringList>

// A folder of a job's own below the backup folder's work folder "TMP" (made, and the backup
// folder, when missing; a link there is used as the folder it names): the backup of the day
// compacts and packs there, a restore unpacks there. What makes the folder the program's is a
// file only it writes there, locked for as long as the job that made it lives (an open file
// description's lock, which dies with the program, on whichever workstation): no name, age or
// clock tells. Each job removes only its own folder when it goes, then "TMP" when nothing is
// left in it; another job's folder, and anything the program did not make, is never touched.
class BackupWorkFolder
{
public:
    enum Job { DayBackup, Restore };
    BackupWorkFolder(const QString& carpetaCopia, Job job);
    ~BackupWorkFolder();
    BackupWorkFolder(const BackupWorkFolder&) = delete;
    BackupWorkFolder& operator=(const BackupWorkFolder&) = delete;

    bool isValid() const;
    QString path() const;
    QString filePath(const QString& name) const;
    // "TMP" itself.
    QString root() const { return root_; }
    static QString rootIn(const QString& carpetaCopia);

    // When no folder could be made: why, and the folder to name ("TMP", or the one on its way
    // that is wrong).
    FailureClass failureClass() const { return failureClass_; }
    QString failedAt() const { return failedAt_; }

private:
    void fail(int cause);

    QString root_;
    QString path_;
    int marker_ = -1; // holds the job's lock
    FailureClass failureClass_ = FailureClass::Other;
    QString failedAt_;
};

// Removes from "TMP" below `carpetaCopia` the folders that jobs of a killed program left: those
// that carry the program's mark and whose job no longer holds it. Returns the paths removed.
QStringList NetejarRestesCopia(const QString& carpetaCopia);
