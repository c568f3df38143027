/*
 * Examines rows from outside one at a time, before they are written, and answers with the first
 * rule a row breaks, or with nothing. The free check looks at the row alone; the class runs it
 * first and then compares the row with what earlier rows left behind: the student's code and the
 * exercises already seen. Rows must therefore pass in file order through one object per file.
 */
#include "administration/ImportedRows.h"

#include "administration/Passwords.h"

namespace ImportedRows {

namespace {

qsizetype indexOf(const QStringList& columns, const char* wanted)
{
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool isTable(const QString& table, const char* name)
{
    return table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<Rejection> Check(const QString& table, const QStringList& columns, const QVariantList& values, qint64 row)
{
    if (auto rejection = ValueRules::Check(table, columns, values, row))
        return rejection;
    // A password hash names its own cost, which checking a password against it would pay.
    for (qsizetype i = 0; i < columns.size() && i < values.size(); ++i) {
        if (ValueRules::RuleOf(table, columns[i]) != ValueRules::Rule::Password || values[i].isNull())
            continue;
        const QString text = values[i].toString();
        // Text that is not a hash is no matter for this test; it turns down only a hash beyond the
        // limits.
        if (Passwords::IsHash(text) && !Passwords::WithinLimits(text))
            return Rejection{table, row, columns[i], Problem::PasswordCost};
    }
    return std::nullopt;
}

std::optional<Rejection> OneStudentFile::Check(const QString& table, const QStringList& columns,
                                               const QVariantList& values, qint64 row)
{
    if (auto rejection = ImportedRows::Check(table, columns, values, row))
        return rejection;
    if (isTable(table, "ALUMNOS")) {
        const qsizetype code = indexOf(columns, "CODIGO");
        // A missing column or a short row leaves student_ null, and the result rows after it are
        // then refused.
        student_ = code >= 0 ? values.value(code) : QVariant();
        return std::nullopt;
    }
    if (!isTable(table, "EJER_ALUM") && !isTable(table, "EJER_LETRAS"))
        return std::nullopt;
    // His results only: another student's would come in under his name.
    const qsizetype student = indexOf(columns, "Alumno");
    const QVariant code = student >= 0 ? values.value(student) : QVariant();
    // A null on either side refuses the row, so a result that arrives ahead of the student row is
    // turned down.
    if (code.isNull() || student_.isNull() || !ValueRules::IsWholeIn(code, 1, MostFigure)
        || code.toLongLong() != student_.toLongLong())
        return Rejection{table, row, student >= 0 ? columns[student] : QStringLiteral("Alumno"), Problem::OtherStudent,
                         0, 0, student_.toString()};
    if (!isTable(table, "EJER_ALUM"))
        return std::nullopt;
    // One result per exercise: the keys were checked above as whole numbers up to ValueRules::MostKey.
    const qsizetype course = indexOf(columns, "Curso");
    const qsizetype lesson = indexOf(columns, "Leccion");
    const qsizetype exercise = indexOf(columns, "Ejercicio");
    if (course < 0 || lesson < 0 || exercise < 0)
        return std::nullopt;
    // The three keys share one number: course 2, lesson 3, exercise 4 give 2*2^32 + 3*2^16 + 4 =
    // 8590131204. Keys stay distinct as long as lesson and exercise each fit in 16 bits.
    const quint64 exerciseKey = (quint64(values.value(course).toLongLong()) << 32)
                                | (quint64(values.value(lesson).toLongLong()) << 16)
                                | quint64(values.value(exercise).toLongLong());
    const auto first = results_.constFind(exerciseKey);
    // The refusal carries the number of the row that first held this exercise.
    if (first != results_.cend())
        return Rejection{table, row, columns[exercise], Problem::RepeatedResult, 0, 0, QString::number(*first)};
    results_.insert(exerciseKey, row);
    return std::nullopt;
}

} // namespace ImportedRows
