#include "administration/LoginRules.h"

#include "administration/Passwords.h"
#include "db/Cliente.h"

namespace LoginRules {

Check CheckPassword(int code, const QString& typed, const QString& studentHash,
                    const QString& teacherHash)
{
    Check result;
    result.teacherPassword = Passwords::Verify(typed, teacherHash);
    if (code == TeacherEntry) {
        result.accepted = result.teacherPassword;
        result.teacherPassword = false;
        return result;
    }
    result.accepted = result.teacherPassword || Passwords::Verify(typed, studentHash);
    return result;
}

QString AttendanceDay(const QDate& day)
{
    return day.toString(QStringLiteral("dd/MM/yy"));
}

bool RecordAttendance(Cliente& cliente, int code, const QDate& day)
{
    const QString text = AttendanceDay(day);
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
