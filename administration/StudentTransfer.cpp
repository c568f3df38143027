#include "administration/StudentTransfer.h"

#include "administration/ImportedRows.h"
#include "administration/StudentMark.h"
#include "administration/TransferFileHolder.h"
#include "administration/TransferIdentity.h"
#include "administration/TransferKey.h"
#include "administration/TransferMerge.h"
#include "administration/TransferRecords.h"
#include "administration/TransferSeal.h"
#include "administration/TransferVolume.h"
#include "core/DatabaseErrorMessage.h"
#include "core/FailureClass.h"
#include "db/Cliente.h"
#include "db/outside/OutsideFile.h"
#include "db/outside/SchemaCheck.h"
#include "db/SamePlace.h"
#include "db/Statements.h"
#include "db/Transaction.h"
#include "localisation/OwnMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace StudentTransfer {

namespace {

using R = Reason;

// The tables a transfer file carries, in the order they are written and sealed.
using TransferRecords::Tables;
// The transfer file's table holding the mark of who its student is (StudentMark), one row; the
// files of earlier releases, and the teacher's, have none. The seal covers it.
const QString MarkTable = QStringLiteral("KX_MARCA");
// The transfer file's table of the records his mark had gone with on the database that wrote it
// (StudentMark::RecordsOf), so that another database of the school knows his file for his
// whatever his name and password became there; in a file with a mark. The seal covers it.
const QString RecordsTable = QStringLiteral("KX_REGISTRO");
const QStringList RecordColumns = {QStringLiteral("Nombre"), QStringLiteral("Clave"), QStringLiteral("Fecha_Alta")};

using TransferMerge::TableRows;

void advance(const Step& step, int times = 1)
{
    if (step)
        for (int i = 0; i < times; ++i)
            step();
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Lines of a message, blank ones left out.
QString lines(std::initializer_list<QString> parts)
{
    QStringList kept;
    for (const QString& part : parts)
        if (!part.isEmpty())
            kept << part;
    return kept.join(QLatin1Char('\r'));
}

// Every refused export ends with this: nothing was lost.
QString rowsStay()
{
    return MsgText(Msg::TransferRowsStay);
}

QString nothingImported()
{
    return MsgText(Msg::TransferNothingImported);
}

// A failure of the program's own database; another workstation holding it may pass.
Error fromMainDatabase(const DatabaseError& error, const QString& after)
{
    const bool busy = error.Number() == DatabaseError::RecordLocked || error.Number() == DatabaseError::DatabaseInUse
                      || error.Number() == DatabaseError::LockHeldOutside;
    return Error(error.Number(), R::Database, lines({DatabaseErrorText(error), after}),
                 busy ? Error::PermissionDenied : Error::Other);
}

// The volume failed while the file was written: how, in the failure classes' words.
Error volumeError(FailureClass how, const QString& volume, const QString& file, Error::Kind kind = Error::Other)
{
    int number = DeviceError;
    if (how == FailureClass::DiskFull)
        number = DiskFull;
    else if (how == FailureClass::ReadOnly)
        number = PermissionDenied;
    else if (how == FailureClass::NotFound)
        number = PathNotFound;
    return Error(number, R::VolumeFault,
                 lines({MsgText(Msg::TransferNotWritten, fileNameOf(file)), FailureSentence(how, volume), rowsStay()}),
                 kind, how);
}

Error volumeError(int error, const QString& volume, const QString& file)
{
    LogFailureDetail(QStringLiteral("transfer volume %1").arg(native(volume)), QString::fromLocal8Bit(std::strerror(error)));
    return volumeError(ClassOf(Failure::system(error, volume)), volume, file);
}

// The engine's failure while writing the file on the volume.
Error volumeError(const DatabaseError& error, const QString& volume, const QString& file)
{
    LogDatabaseError(error);
    return volumeError(ClassOf(Failure::database(error, volume)), volume, file);
}

bool hasTable(Cliente& cliente, const QString& table)
{
    const QStringList tables = cliente.TableNames();
    return std::any_of(tables.cbegin(), tables.cend(),
                       [&](const QString& name) { return name.compare(table, Qt::CaseInsensitive) == 0; });
}

struct Column
{
    QString name;
    QString type;
};

// The columns of a table of the main database, in order, with their declared types.
QList<Column> columnsOf(Cliente& cliente, const QString& table)
{
    QList<Column> columns;
    for (const TableColumn& column : cliente.ColumnsOf(table))
        columns.append({column.name, column.type});
    return columns;
}

// What the seal covers: the three tables, and the mark's and the records' where the file has them.
QStringList sealedTables(Cliente& transfer)
{
    QStringList tables = Tables;
    for (const QString& table : {MarkTable, RecordsTable})
        if (hasTable(transfer, table))
            tables << table;
    return tables;
}

// What the file's seal says under the main database's keys; `fileCode` gets the check code the
// file carries.
Seal checkSeal(Cliente& main, Cliente& transfer, QString* fileCode)
{
    return TransferSeal::Check(main, transfer, sealedTables(transfer), fileCode);
}

// The refusal of a file whose seal does not verify, told as every other refusal of the import.
Error sealError(Seal seal, const QString& file, const QString& fileCode, Cliente& main)
{
    const QString name = fileNameOf(file);
    switch (seal) {
    case Seal::OtherKey:
        return Error(NotATransferFile, R::OtherKey,
                     lines({MsgText(Msg::TransferOtherKey, name, fileCode,
                                    TransferKey::CheckCode(TransferKey::School(main))),
                            nothingImported()}));
    case Seal::NoSchoolKey:
        return Error(NoTransferKey, R::NoSchoolKeyHere, lines({MsgText(Msg::TransferNoSchoolKeyHere, name), nothingImported()}));
    case Seal::Unsealed:
        return Error(NotATransferFile, R::Unsealed, lines({MsgText(Msg::TransferUnsealed, name), nothingImported()}));
    case Seal::EarlierVersion:
        return Error(NotATransferFile, R::EarlierVersion, lines({MsgText(Msg::TransferEarlierVersion, name), nothingImported()}));
    default:
        return Error(NotATransferFile, R::Modified, lines({MsgText(Msg::TransferModified, name), nothingImported()}));
    }
}

// The volume's root, or a failure saying it is gone (which a retry may mend) or unreadable.
QString rootFolder(const QString& root)
{
    const QFileInfo info(root);
    if (root.isEmpty() || !info.isDir())
        throw Error(PathNotFound, R::VolumeFault, FailureSentence(FailureClass::NotFound, root), Error::NotFound,
                    FailureClass::NotFound);
    if (!info.isReadable() || !info.isExecutable())
        throw Error(PermissionDenied, R::VolumeFault, FailureSentence(FailureClass::ReadOnly, root), Error::Other,
                    FailureClass::ReadOnly);
    return info.absoluteFilePath();
}

// The rows of one student: his row (none for the teacher) and his results, in Tables' order;
// `counts` as the main database held them when they were read, before anything is written.
struct StudentRows
{
    QList<TableRows> tables;
    QList<int> counts;
    QList<StudentMark::Record> records; // those his mark has gone with, which his file carries

    TransferMerge::Results results() const { return {tables[1], tables[2]}; }
    void setResults(const TransferMerge::Results& results)
    {
        tables[1] = results.exercises;
        tables[2] = results.letters;
    }
};

StudentRows readStudent(Cliente& main, int code, const Step& step)
{
    StudentRows rows;
    const QStringList selects = {QStringLiteral("SELECT * FROM ALUMNOS WHERE CODIGO=?"),
                                 QStringLiteral("SELECT * FROM EJER_ALUM WHERE ALUMNO=?"),
                                 QStringLiteral("SELECT * FROM EJER_LETRAS WHERE ALUMNO=?")};
    for (const QString& select : selects) {
        Recordset rs = main.ObrirRecordset(select, {code});
        rows.tables << TransferRecords::RowsOf(rs);
        rows.counts << int(rows.tables.last().rows.size());
        advance(step);
    }
    advance(step);
    return rows;
}

// The exporting student as his file will hold him (the teacher: no row, his name given).
TransferFileHolder::Student himself(const StudentRows& rows, int code, const QString& cNombreAlumno, const QString& mark)
{
    TransferFileHolder::Student me{cNombreAlumno, code, QString(), QString(), mark};
    const TableRows& row = rows.tables[0];
    if (!row.rows.isEmpty()) {
        const QString name = row.value(0, QStringLiteral("Nombre")).toString();
        if (!name.trimmed().isEmpty())
            me.name = name;
        me.passwordRecord = row.value(0, QStringLiteral("Clave")).toString();
        me.registered = row.value(0, QStringLiteral("Fecha_Alta")).toString();
    }
    return me;
}

// His record as his file holds it (his row's values as they are; empty for the teacher's file).
StudentMark::Record writtenRecord(const StudentRows& rows)
{
    const TableRows& row = rows.tables[0];
    if (row.rows.isEmpty())
        return {};
    return {row.value(0, QStringLiteral("Nombre")).toString(), row.value(0, QStringLiteral("Clave")).toString(),
            row.value(0, QStringLiteral("Fecha_Alta")).toString()};
}

// Why a file of the student's file name is not taken for his: another student's (told without
// naming the student to himself when the other bears his name), or no student's.
QString notHisFile(const QString& target, const std::optional<QList<TransferFileHolder::Student>>& holders,
                   const QString& name)
{
    if (!holders || holders->isEmpty())
        return MsgText(Msg::TransferNotTransferFile, fileNameOf(target));
    if (TransferFileHolder::HasName(*holders, name))
        return MsgText(Msg::TransferFileOfNamesake, fileNameOf(target));
    return MsgText(Msg::TransferFileOfAnother, fileNameOf(target),
                   TransferFileHolder::Names(*holders).join(QStringLiteral(", ")));
}

// The file a student came from when his name now gives another file name: its path beside the
// file written (the same folder), when it is there, is not that file and still holds him.
QString formerFilePath(const QString& folder, const QString& target, const TransferFileHolder::HeldFile& former)
{
    if (!IsTransferFileName(former.name) || former.name == fileNameOf(target))
        return QString();
    const QString path = QDir(folder).filePath(former.name);
    if (QFileInfo(path).absolutePath() != folder || !QFileInfo(path).isFile() || samePlace(path, target))
        return QString();
    const auto holders = TransferFileHolder::Students(path);
    return holders && TransferFileHolder::IsExactly(*holders, former.holder) ? path : QString();
}

// His row takes his place in the courses (course, lesson, exercise) from `from`'s row.
void takePlace(TableRows& row, const TableRows& from)
{
    if (row.rows.isEmpty() || from.rows.isEmpty())
        return;
    for (const QString& column : {QStringLiteral("Curso"), QStringLiteral("Leccion"), QStringLiteral("Ejercicio")}) {
        const int at = row.indexOf(column);
        if (at >= 0)
            row.rows[0][at] = from.value(0, column);
    }
}

// Every result row names the student by the code his row has here.
void ownedBy(TableRows& table, int code)
{
    const int at = table.indexOf(QStringLiteral("Alumno"));
    if (at < 0)
        return;
    for (QVariantList& row : table.rows)
        row[at] = code;
}

// A table of the transfer file: only the main table's columns and declared types, no key,
// index, default or counter.
QString transferTable(const QString& table, const QList<Column>& columns)
{
    QStringList definitions;
    for (const Column& column : columns)
        definitions << Statements::quoted(column.name) + QLatin1Char(' ') + column.type;
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table, definitions.join(QStringLiteral(", ")));
}

// The mark's table, and the records'.
const QString MarkTableStatement = QStringLiteral("CREATE TABLE KX_MARCA (Marca TEXT)");
const QString RecordsTableStatement = QStringLiteral("CREATE TABLE KX_REGISTRO (Nombre TEXT, Clave TEXT, Fecha_Alta TEXT)");

// Writes the transfer file at `path` (an empty file just made): the student's rows, his mark with
// the records it has gone with (none: neither table) and the seal of `key` (none: no seal).
void writeFile(Cliente& main, const QString& path, const StudentRows& rows, const QString& mark, const QByteArray& key,
               const Step& step)
{
    QStringList statements;
    for (const QString& table : Tables)
        statements << transferTable(table, columnsOf(main, table));
    if (!mark.isEmpty())
        statements << MarkTableStatement << RecordsTableStatement;
    if (!key.isEmpty())
        statements << TransferSeal::TableStatement;
    Cliente::CreateDatabase(path, statements);
    advance(step, 5);

    Cliente transfer;
    transfer.ObrirBD(path, QStringLiteral("ALUMNOS"));
    Transaction transaction(transfer);
    for (int t = 0; t < Tables.size(); ++t) {
        for (const QVariantList& values : rows.tables[t].rows)
            TransferRecords::InsertRow(transfer, Tables[t], rows.tables[t].columns, values);
        advance(step);
    }
    // Table names come from the program's own constants above, never from a file.
    if (!mark.isEmpty()) {
        transfer.Execute(QStringLiteral("INSERT INTO %1 (Marca) VALUES (?)").arg(MarkTable), {mark});
        for (const StudentMark::Record& record : rows.records)
            transfer.Execute(QStringLiteral("INSERT INTO %1 (Nombre, Clave, Fecha_Alta) VALUES (?, ?, ?)").arg(RecordsTable),
                             {record.name, record.passwordRecord, record.registered});
    }
    if (!key.isEmpty())
        TransferSeal::Write(transfer, sealedTables(transfer), key);
    transaction.Commit();
    transfer.TancarBD();
}

// The three tables of a transfer file opened on its checked copy, rows in file order.
QList<Recordset> openTables(Cliente& transfer, const QString& file)
{
    QList<Recordset> sources;
    try {
        // Table names come from the program's own constants above, never from a file.
        for (const QString& table : Tables)
            sources << transfer.ObrirRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
    } catch (const DatabaseError& error) {
        LogDatabaseError(error);
        throw Error(NotATransferFile, R::NotTransferFile,
                    lines({MsgText(Msg::TransferNotTransferFile, fileNameOf(file)), nothingImported()}));
    }
    return sources;
}

// The first row of the file the import refuses (each value, and every result the one
// student's), the student's row first; the tables are left at their first rows.
std::optional<ImportedRows::Rejection> refusedRow(QList<Recordset>& sources)
{
    ImportedRows::OneStudentFile rules;
    for (int t = 0; t < Tables.size(); ++t) {
        Recordset& rs = sources[t];
        const QStringList names = rs.FieldNames();
        qint64 row = 0;
        for (; !rs.Eof(); rs.MoveNext()) {
            QVariantList values;
            for (int i = 0; i < names.size(); ++i)
                values << rs.Fields(i).Value();
            if (auto rejection = rules.Check(Tables[t], names, values, ++row))
                return rejection;
        }
        if (rs.RecordCount() > 0)
            rs.MoveFirst();
    }
    return std::nullopt;
}

// The records the file carries beside its mark (none in a file without them), in file order, each
// value under the rules of the records kept beside the marks; the first one refused, if any.
std::optional<ImportedRows::Rejection> carriedRecords(Cliente& transfer, QList<StudentMark::Record>* records)
{
    if (!hasTable(transfer, RecordsTable))
        return std::nullopt;
    qint64 row = 0;
    // RecordsTable is the program's own constant.
    for (Recordset rs = transfer.ObrirRecordset(QStringLiteral("SELECT Nombre, Clave, Fecha_Alta FROM %1 ORDER BY rowid").arg(RecordsTable));
         !rs.Eof(); rs.MoveNext()) {
        const QVariantList values = {rs.Fields(0).Value(), rs.Fields(1).Value(), rs.Fields(2).Value()};
        if (auto rejection = ImportedRows::Check(QStringLiteral("MARCA_REGISTRO"), RecordColumns, values, ++row)) {
            rejection->table = RecordsTable;
            return rejection;
        }
        records->append({values[0].toString(), values[1].toString(), values[2].toString()});
    }
    return std::nullopt;
}

// Where a refused row is and why, in the user's language: the inserts of TransferBadRow and
// TransferWrittenRefused after the file's name.
QStringList whereAndWhy(const ImportedRows::Rejection& rejection)
{
    return {rejection.table, QString::number(rejection.row), rejection.column,
            ValueRules::Why(rejection, runningLanguage())};
}

// Reads a file of the volume through the gate: `read` is given its checked copy open as a transfer
// file. Whatever fails on the way (the gate, the engine, `read` itself) is logged and told as
// `instead`, which `read` may throw as it is.
void readThroughGate(const QString& path, const QString& what, const Error& instead,
                     const std::function<void(Cliente& transfer)>& read)
{
    try {
        const std::unique_ptr<OutsideFile::CheckedCopy> copy = CheckedFile(path);
        Cliente transfer;
        transfer.OpenOutsideCopy(*copy);
        read(transfer);
        transfer.TancarBD();
    } catch (const Error& error) {
        if (error.reason() == instead.reason())
            throw;
        LogFailureDetail(QStringLiteral("%1 %2").arg(what, native(path)), error.Description());
        throw instead;
    } catch (const DatabaseError& error) {
        LogDatabaseError(error);
        throw instead;
    }
}

// A file of the student's already on the volume, read whole through the gate as the import
// reads it, for what it holds that the workstation may lack: his results and his row. A file of
// his that does not verify (the seal), or that holds a value the import would refuse, cannot be
// put together with his rows: it is not replaced unasked (OwnFileUnreadable; OwnFileUnsealed for
// one written before the school's key was set, which says how it is taken in and replaced).
struct HisFile
{
    QString path;
    QList<TableRows> tables;
    QDateTime modified;
    qint64 size = 0;

