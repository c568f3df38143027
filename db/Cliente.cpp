#include "db/Cliente.h"

#include "db/ConnectionTeardown.h"
#include "db/DatabaseFiles.h"
#include "db/LanguageMark.h"
#include "db/NameCollation.h"
#include "db/outside/OutsideFile.h"
#include "db/outside/SchemaCheck.h"
#include "db/SamePlace.h"
#include "db/SqliteEngine.h"
#include "db/Statements.h"
#include "db/Transaction.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>

#include <algorithm>
#include <chrono>
#include <mutex>

using namespace DatabaseFiles;

Cliente::Cliente()
    : connectionName_(newConnectionName("cliente")), engine_(&DatabaseEngine::file()),
      nameLocale_(NameCollation::defaultLocale())
{
}

Cliente::~Cliente()
{
    TancarBD();
}

void Cliente::Iniciar(int /*mode*/) {}

namespace {

// A rollback journal's header and the sector it fills, at most.
constexpr qint64 JournalHeaderBytes = 64 * 1024;

std::mutex servidorMutex;
QString& servidorSetting()
{
    static QString uri;
    return uri;
}

} // namespace

// The program's own databases are the ones that go to a server; transfer files never do.
bool Cliente::isProgramDatabase(const QString& requiredTable)
{
    return requiredTable.compare(QLatin1String("CONFIG"), Qt::CaseInsensitive) == 0;
}

void Cliente::setServidor(const QString& uri)
{
    const std::lock_guard lock(servidorMutex);
    servidorSetting() = uri.trimmed();
}

QString Cliente::Servidor()
{
    const std::lock_guard lock(servidorMutex);
    return servidorSetting();
}

namespace {

std::function<void(bool)>& updateNotice()
{
    static std::function<void(bool)> notice;
    return notice;
}

} // namespace

void Cliente::setUpdateNotice(std::function<void(bool updating)> notice)
{
    updateNotice() = std::move(notice);
}

void Cliente::noticeUpdate(bool updating)
{
    if (updateNotice())
        updateNotice()(updating);
}

bool Cliente::ClientServidor() const
{
    return IsOpen() ? engine_->clientServer() : !Servidor().isEmpty();
}

int Cliente::CheckDatabaseFile(const QString& path, QString* message, const QString& requiredTable,
                               Access access)
{
    bool writable = false;
    if (const int number = checkFileOnDisk(path, access, &writable, message))
        return number;
    // A read-only source is read without writing, unless a save cut short must be rolled back
    // first and the place allows it.
    const bool readWrite = access == Access::ReadWrite || (writable && hasHotJournal(path));
    ScopedConnection connection(path, readWrite ? "rw" : "ro");
    if (const int number = checkConnection(connection.db(), path, requiredTable, message))
        return number;
    if (message)
        message->clear();
    return 0;
}

// The one choice of engine: the program's own database goes to the server when one is set.
const DatabaseEngine& Cliente::engineFor(const QString& requiredTable)
{
    return isProgramDatabase(requiredTable) && !Servidor().isEmpty() ? DatabaseEngine::server()
                                                                      : DatabaseEngine::file();
}

int Cliente::CheckProgramDatabase(const QString& path, QString* message)
{
    return engineFor(QStringLiteral("CONFIG")).checkBeforeOpen(path, message);
}

void Cliente::ObrirBD(const QString& path, const QString& requiredTable)
{
    // Reopening the same file keeps this program's mark on it throughout.
    const std::shared_ptr<Presence> previous = std::move(presence_);
    TancarBD();
    engine_ = &engineFor(requiredTable);
    engine_->open(*this, path, requiredTable);
    if (presence_ && markedStudent_ > 0)
        presence_->markStudent(markedStudent_);
}

void Cliente::OpenOutsideCopy(const OutsideFile::CheckedCopy& copy)
{
    TancarBD();
    engine_ = &DatabaseEngine::file();
    QSqlDatabase db = addConnection(connectionName_, copy.path(), "ro", busyTimeoutMs_);
    if (!openWaitingForLocks(db, busyTimeoutMs_)) {
        const DatabaseError error = SqliteEngine::errorFrom(db.lastError(), copy.file());
        db = QSqlDatabase();
        tearDownConnection(connectionName_);
        throw error;
    }
    workLimit_ = OutsideFile::confine(db, copy.size());
    Statements::ensureNameCollation(connectionName_, nameLocale_);
    path_ = copy.path();
    requiredTable_.clear(); // no database of the program's: no job, no mark
}

