#include "administration/StudentTransfer.h"

#include "administration/ImportedRows.h"
#include "administration/TransferFileHolder.h"
#include "administration/TransferKey.h"
#include "administration/TransferVolume.h"
#include "core/DatabaseErrorMessage.h"
#include "core/FailureClass.h"
#include "db/Cliente.h"
#include "db/outside/OutsideFile.h"
#include "db/outside/SchemaCheck.h"
#include "db/Statements.h"
#include "db/Transaction.h"
#include "localisation/OwnMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sodium.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace StudentTransfer {

namespace {

using R = Reason;

// The tables a transfer file carries, in the order they are written and sealed.
const QStringList Tables = {QStringLiteral("ALUMNOS"), QStringLiteral("EJER_ALUM"), QStringLiteral("EJER_LETRAS")};
// The transfer file's table holding its MAC and the check code of the key that made it (no code
// in the files of earlier versions); an unsealed file has none.
const QString SealTable = QStringLiteral("KX_FIRMA");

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
    const bool busy = error.Number() == DatabaseError::RecordLocked || error.Number() == DatabaseError::DatabaseInUse;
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
    const QStringList tables = cliente.Taules();
    return std::any_of(tables.cbegin(), tables.cend(),
                       [&](const QString& name) { return name.compare(table, Qt::CaseInsensitive) == 0; });
}

bool hasColumn(Cliente& cliente, const QString& table, const QString& column)
{
    Recordset rs = cliente.ObrirRecordset(
        QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name=? COLLATE NOCASE"), {table, column});
    return rs.Fields(0).toInt() > 0;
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
    for (const TableColumn& column : cliente.Columnes(table))
        columns.append({column.name, column.type});
    return columns;
}

// The main column of that name (case ignored), or empty.
QString mainColumn(const QList<Column>& columns, const QString& name)
{
    for (const Column& column : columns)
        if (column.name.compare(name, Qt::CaseInsensitive) == 0)
            return column.name;
    return QString();
}

// Inserts one row; the column names are the main table's own.
void insertRow(Cliente& cliente, const QString& table, const QStringList& names, const QVariantList& values)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << Statements::quoted(name);
    QStringList marks;
    for (int i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    // `table` is one of Tables; the column names come from the main database's schema.
    cliente.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                    values);
}

// One value, typed and length-prefixed, so no two different rows encode alike.
void encode(QByteArray& out, const QVariant& value)
{
    if (value.isNull()) {
        out += "N;";
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        out += 'I' + QByteArray::number(value.toLongLong()) + ';';
        return;
    case QMetaType::Double:
        out += 'R' + QByteArray::number(value.toDouble(), 'g', 17) + ';';
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        out += 'B' + QByteArray::number(bytes.size()) + ':' + bytes;
        return;
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        out += 'T' + QByteArray::number(text.size()) + ':' + text;
        return;
    }
    }
}

// The three tables of a transfer file, columns and rows in file order.
QByteArray canonical(Cliente& transfer)
{
    QByteArray out;
    for (const QString& table : Tables) {
        // `table` is one of the program's own table names.
        Recordset rs = transfer.ObrirRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        encode(out, table);
        const QStringList names = rs.FieldNames();
        out += 'C' + QByteArray::number(names.size()) + ';';
        for (const QString& name : names)
            encode(out, name.toUpper());
        out += 'R' + QByteArray::number(rs.RecordCount()) + ';';
        for (; !rs.Eof(); rs.MoveNext())
            for (int i = 0; i < names.size(); ++i)
                encode(out, rs.Fields(i).Value());
    }
    return out;
}

QByteArray mac(const QByteArray& key, const QByteArray& data)
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    unsigned char out[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()));
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
    crypto_auth_hmacsha256_final(&state, out);
    return QByteArray(reinterpret_cast<const char*>(out), sizeof out).toHex();
}

bool sameMac(const QByteArray& stored, const QByteArray& expected)
{
    return stored.size() == expected.size() && sodium_memcmp(stored.constData(), expected.constData(), size_t(expected.size())) == 0;
}