    TransferMerge::Results results() const { return {tables[1], tables[2]}; }
    // Whether the volume still holds the file as it was read.
    bool unchanged() const
    {
        const QFileInfo now(path);
        return now.isFile() && now.lastModified() == modified && now.size() == size;
    }
};

HisFile readHisFile(Cliente& main, const QString& path)
{
    const QFileInfo info(path);
    HisFile his{path, {}, info.lastModified(), info.size()};
    const Error unreadable(FileAlreadyExists, R::OwnFileUnreadable,
                           lines({MsgText(Msg::TransferOwnFileUnreadable, fileNameOf(path)), rowsStay()}));
    bool writtenBeforeTheKey = false;
    try {
        readThroughGate(path, QStringLiteral("transfer file"), unreadable, [&](Cliente& transfer) {
            QString fileCode;
            const Seal seal = checkSeal(main, transfer, &fileCode);
            const bool keyHere = !TransferKey::School(main).isEmpty();
            const bool taken = seal == Seal::Verified || (seal == Seal::Unsealed && !keyHere);
            QList<Recordset> sources = openTables(transfer, path);
            QList<StudentMark::Record> carried;
            const bool refused = refusedRow(sources).has_value() || carriedRecords(transfer, &carried).has_value();
            writtenBeforeTheKey = !taken && !refused && seal == Seal::Unsealed;
            if (!taken || refused)
                throw unreadable;
            for (Recordset& rs : sources)
                his.tables << TransferRecords::RowsOf(rs);
        });
    } catch (const Error&) {
        if (writtenBeforeTheKey)
            throw Error(FileAlreadyExists, R::OwnFileUnsealed,
                        lines({MsgText(Msg::TransferOwnFileUnsealed, fileNameOf(path)), rowsStay()}));
        throw;
    }
    return his;
}

// The file the student came from, once the file of his new name is written beside it and holds
// everything it held: it goes when it is still as it was read, so that one file of his stays.
void removeFormerFile(const QString& folder, const QString& written, const HisFile& former)
{
    if (!former.unchanged())
        return;
    int error = TransferVolume::Remove(former.path);
    if (!error)
        error = TransferVolume::SyncFolder(folder);
    if (!error)
        return;
    LogFailureDetail(QStringLiteral("transfer volume %1").arg(native(folder)), QString::fromLocal8Bit(std::strerror(error)));
    const FailureClass how = ClassOf(Failure::system(error, folder));
    throw Error(DeviceError, R::VolumeFault,
                lines({MsgText(Msg::TransferFormerNotRemoved, fileNameOf(written), fileNameOf(former.path)),
                       FailureSentence(how, folder), rowsStay()}),
                Error::Other, how);
}

// The file as the volume gives it back, read whole as the import reads it: a database of ours,
// sealed as it was written (verified by the school's key, or unsealed where there is none), with
// the rows that were written, every one of them taken by the import's rules. Otherwise the
// export stops before anything of the student's goes: CheckFailed, or BadRow saying which value
// the import would refuse.
void checkReadBack(Cliente& main, const QString& path, const QString& target, const QList<int>& counts,
                   const QString& mark, qsizetype records, bool sealed)
{
    const Error failed(DeviceError, R::CheckFailed, lines({MsgText(Msg::TransferCheckFailed, fileNameOf(target)), rowsStay()}));
    std::optional<ImportedRows::Rejection> refused;
    readThroughGate(path, QStringLiteral("transfer file read back"), failed, [&](Cliente& transfer) {
        QString code;
        bool good = checkSeal(main, transfer, &code) == (sealed ? Seal::Verified : Seal::Unsealed);
        QList<Recordset> sources = openTables(transfer, path);
        for (int t = 0; good && t < Tables.size(); ++t)
            good = sources[t].RecordCount() == counts[t];
        good = good && MarkOf(transfer, path) == mark;
        QList<StudentMark::Record> carried;
        refused = refusedRow(sources);
        if (!refused)
            refused = carriedRecords(transfer, &carried);
        if (!good || (!refused && carried.size() != records))
            throw failed;
    });
    if (refused) {
        const QStringList at = whereAndWhy(*refused);
        // A value of his record is his to correct; a result's, nobody's at this workstation.
        const bool inRecord = refused->table.compare(QLatin1String("ALUMNOS"), Qt::CaseInsensitive) == 0;
        throw Error(NotATransferFile, R::BadRow,
                    lines({MsgText(Msg::TransferWrittenRefused, fileNameOf(target), at[0], at[1], at[2], at[3]),
                           MsgText(inRecord ? Msg::TransferFixInRecord : Msg::TransferResultCannotTravel), rowsStay()}));
    }
}

// The files of his on the volume whose work goes into the new one. Two names alike in their
// first five letters share a file name, and so do namesakes: a file at `target` that is not his
// (another student's is her only copy) is refused unless `replaceAnother`, which also replaces
// his own without reading it. A new name writes a new file: the one he came from holds his work
// too, and goes (`former`) once it is in the new one; one that cannot be read whole stays where
// it is.
QList<HisFile> hisFiles(Cliente& main, const ExportRequest& request, const QString& folder, const QString& target,
                        const TransferFileHolder::Student& me, std::optional<HisFile>* former)
{
    const int code = request.code;
    const std::optional<TransferFileHolder::HeldFile>& cameFrom = request.cameFrom;
    QList<HisFile> his;
    if (QFileInfo::exists(target)) {
        const auto holders = TransferFileHolder::Students(target);
        const bool own = holders
                         && (TransferFileHolder::IsOwn(*holders, me)
                             || (cameFrom && TransferFileHolder::IsExactly(*holders, cameFrom->holder)));
        if (!own && !request.replaceAnother)
            throw Error(FileAlreadyExists, R::OtherStudentsFile, lines({notHisFile(target, holders, me.name), rowsStay()}));
        if (own && code >= 1 && !request.replaceAnother)
            his << readHisFile(main, target);
    }
    if (cameFrom && code >= 1) {
        const QString path = formerFilePath(folder, target, *cameFrom);
        if (!path.isEmpty()) {
            try {
                *former = readHisFile(main, path);
                his << **former;
            } catch (const Error& unreadable) {
                LogFailureDetail(QStringLiteral("transfer file %1").arg(native(path)), unreadable.Description());
            }
        }
    }
    return his;
}

// His rows with what his files hold, each exercise once (his later attempt), his place in the
// courses from a file whose latest attempt is the latest of all; every result under his code.
void takeIn(StudentRows& rows, const QList<HisFile>& his, int code)
{
    TransferMerge::Results results = rows.results();
    for (const HisFile& file : his) {
        if (TransferMerge::NewestIn(results, file.results()))
            takePlace(rows.tables[0], file.tables[0]);
        results = TransferMerge::Merged(results, file.results());
    }
    ownedBy(results.exercises, code);
    ownedBy(results.letters, code);
    rows.setResults(results);
}

// A password set later than his row's (on another database of the school) that a file of his on
// the volume holds: his row takes it here, while it still holds the one read (a change the teacher
// saves meanwhile is later still), and so does the file written. A file that is not his by his
// registration date and his name or password hash gives none. Whether his row took one.
bool takeNewerPassword(Cliente& main, int code, StudentRows& rows, const QList<HisFile>& his,
                       const TransferFileHolder::Student& me)
{
    TableRows& row = rows.tables[0];
    const int hash = row.indexOf(QStringLiteral("Clave"));
    const int set = row.indexOf(QStringLiteral("PasswordSet"));
    if (code < 1 || row.rows.isEmpty() || hash < 0 || set < 0)
        return false;
    bool taken = false;
    for (const HisFile& file : his) {
        const TableRows& fileRow = file.tables[0];
        const QString fileHash = fileRow.value(0, QStringLiteral("Clave")).toString();
        const QVariant fileSet = fileRow.value(0, QStringLiteral("PasswordSet"));
        const TransferFileHolder::Student inFile{fileRow.value(0, QStringLiteral("Nombre")).toString(), QVariant(), fileHash,
                                                 fileRow.value(0, QStringLiteral("Fecha_Alta")).toString(), QString()};
        if (fileHash.isEmpty() || fileHash == row.rows[0][hash].toString() || !TransferMerge::Later(fileSet, row.rows[0][set])
            || !TransferFileHolder::IsHisRecord(inFile, me))
            continue;
        if (main.Execute(QStringLiteral("UPDATE ALUMNOS SET Clave=?, PasswordSet=? WHERE CODIGO=? AND Clave=?"),
                         {fileHash, fileSet, code, row.rows[0][hash]})
            > 0) {
            row.rows[0][hash] = fileHash;
            row.rows[0][set] = fileSet;
            taken = true;
        }
    }
    return taken;
}

// The volume's part of an export: the work files an export cut short left go; the file is
// written beside `target` under a temporary name (his rows, his mark, the seal of `key`: none
// without one), synced, read back from the volume and checked whole as the import takes it
// (checkReadBack), renamed over `target` and its folder synced. Until the rename the file there
// stays as it was, and the work file goes whatever fails.
void writeOnVolume(Cliente& main, const QString& folder, const QString& target, const StudentRows& rows,
                   const QString& mark, const QByteArray& key, const Step& step)
{
    const QList<int> written = {int(rows.tables[0].rows.size()), int(rows.tables[1].rows.size()),
                                int(rows.tables[2].rows.size())};
    TransferVolume::RemoveLeftovers(folder);

    QString temporary;
    int held = -1;
    if (const int error = TransferVolume::CreateTemporary(folder, &temporary, &held))
        throw volumeError(error, folder, target);
    // The work file goes, when it is not renamed into place, while this export still holds it.
    struct Cleanup
    {
        QString path;
        int held;
        ~Cleanup()
        {
            if (!path.isEmpty())
                TransferVolume::RemoveWorkFile(path);
            TransferVolume::Release(held);
        }
    } cleanup{temporary, held};

    try {
        if (const int error = TransferVolume::faultFor(TransferVolume::Step::Write, temporary))
            throw volumeError(error, folder, target);
        writeFile(main, temporary, rows, mark, key, step);
        // The file holds his marks and his password hash: his alone to read, as the work file
        // was made (on a shared disk other accounts see the folder, never the file).
        QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (const int error = TransferVolume::SyncFile(temporary))
            throw volumeError(error, folder, target);
        checkReadBack(main, temporary, target, written, mark, mark.isEmpty() ? 0 : rows.records.size(), !key.isEmpty());
    } catch (const DatabaseError& error) {
        throw volumeError(error, folder, target);
    }
    if (const int error = TransferVolume::Rename(temporary, target))
        throw volumeError(error, folder, target);
    cleanup.path.clear();
    if (const int error = TransferVolume::SyncFolder(folder))
        throw volumeError(error, folder, target);
}

// His rows go once his file is safe (TransferRecords::RemoveStudent); while he is inside on
// another workstation too (or that cannot be told now) they stay for that session, whose last
// exit takes them.
void removeRows(Cliente& main, int code, const QList<int>& counts, const StudentMark::Record& written, Exported& done)
{
    const std::optional<bool> elsewhere = code >= 1 ? main.StudentInsideElsewhere(code) : std::optional<bool>(false);
    if (elsewhere.value_or(true)) {
        done.keptForAnotherSession = true;
        done.insideElsewhereUnknown = !elsewhere.has_value();
        return;
    }
    bool removed = false;
    try {
        removed = TransferRecords::RemoveStudent(main, code, counts, written);
    } catch (const DatabaseError& error) {
        throw fromMainDatabase(error, rowsStay());
    }
    if (!removed)
        throw Error(ChangedByAnother, R::ChangedMeanwhile, MsgText(Msg::TransferChangedMeanwhile));
    done.rowsRemoved = true;
}

QString megabytes(qint64 bytes)
{
    return QString::number((bytes + 1024 * 1024 - 1) / (1024 * 1024));
}

} // namespace

