#include "administration/TransferFileHolder.h"

#include "administration/StudentTransfer.h"
#include "core/DatabaseErrorMessage.h"
#include "core/FailureClass.h"
#include "db/Cliente.h"
#include "db/OutsideFile.h"

#include <QFileInfo>

namespace TransferFileHolder {

std::optional<QStringList> Students(const QString& file)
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
        QStringList names;
        for (Recordset rs = transfer.ObrirRecordset(QStringLiteral("SELECT Nombre FROM ALUMNOS ORDER BY rowid"));
             !rs.Eof(); rs.MoveNext())
            names << rs.Fields(0).toString();
        transfer.TancarBD();
        return names;
    } catch (const StudentTransfer::Error& error) {
        LogFailureDetail(file, error.Description());
        return std::nullopt;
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