// What the file's seal says under the main database's keys; `fileCode` gets the check code the
// file carries.
Seal checkSeal(Cliente& main, Cliente& transfer, QString* fileCode)
{
    if (!hasTable(transfer, SealTable))
        return Seal::Unsealed;
    const bool withCode = hasColumn(transfer, SealTable, QStringLiteral("CODIGO"));
    // SealTable is the program's own constant.
    Recordset seal = transfer.ObrirRecordset(withCode ? QStringLiteral("SELECT MAC, CODIGO FROM %1").arg(SealTable)
                                                      : QStringLiteral("SELECT MAC FROM %1").arg(SealTable));
    if (seal.RecordCount() != 1)
        return Seal::Modified;
    const QByteArray stored = seal.Fields(0).toString().toLatin1();
    *fileCode = withCode ? seal.Fields(1).toString().trimmed() : QString();
    if (!fileCode->isEmpty()) {
        const QByteArray school = TransferKey::School(main);
        if (school.isEmpty())
            return Seal::NoSchoolKey;
        if (*fileCode != TransferKey::CheckCode(school))
            return Seal::OtherKey;
        return sameMac(stored, mac(school, canonical(transfer))) ? Seal::Verified : Seal::Modified;
    }
    // A file of an earlier version: only the database that sealed it can tell.
    const QByteArray own = TransferKey::Own(main);
    if (!own.isEmpty() && sameMac(stored, mac(own, canonical(transfer))))
        return Seal::Verified;
    return Seal::EarlierVersion;
}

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

// The rows of one student in the main database, read before anything is written.
struct StudentRows
{
    QList<Recordset> tables;
    QList<int> counts;
};

StudentRows readStudent(Cliente& main, int code, const Step& step)
{
    StudentRows rows;
    rows.tables << main.ObrirRecordset(QStringLiteral("SELECT * FROM ALUMNOS WHERE CODIGO=?"), {code});
    advance(step);
    rows.tables << main.ObrirRecordset(QStringLiteral("SELECT * FROM EJER_ALUM WHERE ALUMNO=?"), {code});
    advance(step);
    rows.tables << main.ObrirRecordset(QStringLiteral("SELECT * FROM EJER_LETRAS WHERE ALUMNO=?"), {code});
    advance(step, 2);
    for (const Recordset& rs : rows.tables)
        rows.counts << rs.RecordCount();
    return rows;
}

