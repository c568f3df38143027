#pragma once

#include <QDate>
#include <QString>

class Cliente;

// The rules of a login, apart from the login screen.
namespace LoginRules {

// The code of the teacher entry of the student list.
inline constexpr int TeacherEntry = -1;

struct Check
{
    bool accepted = false;
    // The typed text is the teacher's password (a student who typed it gets teacher rights).
    bool teacherPassword = false;
};

// Teacher entry: the typed text must be the teacher's password. Student entry: his own
// password or the teacher's; `teacherPassword` is set exactly when it is the teacher's (also
// when it is his own as well). Stored values are hashes; a Null or empty stored value matches
// nothing.
Check CheckPassword(int code, const QString& typed, const QString& studentHash,
                    const QString& teacherHash);

// Whether the school has a teacher password of its own: a stored hash (`teacherHash`, CONFIG
// Clave) that the password proposed on a first run (`shipped`, known to anyone) does not open.
// Without one, a database without students lets the teacher in unasked.
bool OwnTeacherPassword(const QString& teacherHash, const QString& shipped);

// After an accepted login: when the hash that matched was made with older limits, stores a new
// hash of the typed password in its place (CONFIG for the teacher's, the ALUMNOS row of `code`
// for the student's). A failure to write (a busy database) is left for the next login. True
// when a hash was replaced.
bool UpgradeHash(Cliente& cliente, int code, const QString& typed, const Check& check,
                 const QString& studentHash, const QString& teacherHash);

// The attendance day as stored: "dd/mm/yy".
QString AttendanceDay(const QDate& day);

// Writes the student's attendance row of the day unless it is there already. True when a row
// was added.
bool RecordAttendance(Cliente& cliente, int code, const QDate& day = QDate::currentDate());

// The main window's user label after a login: " " + the name upper-cased and trimmed, then
// " (PROFESOR)" (in the current language) for a student with teacher rights.
QString UserLabel(const QString& name, bool teacherPassword, const QString& teacherWord);

} // namespace LoginRules
