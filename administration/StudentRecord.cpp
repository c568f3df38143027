/*
 * Carries a student's record between an ALUMNOS row and the fields of a screen, and holds the
 * rules for its values. Show fills StudentFields from a row and NewRecord gives the starting
 * values of a new one; Write puts the fields back. Refusal and Write both take their values from
 * typedValues, so what is judged is what would be stored. Write does not call Refusal or
 * NameIsValid itself, so callers ask them first. RemoveDependentRows clears a student's rows in
 * other tables, but not his ALUMNOS row.
 */
#include "administration/StudentRecord.h"

#include "administration/LimitForm.h"
#include "administration/Passwords.h"
#include "administration/StudentMark.h"
#include "db/Cliente.h"

#include <QDateTime>

namespace StudentRecord {

// Position i here is also position i of AccessCaptions and of StudentFields::acceso, so the three
// must keep the same order: reordering one alone would show or store a permission under another
// exercise type.
const std::array<const char*, 9> AccessColumns = {
    "Acc_Apren", "Acc_Alfa", "Acc_Velo", "Acc_Dicta", "Acc_Editor",
    "Acc_Control", "Acc_Alba", "Acc_Base", "Acc_Numer"};
const std::array<const char*, 9> AccessCaptions = {
    "Aprendizaje", "Alfanumérico", "Velocidad", "Dictados", "Editor de textos",
    "Pruebas de control", "Albaranes de venta", "Base de datos", "Pruebas numéricas"};
// Shares its order with PenaltyColumns, both label arrays and the coeficiente and penaliza fields.
// The loops below run to a literal 4, so a fifth entry would need them changed too.
const std::array<const char*, 4> CoefficientColumns = {"err_apren", "err_alfa", "err_velo",
                                                       "err_dicta"};
const std::array<const char*, 4> PenaltyColumns = {"pen_apren", "pen_alfa", "pen_velo",
                                                   "pen_dicta"};
const std::array<const char*, 4> CoefficientLabels = {
    "% Coef. Error Aprendizaje:", "% Coef. Error Alfanumérico:", "% Coef. Error Velocidad:",
    "% Coef. Error Dictados:"};
const std::array<const char*, 4> PenaltyLabels = {
    "Penalización Aprendizaje:", "Penalización Alfanumérico:", "Penalización Velocidad:",
    "Penalización Dictados:"};
// Three entries, matching the values 0 to 2 that Show lets through for acc_Automat.
const std::array<const char*, 3> AutomaticAccessEntries = {"CONFIGURACIÓN CENTRO", "DESACTIVADO",
                                                           "ACTIVADO"};

namespace {

QString text(const Recordset& rs, const char* column)
{
    return rs.Fields(QLatin1String(column)).toString();
}

// Tables holding a student's rows, with the column that names him; deleted with him.
struct DependentTable
{
    const char* table;
    const char* column;
};

// INTRANET is listed twice so that messages the student sent and messages he received both go. One
// he sent to himself is deleted, and counted, by the first of the two.
const DependentTable dependentTables[] = {
    {"EJER_ALUM", "ALUMNO"}, {"EJER_LETRAS", "ALUMNO"}, {"EDITORTEXTE", "ALUMNO"},
    {"PCONTROL", "ALUMNO"},  {"INTRANET", "EMISOR"},    {"INTRANET", "RECEPTOR"},
    {"ALUM_ALB", "ALUMNO"},  {"ALUM_BD", "ALUMNO"},     {"ALUM_PNUMER", "ALUMNO"},
};

// The exercise typed: its number, however many digits (the rules judge it), or the text itself
// when it reads as none; an empty box stores 0.
QVariant exerciseValue(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return 0;
    bool number = false;
    const qlonglong value = text.toLongLong(&number);
    // " 12 " gives the number 12, while "12a" is passed on as text, so that Refusal can judge what
    // was typed instead of a silent 0.
    return number ? QVariant(value) : QVariant(text);
}

// What Write stores from the fields typed and chosen, column by column in the order of the
// screen's fields (the password and the registration date apart).
QList<std::pair<QString, QVariant>> typedValues(const StudentFields& f, const QLocale& locale)
{
    // A column added here is both checked by Refusal and stored by Write. The name goes in as
    // typed, without BlankIfEmpty, so an empty one is for NameIsValid to catch.
    QList<std::pair<QString, QVariant>> values = {
        {QStringLiteral("Nombre"), f.nombre},
        {QStringLiteral("Direccion"), BlankIfEmpty(f.direccion)},
        {QStringLiteral("codpost"), BlankIfEmpty(f.codpost)},
        {QStringLiteral("Poblacion"), BlankIfEmpty(f.poblacion)},
        {QStringLiteral("Telefono"), BlankIfEmpty(f.telefono)},
        {QStringLiteral("Curso"), f.curso},
        {QStringLiteral("Leccion"), f.leccion},
        {QStringLiteral("Ejercicio"), exerciseValue(f.ejercicio)},
        {QStringLiteral("Clase"), f.clase},
    };
    for (size_t i = 0; i < AccessColumns.size(); ++i)
        values.append({QLatin1String(AccessColumns[i]), f.acceso[i] ? 1 : 0});
    // The limits are held as text in the user's locale; LimitForm::Stored makes the database
    // value, the counterpart of LimitForm::Format in Show.
    for (size_t i = 0; i < 4; ++i)
        values.append({QLatin1String(CoefficientColumns[i]), LimitForm::Stored(f.coeficiente[i], locale)});
    for (size_t i = 0; i < 4; ++i)
        values.append({QLatin1String(PenaltyColumns[i]), LimitForm::Stored(f.penaliza[i], locale)});
    values.append({QStringLiteral("acc_Automat"), f.accAutomat});
    return values;
}

} // namespace

bool TeacherRights(int userCode, bool teacherPasswordFlag)
{
    // A code below 1 is no student's (RemoveDependentRows draws the same line), so it has the
    // teacher's rights without the flag.
    return userCode < 1 || teacherPasswordFlag;
}

// The recordset must stand on a row. The password is not read: clave stays unset, so showing a
// record and writing it back with nothing typed there keeps the stored hash.
StudentFields Show(const Recordset& alumnos, const QLocale& locale)
{
    StudentFields f;
    f.curso = alumnos.Fields(QStringLiteral("Curso")).toInt();
    f.leccion = alumnos.Fields(QStringLiteral("Leccion")).toInt();
    f.clase = alumnos.Fields(QStringLiteral("Clase")).toInt();
    f.codigo = text(alumnos, "codigo");
    f.nombre = text(alumnos, "Nombre");
    f.direccion = text(alumnos, "Direccion");
    f.codpost = text(alumnos, "codpost");
    f.poblacion = text(alumnos, "Poblacion");
    f.telefono = text(alumnos, "Telefono");
    f.fechaAlta = text(alumnos, "Fecha_Alta");
    f.ejercicio = QString::number(alumnos.Fields(QStringLiteral("Ejercicio")).toInt());
    for (size_t i = 0; i < AccessColumns.size(); ++i)
        f.acceso[i] = alumnos.Fields(QLatin1String(AccessColumns[i])).toBool();
    for (size_t i = 0; i < 4; ++i) {
        f.coeficiente[i] = LimitForm::Format(
            alumnos.Fields(QLatin1String(CoefficientColumns[i])).toDouble(), locale);
        f.penaliza[i] =
            LimitForm::Format(alumnos.Fields(QLatin1String(PenaltyColumns[i])).toDouble(), locale);
    }
    const int automat = alumnos.Fields(QStringLiteral("acc_Automat")).toInt();
    // Any other stored value, such as 3 or -1, is read as 0, and a later Write then stores that 0.
    f.accAutomat = automat >= 0 && automat <= 2 ? automat : 0;
    return f;
}

StudentFields NewRecord(int accAutomat)
{
    StudentFields f;
    // A placeholder code: 0 belongs to no student, and Write does not store codigo.
    f.codigo = QStringLiteral("0");
    f.ejercicio = QStringLiteral("0");
    f.curso = 1;
    f.leccion = 1;
    f.clase = 1;
    for (size_t i = 0; i < 4; ++i) {
        f.coeficiente[i] = QStringLiteral("0");
        f.penaliza[i] = QStringLiteral("0");
    }
    f.accAutomat = accAutomat;
    return f;
}

QString BlankIfEmpty(const QString& text)
{
    // Text that is only spaces shrinks to a single one, while other text is returned as it is, its
    // outer spaces included.
    return text.trimmed().isEmpty() ? QStringLiteral(" ") : text;
}

void Write(Recordset& alumnos, const StudentFields& f, bool adding, const QDate& today,
           const QLocale& locale)
{
    for (const auto& [column, value] : typedValues(f, locale))
        alumnos.Fields(column) = value;
    // On an existing record a blank password box means no change; a new record gets a hash
    // whatever the box holds. Trimming serves only this test: the text is hashed as typed, so
    // spaces around a password are part of it.
    if (adding || !f.clave.trimmed().isEmpty()) {
        alumnos.Fields(QStringLiteral("Clave")) = Passwords::Hash(f.clave);
        // Of his passwords on two databases of the school, the one set later holds (a server
        // schema of an earlier release keeps no date until its owner opens it).
        if (alumnos.FieldNames().contains(QStringLiteral("PasswordSet"), Qt::CaseInsensitive))
            alumnos.Fields(QStringLiteral("PasswordSet")) = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    }
    // Set once, when the record is created: the date is part of the record StudentMark compares,
    // so rewriting it on an edit would make the student's earlier records differ.
    if (adding)
        alumnos.Fields(QStringLiteral("Fecha_Alta")) = today.toString(Qt::ISODate);
}

// Judges the converted values, not the raw text, and leaves out the password and the dates, which
// typedValues does not carry.
std::optional<ValueRules::Rejection> Refusal(const StudentFields& fields, const QLocale& locale)
{
    QStringList columns;
    QVariantList values;
    for (const auto& [column, value] : typedValues(fields, locale)) {
        columns << column;
        values << value;
    }
    return ValueRules::Check(QStringLiteral("ALUMNOS"), columns, values);
}

bool NameIsValid(const QString& name)
{
    return !name.trimmed().isEmpty();
}

bool IsTeacherPassword(Cliente& cliente, const QString& typed)
{
    Recordset config = cliente.ObrirRecordset(QStringLiteral("SELECT CLAVE FROM CONFIG"));
    // With no CONFIG row there is no teacher password to compare with, so whatever is typed is
    // refused.
    if (config.Eof())
        return false;
    return Passwords::Verify(typed, config.Fields(QStringLiteral("Clave")).toString());
}

int RemoveDependentRows(Cliente& cliente, const QString& codeText)
{
    bool ok = false;
    const int code = codeText.trimmed().toInt(&ok);
    // Text that is no number, or a code below 1, deletes nothing: "0", the code NewRecord gives,
    // ends here.
    if (!ok || code < 1)
        return 0;
    int removed = 0;
    for (const DependentTable& t : dependentTables) {
        // Table and column names come from the table above, never from input.
        const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2=?")
                                .arg(QLatin1String(t.table), QLatin1String(t.column));
        removed += cliente.Execute(sql, {code});
    }
    // The mark and its records go too, but are left out of the returned count, which covers only
    // the tables listed above.
    StudentMark::Forget(cliente, code);
    return removed;
}

} // namespace StudentRecord