const ExpectedSchema& FileSchema()
{
    static const ExpectedSchema schema = [] {
        QStringList statements;
        for (const QString& table : Tables) {
            const ExpectedSchema::Table* own = SchemaCheck::program().table(table);
            if (!own)
                throw DatabaseError(DatabaseError::EngineError, QStringLiteral("The schema has no table %1.").arg(table));
            QList<Column> columns;
            for (qsizetype i = 0; i < own->columns.size(); ++i)
                columns.append({own->columns[i], own->columnTypes.value(i)});
            statements << transferTable(table, columns);
        }
        statements << TransferSeal::TableStatement << MarkTableStatement << RecordsTableStatement;
        ExpectedSchema expected = SchemaCheck::fromStatements(statements);
        // The files of earlier releases lack what later ones added to the main tables.
        for (const QString& table : Tables)
            expected.table(table)->optionalColumns = SchemaCheck::program().table(table)->optionalColumns;
        ExpectedSchema::Table* seal = expected.table(TransferSeal::Table);
        seal->optional = true;
        seal->optionalColumns << QStringLiteral("CODIGO");
        expected.table(MarkTable)->optional = true;
        expected.table(RecordsTable)->optional = true;
        return expected;
    }();
    return schema;
}

std::unique_ptr<OutsideFile::CheckedCopy> CheckedFile(const QString& file)
{
    const QString name = fileNameOf(file);
    try {
        return std::make_unique<OutsideFile::CheckedCopy>(file, FileSchema(), OutsideFile::Rules{true, MaxFileBytes, {}});
    } catch (const SchemaMismatch& mismatch) {
        LogDatabaseError(mismatch);
        throw Error(NotATransferFile, R::NotTransferFile,
                    lines({MsgText(Msg::TransferNotTransferFile, name), SchemaProblemText(mismatch.problem()),
                           nothingImported()}));
    } catch (const OutsideFile::FileTooLarge& large) {
        LogDatabaseError(large);
        throw Error(NotATransferFile, R::TooLarge,
                    lines({MsgText(Msg::TransferTooLarge, name, megabytes(MaxFileBytes + 1), megabytes(MaxFileBytes)),
                           nothingImported()}));
    } catch (const OutsideFile::NoRoom& full) {
        // No room for the private copy on the workstation's disk, not on the student's.
        LogDatabaseError(full);
        throw Error(DiskFull, R::FileUnreadable, lines({FailureSentence(FailureClass::DiskFull, full.folder()), nothingImported()}),
                    Error::Other, FailureClass::DiskFull);
    } catch (const DatabaseError& error) {
        LogDatabaseError(error);
        switch (error.Number()) {
        case DatabaseError::NotClosedProperly:
            throw Error(DatabaseError::NotClosedProperly, R::Damaged,
                        lines({MsgText(Msg::OutsideNotClosedProperly, native(file)), nothingImported()}), Error::Other,
                        FailureClass::Damaged);
        case DatabaseError::DatabaseDamaged:
            throw Error(NotATransferFile, R::Damaged, lines({FailureSentence(FailureClass::Damaged, file), nothingImported()}),
                        Error::Other, FailureClass::Damaged);
        case DatabaseError::NotThisProgramsDatabase:
            throw Error(NotATransferFile, R::NotTransferFile,
                        lines({MsgText(Msg::TransferNotTransferFile, name), nothingImported()}));
        case DatabaseError::FileNotFound:
            throw Error(FileNotFound, R::FileMissing, MsgText(Msg::TransferFileMissing, native(file)), Error::NotFound);
        default:
            throw Error(PathFileAccessError, R::FileUnreadable, MsgText(Msg::TransferFileUnreadable, native(file)));
        }
    }
}

