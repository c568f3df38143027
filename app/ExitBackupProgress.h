#pragma once

class QWidget;

// Makes the backup of the day at exit with a progress dialog over `parent`, so the window
// shows what it is doing instead of freezing while the database is packed. Shows nothing when
// the backup of the day already exists.
void BackupOfDayWithProgress(QWidget* parent);
