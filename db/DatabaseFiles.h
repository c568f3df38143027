#pragma once

#include "db/Cliente.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

// What Cliente and its engines (db/DatabaseEngine.h) share about database files: the program's
// SQLite connections to a file (its wait for other workstations' locks, its durable journal),
// the checks of a file before it is opened or replaced, and a finished copy published over its
// target. Every copy, backup and transfer file is an SQLite file, whichever engine holds the
// program's database.
namespace DatabaseFiles {

// A connection name of the program's own, unique in the process.
QString newConnectionName(const char* purpose);

// Adds an SQLite connection to `path` in SQLite's URI `mode` (rw never creates a missing file,
// ro never writes) with a busy wait of `busyTimeoutMs`.
QSqlDatabase addConnection(const QString& name, const QString& path, const char* mode, int busyTimeoutMs);
// Opens it with the program's wait for other workstations' locks.
bool openWaitingForLocks(QSqlDatabase& db, int busyTimeoutMs);
// The journal of every writing connection: DELETE with full syncs.
void configureWriter(const QSqlDatabase& db);

// A connection used for one job and removed when the job ends.
class ScopedConnection
{
public:
    ScopedConnection(const QString& path, const char* mode, int busyTimeoutMs = Cliente::BusyTimeoutMs);
    ~ScopedConnection();
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    bool isOpen() const;
    QSqlDatabase db() const;
    QSqlError error() const { return error_; }

private:
    QString name_;
    QSqlError error_;
};

// A folder that exists and can be listed, read and written.
bool folderUsable(const QString& folder);
// The kernel's answer, which also knows read-only mounts and immutable files (root included).
bool canWrite(const QString& path);
bool folderReadable(const QString& folder);
// A rollback journal beside `path` holding a change not finished: cut short or in progress.
bool journalHoldsChange(const QString& path);
// A rollback journal beside `path` holding a change cut short: no connection of any program
// holds the database's write lock (the engine's own test).
bool hasHotJournal(const QString& path);
QString invalidPathMessage(const QString& folder);
// Stores `text` in *message (when given) and gives `number` back.
int fail(int number, const QString& text, QString* message);
// Flushes a file (or folder entry) to the disk.
void syncToDisk(const QString& path);
// The page size a SQLite header declares (1 stands for 65536); 0 where the header is too short
// to say.
quint32 pageSizeOf(const QByteArray& header);

// A database made before the language marks gets the one its file name gives.
void markLanguageFromName(const QSqlDatabase& db, const QString& path);

// The checks of Cliente::CheckDatabaseFile: what can be told without the engine's reading a page
// (folder, file, header, length, rights), then the kind of database on the connection that will
// be used (rolling a save cut short back on a read-write one). 0 or the DatabaseError number.
// Other workstations' saves meanwhile never make a healthy file look cut short; the engine's
// shared lock, where it must be taken to tell, is waited for up to `busyTimeoutMs`
// (RecordLocked past it).
int checkFileOnDisk(const QString& path, Cliente::Access access, bool* writable, QString* message,
                    int busyTimeoutMs = Cliente::BusyTimeoutMs);
int checkConnection(const QSqlDatabase& db, const QString& path, const QString& requiredTable, QString* message);

// The built-in schema for a new SQLite file (for CreateDatabase, without its own BEGIN and COMMIT).
QStringList fileSchemaStatements();
// Syncs a finished copy, checks it and renames it over the target.
void publishCopy(QTemporaryFile& temporary, const QString& targetPath, const QString& requiredTable);

} // namespace DatabaseFiles
