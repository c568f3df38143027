#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// Whose data a transfer file on a volume holds, read through the gate (StudentTransfer::
// CheckedFile) so that the file itself is never written, even when it is another program's,
// and nothing of a file that is not a whole transfer file of the program is read. The export
// asks it before it replaces a file of the student's name; the key-diskette login and the File
// menu's import, to show the students of a volume by name.
namespace TransferFileHolder {

// A student as his row tells him apart: what travels with him from workstation to workstation
// (his name, his password hash, unique to him by its own salt, his registration date, and the
// mark of who he is, StudentMark, in the files that carry one) and his code, which only one
// database keeps.
struct Student
{
    QString name;
    QVariant code;
    QString passwordRecord;
    QString registered;
    QString mark; // empty: a file of an earlier release, or a student not marked yet
};

// A student's file on a volume (its mount root and its name there) and the student it held when
// it was read or written: what a key-diskette session keeps of the file its student came from.
struct HeldFile
{
    QString root;
    QString name;
    Student holder;
};

// The students the file holds (its ALUMNOS rows, in file order); nothing when it cannot be read
// as a transfer file of this program (not one, damaged, too large, unreadable).
std::optional<QList<Student>> Students(const QString& file);

// Their names, in file order.
QStringList Names(const QList<Student>& students);

// Whether those students are exactly this one: for the teacher's file (code below 1) no
// student. Otherwise one student who is him: where both carry a mark, his mark, whatever else
// changed (a new name, password or class); else one student of his name (case and blanks around
// it ignored) with his password hash (the same student on another workstation, where his code
// is another), or, his password changed since, his code and registration date (the same row of
// this database). Never by name alone: two students of one name are two students.
bool IsOwn(const QList<Student>& students, const Student& me);

// Whether those students are exactly the one a file held (`holder`): where both carry a mark,
// one student of that mark; else one student of that name, code, password hash and registration
// date, the hash being there (its salt is his alone). The file a key-diskette session's student
// came from is his by this whatever changed in his record since; another student's file, a
// namesake's included, never is.
bool IsExactly(const QList<Student>& students, const Student& holder);

// Whether a file's student whose mark nobody vouches for (an unsealed file, or one whose seal
// does not verify) is the student of a record that bears that mark: the same registration date,
// and the same name (case and blanks around it ignored) or the same password hash. So a rename,
// or a password change, made on one side still finds him; a file with only his mark copied in
// does not.
bool IsHisRecord(const Student& inFile, const Student& record);

// Whether one of those students bears that name (case and blanks around it ignored).
bool HasName(const QList<Student>& students, const QString& name);

} // namespace TransferFileHolder