// The exporting student as his file will hold him (the teacher: no row, his name given).
TransferFileHolder::Student himself(StudentRows& rows, int code, const QString& cNombreAlumno)
{
    TransferFileHolder::Student me{cNombreAlumno, code, QString(), QString()};
    Recordset& row = rows.tables[0];
    if (!row.Eof()) {
        const QString name = row.Fields(QStringLiteral("Nombre")).toString();
        if (!name.trimmed().isEmpty())
            me.name = name;
        me.passwordRecord = row.Fields(QStringLiteral("Clave")).toString();
        me.registered = row.Fields(QStringLiteral("Fecha_Alta")).toString();
    }
    return me;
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

// Whether two paths name one file (a volume that ignores letter case gives one file two names).
bool sameFile(const QString& a, const QString& b)
{
    struct stat first {}, second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The file a student came from, once the file of his new name is written beside it: it goes
// when it still holds what it held then, so that one file of his stays. A file that holds
// anything else since stays where it is.
void removeFormerFile(const QString& folder, const QString& written, const TransferFileHolder::HeldFile& former)
{
    if (!IsTransferFileName(former.name) || former.name == fileNameOf(written))
        return;
    const QString path = QDir(folder).filePath(former.name);
    if (QFileInfo(path).absolutePath() != folder || !QFileInfo(path).isFile() || sameFile(path, written))
        return;
    const auto holders = TransferFileHolder::Students(path);
    if (!holders || !TransferFileHolder::IsExactly(*holders, former.holder))
        return;
    int error = TransferVolume::Remove(path);
    if (!error)
        error = TransferVolume::SyncFolder(folder);
    if (!error)
        return;
    LogFailureDetail(QStringLiteral("transfer volume %1").arg(native(folder)), QString::fromLocal8Bit(std::strerror(error)));
    const FailureClass how = ClassOf(Failure::system(error, folder));
    throw Error(DeviceError, R::VolumeFault,
                lines({MsgText(Msg::TransferFormerNotRemoved, fileNameOf(written), former.name),
                       FailureSentence(how, folder), rowsStay()}),
                Error::Other, how);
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

// The seal's table; earlier versions' files have no CODIGO, the earliest none at all.
const QString SealTableStatement = QStringLiteral("CREATE TABLE KX_FIRMA (MAC TEXT, CODIGO TEXT)");

// Writes the transfer file at `path` (an empty file just made) and seals it with `key` (none:
// the three tables alone).
void writeFile(Cliente& main, const QString& path, StudentRows& rows, const QByteArray& key, const Step& step)
{
    QStringList statements;
    for (const QString& table : Tables)
        statements << transferTable(table, columnsOf(main, table));
    if (!key.isEmpty())
        statements << SealTableStatement;
    Cliente::CrearBD(path, statements);
    advance(step, 5);

    Cliente transfer;
    transfer.ObrirBD(path, QStringLiteral("ALUMNOS"));
    Transaction transaction(transfer);
    for (int t = 0; t < Tables.size(); ++t) {
        Recordset& rs = rows.tables[t];
        const QStringList names = rs.FieldNames();
        for (; !rs.Eof(); rs.MoveNext()) {
            QVariantList values;
            for (int i = 0; i < names.size(); ++i)
                values << rs.Fields(i).Value();
            insertRow(transfer, Tables[t], names, values);
        }
        advance(step);
    }
    // Table names come from the program's own constants above, never from a file.
    if (!key.isEmpty())
        transfer.Execute(QStringLiteral("INSERT INTO %1 (MAC, CODIGO) VALUES (?, ?)").arg(SealTable),
                         {QString::fromLatin1(mac(key, canonical(transfer))), TransferKey::CheckCode(key)});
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

// Where a refused row is and why, in the user's language: the inserts of TransferBadRow and
// TransferWrittenRefused after the file's name.
QStringList whereAndWhy(const ImportedRows::Rejection& rejection)
{
    return {rejection.table, QString::number(rejection.row), rejection.column,
            ValueRules::Why(rejection, runningLanguage())};
}

// The file as the volume gives it back, read whole as the import reads it: a database of ours,
// sealed as it was written (verified by the school's key, or unsealed where there is none), with
// the rows that were written, every one of them taken by the import's rules. Otherwise the
// export stops before anything of the student's goes: CheckFailed, or BadRow saying which value
// the import would refuse.
void checkReadBack(Cliente& main, const QString& path, const QString& target, const QList<int>& counts, bool sealed)
{
    const auto failed = [&] {
        return Error(DeviceError, R::CheckFailed, lines({MsgText(Msg::TransferCheckFailed, fileNameOf(target)), rowsStay()}));
    };
    std::optional<ImportedRows::Rejection> refused;
    try {
        const std::unique_ptr<OutsideFile::CheckedCopy> copy = CheckedFile(path);
        Cliente transfer;
        transfer.OpenOutsideCopy(*copy);
        QString code;
        bool good = checkSeal(main, transfer, &code) == (sealed ? Seal::Verified : Seal::Unsealed);
        QList<Recordset> sources = openTables(transfer, path);
        for (int t = 0; good && t < Tables.size(); ++t)
            good = sources[t].RecordCount() == counts[t];
        if (good)
            refused = refusedRow(sources);
        sources.clear();
        transfer.TancarBD();
        if (!good)
            throw failed();
    } catch (const Error& error) {
        if (error.reason() == R::CheckFailed)
            throw;
        LogFailureDetail(QStringLiteral("transfer file read back %1").arg(native(path)), error.Description());
        throw failed();
    } catch (const DatabaseError& error) {
        LogDatabaseError(error);
        throw failed();
    }
    if (refused) {
        const QStringList at = whereAndWhy(*refused);
        throw Error(NotATransferFile, R::BadRow,
                    lines({MsgText(Msg::TransferWrittenRefused, fileNameOf(target), at[0], at[1], at[2], at[3]),
                           rowsStay()}));
    }
}

// Deletes the student's rows once his file is safe, unless another workstation changed them
// since they were read: then every row stays.
void removeStudent(Cliente& main, int code, const QList<int>& counts)
{
    Transaction transaction(main);
    const QStringList counted = {QStringLiteral("SELECT COUNT(*) FROM ALUMNOS WHERE CODIGO=?"),
                                 QStringLiteral("SELECT COUNT(*) FROM EJER_ALUM WHERE Alumno=?"),
                                 QStringLiteral("SELECT COUNT(*) FROM EJER_LETRAS WHERE Alumno=?")};
    for (int t = 0; t < counted.size(); ++t)
        if (main.ObrirRecordset(counted[t], {code}).Fields(0).toInt() != counts[t])
            throw Error(ChangedByAnother, R::ChangedMeanwhile, MsgText(Msg::TransferChangedMeanwhile));
    main.Execute(QStringLiteral("DELETE FROM ALUMNOS WHERE CODIGO=?"), {code});
    main.Execute(QStringLiteral("DELETE FROM EJER_ALUM WHERE Alumno=?"), {code});
    main.Execute(QStringLiteral("DELETE FROM EJER_LETRAS WHERE Alumno=?"), {code});
    transaction.Commit();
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
        statements << SealTableStatement;
        ExpectedSchema expected = SchemaCheck::fromStatements(statements);
        ExpectedSchema::Table* seal = expected.table(SealTable);
        seal->optional = true;
        seal->optionalColumns << QStringLiteral("CODIGO");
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

QByteArray Mac(Cliente& transfer, const QByteArray& key)
{
    return mac(key, canonical(transfer));
}

QString Export(Cliente& main, int code, const QString& cNombreAlumno, const QString& root, bool removeRows,
               const Step& step, bool replaceAnother, TransferFileHolder::HeldFile* cameFrom)
{
    QString folder;
    try {
        folder = rootFolder(root);
    } catch (const Error& missing) {
        throw volumeError(missing.failureClass(), root, FileName(cNombreAlumno), missing.kind());
    }

    QByteArray key;
    StudentRows rows;
    try {
        // Without the school's key the file goes unsealed, as every file went before keys.
        key = TransferKey::School(main);
        rows = readStudent(main, code, step);
    } catch (const DatabaseError& error) {
        throw fromMainDatabase(error, rowsStay());
    }
    // The teacher's export has no row; a student's must (a second export after his rows went
    // would otherwise replace his good file by an empty one).
    if (code >= 1 && rows.counts[0] == 0)
        throw Error(NoCurrentRecord, R::StudentMissing, MsgText(Msg::TransferStudentMissing));
    // His name as his row holds it now: the teacher may have changed it during his session.
    const TransferFileHolder::Student me = himself(rows, code, cNombreAlumno);
    const QString target = QDir(folder).filePath(FileName(me.name));
    if (QFileInfo(target).absolutePath() != folder)
        throw volumeError(FailureClass::Other, folder, target);
    // Two names alike in their first five letters share a file name, and so do namesakes: the
    // other student's file is his only copy, so it goes only when the user says so.
    if (!replaceAnother && QFileInfo::exists(target)) {
        const auto holders = TransferFileHolder::Students(target);
        const bool his = holders
                         && (TransferFileHolder::IsOwn(*holders, me)
                             || (cameFrom && TransferFileHolder::IsExactly(*holders, cameFrom->holder)));
        if (!his)
            throw Error(FileAlreadyExists, R::OtherStudentsFile, lines({notHisFile(target, holders, me.name), rowsStay()}));
    }
    TransferVolume::RemoveLeftovers(folder, LeftoverWorkFileMinutes);

    QString temporary;
    if (const int error = TransferVolume::CreateTemporary(folder, &temporary))
        throw volumeError(error, folder, target);
    struct Cleanup
    {
        QString path;
        ~Cleanup()
        {
            if (!path.isEmpty())
                TransferVolume::RemoveWorkFile(path);
        }
    } cleanup{temporary};

    try {
        if (const int error = TransferVolume::faultFor(TransferVolume::Step::Write, temporary))
            throw volumeError(error, folder, target);
        writeFile(main, temporary, rows, key, step);
        // A temporary file is private to its owner; the transfer file is an ordinary one.
        QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                             | QFileDevice::ReadOther);
        if (const int error = TransferVolume::SyncFile(temporary))
            throw volumeError(error, folder, target);
        checkReadBack(main, temporary, target, rows.counts, !key.isEmpty());
    } catch (const DatabaseError& error) {
        throw volumeError(error, folder, target);
    }
    if (const int error = TransferVolume::Rename(temporary, target))
        throw volumeError(error, folder, target);
    cleanup.path.clear();
    if (const int error = TransferVolume::SyncFolder(folder))
        throw volumeError(error, folder, target);
    if (cameFrom) {
        const TransferFileHolder::HeldFile former = *cameFrom;
        *cameFrom = {folder, fileNameOf(target), me};
        removeFormerFile(folder, target, former);
    }
    advance(step, 5);

    if (removeRows) {
        try {
            removeStudent(main, code, rows.counts);
        } catch (const DatabaseError& error) {
            throw fromMainDatabase(error, rowsStay());
        }
    }
    return target;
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
        if (const auto rejection = refusedRow(sources)) {
            const QStringList at = whereAndWhy(*rejection);
            throw Error(NotATransferFile, R::BadRow,
                        lines({MsgText(Msg::TransferBadRow, name, at[0], at[1], at[2], at[3]), nothingImported()}));
        }
        // Checked against the very row that comes in.
        if (admits && !admits(sources[0].Fields(QStringLiteral("Clave")).toString()))
            throw Error(NotValidPassword, R::WrongPassword,
                        lines({MsgText(Msg::TransferWrongPassword, name), nothingImported()}));

        Import result;
        result.holder = {sources[0].Fields(QStringLiteral("Nombre")).toString(), sources[0].Fields(QStringLiteral("CODIGO")).Value(),
                         sources[0].Fields(QStringLiteral("Clave")).toString(),
                         sources[0].Fields(QStringLiteral("Fecha_Alta")).toString()};
        QString fileCode;
        result.seal = checkSeal(main, transfer, &fileCode);
        result.verified = result.seal == Seal::Verified;
        // Where neither side has a school key, files travel unsealed.
        const bool takenAsItIs = result.seal == Seal::Unsealed && TransferKey::School(main).isEmpty();
        if (!result.verified && !takenAsItIs) {
            const Error refusal = sealError(result.seal, file, fileCode, main);
            if (!acceptUnverified || !acceptUnverified(refusal))
                throw refusal;
        }

        QList<QList<Column>> mainColumns;
        for (const QString& table : Tables)
            mainColumns << columnsOf(main, table);

        Transaction transaction(main);
        for (int t = 0; t < Tables.size(); ++t) {
            Recordset& rs = sources[t];
            const QStringList names = rs.FieldNames();
            for (; !rs.Eof(); rs.MoveNext()) {
                QStringList columns;
                QVariantList values;
                for (int i = 0; i < names.size(); ++i) {
                    const QString column = mainColumn(mainColumns[t], names[i]);
                    if (column.isEmpty() || column.compare(QLatin1String("CODIGO"), Qt::CaseInsensitive) == 0
                        || (t > 0 && column.compare(QLatin1String("ALUMNO"), Qt::CaseInsensitive) == 0))
                        continue;
                    const QVariant value = rs.Fields(i).Value();
                    if (value.isNull())
                        continue; // the column's own default
                    columns << column;
                    values << value;
                }
                if (t > 0) {
                    columns << mainColumn(mainColumns[t], QStringLiteral("Alumno"));
                    values << result.code;
                }
                insertRow(main, Tables[t], columns, values);
                if (t == 0) {
                    Recordset id = main.ObrirRecordset(QStringLiteral("SELECT last_insert_rowid() AS CODIGO"));
                    result.code = id.Fields(QStringLiteral("CODIGO")).toInt();
                }
            }
            advance(step);
        }
        transaction.Commit();
        transfer.TancarBD();
        advance(step, 4);
        return result;
    } catch (const DatabaseError& error) {
        throw fromMainDatabase(error, nothingImported());
    }
}

} // namespace StudentTransfer