QString FileName(const QString& cNombreAlumno)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString part = cNombreAlumno.left(5);
    for (QChar& c : part)
        if (c == QLatin1Char(' ') || c.unicode() < 0x20 || c.unicode() == 0x7F || forbidden.contains(c))
            c = QLatin1Char('_');
    return (QStringLiteral("KX-") + part + QStringLiteral(".MDB")).toUpper();
}

bool IsTransferFileName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^KX-.{0,5}\.MDB$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

QStringList FilesEndingIn(const QString& root, const QString& suffix)
{
    const QDir dir(rootFolder(root));
    QStringList names;
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase))
        if (file.fileName().endsWith(suffix, Qt::CaseInsensitive))
            names << file.fileName();
    return names;
}

QStringList TransferFiles(const QString& root)
{
    QStringList names;
    for (const QString& name : FilesEndingIn(root, QStringLiteral(".MDB")))
        if (IsTransferFileName(name))
            names << name;
    return names;
}

QString MarkOf(Cliente& transfer, const QString& file)
{
    if (!hasTable(transfer, MarkTable))
        return QString();
    // MarkTable is the program's own constant.
    Recordset rs = transfer.ObrirRecordset(QStringLiteral("SELECT Marca FROM %1").arg(MarkTable));
    const QString mark = rs.RecordCount() == 1 ? rs.Fields(0).toString() : QString();
    if (!StudentMark::IsWellFormed(mark))
        throw Error(NotATransferFile, R::NotTransferFile,
                    lines({MsgText(Msg::TransferNotTransferFile, fileNameOf(file)), nothingImported()}));
    return mark;
}

