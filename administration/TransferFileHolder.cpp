#include "administration/TransferFileHolder.h"

#include "administration/StudentTransfer.h"
#include "core/DatabaseErrorMessage.h"
#include "db/Cliente.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace TransferFileHolder {

std::optional<QStringList> Students(const QString& file)
{
    const QFileInfo info(file);
    if (!info.isFile() || info.isSymLink() || info.size() > StudentTransfer::MaxFileBytes)
        return std::nullopt;
    QTemporaryDir work;
    const QString copy = work.filePath(QStringLiteral("holder.mdb"));
    if (!work.isValid() || !QFile::copy(file, copy) || QFileInfo(copy).size() > StudentTransfer::MaxFileBytes)
        return std::nullopt;
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (Cliente::CheckDatabaseFile(copy, nullptr, QStringLiteral("ALUMNOS")) != 0)
        return std::nullopt;
    try {
        Cliente transfer;
        transfer.ObrirBD(copy, QStringLiteral("ALUMNOS"));
        QStringList names;
        for (Recordset rs = transfer.ObrirRecordset(QStringLiteral("SELECT Nombre FROM ALUMNOS ORDER BY rowid"));
             !rs.Eof(); rs.MoveNext())
            names << rs.Fields(0).toString();
        transfer.TancarBD();
        return names;
    } catch (const DatabaseError& error) {
        LogDatabaseError(error);
        return std::nullopt;
    }
}

bool IsOwn(const QStringList& students, int code, const QString& cNombreAlumno)
{
    if (code < 1)
        return students.isEmpty();
    return students.size() == 1 && students.first().trimmed().compare(cNombreAlumno.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace TransferFileHolder
