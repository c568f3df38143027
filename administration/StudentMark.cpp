/*
 * Gives students a random mark and keeps with it the records that tell whose a transfer file is.
 * MARCA_ALUMNO holds the code, the mark and the latest record; MARCA_REGISTRO gathers the records
 * seen with each mark. Ensure looks a mark up with Of and, finding none, calls New and Give, which
 * goes on through KeepRecord to Remember. Apart from Give, the functions using these two tables
 * first check that they exist, and otherwise answer empty or do nothing. MARCA_REGISTRO knows no
 * student codes, so deleting by student goes through MARCA_ALUMNO and must remove the records
 * before the marks.
 */
#include "administration/StudentMark.h"

#include "db/Cliente.h"
#include "db/Transaction.h"

#include <QRegularExpression>

#include <sodium.h>

#include <stdexcept>

namespace StudentMark {

namespace {

const QString Table = QStringLiteral("MARCA_ALUMNO");

// Whether the database keeps a record beside each mark (a server schema of an earlier release
// lacks those columns until its owner opens it).
bool recordsKept(Cliente& cliente)
{
    if (!Kept(cliente))
        return false;
    // Fecha_Alta stands for all three record columns: finding it is taken to mean that Nombre and
    // Clave are there too.
    for (const TableColumn& column : cliente.ColumnsOf(Table))
        if (column.name.compare(QLatin1String("Fecha_Alta"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

const QString Records = QStringLiteral("MARCA_REGISTRO");

// Whether the database keeps the records each mark has gone with.
bool historyKept(Cliente& cliente)
{
    return cliente.TableNames().contains(Records, Qt::CaseInsensitive);
}

// A value of a kept record: never Null (an empty text for a value his record lacks).
QString text(const QString& value)
{
    // A null QString would be bound as SQL Null, which RecordOf reads as no record and which no
    // "=" in Remember's duplicate test would match.
    return value.isNull() ? QStringLiteral("") : value;
}

// His record as his row holds it now.
std::optional<Record> rowOf(Cliente& cliente, int code)
{
    Recordset rs = cliente.ObrirRecordset(QStringLiteral("SELECT Nombre, Clave, Fecha_Alta FROM ALUMNOS WHERE CODIGO=?"), {code});
    if (rs.Eof())
        return std::nullopt;
    return Record{rs.Fields(0).toString(), rs.Fields(1).toString(), rs.Fields(2).toString()};
}

} // namespace

QString New()
{
    // sodium_init answers 1 when the library is already initialised, so only a negative result is
    // a failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    // The length is passed explicitly because a random byte may be zero, which would otherwise end
    // the text early. Each byte gives two digits, 00 and 0f becoming "000f", so 16 bytes give 32.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex());
}

bool IsWellFormed(const QString& mark)
{
    // Lowercase only, as toHex writes them: the same mark in capitals is ill-formed here.
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}$"));
    return form.match(mark).hasMatch();
}

bool Kept(Cliente& cliente)
{
    return cliente.TableNames().contains(Table, Qt::CaseInsensitive);
}

QString Of(Cliente& cliente, int code)
{
    if (code < 1 || !Kept(cliente))
        return QString();
    Recordset rs = cliente.ObrirRecordset(QStringLiteral("SELECT Marca FROM MARCA_ALUMNO WHERE Alumno=?"), {code});
    return rs.Eof() ? QString() : rs.Fields(0).toString();
}

std::optional<int> StudentOf(Cliente& cliente, const QString& mark)
{
    // The form is tested before the database is asked, so an empty or damaged mark from a file
    // costs no query and finds nobody.
    if (!IsWellFormed(mark) || !Kept(cliente))
        return std::nullopt;
    Recordset rs = cliente.ObrirRecordset(QStringLiteral("SELECT Alumno FROM MARCA_ALUMNO WHERE Marca=?"), {mark});
    if (rs.Eof())
        return std::nullopt;
    return rs.Fields(0).toInt();
}

void Give(Cliente& cliente, int code, const QString& mark)
{
    // Unlike its neighbours it does not ask Kept first: the caller must know that the table is
    // there, as Ensure does. The row has to exist before KeepRecord, which updates it and reads
    // the mark back from it.
    cliente.Execute(QStringLiteral("INSERT INTO MARCA_ALUMNO (Alumno, Marca) VALUES (?, ?)"), {code, mark});
    KeepRecord(cliente, code);
}

void KeepRecord(Cliente& cliente, int code)
{
    if (!Kept(cliente))
        return;
    if (const std::optional<Record> now = rowOf(cliente, code))
        KeepRecord(cliente, code, *now);
}

void KeepRecord(Cliente& cliente, int code, const Record& written)
{
    if (!Kept(cliente))
        return;
    // Never Null once kept (an empty text for a value his record lacks): Null is a mark kept
    // before records were.
    if (recordsKept(cliente))
        cliente.Execute(QStringLiteral("UPDATE MARCA_ALUMNO SET Nombre=?, Clave=?, Fecha_Alta=? WHERE Alumno=?"),
                        {text(written.name), text(written.passwordRecord), text(written.registered), code});
    // Without a mark the UPDATE above touches no row and Of answers empty, which Remember turns
    // away as ill-formed, so no separate test is needed. This also runs where MARCA_ALUMNO lacks
    // the record columns, since the history is a table of its own.
    Remember(cliente, Of(cliente, code), written);
}

void Remember(Cliente& cliente, const QString& mark, const Record& record)
{
    if (!IsWellFormed(mark) || !historyKept(cliente))
        return;
    try {
        // A savepoint of the caller's transaction: the same record kept by another workstation
        // at the same moment leaves it whole.
        Transaction kept(cliente);
        // The first four values are the row to insert, the last four the same row to look for.
        // Both go through text(), so a missing value is compared as an empty text and a repeated
        // record is found.
        cliente.Execute(QStringLiteral("INSERT INTO MARCA_REGISTRO (Marca, Nombre, Clave, Fecha_Alta) SELECT ?, ?, ?, ? "
                                       "WHERE NOT EXISTS (SELECT 1 FROM MARCA_REGISTRO WHERE Marca=? AND Nombre=? "
                                       "AND Clave=? AND Fecha_Alta=?)"),
                        {mark, text(record.name), text(record.passwordRecord), text(record.registered), mark,
                         text(record.name), text(record.passwordRecord), text(record.registered)});
        kept.Commit();
    } catch (const DatabaseError& error) {
        // Kept already.
        if (error.Number() != DatabaseError::DuplicateKey)
            throw;
    }
}

QList<Record> RecordsOf(Cliente& cliente, int code)
{
    QList<Record> records;
    // The record beside the mark comes first. KeepRecord also puts it in the history, so the same
    // record can appear twice in the list: test for membership, don't count.
    if (const std::optional<Record> kept = RecordOf(cliente, code))
        records << *kept;
    const QString mark = Of(cliente, code);
    if (!mark.isEmpty())
        records << RecordsOfMark(cliente, mark);
    return records;
}

QList<Record> RecordsOfMark(Cliente& cliente, const QString& mark)
{
    QList<Record> records;
    if (!IsWellFormed(mark) || !historyKept(cliente))
        return records;
    for (Recordset rs = cliente.ObrirRecordset(QStringLiteral("SELECT Nombre, Clave, Fecha_Alta FROM MARCA_REGISTRO "
                                                              "WHERE Marca=?"),
                                               {mark});
         !rs.Eof(); rs.MoveNext())
        records << Record{rs.Fields(0).toString(), rs.Fields(1).toString(), rs.Fields(2).toString()};
    return records;
}

std::optional<Record> RecordOf(Cliente& cliente, int code)
{
    if (code < 1 || !recordsKept(cliente))
        return std::nullopt;
    Recordset rs = cliente.ObrirRecordset(QStringLiteral("SELECT Nombre, Clave, Fecha_Alta FROM MARCA_ALUMNO WHERE Alumno=?"),
                                          {code});
    // One Null among the three is enough to mean that no record was kept; empty texts do count as
    // a record.
    if (rs.Eof() || rs.Fields(0).Value().isNull() || rs.Fields(1).Value().isNull() || rs.Fields(2).Value().isNull())
        return std::nullopt;
    return Record{rs.Fields(0).toString(), rs.Fields(1).toString(), rs.Fields(2).toString()};
}

QString Ensure(Cliente& cliente, int code)
{
    if (code < 1 || !Kept(cliente))
        return QString();
    // An existing mark is returned untouched, so calling this again for the same student gives the
    // same answer.
    QString mark = Of(cliente, code);
    if (!mark.isEmpty())
        return mark;
    try {
        Give(cliente, code, New());
    } catch (const DatabaseError& error) {
        // Another workstation marked him first: his mark is the one it made.
        if (error.Number() != DatabaseError::DuplicateKey)
            throw;
    }
    // Read back rather than taken from New, because after a duplicate key the mark that holds is
    // the one already stored. If there is still none, the duplicate was not this student's row,
    // and the call fails instead of returning an empty mark.
    mark = Of(cliente, code);
    if (mark.isEmpty())
        throw DatabaseError(DatabaseError::EngineError, QStringLiteral("The student's mark could not be kept."));
    return mark;
}

void Forget(Cliente& cliente, int code)
{
    if (!Kept(cliente))
        return;
    // The subquery finds the mark through the student's MARCA_ALUMNO row, so this must run before
    // that row is deleted below.
    if (historyKept(cliente))
        cliente.Execute(QStringLiteral("DELETE FROM MARCA_REGISTRO WHERE Marca IN (SELECT Marca FROM MARCA_ALUMNO WHERE Alumno=?)"),
                        {code});
    cliente.Execute(QStringLiteral("DELETE FROM MARCA_ALUMNO WHERE Alumno=?"), {code});
}

void ForgetRecordsWithoutMark(Cliente& cliente)
{
    // Call it after the marks have been removed: it keeps the records of marks still present in
    // MARCA_ALUMNO at that moment.
    if (Kept(cliente) && historyKept(cliente))
        cliente.Execute(QStringLiteral("DELETE FROM MARCA_REGISTRO WHERE Marca NOT IN (SELECT Marca FROM MARCA_ALUMNO)"));
}

void ForgetStudentsHere(Cliente& cliente)
{
    // Must run while the ALUMNOS rows are still there, since they choose which marks go. With
    // students 1 and 2 in ALUMNOS and marks for 1, 2 and 3, the mark of 3 and its records stay.
    if (!Kept(cliente))
        return;
    if (historyKept(cliente))
        cliente.Execute(QStringLiteral("DELETE FROM MARCA_REGISTRO WHERE Marca IN (SELECT Marca FROM MARCA_ALUMNO "
                                       "WHERE Alumno IN (SELECT CODIGO FROM ALUMNOS))"));
    cliente.Execute(QStringLiteral("DELETE FROM MARCA_ALUMNO WHERE Alumno IN (SELECT CODIGO FROM ALUMNOS)"));
}

} // namespace StudentMark