QByteArray Mac(Cliente& transfer, const QByteArray& key)
{
    return TransferSeal::Mac(transfer, sealedTables(transfer), key);
}

QString Exported::path() const
{
    return QDir(file.root).filePath(file.name);
}

Exported Export(Cliente& main, const ExportRequest& request)
{
    const int code = request.code;
    const Step& step = request.step;
    QString folder;
    try {
        folder = rootFolder(request.root);
    } catch (const Error& missing) {
        throw volumeError(missing.failureClass(), request.root, FileName(request.cNombreAlumno), missing.kind());
    }

    QByteArray key;
    StudentRows rows;
    QString mark;
    try {
        // Without the school's key the file goes unsealed, as every file went before keys.
        key = TransferKey::School(main);
        rows = readStudent(main, code, step);
        // Who he is travels with his file from now on, whatever changes in his record.
        if (code >= 1 && rows.counts[0] > 0)
            mark = StudentMark::Ensure(main, code);
    } catch (const DatabaseError& error) {
        throw fromMainDatabase(error, rowsStay());
    }
    // The teacher's export has no row; a student's must (a second export after his rows went
    // would otherwise replace his good file by an empty one).
    if (code >= 1 && rows.counts[0] == 0)
        throw Error(NoCurrentRecord, R::StudentMissing, MsgText(Msg::TransferStudentMissing));
    // His name as his row holds it now: the teacher may have changed it during his session.
    TransferFileHolder::Student me = himself(rows, code, request.cNombreAlumno, mark);
    const QString target = QDir(folder).filePath(FileName(me.name));
    if (QFileInfo(target).absolutePath() != folder)
        throw volumeError(FailureClass::Other, folder, target);

    // What a file of his on the volume holds goes into the new one with what this workstation
    // holds, each exercise once (his later attempt): a file that holds work this session never
    // saw (another workstation's, a save that left rows here) is never replaced by less, nor
    // a password he set later elsewhere by the one here.
    std::optional<HisFile> former;
    const QList<HisFile> his = hisFiles(main, request, folder, target, me, &former);
    takeIn(rows, his, code);
    try {
        if (takeNewerPassword(main, code, rows, his, me))
            me = himself(rows, code, request.cNombreAlumno, mark);
    } catch (const DatabaseError& error) {
        throw fromMainDatabase(error, rowsStay());
    }
    // His record as his file holds it is one his mark goes with from now on, before the file
    // is there to be read.
    const StudentMark::Record written = writtenRecord(rows);
    if (!mark.isEmpty()) {
        try {
            StudentMark::Remember(main, mark, written);
            // They travel with his file: another database of the school knows it for his by them.
            for (const StudentMark::Record& record : StudentMark::RecordsOf(main, code))
                if (!rows.records.contains(record))
                    rows.records << record;
        } catch (const DatabaseError& error) {
            throw fromMainDatabase(error, rowsStay());
        }
    }
    writeOnVolume(main, folder, target, rows, mark, key, step);
    Exported done;
    done.file = {folder, fileNameOf(target), me};
    // From here on his file holds his work whatever fails: the failure says so.
    try {
        if (former)
            removeFormerFile(folder, target, *former);
        advance(step, 5);
        if (request.removeRows)
            removeRows(main, code, rows.counts, written, done);
    } catch (Error& failure) {
        failure.setWritten(done.file);
        throw;
    } catch (const DatabaseError& error) {
        Error failure = fromMainDatabase(error, rowsStay());
        failure.setWritten(done.file);
        throw failure;
    }
    return done;
}

