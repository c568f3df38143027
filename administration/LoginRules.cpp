/*
 * Decides what a typed password opens and does the writes that follow a login. CheckPassword
 * compares the typed text with the stored hashes; its Check then goes to UpgradeHash with the same
 * text and hashes, since a new hash can be made only while the typed text is at hand. Attendance
 * and the user label stand apart from that path. Nothing is kept between calls.
 */
#include "administration/LoginRules.h"

#include "administration/Passwords.h"
#include "db/Cliente.h"

namespace LoginRules {

Check CheckPassword(int code, const QString& typed, const QString& studentHash,
                    const QString& teacherHash)
{
    Check result;
    if (code == TeacherEntry) {
        // teacherPassword stays false for the teacher entry, which is why UpgradeHash tests the
        // code as well.
        result.accepted = Passwords::Verify(typed, teacherHash);
        return result;
    }
    // Both are checked: a student whose own password is the teacher's typed the teacher's,
    // and gets the teacher's rights.
    result.teacherPassword = Passwords::Verify(typed, teacherHash);
    result.accepted = result.teacherPassword || Passwords::Verify(typed, studentHash);
    return result;
}

bool OwnTeacherPassword(const QString& teacherHash, const QString& shipped)
{
    if (!Passwords::IsHash(teacherHash))
        return false;
    // With no shipped password to compare, a stored hash alone counts as the school's own.
    return shipped.trimmed().isEmpty() || !Passwords::Verify(shipped, teacherHash);
}

bool UpgradeHash(Cliente& cliente, int code, const QString& typed, const Check& check,
                 const QString& studentHash, const QString& teacherHash)
{
    if (!check.accepted)
        return false;
    // When the typed text matched the teacher's hash, that is the one renewed, even if the
    // student's own matched too.
    const bool teachers = code == TeacherEntry || check.teacherPassword;
    if (!Passwords::NeedsRehash(teachers ? teacherHash : studentHash))
        return false;
    try {
        const QString fresh = Passwords::Hash(typed);
        // Only the row whose hash matched, and only while it still holds that hash.
        if (teachers)
            return cliente.Execute(QStringLiteral("UPDATE CONFIG SET Clave=? WHERE Clave=?"),
                                   {fresh, teacherHash})
                   > 0;
        return cliente.Execute(QStringLiteral("UPDATE ALUMNOS SET Clave=? WHERE CODIGO=? AND Clave=?"),
                               {fresh, code, studentHash})
               > 0;
    } catch (const DatabaseError&) {
        return false;
    } catch (const std::runtime_error&) {
        return false; // hashing failed (out of memory): the old hash still works
    }
}

QString AttendanceDay(const QDate& day)
{
    return day.toString(QStringLiteral("dd/MM/yy"));
}

bool RecordAttendance(Cliente& cliente, int code, const QDate& day)
{
    const QString text = AttendanceDay(day);
    // Days are compared as text: 5 March 2024 is looked for as 05/03/24, and a second login that
    // day counts 1 and adds nothing.
    Recordset count = cliente.ObrirRecordset(
        QStringLiteral("SELECT count(*) AS total FROM Asistencia WHERE Alumno=? AND Fecha=?"),
        {code, text});
    if (count.Fields(QStringLiteral("Total")).toInt() != 0)
        return false;
    cliente.Execute(QStringLiteral("INSERT INTO Asistencia (Alumno, fecha) VALUES (?, ?)"),
                    {code, text});
    return true;
}

QString UserLabel(const QString& name, bool teacherPassword, const QString& teacherWord)
{
    QString label = QStringLiteral(" ") + name.toUpper().trimmed();
    if (teacherPassword)
        label += QStringLiteral(" (") + teacherWord + QStringLiteral(")");
    return label;
}

} // namespace LoginRules
