#pragma once

#include <QString>
#include <stdexcept>

// An error of the database engine, carrying the engine's number the way the rest of the program
// tests for it (3044 for a database folder that cannot be reached, 3356 for a database somebody
// else is using, …). Thrown by Cliente, Recordset and Transaction; never silently swallowed.
class DatabaseError : public std::runtime_error
{
public:
    // Numbers the program tests or reports; they keep the values users and support know.
    static constexpr int EngineError = 3000;        // any other failure of the engine
    static constexpr int RecordIsDeleted = 3167;    // the current row was deleted
    static constexpr int NoCurrentRecord = 3021;    // at EOF/BOF, or the recordset is empty
    static constexpr int UpdateWithoutEdit = 3020;  // a field written outside AddNew/Edit
    static constexpr int DuplicateKey = 3022;       // a key or unique value is already present
    static constexpr int FileNotFound = 3024;       // the database file does not exist
    static constexpr int LockFileUnusable = 3043;   // who is inside cannot be told (lock file)
    static constexpr int InvalidPath = 3044;        // the folder is missing or cannot be read
    static constexpr int NotClosedProperly = 3050;  // a save was cut short; only a writer can repair
    static constexpr int DiskFull = 3026;           // no space left on the disk
    static constexpr int DiskIoError = 3040;        // the disk or the network failed a read or write
    static constexpr int OutOfResources = 3035;     // this computer had no file descriptor or memory left
    static constexpr int DatabaseDamaged = 3049;    // the file is damaged (malformed)
    static constexpr int ReadOnlyDatabase = 3051;   // the file or its folder cannot be written
    static constexpr int NotUpdatable = 3027;       // the recordset cannot be changed
    static constexpr int FieldNotUpdatable = 3164;  // this field has no column behind it
    static constexpr int RecordLocked = 3260;       // another workstation holds the lock
    static constexpr int ItemNotFound = 3265;       // no field of that name
    static constexpr int NotThisProgramsDatabase = 3343; // not an SQLite database of Pulsoria
    static constexpr int DatabaseInUse = 3356;      // another workstation is inside
    static constexpr int ObjectClosed = 3420;       // recordset closed or database not open
    static constexpr int ServerUnreachable = 3151;  // the database server cannot be reached
    static constexpr int ServerLoginRefused = 3029; // the server refused the user or password
    static constexpr int ServerNotSetUp = 3078;     // the server holds no data of this program
    static constexpr int ServerNotEmpty = 3012;     // the server already holds data (setup/import)
    // The program's own numbers, with no engine equivalent.
    static constexpr int OtherLanguageCopy = 3901;  // a copy of another language's database
    static constexpr int UnmarkedCopy = 3902;       // a copy whose language nothing tells
    static constexpr int ServerAddressPassword = 3903; // the server's address holds a password
    static constexpr int ServerAddressUnusable = 3904; // the server's address cannot be read or used
    static constexpr int ServerClientMissing = 3905;   // the server's client library is not installed
    static constexpr int ServerNotOwner = 3907;        // the login does not own the server's data
    static constexpr int ConnectionLost = 3908;     // the server's session ended and could not be made again
    static constexpr int ServerNotReady = 3909;     // the server is starting up or shutting down
    static constexpr int ServerKeysMissing = 3910;  // a server schema of an earlier release: its owner opens it once
    static constexpr int ServerBusy = 3911;         // the server still worked on a job's statement past its bound
    static constexpr int ServerStarting = 3912;     // the server has just started: no job while programs come back
    static constexpr int ServerFull = 3913;         // the server has no connection slot left (max_connections)
    static constexpr int ServerDatabaseMissing = 3914; // the server has no database of the address's name
    static constexpr int ServerAddressRefused = 3915;  // the server admits no connection from here for that user
    static constexpr int ServerUpdateHeld = 3916;   // the owner's one-time update met a table another workstation holds
    static constexpr int ServerDirectoryRefused = 3917; // a directory (LDAP, PAM) refused the login: password or directory
    static constexpr int ServerRefused = 3918;      // the server refused the connection for a cause of its own
    static constexpr int KeysForTheOwner = 3919;    // a backup holding transfer keys: the server's owner login alone restores it
    static constexpr int CounterAtEnd = 3920;       // a counter of the server's data gives no more codes: its owner sets it back
    static constexpr int LockHeldOutside = 3921;    // a server session that is no workstation's holds the lock

    DatabaseError(int number, const QString& description)
        : std::runtime_error(description.toStdString()), number_(number), description_(description)
    {
    }

    int Number() const { return number_; }
    QString Description() const { return description_; }

private:
    int number_;
    QString description_;
};
