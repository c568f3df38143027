#pragma once

class QWidget;

// Makes the backup of the day at exit with a progress dialog over `parent`, so the window
// shows what it is doing instead of freezing while the database is copied and packed. Shows
// nothing when the backup of the day is made already (DayBackupMade: the school's records read,
// then the archive looked at off the window's thread, a few reads). On a shared file it
// cannot be left: no Cancel, and neither Escape nor the window's close box stops it. On a server,
// where only a teacher's exit makes it, its Cancel leaves without the backup, nothing of it made.
void BackupOfDayWithProgress(QWidget* parent);
