#include "administration/StudentMark.h"

#include "db/Cliente.h"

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
    for (const TableColumn& column : cliente.ColumnsOf(Table))
        if (column.name.compare(QLatin1String("Fecha_Alta"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QString New()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex());
}

bool IsWellFormed(const QString& mark)
{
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
    if (!IsWellFormed(mark) || !Kept(cliente))
        return std::nullopt;
    Recordset rs = cliente.ObrirRecordset(QStringLiteral("SELECT Alumno FROM MARCA_ALUMNO WHERE Marca=?"), {mark});
    if (rs.Eof())
        return std::nullopt;
    return rs.Fields(0).toInt();
}

void Give(Cliente& cliente, int code, const QString& mark)
{
    cliente.Execute(QStringLiteral("INSERT INTO MARCA_ALUMNO (Alumno, Marca) VALUES (?, ?)"), {code, mark});
    KeepRecord(cliente, code);
}

void KeepRecord(Cliente& cliente, int code)
{
    if (!recordsKept(cliente))
        return;
    // Never Null once kept (an empty text for a value his record lacks): Null is a mark kept
    // before records were.
    cliente.Execute(QStringLiteral("UPDATE MARCA_ALUMNO SET "
                                   "Nombre=(SELECT COALESCE(a.Nombre, '') FROM ALUMNOS a WHERE a.CODIGO=?), "
                                   "Clave=(SELECT COALESCE(a.Clave, '') FROM ALUMNOS a WHERE a.CODIGO=?), "
                                   "Fecha_Alta=(SELECT COALESCE(a.Fecha_Alta, '') FROM ALUMNOS a WHERE a.CODIGO=?) "
                                   "WHERE Alumno=? AND EXISTS (SELECT 1 FROM ALUMNOS a WHERE a.CODIGO=?)"),
                    {code, code, code, code, code});
}

std::optional<Record> RecordOf(Cliente& cliente, int code)
{
    if (code < 1 || !recordsKept(cliente))
        return std::nullopt;
    Recordset rs = cliente.ObrirRecordset(QStringLiteral("SELECT Nombre, Clave, Fecha_Alta FROM MARCA_ALUMNO WHERE Alumno=?"),
                                          {code});
    if (rs.Eof() || rs.Fields(0).Value().isNull() || rs.Fields(1).Value().isNull() || rs.Fields(2).Value().isNull())
        return std::nullopt;
    return Record{rs.Fields(0).toString(), rs.Fields(1).toString(), rs.Fields(2).toString()};
}

QString Ensure(Cliente& cliente, int code)
{
    if (code < 1 || !Kept(cliente))
        return QString();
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
    mark = Of(cliente, code);
    if (mark.isEmpty())
        throw DatabaseError(DatabaseError::EngineError, QStringLiteral("The student's mark could not be kept."));
    return mark;
}

void Forget(Cliente& cliente, int code)
{
    if (Kept(cliente))
        cliente.Execute(QStringLiteral("DELETE FROM MARCA_ALUMNO WHERE Alumno=?"), {code});
}

void ForgetStudentsHere(Cliente& cliente)
{
    if (Kept(cliente))
        cliente.Execute(QStringLiteral("DELETE FROM MARCA_ALUMNO WHERE Alumno IN (SELECT CODIGO FROM ALUMNOS)"));
}

} // namespace StudentMark
