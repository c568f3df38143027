#pragma once

#include "core/LanguageLocale.h"
#include "core/ValueRules.h"
#include "db/Recordset.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include <array>
#include <optional>

class Cliente;

// The rules of one ALUMNOS row as the student records screen shows, defaults, converts and
// stores it. No widget here: the screen copies a StudentFields into its controls and back.
namespace StudentRecord {

// Columns of the nine access flags (check boxes 1 to 9, true = the student may NOT open it),
// the four coefficient and the four penalty limits (fields 1 to 4, one per course type).
extern const std::array<const char*, 9> AccessColumns;
extern const std::array<const char*, 9> AccessCaptions;
extern const std::array<const char*, 4> CoefficientColumns;
extern const std::array<const char*, 4> PenaltyColumns;
extern const std::array<const char*, 4> CoefficientLabels;
extern const std::array<const char*, 4> PenaltyLabels;
// Entries of the automatic access list; the position is what is stored.
extern const std::array<const char*, 3> AutomaticAccessEntries;

// What the screen shows of a row (texts as the fields hold them). The stored password is
// never shown: `clave` is the new password typed, empty meaning "unchanged".
struct StudentFields
{
    QString codigo;
    QString nombre;
    QString direccion;
    QString codpost;
    QString poblacion;
    QString telefono;
    QString fechaAlta;
    QString ejercicio;
    QString clave;
    int curso = 0;
    int leccion = 0;
    int clase = 0;
    std::array<bool, 9> acceso{};
    std::array<QString, 4> coeficiente;
    std::array<QString, 4> penaliza;
    int accAutomat = 0;
};

// Any code below 1 is the teacher (the login teacher -1, the first-run teacher 0); a student
// who logged in with the teacher's password has the rights too. One rule for new and edited
// records.
bool TeacherRights(int userCode, bool teacherPasswordFlag);

// The fields of the current row (Null gives the empty text, 0, unticked, "00,00").
StudentFields Show(const Recordset& alumnos, const QLocale& locale = programLocale());

// The fields of a new student: code "0", exercise "0", limits "0", everything else empty;
// course 1, lesson 1 and class 1 are proposed (the lists select them when they exist).
// `accAutomat` is the entry shown when the record was started.
StudentFields NewRecord(int accAutomat);

// A text column's stored form: a single blank for an empty or blank entry.
QString BlankIfEmpty(const QString& text);

// Writes the fields into the row being added (`adding`) or edited. The registration date is
// set only when adding; a typed password is stored as its hash, with the moment it was set
// (PasswordSet, where the table has it), and an empty one keeps the
// stored password when editing (a new student gets the hash of the empty password, so he
// logs in with an empty box). Fields the user may not change are locked by the screen, so
// they carry the values shown.
void Write(Recordset& alumnos, const StudentFields& fields, bool adding,
           const QDate& today = QDate::currentDate(), const QLocale& locale = programLocale());

// The first of the values Write would store that the value rules refuse (what no student's
// transfer file may hold, so no workstation could take his data back: an exercise above 32767),
// in the order of the screen's fields; nothing when every one may be stored. The password is
// not among them: what is stored of it is the program's own hash.
std::optional<ValueRules::Rejection> Refusal(const StudentFields& fields, const QLocale& locale = programLocale());

// True when the save may go on: the name holds a non-blank text.
bool NameIsValid(const QString& name);

// True when the typed password is the teacher's (one hash check against CONFIG Clave).
bool IsTeacherPassword(Cliente& cliente, const QString& typed);

// Deletes the student's rows in the other tables (results, letter errors, saved texts,
// control-test lines, messages sent and received, administrative-test results) and his mark
// (StudentMark); his attendance rows stay. A code text that is not a number above 0 removes nothing. Run it
// inside the Transaction that deletes the ALUMNOS row. Returns the number of rows deleted.
int RemoveDependentRows(Cliente& cliente, const QString& codeText);

} // namespace StudentRecord
