#pragma once

#include "db/DatabaseEngine.h"
#include "db/DatabaseError.h"
#include "db/Presence.h"
#include "db/Recordset.h"
#include "db/server/LongWork.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariantList>

#include <functional>
#include <memory>

namespace OutsideFile {
class CheckedCopy;
class WorkLimit;
}

// The data-access component: the one way into the program's database: an SQLite file (whatever
// its extension), or, when the workstation's settings name a server (setServidor), the language's
// schema on a PostgreSQL server (db/server/ServerConnection.h). One instance lives in oCliente
// (core/ProgramState.h); tests make their own. Callers see the same operations, numbers and
// recordsets on both; the SQL texts are SQLite's, and the engine chosen when the database opens
// (db/DatabaseEngine.h) maps them for the server and does what the two do differently.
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
    // How long the program, as it leaves, waits for a server to show that it still answers
    // (PrepareToLeave), and closing a connection waits for the server's answers (TancarBD).
    static constexpr int LeavingAnswerBoundMs = 3000;
    static constexpr int ClosingAnswerBoundMs = 2000;

    Cliente();
    ~Cliente();
    Cliente(const Cliente&) = delete;
    Cliente& operator=(const Cliente&) = delete;

    // Prepares the component; the argument is kept for the callers that pass 0.
    void Iniciar(int mode = 0);
    // True in client/server mode: the program's database is on a server. An open component
    // answers for what it has open (a transfer file is always a file).
    bool ClientServidor() const;

    // The server that holds the program's databases on this workstation, for every component
    // of the process: a libpq connection URI without password (the settings key SERVIDOR).
    // Empty: the databases are files. Set once at start-up, before the first ObrirBD.
    static void setServidor(const QString& uri);
    static QString Servidor();

    // While an open brings the server's data up to date for this release (the owner's first
    // open after an upgrade: work that grows with the data, minutes on a slow disk), `notice` is
    // called with true as that work begins and with false once it has ended, whichever way: the
    // program's shell shows what is being done meanwhile. Empty: nothing is shown.
    static void setUpdateNotice(std::function<void(bool updating)> notice);

    // How a file checked by CheckDatabaseFile is going to be used.
    enum class Access { ReadWrite, ReadOnly };

    // Opens the database file. Throws FileNotFound when it does not exist, InvalidPath when its
    // folder is missing or cannot be read, NotThisProgramsDatabase when the file is not an
    // SQLite database of this program, ReadOnlyDatabase when the file or its folder cannot be
    // written; for the program's own database, DatabaseInUse while another program has it
    // alone and LockFileUnusable where it cannot be locked (a folder without lock support).
    // A save cut short (a killed program, a power cut) is rolled back on the way.
    // A database already open is closed first. Never creates a file. `requiredTable` is the
    // table that marks the kind of database: CONFIG for the program's own; a transfer file
    // names one of its tables instead.
    // With a server set, the program's own database (CONFIG) is the schema of the file's
    // language on the server, and only the file name of `path` counts: throws
    // ServerUnreachable, ServerLoginRefused, or ServerNotSetUp when the schema holds no tables.
    void ObrirBD(const QString& path, const QString& requiredTable = QStringLiteral("CONFIG"));

    // Opens the private copy of a file from outside that has passed the gate (a transfer file:
    // OutsideFile::CheckedCopy) to read its rows through recordsets: read-only, on a connection
    // confined as the gate's own (OutsideFile::confine: nothing the file chooses runs), every
    // statement bounded by the copy's size, until TancarBD. A database already open is closed
    // first.
    void OpenOutsideCopy(const OutsideFile::CheckedCopy& copy);

    // Opens a recordset on a SELECT (or WITH) statement or on a table name, with the values
    // for its "?" placeholders. See Recordset for what can be changed through it.
    //   oCliente->ObrirRecordset("SELECT * FROM ALUMNOS WHERE CODIGO=?", {nAlumnoActual});
    //   oCliente->ObrirRecordset("Ejercicios");
    Recordset ObrirRecordset(const QString& sqlOrTable, const QVariantList& values = {});

    // Runs one INSERT, UPDATE or DELETE with bound values; returns the number of rows changed.
    // Changes touching several tables go inside one Transaction.
    int Execute(const QString& sql, const QVariantList& values = {});
    // Execute for a DELETE or UPDATE of a secret: the old values are overwritten in the file,
    // not merely freed, so neither the file nor a copy of it holds them afterwards (a server
    // keeps no freed row in its dumps).
    int ExecuteErasing(const QString& sql, const QVariantList& values = {});

    // Brings a database of an earlier version up to date: runs one CREATE TABLE or
    // ALTER TABLE ... ADD COLUMN (no values; the text is the program's own), inside the
    // caller's Transaction where there is one.
    void ExecuteDefinition(const QString& sql);

    // Closes the database file; a second close is harmless. Recordsets already read keep their
    // rows but can no longer write. On a server it waits at most ClosingAnswerBoundMs for the
    // server's answers: what it asks (its statements let go, an open transaction rolled back,
    // the presence mark given back) the server does itself when the session ends.
    void TancarBD();

    // The program is leaving (its exit): whether the open database still answers, asked once
    // and waiting at most LeavingAnswerBoundMs, a session made again included (a file always
    // does; a server whose mark was lost for want of an answer is not asked, and no connection
    // is made again for it; one whose mark the server refused a moment ago, while starting up,
    // is). A server that does not answer is
    // left: its session is dropped and, until the next ObrirBD, nothing of this component waits
    // on it again: every statement, compaction or job fails at once with ConnectionLost, and
    // TancarBD closes without a word to it. False when the server was left.
    bool PrepareToLeave();

    // The program's own database (opened with CONFIG as its table) is marked as having this
    // program inside from ObrirBD to TancarBD (see Presence); a program starting while another
    // has it alone is refused by ObrirBD with DatabaseInUse. TakeExclusiveUse gives this program the
    // database alone for as long as the guard lives, without waiting: it throws DatabaseInUse
    // while another program is inside, LockFileUnusable when that cannot be told, ObjectClosed
    // when no database of the program is open. Guards nest; every Cliente of this program on
    // the same file shares its one mark, so they never keep each other out.
    // Every write first makes sure the mark is still held (Presence::retakeBeforeWrite): one
    // lost is taken again, else the write throws (DatabaseInUse, LockFileUnusable).
    // On a server the mark is the server's (ServerPresence): every program connected to the
    // language's data counts, whichever workstation it runs on.
    ExclusiveUse TakeExclusiveUse();
    // This program's turn to make the backup of the day of the open database, asked once without
    // waiting (Presence::tryDayBackupTurn; None without a mark), and given back.
    Presence::Turn TryDayBackupTurn();
    void GiveDayBackupTurnBack();

    // This program's user is the student `code` (0: nobody, or the teacher): his mark stands
    // beside the program's (Presence::markStudent) while the database is open, and again after
    // ObrirBD opens it anew. StudentInsideElsewhere tells whether another program (another
    // workstation) is inside as that student now: std::nullopt when it cannot be told (no
    // database of the program open, a server that does not answer, or one that started less than
    // ServerPresence::ComebackSeconds ago and holds no mark of his).
    void MarkStudent(int code);
    std::optional<bool> StudentInsideElsewhere(int code);

    // Compacts the database last opened (open or closed; the state stays as it was).
    // - `target` is the database itself: the file is rewritten in place by the engine within
    //   one transaction, so a failure leaves it as it was and other workstations keep working.
    // - `target` is another file: a compacted copy goes to a temporary file in the target's
    //   folder, is checked, then renamed over the target; a failure leaves any existing target
    //   as it was. A target that is a live database of another workstation must not be given.
    // Throws DatabaseInUse when another workstation is writing the database. The planner's
    // statistics are refreshed afterwards (OptimiseDatabase) when the database is open.
    // On a server: in place, the server reclaims the space of the schema's tables and gathers
    // their statistics where the login may (it owns the table or the database); another
    // target receives an SQLite file of this program with a consistent snapshot of every row,
    // so backups keep their format.
    // False when nothing was compacted: the login may compact none of the server's tables,
    // which the server then keeps itself (its autovacuum). True otherwise.
    bool CompactarBD(const QString& target);

    // Replaces the contents of the open database with those of `source` (an SQLite database of
    // this program, not the open file itself), keeping it open. Only a whole copy of this
    // database goes in: the private copy the gate makes of `source` and checks
    // (OutsideFile::CheckedCopy: its journal first, a save cut short rolled back and a
    // write-ahead log taken in, so what goes in is in the rollback journal's format with the
    // program's application id) before any page is copied; `source` itself is only read. The
    // database is unchanged after any failure, which throws:
    // - DatabaseInUse while another program is inside (the restore takes TakeExclusiveUse) or
    //   another workstation holds the database; LockFileUnusable when that cannot be told;
    // - NotThisProgramsDatabase (and the gate's other numbers: NotClosedProperly ...) for a file
    //   that is not ours;
    // - DatabaseDamaged for a copy that fails the engine's full integrity check;
    // - SchemaMismatch (NotThisProgramsDatabase) for a copy that holds anything but the
    //   program's schema, definition for definition (SchemaCheck::program: a table missing, a
    //   column defined otherwise, a view, a trigger, a key counter at its end, texts in UTF-16
    //   ...); a copy of an earlier release, which lacks what the program adds itself, is whole
    //   (its missing indexes are made once it is in);
    // - OtherLanguageCopy for a copy whose language mark (stored, else `markByName`: the mark
    //   its backup name gives, or the one the user accepted) is not this database's;
    //   UnmarkedCopy when neither tells (this database's own mark unknown: not checked);
    // - DiskFull when the database's disk (a file's) has no room for the file's journal while the
    //   copy goes in, or would keep less than `reserveBytes` free afterwards, as the file system
    //   itself tells (statvfs), whether or not a mount table can be read.
    // On a server the rows of every table are replaced in one transaction, with this program
    // alone inside (TakeExclusiveUse): DatabaseInUse while another workstation is connected.
    // The restored database keeps this database's mark, and the rows of the records each
    // student's mark has gone with (MARCA_REGISTRO) that the copy lacks, as it keeps the counters
    // forward; the planner's statistics are gathered afresh afterwards (AnalyseTables).
    void RestoreDatabase(const QString& source, const QString& markByName = QString(),
                     qint64 reserveBytes = DiskReserveBytes);
    // The same with a copy that has passed the gate already (the restore screen reads its
    // language mark first).
    void RestoreDatabase(const OutsideFile::CheckedCopy& source, const QString& markByName = QString(),
                     qint64 reserveBytes = DiskReserveBytes);
    // Free space a restore leaves on the database's disk, for the other workstations' saves.
    static constexpr qint64 DiskReserveBytes = 64LL * 1024 * 1024;

    // The language mark of the open database (see LanguageMark): the stored one, else the one
    // its file name gives; empty when neither tells.
    QString DatabaseLanguageMark() const;
    // The language mark stored in a database file of the program's own, read without writing;
    // empty when it has none or cannot be read. A file from outside gives its mark through the
    // gate (OutsideFile::CheckedCopy::languageMark).
    static QString LanguageMarkOfFile(const QString& path);
    // Refreshes the query planner's statistics of the open database where the work of this
    // connection showed them missing or stale (SQLite's PRAGMA optimize, on a sample of each
    // table). Cheap, and harmless while other workstations work; run at the exit and after a
    // compaction. A failure (a busy database) is not an error: false, and nothing changed.
    bool OptimiseDatabase();
    // Gathers the query planner's statistics of every table and index of the open database
    // (ANALYZE), for the databases the build ships.
    void AnalyseDatabase();
    // After a change of many rows has committed (an import, a new school year, a restore):
    // gathers the planner's statistics of `tables` (the program's own names; every table when
    // empty) on a sample of each, as OptimiseDatabase does, so the next queries are planned for the
    // rows there are now. This connection plans with them at once. A busy database is not an
    // error: false, and the statistics stay as they were.
    bool AnalyseTables(const QStringList& tables = {});
    // Makes this connection plan with the statistics another connection has gathered since it
    // read them. A busy database is not an error: false.
    bool ReloadStatistics();

    // Gives the open connection an SQL aggregate `name(text)`: the sum of `toNumber` over a
    // group's non-Null texts, 0 for none. Stored texts SQLite cannot sum (times kept as
    // "hh:mm:ss") are then summed by the program's own conversion in the grouping query
    // itself. Added once per connection; `name` is the program's own constant.
    void AddTextSum(const char* name, qint64 (*toNumber)(QStringView text));

    // The language whose alphabet orders the names of the database (NameCollation), from now
    // on and at every ObrirBD; the program's first language until set.
    void setNameLocale(const QLocale& locale);
    QLocale nameLocale() const { return nameLocale_; }

    // How long a statement waits for another workstation's lock (from the next ObrirBD on).
    void setBusyTimeout(int milliseconds);
    // How long a statement waits for a server's answer (from the next ObrirBD on; a job's long
    // work asks the server after each such wait); the program keeps
    // ServerConnection::AnswerBoundMs, tests shorten it.
    void setAnswerBound(int milliseconds);

    // Work whose time grows with the data (the new school year, the purge; compaction, restore,
    // backup and the owner's schema update make their own): while the returned scope lives, this
    // thread's statements on a server wait as long as the server still works on them, up to a
    // bound sized by the open database's data (LongWork); a file's are not changed.
    LongWork LongJob();

    int BusyTimeout() const { return busyTimeoutMs_; }

    // True from ObrirBD to TancarBD; on a server also while the session is away (a restart, a
    // server gone), which the next statement makes again or fails with the server's error.
    bool IsOpen() const;
    // Whether the open database answers as far as the program can tell without waiting: a file
    // always; a server while this program's mark on its data stands (a mark lost with a server
    // that went away is taken again within about a second of its return).
    bool ServerAnswers() const;
    // How many times the program's mark on the open server's data has been taken again after the
    // server went away (0 for a file): a change tells that the server has answered again since.
    unsigned ServerComebacks() const;
    // The tables of the open database, and the columns of one as declared (none for a table
    // that does not exist), whichever engine holds them.
    QStringList TableNames() const;
    QList<TableColumn> ColumnsOf(const QString& table) const;
    // The file last given to ObrirBD (empty before the first open).
    QString Path() const;
    // True while a Transaction of this component is active.
    bool InTransaction() const;

    // After a Transaction's Commit threw ConnectionLost without an answer to the COMMIT (the
    // server silent past the program's bound, or the connection cut while it was on its way):
    // whether that transaction was kept, asked of the server once it answers, and forgotten once
    // told. Kept: its changes are in the database, and the work must not be done again; NotKept:
    // nothing of it landed (or no COMMIT went unanswered), and the work may be done again.
    // Throws ConnectionLost (or the reconnection's error) while the server cannot tell yet: it
    // does not answer, or it has not yet ended that transaction. Until told, every Transaction of
    // this component asks first, and no other is begun.
    enum class CommitOutcome { Kept, NotKept };
    CommitOutcome LastCommitOutcome();
    // Whether a COMMIT got no answer and the server has not yet been asked about it (whether it
    // was kept is unknown); asks nothing.
    bool CommitUnanswered() const { return !unansweredCommit_.isEmpty(); }

    // Checks that a file is an SQLite database of this program (header, application id and
    // `requiredTable`) without keeping it open. Returns 0 when it is, else the DatabaseError
    // number (FileNotFound, InvalidPath, NotThisProgramsDatabase, ReadOnlyDatabase, and for
    // ReadOnly: NotClosedProperly) and the engine's detail in *message.
    // ReadWrite (a database to be opened or replaced): the file and its folder must be
    // writable, and a save cut short is rolled back. ReadOnly (a file of the program only read):
    // nothing is written, except that a save cut short is rolled back where the place is
    // writable; where it is not, NotClosedProperly. A file from outside is read through the
    // gate (OutsideFile::CheckedCopy), never checked here.
    // A foreign file is never touched, and nothing is created beside it.
    static int CheckDatabaseFile(const QString& path, QString* message = nullptr,
                                 const QString& requiredTable = QStringLiteral("CONFIG"),
                                 Access access = Access::ReadWrite);

    // The program's own database at `path` as far as it can be told before ObrirBD: a file is
    // checked as CheckDatabaseFile does (ReadWrite); on a server the schema is checked by ObrirBD.
    // 0 or the DatabaseError number, with the detail in *message.
    static int CheckProgramDatabase(const QString& path, QString* message = nullptr);

    // Creates a new database of this program (a transfer file): stamps the application id and
    // runs `statements` (table definitions, from the program's own constants) in one
    // transaction, then closes the file. `path` must be missing or empty (a temporary file just
    // made); anything else is refused, so an existing database is never overwritten.
    static void CreateDatabase(const QString& path, const QStringList& statements);

