#include "administration/StudentMark.h"

#include "db/Cliente.h"

#include <QRegularExpression>

#include <sodium.h>

#include <stdexcept>

namespace StudentMark {

namespace {

const QString Table = QStringLiteral("MARCA_ALUMNO");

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
    return cliente.Taules().contains(Table, Qt::CaseInsensitive);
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