Recordset Cliente::ObrirRecordset(const QString& sqlOrTable, const QVariantList& values)
{
    Statements::openConnection(connectionName_);
    return Recordset::open(connectionName_, sqlOrTable, values);
}

int Cliente::Execute(const QString& sql, const QVariantList& values)
{
    static const QRegularExpression change(QStringLiteral(R"(^\s*(INSERT|UPDATE|DELETE|REPLACE)\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (!change.match(sql).hasMatch())
        throw DatabaseError(DatabaseError::EngineError,
                            QStringLiteral("Only INSERT, UPDATE and DELETE statements are run."));
    return Statements::runChange(connectionName_, sql, values).rowsAffected;
}

int Cliente::ExecuteErasing(const QString& sql, const QVariantList& values)
{
    return engine_->executeErasing(*this, sql, values);
}

void Cliente::ExecuteDefinition(const QString& sql)
{
    static const QRegularExpression definition(
        QStringLiteral(R"(^\s*(CREATE\s+TABLE|ALTER\s+TABLE\s+\w+\s+ADD\s+COLUMN)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    if (!definition.match(sql).hasMatch())
        throw DatabaseError(DatabaseError::EngineError,
                            QStringLiteral("Only CREATE TABLE and ALTER TABLE ... ADD COLUMN are run here."));
    Statements::runChange(connectionName_, sql, {});
}

void Cliente::AddTextSum(const char* name, qint64 (*toNumber)(QStringView text))
{
    Statements::ensureTextSum(connectionName_, name, toNumber);
}

void Cliente::setNameLocale(const QLocale& locale)
{
    nameLocale_ = locale;
    if (IsOpen())
        Statements::ensureNameCollation(connectionName_, nameLocale_);
}

void Cliente::TancarBD()
{
    Statements::setReconnect(connectionName_, {});
    // (A server connection that could not be made again is gone already: the mark goes all the same.)
    closeConnection(ClosingAnswerBoundMs);
    transactionDepth_ = 0;
    Presence::unguardWrites(connectionName_);
    // After the engine has closed the file (see FilePresence).
    presence_.reset();
    serverLeft_ = false;
}

void Cliente::closeConnection(int boundMs)
{
    tearDownConnection(connectionName_, {&workLimit_, boundMs, [this](QSqlDatabase& db) {
                                             if (transactionDepth_ > 0 && db.isOpen()) {
                                                 QSqlQuery rollback(db);
                                                 rollback.exec(QStringLiteral("ROLLBACK"));
                                             }
                                         }});
}

DatabaseError Cliente::serverLeftError()
{
    return DatabaseError(DatabaseError::ConnectionLost,
                         QStringLiteral("The server did not answer as the program was leaving; it was left."));
}

bool Cliente::PrepareToLeave()
{
    if (!presence_ || !engine_->clientServer())
        return true;
    if (serverLeft_)
        return false;
    // A mark lost for want of an answer (a link gone silent, a server that cannot be reached):
    // the server is gone, and no connection is tried again for it. One the server ended, or
    // could not take again while the server said why (starting up, its connections full, the
    // login refused), is asked as one that stands: the server is there, maybe back from its
    // recovery a moment ago, before the mark's thread tries again.
    if (presence_->stands() || !presence_->unanswered()) {
        try {
            // A session the server ended is made again within the same bound: one that has just
            // stopped is not waited for longer than one that does not answer.
            using Clock = std::chrono::steady_clock;
            const Clock::time_point until = Clock::now() + std::chrono::milliseconds(LeavingAnswerBoundMs);
            reconnectBudgetMs_ = LeavingAnswerBoundMs;
            const auto fullBudget = qScopeGuard([this] { reconnectBudgetMs_ = 0; });
            const QSqlDatabase db = Statements::openConnection(connectionName_);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            const AnswerDeadline bound = engine_->answerDeadline(db.driver(), int(std::max<qint64>(1, left)));
            Statements::run(db, QStringLiteral("SELECT 1")).finish();
            return true;
        } catch (const DatabaseError& e) {
            // Answered, if only to refuse something: the server is there.
            if (e.Number() != DatabaseError::ConnectionLost && e.Number() != DatabaseError::ServerUnreachable
                && e.Number() != DatabaseError::ServerNotReady)
                return true;
        }
    }
    serverLeft_ = true;
    Statements::setReconnect(connectionName_, [] { throw serverLeftError(); });
    // Its session was dropped at the bound, or is let go now without waiting for any answer.
    closeConnection(1);
    return false;
}

bool Cliente::ServerAnswers() const
{
    // A server connection that went with the server is made again at the next statement.
    return presence_ ? presence_->stands() : IsOpen();
}

unsigned Cliente::ServerComebacks() const
{
    return presence_ ? presence_->retaken() : 0;
}

Cliente::CommitOutcome Cliente::LastCommitOutcome()
{
    if (unansweredCommit_.isEmpty())
        return CommitOutcome::NotKept;
    const QSqlDatabase db = Statements::openConnection(connectionName_);
    const std::optional<bool> kept = DatabaseEngine::of(db).committed(db, unansweredCommit_);
    if (!kept)
        throw DatabaseError(DatabaseError::ConnectionLost,
                            QStringLiteral("The server has not yet ended the transaction whose COMMIT got no answer."));
    unansweredCommit_.clear();
    return *kept ? CommitOutcome::Kept : CommitOutcome::NotKept;
}

void Cliente::MarkStudent(int code)
{
    markedStudent_ = code > 0 ? code : 0;
    if (presence_)
        presence_->markStudent(markedStudent_);
}

std::optional<bool> Cliente::StudentInsideElsewhere(int code)
{
    if (!presence_ || code < 1)
        return std::nullopt;
    return presence_->studentInsideElsewhere(code);
}

ExclusiveUse Cliente::TakeExclusiveUse()
{
    if (!presence_ || !isProgramDatabase(requiredTable_))
        throw DatabaseError(DatabaseError::ObjectClosed, QStringLiteral("No database of the program is open."));
    // Open, or a server connection lost meanwhile made again (throws when it cannot be).
    Statements::openConnection(connectionName_);
    return ExclusiveUse(presence_);
}

Presence::Turn Cliente::TryDayBackupTurn()
{
    return presence_ ? presence_->tryDayBackupTurn() : Presence::Turn::None;
}

void Cliente::GiveDayBackupTurnBack()
{
    if (presence_)
        presence_->giveDayBackupTurnBack();
}

bool Cliente::CompactarBD(const QString& target)
{
    if (path_.isEmpty())
        throw DatabaseError(DatabaseError::ObjectClosed, QStringLiteral("No database was opened."));
    // Not even a connection of the job's own for a server left.
    if (serverLeft_)
        throw serverLeftError();
    if (transactionDepth_ > 0)
        throw DatabaseError(DatabaseError::EngineError,
                            QStringLiteral("The database cannot be compacted inside a transaction."));
    return engine_->compact(*this, QFileInfo(target).absoluteFilePath());
}

void Cliente::RestoreDatabase(const QString& source, const QString& markByName, qint64 reserveBytes)
{
    // Open, or a server connection lost meanwhile made again (throws when it cannot be).
    Statements::openConnection(connectionName_);
    if (transactionDepth_ > 0)
        throw DatabaseError(DatabaseError::EngineError,
                            QStringLiteral("The database cannot be restored inside a transaction."));
    if (samePlace(source, path_))
        throw DatabaseError(DatabaseError::EngineError,
                            QStringLiteral("The file to restore is the database in use."));
    // Nobody else inside before the copy is even read.
    const ExclusiveUse alone = TakeExclusiveUse();
    const OutsideFile::CheckedCopy copy(source, SchemaCheck::program());
    RestoreDatabase(copy, markByName, reserveBytes);
}

namespace {

// Tables whose rows a restore keeps forward, as it keeps the counters: the records each
// student's mark has gone with (MARCA_REGISTRO) and the backups of the day made (DAY_BACKUPS),
// the program's own names. A backup is older than what the database has learnt since, of
// students whose files were written meanwhile and of the archives made since it (its own among
// them: it is recorded once packed).
constexpr const char* KeptForward[] = {"MARCA_REGISTRO", "DAY_BACKUPS"};

struct ForwardRows
{
    QString table;
    QStringList columns;
    QList<QVariantList> rows;
};

QList<ForwardRows> forwardRows(Cliente& cliente)
{
    QList<ForwardRows> kept;
    const QStringList tables = cliente.TableNames();
    for (const char* name : KeptForward) {
        const QString table = QLatin1String(name);
        if (!tables.contains(table, Qt::CaseInsensitive))
            continue;
        ForwardRows rows{table, {}, {}};
        for (const TableColumn& column : cliente.ColumnsOf(table))
            rows.columns << column.name;
        // The table's name is one of the program's own, above; its columns the database's own.
        QStringList quoted;
        for (const QString& column : std::as_const(rows.columns))
            quoted << Statements::quoted(column);
        for (Recordset rs = cliente.ObrirRecordset(QStringLiteral("SELECT %1 FROM %2").arg(quoted.join(QLatin1Char(',')), table));
             !rs.Eof(); rs.MoveNext()) {
            QVariantList values;
            for (int i = 0; i < rows.columns.size(); ++i)
                values << rs.Fields(i).Value();
            rows.rows << values;
        }
        kept << rows;
    }
    return kept;
}

// The rows kept forward that the restored database lacks go in again (a table the copy lacks is
// made by then: the program makes it with its own).
void bringForward(Cliente& cliente, const QList<ForwardRows>& kept)
{
    const QStringList tables = cliente.TableNames();
    for (const ForwardRows& rows : kept) {
        if (rows.rows.isEmpty() || !tables.contains(rows.table, Qt::CaseInsensitive))
            continue;
        QStringList quoted, same;
        for (const QString& column : rows.columns) {
            quoted << Statements::quoted(column);
            same << Statements::quoted(column) + QStringLiteral("=?");
        }
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) SELECT %3 WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE %4)")
                                   .arg(rows.table, quoted.join(QLatin1Char(',')),
                                        QStringList(rows.columns.size(), QStringLiteral("?")).join(QLatin1Char(',')),
                                        same.join(QStringLiteral(" AND ")));
        Transaction transaction(cliente);
        for (const QVariantList& values : rows.rows)
            cliente.Execute(insert, values + values);
        transaction.Commit();
    }
}

} // namespace

void Cliente::RestoreDatabase(const OutsideFile::CheckedCopy& source, const QString& markByName, qint64 reserveBytes)
{
    if (!IsOpen())
        throw DatabaseError(DatabaseError::ObjectClosed, QStringLiteral("No database is open."));
    if (transactionDepth_ > 0)
        throw DatabaseError(DatabaseError::EngineError,
                            QStringLiteral("The database cannot be restored inside a transaction."));
    if (samePlace(source.file(), path_))
        throw DatabaseError(DatabaseError::EngineError,
                            QStringLiteral("The file to restore is the database in use."));
    const ExclusiveUse alone = TakeExclusiveUse();
    const QString shown = QDir::toNativeSeparators(source.file());
    const QString mark = DatabaseLanguageMark();
    if (!mark.isEmpty()) {
        QString copyMark = source.languageMark();
        if (copyMark.isEmpty())
            copyMark = markByName;
        if (copyMark.isEmpty())
            throw DatabaseError(DatabaseError::UnmarkedCopy, QStringLiteral("Nothing tells the language of '%1'.").arg(shown));
        if (!LanguageMark::Same(copyMark, mark))
            throw DatabaseError(DatabaseError::OtherLanguageCopy,
                                QStringLiteral("'%1' is a copy of %2, not of %3.").arg(shown, copyMark, mark));
    }
    // The engine writes the copy's pages into the file and keeps every page it replaces in the
    // file's journal (at most its pages with eight bytes each, and a header) until it is done:
    // that at once, and afterwards what the file grew by, besides the reserve for the other
    // workstations' saves. Only a file's disk answers (a server's is the server's to tell).
    const qint64 available = engine_->freeBytes(*this);
    if (available >= 0) {
        const qint64 live = QFileInfo(path_).size();
        const qint64 journal = live + live / 512 * 8 + JournalHeaderBytes;
        const qint64 growth = std::max<qint64>(source.size() - live, 0);
        const qint64 needed = std::max(journal + growth, growth + reserveBytes);
        if (available < needed)
            throw DatabaseError(DatabaseError::DiskFull,
                                QStringLiteral("Restoring '%1' needs %2 bytes free on the database's disk; %3 are.")
                                    .arg(shown)
                                    .arg(needed)
                                    .arg(available));
    }
    const QList<ForwardRows> forward = forwardRows(*this);
    engine_->restore(*this, source, mark);
    bringForward(*this, forward);
}

QString Cliente::DatabaseLanguageMark() const
{
    QString mark;
    try {
        mark = LanguageMark::Read(Statements::openConnection(connectionName_));
    } catch (const DatabaseError&) {
    }
    return mark.isEmpty() ? LanguageMark::FromFileName(path_) : mark;
}

QString Cliente::LanguageMarkOfFile(const QString& path)
{
    ScopedConnection connection(path, "ro");
    try {
        return connection.isOpen() ? LanguageMark::Read(connection.db()) : QString();
    } catch (const DatabaseError&) {
        return QString();
    }
}

bool Cliente::OptimiseDatabase()
{
    return engine_->optimize(*this);
}

void Cliente::AnalyseDatabase()
{
    engine_->analyseAll(*this);
}

bool Cliente::AnalyseTables(const QStringList& tables)
{
    return engine_->analyseTables(*this, tables);
}

bool Cliente::ReloadStatistics()
{
    return engine_->readStatistics(*this);
}

void Cliente::CreateDatabase(const QString& path, const QStringList& statements)
{
    const QFileInfo file(path);
    if (!folderUsable(file.absolutePath()))
        throw DatabaseError(DatabaseError::InvalidPath, invalidPathMessage(file.absolutePath()));
    if (file.exists() && (!file.isFile() || file.size() != 0))
        throw DatabaseError(DatabaseError::EngineError,
                            QStringLiteral("'%1' already exists.").arg(QDir::toNativeSeparators(path)));
    {
        ScopedConnection connection(path, "rwc");
        if (!connection.isOpen())
            throw SqliteEngine::errorFrom(connection.error(), path);
        Statements::run(connection.db(), QStringLiteral("PRAGMA application_id = %1").arg(ApplicationId));
        Statements::run(connection.db(), QStringLiteral("BEGIN"));
        try {
            for (const QString& statement : statements)
                Statements::run(connection.db(), statement);
            Statements::run(connection.db(), QStringLiteral("COMMIT"));
        } catch (...) {
            QSqlQuery(connection.db()).exec(QStringLiteral("ROLLBACK"));
            throw;
        }
    }
    syncToDisk(path);
}

void Cliente::setBusyTimeout(int milliseconds)
{
    busyTimeoutMs_ = milliseconds;
}

void Cliente::setAnswerBound(int milliseconds)
{
    answerBoundMs_ = milliseconds;
}

LongWork Cliente::LongJob()
{
    return LongWork(IsOpen() ? engine_->longWorkBoundMs(connectionName_) : 0);
}

bool Cliente::IsOpen() const
{
    if (QSqlDatabase::contains(connectionName_) && QSqlDatabase::database(connectionName_, false).isOpen())
        return true;
    // The program's data on a server stays open while its session is away: the next statement
    // makes it again (or says why it cannot).
    return presence_ && engine_->clientServer();
}

QStringList Cliente::TableNames() const
{
    return Statements::tables(connectionName_);
}

QList<TableColumn> Cliente::ColumnsOf(const QString& table) const
{
    return Statements::columns(connectionName_, table);
}

QString Cliente::Path() const
{
    return path_;
}

bool Cliente::InTransaction() const
{
    return transactionDepth_ > 0;
}