private:
    friend class Transaction;
    // The engines open the database and do their own part of the jobs on this component's state.
    friend class SqliteEngine;
    friend class ServerEngine;
    static bool isProgramDatabase(const QString& requiredTable);
    // The notice of setUpdateNotice, told that the update begins (true) or has ended (false).
    static void noticeUpdate(bool updating);
    static const DatabaseEngine& engineFor(const QString& requiredTable);
    // Closes the connection, waiting at most `boundMs` for the server's answers.
    void closeConnection(int boundMs);
    // The error of anything asked of a server the program left as it was leaving.
    static DatabaseError serverLeftError();
    QString connectionName_;
    const DatabaseEngine* engine_; // of the database last opened
    QString path_;
    QString requiredTable_ = QStringLiteral("CONFIG");
    int transactionDepth_ = 0;
    QString unansweredCommit_; // the engine's mark of a transaction whose COMMIT got no answer
    int busyTimeoutMs_ = BusyTimeoutMs;
    int answerBoundMs_ = 0; // 0: the server connection's own
    int reconnectBudgetMs_ = 0; // 0: a server connection's own (see PrepareToLeave)
    std::shared_ptr<Presence> presence_;
    int markedStudent_ = 0;
    bool serverLeft_ = false; // see PrepareToLeave
    std::unique_ptr<OutsideFile::WorkLimit> workLimit_;
    QLocale nameLocale_;
};
