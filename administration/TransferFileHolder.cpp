/*
 * Reads the students out of a transfer file and decides whether they are a given person. Students
 * does the reading; the other functions only compare values already in memory. IsExactly and IsOwn
 * first require a single student, then let the marks decide if both sides have one, and weigh
 * name, password hash, code and date only otherwise. IsHisRecord leaves the marks out altogether.
 */
#include "administration/TransferFileHolder.h"

#include "administration/StudentTransfer.h"
#include "core/DatabaseErrorMessage.h"
#include "core/FailureClass.h"
#include "db/Cliente.h"
#include "db/outside/OutsideFile.h"

#include <QFileInfo>

#include <algorithm>

namespace TransferFileHolder {

std::optional<QList<Student>> Students(const QString& file)
{
    const QFileInfo info(file);
    // Cheap refusals before anything is opened: a link is not followed, and a file of exactly
    // MaxFileBytes still passes.
    if (!info.isFile() || info.isSymLink() || info.size() > StudentTransfer::MaxFileBytes)
        return std::nullopt;
    try {
        // Through the gate like every file of a volume: bounded in size and work, checked whole
        // before a name is read.
        const std::unique_ptr<OutsideFile::CheckedCopy> copy = StudentTransfer::CheckedFile(file);
        // Declared after the copy, so it is destroyed first and the copy outlives the connection
        // reading it.
        Cliente transfer;
        transfer.OpenOutsideCopy(*copy);
        QList<Student> students;
        for (Recordset rs = transfer.ObrirRecordset(
                 QStringLiteral("SELECT Nombre, CODIGO, Clave, Fecha_Alta FROM ALUMNOS ORDER BY rowid"));
             !rs.Eof(); rs.MoveNext())
            students.append({rs.Fields(0).toString(), rs.Fields(1).Value(), rs.Fields(2).toString(), rs.Fields(3).toString()});
        // The mark is the one student's: a file of several students carries none that counts.
        if (students.size() == 1)
            students.first().mark = StudentTransfer::MarkOf(transfer, file);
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

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Where both carry a mark, it alone tells: set when both do, and whether they are one.
std::optional<bool> sameMark(const Student& inFile, const Student& other)
{
    // No value means the marks cannot tell, which callers must keep apart from false, a definite
    // "someone else".
    if (inFile.mark.isEmpty() || other.mark.isEmpty())
        return std::nullopt;
    return inFile.mark == other.mark;
}

} // namespace

bool IsExactly(const QList<Student>& students, const Student& holder)
{
    if (students.size() != 1)
        return false;
    const Student& inFile = students.first();
    if (const auto marked = sameMark(inFile, holder))
        return *marked;
    // Without a hash, name, code and date are not enough here.
    if (holder.passwordRecord.isEmpty())
        return false;
    // toLongLong gives 0 for a value that is no number, so two unreadable codes would compare
    // equal; the flags, tested after both conversions, rule that out.
    bool numbered = false, alsoNumbered = false;
    return inFile.name == holder.name && inFile.passwordRecord == holder.passwordRecord
           && inFile.registered == holder.registered
           && inFile.code.toLongLong(&numbered) == holder.code.toLongLong(&alsoNumbered) && numbered && alsoNumbered;
}

bool IsHisRecord(const Student& inFile, const Student& record)
{
    // Two missing hashes are no agreement, so an empty one never stands in for the name.
    return inFile.registered.trimmed() == record.registered.trimmed()
           && (sameName(inFile.name, record.name)
               || (!inFile.passwordRecord.isEmpty() && inFile.passwordRecord == record.passwordRecord));
}

bool HasName(const QList<Student>& students, const QString& name)
{
    return std::any_of(students.cbegin(), students.cend(),
                       [&](const Student& student) { return sameName(student.name, name); });
}

bool IsOwn(const QList<Student>& students, const Student& me)
{
    bool numbered = false;
    const qint64 code = me.code.toLongLong(&numbered);
    // A code below 1, or none, is settled before any mark is looked at: only a file without
    // students matches.
    if (!numbered || code < 1)
        return students.isEmpty();
    if (students.size() != 1)
        return false;
    const Student& inFile = students.first();
    if (const auto marked = sameMark(inFile, me))
        return *marked;
    if (!sameName(inFile.name, me.name))
        return false;
    if (!me.passwordRecord.isEmpty() && inFile.passwordRecord == me.passwordRecord)
        return true;
    bool sameCode = false;
    // Reached when the hashes differ or there is none. With code 7 here, a namesake's file with
    // code 7 and the same date matches, one with code 12 does not; a blank date never counts.
    return inFile.code.toLongLong(&sameCode) == code && sameCode && !me.registered.trimmed().isEmpty()
           && inFile.registered.trimmed() == me.registered.trimmed();
}

} // namespace TransferFileHolder