Import ImportFile(Cliente& main, const QString& file, const AcceptUnverified& acceptUnverified, const Step& step,
                  const Admits& admits)
{
    const QString name = fileNameOf(file);
    const QFileInfo info(file);
    if (!info.exists())
        throw Error(FileNotFound, R::FileMissing, MsgText(Msg::TransferFileMissing, native(file)), Error::NotFound);
    // A student's rows take a few hundred KB: anything far larger is not read at all.
    if (info.size() > MaxFileBytes)
        throw Error(NotATransferFile, R::TooLarge,
                    lines({MsgText(Msg::TransferTooLarge, name, megabytes(info.size()), megabytes(MaxFileBytes)),
                           nothingImported()}));

    try {
        // The file is only read, whatever the volume; a save into it cut short is rolled back
        // in the private copy.
        const std::unique_ptr<OutsideFile::CheckedCopy> copy = CheckedFile(file);
        advance(step, 3);
        Cliente transfer;
        transfer.OpenOutsideCopy(*copy);
        advance(step);

        QList<Recordset> sources = openTables(transfer, file);
        advance(step);
        if (sources[0].RecordCount() == 0)
            throw Error(NotATransferFile, R::NoStudentInFile, lines({MsgText(Msg::TransferNoStudent, name), nothingImported()}));
        // A file carries one student: the rows of the others would come in as his.
        if (sources[0].RecordCount() > 1)
            throw Error(NotATransferFile, R::SeveralStudentsInFile,
                        lines({MsgText(Msg::TransferSeveralStudents, name, QString::number(sources[0].RecordCount())),
                               nothingImported()}));
        TransferIdentity::InFile inFile;
        std::optional<ImportedRows::Rejection> rejection = refusedRow(sources);
        if (!rejection)
            rejection = carriedRecords(transfer, &inFile.carried);
        if (rejection) {
            const QStringList at = whereAndWhy(*rejection);
            throw Error(NotATransferFile, R::BadRow,
                        lines({MsgText(Msg::TransferBadRow, name, at[0], at[1], at[2], at[3]), nothingImported()}));
        }
        const QString fileMark = MarkOf(transfer, file);
        Import result;
        result.holder = {sources[0].Fields(QStringLiteral("Nombre")).toString(), sources[0].Fields(QStringLiteral("CODIGO")).Value(),
                         sources[0].Fields(QStringLiteral("Clave")).toString(),
                         sources[0].Fields(QStringLiteral("Fecha_Alta")).toString(), fileMark};
        // Files of earlier releases do not tell when their password was set.
        if (sources[0].FieldNames().contains(QStringLiteral("PasswordSet"), Qt::CaseInsensitive))
            inFile.passwordSet = sources[0].Fields(QStringLiteral("PasswordSet")).Value();
        QString fileCode;
        result.seal = checkSeal(main, transfer, &fileCode);
        result.verified = result.seal == Seal::Verified;
        inFile.student = result.holder;
        inFile.vouched = result.verified;
        TransferIdentity::Match match = TransferIdentity::Find(main, inFile);
        // The password opens the record the file finds here as it will be once the file is in,
        // never merely the file that names it; a file that finds no row here, by its own.
        if (admits && !admits(match.found ? match.found->passwordRecord : result.holder.passwordRecord))
            throw Error(NotValidPassword, R::WrongPassword,
                        lines({MsgText(Msg::TransferWrongPassword, name), nothingImported()}));

        // Where neither side has a school key, files travel unsealed.
        const bool takenAsItIs = result.seal == Seal::Unsealed && TransferKey::School(main).isEmpty();
        if (!result.verified && !takenAsItIs) {
            const Error refusal = sealError(result.seal, file, fileCode, main);
            if (!acceptUnverified || !acceptUnverified(refusal))
                throw refusal;
        }

        QList<TableRows> rows;
        for (Recordset& rs : sources)
            rows << TransferRecords::RowsOf(rs);
        sources.clear();
        transfer.TancarBD();
        for (int attempt = 0;; ++attempt) {
            const std::optional<TransferIdentity::Found>& found = match.found;
            const TransferRecords::FileRows incoming{rows, match.mark};
            try {
                Transaction transaction(main);
                if (found && found->rowHere) {
                    result.code = found->code;
                    result.added = TransferRecords::MergeInto(main, found->code, incoming);
                } else {
                    result.code = TransferRecords::AddStudent(main, incoming, found ? found->code : 0);
                    result.added = int(rows[1].rows.size());
                }
                TransferIdentity::Keep(main, result.code, match.mark, found, inFile);
                transaction.Commit();
                break;
            } catch (const DatabaseError& error) {
                // Another workstation took the same student in at the same moment: he is there
                // now, and the file goes into his rows.
                if (error.Number() != DatabaseError::DuplicateKey || attempt > 0)
                    throw;
                match = TransferIdentity::Find(main, inFile);
                if (!match.found)
                    throw;
            }
        }
        result.known = match.found && match.found->rowHere;
        advance(step, 7);
        return result;
    } catch (const DatabaseError& error) {
        throw fromMainDatabase(error, nothingImported());
    }
}

} // namespace StudentTransfer
