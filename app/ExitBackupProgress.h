#pragma once

class QWidget;

// Makes the backup of the day at exit with a progress dialog over `parent`, so the window
// shows what it is doing instead of freezing while the database is copied and packed; its
// Cancel leaves without the backup, nothing of it made. Shows nothing when the backup of the
// day is made already (CopiaDiariaFeta).
void BackupOfDayWithProgress(QWidget* parent);
