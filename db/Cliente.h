#pragma once

#include "db/DatabaseError.h"
#include "db/Recordset.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// The data-access component: the one way into the program's database (an SQLite file, whatever
// its extension). One instance lives in oCliente (core/ProgramState.h); tests make their own.
//
// Calling order: Iniciar; ObrirBD; any number of ObrirRecordset / Execute / Transaction;
// TancarBD; after a close the file may be compacted or replaced and opened again.
// Every failure throws DatabaseError with the engine's number; values always travel as bound
// parameters ("?" placeholders, in order), never inside the SQL text.
class Cliente
{
public:
    // Stamped into every database of this program by the build (PRAGMA application_id), so a
    // stray SQLite file is never taken for ours.
    static constexpr int ApplicationId = 0x50554C53; // "PULS"
    // Milliseconds a statement waits for another workstation's lock before giving up.
    static constexpr int BusyTimeoutMs = 5000;

    Cliente();
    ~Cliente();
    Cliente(const Cliente&) = delete;
    Cliente& operator=(const Cliente&) = delete;

    // Prepares the component; the argument is kept for the callers that pass 0.
    void Iniciar(int mode = 0);
    // True for a client/server component; this one works on a local or shared file: false.
    bool ClientServidor() const;

    // Opens the database file. Throws FileNotFound when it does not exist, InvalidPath when its
    // folder is missing or cannot be read and written, NotThisProgramsDatabase when the file
    // is not an SQLite database of this program. A database already open is closed first.
    // Never creates a file. `requiredTable` is the table that marks the kind of database:
    // CONFIG for the program's own; a transfer file names one of its tables instead.
    void ObrirBD(const QString& path, const QString& requiredTable = QStringLiteral("CONFIG"));

    // Opens a recordset on a SELECT (or WITH) statement or on a table name, with the values
    // for its "?" placeholders. See Recordset for what can be changed through it.
    //   oCliente->ObrirRecordset("SELECT * FROM ALUMNOS WHERE CODIGO=?", {nAlumnoActual});
    //   oCliente->ObrirRecordset("Ejercicios");
    Recordset ObrirRecordset(const QString& sqlOrTable, const QVariantList& values = {});

    // Runs one INSERT, UPDATE or DELETE with bound values; returns the number of rows changed.
    // Changes touching several tables go inside one Transaction.
    int Execute(const QString& sql, const QVariantList& values = {});

    // Closes the database file; a second close is harmless. Recordsets already read keep their
    // rows but can no longer write.
    void TancarBD();

    // Compacts the database last opened (open or closed; the state stays as it was).
    // - `target` is the database itself: the file is rewritten in place by the engine within
    //   one transaction, so a failure leaves it as it was and other workstations keep working.
    // - `target` is another file: a compacted copy goes to a temporary file in the target's
    //   folder, is checked, then renamed over the target; a failure leaves any existing target
    //   as it was. A target that is a live database of another workstation must not be given.
    // Throws DatabaseInUse when another workstation is writing the database.
    void CompactarBD(const QString& target);

    // Replaces the contents of the open database with those of `source` (an SQLite database of
    // this program, not the open file itself), keeping it open. Throws DatabaseInUse when
    // another workstation holds the database, NotThisProgramsDatabase (and the checks' other
    // numbers) for a file that is not ours; the database is unchanged after any failure.
    void RestaurarBD(const QString& source);

    // How long a statement waits for another workstation's lock (from the next ObrirBD on).
    void setBusyTimeout(int milliseconds);

    bool IsOpen() const;
    // The file last given to ObrirBD (empty before the first open).
    QString Path() const;
    // True while a Transaction of this component is active.
    bool InTransaction() const;

    // Checks that a file is an SQLite database of this program (header, application id and
    // `requiredTable`) without keeping it open. Returns 0 when it is, else the DatabaseError
    // number (FileNotFound, InvalidPath, NotThisProgramsDatabase) and a message in *message.
    // Used before a file is opened, restored or imported.
    static int CheckDatabaseFile(const QString& path, QString* message = nullptr,
                                 const QString& requiredTable = QStringLiteral("CONFIG"));

    // Creates a new database of this program (a transfer file): stamps the application id and
    // runs `statements` (table definitions, from the program's own constants) in one
    // transaction, then closes the file. `path` must be missing or empty (a temporary file just
    // made); anything else is refused, so an existing database is never overwritten.
    static void CrearBD(const QString& path, const QStringList& statements);

private:
    friend class Transaction;
    QString connectionName_;
    QString path_;
    QString requiredTable_ = QStringLiteral("CONFIG");
    int transactionDepth_ = 0;
    int busyTimeoutMs_ = BusyTimeoutMs;
};
