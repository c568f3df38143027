#include "administration/TransferFileHolder.h"

#include "administration/StudentTransfer.h"
#include "core/DatabaseErrorMessage.h"
#include "core/FailureClass.h"
#include "db/Cliente.h"
#include "db/OutsideFile.h"

#include <QFileInfo>

namespace TransferFileHolder {

std::optional<QList<Student>> Students(const QString& file)
{
    const QFileInfo info(file);
    if (!info.isFile() || info.isSymLink() || info.size() > StudentTransfer::MaxFileBytes)
        return std::nullopt;
    try {
        // Through the gate like every file of a volume: bounded in size and work, checked whole
        // before a name is read.
        const std::unique_ptr<OutsideFile::CheckedCopy> copy = StudentTransfer::CheckedFile(file);
        Cliente transfer;
        transfer.OpenOutsideCopy(*copy);
        QList<Student> students;
        for (Recordset rs = transfer.ObrirRecordset(
                 QStringLiteral("SELECT Nombre, CODIGO, Clave, Fecha_Alta FROM ALUMNOS ORDER BY rowid"));
             !rs.Eof(); rs.MoveNext())
            students.append({rs.Fields(0).toString(), rs.Fields(1).Value(), rs.Fields(2).toString(), rs.Fields(3).toString()});
        transfer.TancarBD();
        return students;
    } catch (const StudentTransfer::Error& error) {
        LogFailureDetail(file, error.Description());
        return std::nullopt;
    } catch (const DatabaseError& error) {
        LogDatabaseError(error);
        return std::nullopt;
    }
}

QStringList Names(const QList<Student>& students)
{
    QStringList names;
    for (const Student& student : students)
        names << student.name;
    return names;
}

bool IsOwn(const QList<Student>& students, const Student& me)
{
    bool numbered = false;
    const qint64 code = me.code.toLongLong(&numbered);
    if (!numbered || code < 1)
        return students.isEmpty();
    if (students.size() != 1)
        return false;
    const Student& inFile = students.first();
    if (inFile.name.trimmed().compare(me.name.trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    if (!me.passwordRecord.isEmpty() && inFile.passwordRecord == me.passwordRecord)
        return true;
    bool sameCode = false;
    return inFile.code.toLongLong(&sameCode) == code && sameCode && !me.registered.trimmed().isEmpty()
           && inFile.registered.trimmed() == me.registered.trimmed();
}

} // namespace TransferFileHolder
