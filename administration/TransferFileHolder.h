#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Whose data a transfer file on a volume holds, read through the gate (StudentTransfer::
// CheckedFile) so that the file itself is never written, even when it is another program's, and
// nothing of a file that is not a whole transfer file of the program is read. The export asks it before it replaces a
// file of the student's name; the key-diskette login, to show the students of a volume by name.
namespace TransferFileHolder {

// The names of the students the file holds (its ALUMNOS rows, in file order); nothing when it
// cannot be read as a transfer file of this program (not one, defined otherwise, damaged, too
// large, unreadable).
std::optional<QStringList> Students(const QString& file);

// Whether those students are exactly this user: his own name alone (case and blanks around it
// ignored), or no student for the teacher's file (code below 1).
bool IsOwn(const QStringList& students, int code, const QString& cNombreAlumno);

} // namespace TransferFileHolder
