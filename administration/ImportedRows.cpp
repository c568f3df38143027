#include "administration/ImportedRows.h"

#include "administration/Passwords.h"
#include "core/TimeHelpers.h"
#include "localisation/OwnMessages.h"
#include "widgets/FieldLengths.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace ImportedRows {

namespace {

enum class Rule { StudentCode, Short, Long, Memo, Date, Duration, Figure, Key, RequiredKey, Password };

struct ColumnRule
{
    const char* table;
    const char* column;
    Rule rule;
};

// The columns of data/schema/pulsoria.sql that an import writes from outside values. Names and
// short texts are what the screens let be typed in 50 characters; paths, comments of exercises
// and stored password hashes are the longer texts. A result's key columns may not be Null, as
// the table's own key refuses them.
const ColumnRule Rules[] = {
    {"ALUMNOS", "CODIGO", Rule::StudentCode},
    {"ALUMNOS", "Nombre", Rule::Short},
    {"ALUMNOS", "Direccion", Rule::Short},
    {"ALUMNOS", "codpost", Rule::Short},
    {"ALUMNOS", "Poblacion", Rule::Short},
    {"ALUMNOS", "Telefono", Rule::Short},
    {"ALUMNOS", "Fecha_Alta", Rule::Date},
    {"ALUMNOS", "Clase", Rule::Key},
    {"ALUMNOS", "Clave", Rule::Password},
    {"ALUMNOS", "Curso", Rule::Key},
    {"ALUMNOS", "Leccion", Rule::Key},
    {"ALUMNOS", "Ejercicio", Rule::Key},
    {"ALUMNOS", "err_apren", Rule::Figure},
    {"ALUMNOS", "err_alfa", Rule::Figure},
    {"ALUMNOS", "err_velo", Rule::Figure},
    {"ALUMNOS", "err_dicta", Rule::Figure},
    {"ALUMNOS", "pen_apren", Rule::Figure},
    {"ALUMNOS", "pen_alfa", Rule::Figure},
    {"ALUMNOS", "pen_velo", Rule::Figure},
    {"ALUMNOS", "pen_dicta", Rule::Figure},
    {"CLASES", "Clase", Rule::Key},
    {"CLASES", "Nombre", Rule::Short},
    {"Aulas", "Nombre", Rule::Short},
    {"CURSOS", "Curso", Rule::RequiredKey},
    {"CURSOS", "Nombre", Rule::Short},
    {"LECCIONES", "Curso", Rule::RequiredKey},
    {"LECCIONES", "codigo", Rule::RequiredKey},
    {"LECCIONES", "Nombre", Rule::Short},
    {"CONFIG", "Nombre", Rule::Short},
    {"CONFIG", "Direccion", Rule::Short},
    {"CONFIG", "Poblacion", Rule::Short},
    {"CONFIG", "Provincia", Rule::Short},
    {"CONFIG", "Telefono", Rule::Short},
    {"CONFIG", "Email", Rule::Short},
    {"CONFIG", "PATH_AUDIO", Rule::Long},
    {"CONFIG", "copia", Rule::Short},
    {"CONFIG", "tiempo", Rule::Duration},
    {"CONFIG", "tie_bd", Rule::Duration},
    {"CONFIG", "tie_alb", Rule::Duration},
    {"CONFIG", "tie_prue", Rule::Duration},
    {"CONFIG", "tie_pc", Rule::Duration},
    {"CONFIG", "PENALIZA", Rule::Figure},
    {"CONFIG", "COEFERROR", Rule::Figure},
    {"EDITORTEXTE", "Comentari", Rule::Short},
    {"EDITORTEXTE", "Texte", Rule::Memo},
    {"PCONTROL", "Comentari", Rule::Short},
    {"PCONTROL", "Texte", Rule::Memo},
    {"INTRANET", "fecha", Rule::Date},
    {"INTRANET", "Texto", Rule::Memo},
    {"EJERCICIOS", "Curso", Rule::RequiredKey},
    {"EJERCICIOS", "Leccion", Rule::RequiredKey},
    {"EJERCICIOS", "Ejercicio", Rule::RequiredKey},
    {"EJERCICIOS", "Comentario", Rule::Long},
    {"EJERCICIOS", "Texto", Rule::Memo},
    {"EJERCICIOS", "tiempo", Rule::Duration},
    {"EJERCICIOS", "Velocidad", Rule::Figure},
    {"EJERCICIOS", "PPM", Rule::Figure},
    {"EJERCICIOS", "mp3", Rule::Long},
    {"PULSORIA", "WEB", Rule::Long},
    {"PULSORIA", "ftp", Rule::Long},
    {"EJER_ALUM", "fecha", Rule::Date},
    {"EJER_ALUM", "Curso", Rule::RequiredKey},
    {"EJER_ALUM", "Leccion", Rule::RequiredKey},
    {"EJER_ALUM", "Ejercicio", Rule::RequiredKey},
    {"EJER_ALUM", "Texto", Rule::Memo},
    {"EJER_ALUM", "tiempo", Rule::Duration},
    {"EJER_ALUM", "PPM", Rule::Figure},
    {"EJER_ALUM", "PPM_BRUTAS", Rule::Figure},
    {"EJER_ALUM", "PPM_NETAS", Rule::Figure},
    {"EJER_ALUM", "Errores", Rule::Figure},
    {"EJER_ALUM", "Coef", Rule::Figure},
    {"EJER_ALUM", "Menique_izq", Rule::Figure},
    {"EJER_ALUM", "anular_izq", Rule::Figure},
    {"EJER_ALUM", "medio_izq", Rule::Figure},
    {"EJER_ALUM", "indice_izq", Rule::Figure},
    {"EJER_ALUM", "pulgar_izq", Rule::Figure},
    {"EJER_ALUM", "Menique_der", Rule::Figure},
    {"EJER_ALUM", "anular_der", Rule::Figure},
    {"EJER_ALUM", "medio_der", Rule::Figure},
    {"EJER_ALUM", "indice_der", Rule::Figure},
    {"EJER_ALUM", "pulgar_der", Rule::Figure},
    {"EJER_ALUM", "Superior", Rule::Figure},
    {"EJER_ALUM", "Dominante", Rule::Figure},
    {"EJER_ALUM", "Normal", Rule::Figure},
    {"EJER_ALUM", "Inferior", Rule::Figure},
    {"EJER_LETRAS", "Curso", Rule::Key},
    {"EJER_LETRAS", "Leccion", Rule::Key},
    {"EJER_LETRAS", "Ejercicio", Rule::Key},
    {"EJER_LETRAS", "LETRA", Rule::Short},
    {"EJER_LETRAS", "Errores", Rule::Figure},
};

QString key(const QString& table, const QString& column)
{
    return (table + QLatin1Char('.') + column).toCaseFolded();
}

const QHash<QString, Rule>& rules()
{
    static const QHash<QString, Rule> byName = [] {
        QHash<QString, Rule> all;
        for (const ColumnRule& rule : Rules)
            all.insert(key(QLatin1String(rule.table), QLatin1String(rule.column)), rule.rule);
        return all;
    }();
    return byName;
}

// Reads a number as the database would store it (a text that reads as one too; Qt also reads
// "inf" and "nan", which the callers refuse).
bool isNumber(const QVariant& value, double* number)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        *number = value.toDouble();
        return true;
    default:
        break;
    }
    bool ok = false;
    *number = value.toString().trimmed().toDouble(&ok);
    return ok;
}

// A whole number from `low` to `high`; a whole number stored as a real (3.0) counts.
bool isWholeIn(const QVariant& value, qint64 low, qint64 high)
{
    double number = 0;
    if (!isNumber(value, &number) || !std::isfinite(number) || number != std::floor(number))
        return false;
    return number >= double(low) && number <= double(high);
}

bool isDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    return QDate::fromString(trimmed, Qt::ISODate).isValid() || QDateTime::fromString(trimmed, Qt::ISODate).isValid();
}

bool isText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

struct Found
{
    Problem problem;
    qint64 limit = 0;
    qint64 low = 0;
};

// The problem of one value under its rule, if any.
std::optional<Found> problemOf(Rule rule, const QVariant& value)
{
    if (value.isNull())
        return rule == Rule::RequiredKey ? std::optional<Found>(Found{Problem::NotWholeInRange, MostKey, 0})
                                         : std::nullopt;
    switch (rule) {
    case Rule::StudentCode: {
        double number = 0;
        if (!isNumber(value, &number))
            return Found{Problem::NotANumber};
        if (number < 1)
            return Found{Problem::CodeBelowOne};
        if (!isWholeIn(value, 1, MostFigure))
            return Found{Problem::NotWholeInRange, MostFigure, 1};
        return std::nullopt;
    }
    case Rule::Short:
    case Rule::Long:
    case Rule::Password: {
        const int limit = rule == Rule::Short ? FieldLengths::ShortText : FieldLengths::LongText;
        const QString text = value.toString();
        if (text.size() > limit)
            return Found{Problem::TooLong, limit};
        // A password hash names its own cost, which checking a password against it would pay.
        if (rule == Rule::Password && Passwords::IsHash(text) && !Passwords::WithinLimits(text))
            return Found{Problem::PasswordCost};
        return std::nullopt;
    }
    case Rule::Memo:
        if (value.toString().toUtf8().size() > MemoBytes)
            return Found{Problem::MemoTooLong};
        return std::nullopt;
    case Rule::Date:
        if (!value.toString().trimmed().isEmpty() && !isDate(value.toString()))
            return Found{Problem::NotADate};
        return std::nullopt;
    case Rule::Duration:
        if (!value.toString().trimmed().isEmpty() && !durationSeconds(value.toString()))
            return Found{Problem::NotADuration};
        return std::nullopt;
    case Rule::Figure: {
        double number = 0;
        if (value.toString().trimmed().isEmpty() && isText(value))
            return std::nullopt;
        if (!isNumber(value, &number))
            return Found{Problem::NotANumber};
        if (!std::isfinite(number))
            return Found{Problem::NotFinite};
        if (number < 0)
            return Found{Problem::Negative};
        if (number > double(MostFigure))
            return Found{Problem::TooLarge, MostFigure};
        return std::nullopt;
    }
    case Rule::Key:
    case Rule::RequiredKey:
        if (!isWholeIn(value, 0, MostKey))
            return Found{Problem::NotWholeInRange, MostKey, 0};
        return std::nullopt;
    }
    return std::nullopt;
}

// A text with a null character: the program never writes one, and much of what reads texts
// stops at it.
bool hasNul(const QVariant& value, bool textColumn)
{
    if (isText(value))
        return value.toString().contains(QChar(0));
    return textColumn && value.typeId() == QMetaType::QByteArray && value.toByteArray().contains('\0');
}

bool isTextRule(Rule rule)
{
    return rule == Rule::Short || rule == Rule::Long || rule == Rule::Memo || rule == Rule::Password
           || rule == Rule::Date || rule == Rule::Duration;
}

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
    for (qsizetype i = 0; i < columns.size() && i < values.size(); ++i) {
        const auto rule = rules().constFind(key(table, columns[i]));
        const bool ruled = rule != rules().cend();
        if (hasNul(values[i], ruled && isTextRule(*rule)))
            return Rejection{table, row, columns[i], Problem::NulCharacter};
        if (!ruled)
            continue;
        if (const auto found = problemOf(*rule, values[i]))
            return Rejection{table, row, columns[i], found->problem, found->limit, found->low};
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
        student_ = code >= 0 ? values.value(code) : QVariant();
        return std::nullopt;
    }
    if (!isTable(table, "EJER_ALUM") && !isTable(table, "EJER_LETRAS"))
        return std::nullopt;
    // His results only: another student's would come in under his name.
    const qsizetype student = indexOf(columns, "Alumno");
    const QVariant code = student >= 0 ? values.value(student) : QVariant();
    if (code.isNull() || student_.isNull() || !isWholeIn(code, 1, MostFigure)
        || code.toLongLong() != student_.toLongLong())
        return Rejection{table, row, student >= 0 ? columns[student] : QStringLiteral("Alumno"), Problem::OtherStudent,
                         0, 0, student_.toString()};
    if (!isTable(table, "EJER_ALUM"))
        return std::nullopt;
    // One result per exercise: the keys were checked above as whole numbers up to MostKey.
    const qsizetype course = indexOf(columns, "Curso");
    const qsizetype lesson = indexOf(columns, "Leccion");
    const qsizetype exercise = indexOf(columns, "Ejercicio");
    if (course < 0 || lesson < 0 || exercise < 0)
        return std::nullopt;
    const quint64 exerciseKey = (quint64(values.value(course).toLongLong()) << 32)
                                | (quint64(values.value(lesson).toLongLong()) << 16)
                                | quint64(values.value(exercise).toLongLong());
    const auto first = results_.constFind(exerciseKey);
    if (first != results_.cend())
        return Rejection{table, row, columns[exercise], Problem::RepeatedResult, 0, 0, QString::number(*first)};
    results_.insert(exerciseKey, row);
    return std::nullopt;
}

QString Why(const Rejection& rejection, int language)
{
    switch (rejection.problem) {
    case Problem::CodeBelowOne:
        return MsgTextIn(language, Msg::ImportRowCodeBelowOne);
    case Problem::TooLong:
        return MsgTextIn(language, Msg::ImportRowTooLong, QString::number(rejection.limit));
    case Problem::MemoTooLong:
        return MsgTextIn(language, Msg::ImportRowMemoTooLong);
    case Problem::NotADate:
        return MsgTextIn(language, Msg::ImportRowNotADate);
    case Problem::NotADuration:
        return MsgTextIn(language, Msg::ImportRowNotADuration);
    case Problem::NotANumber:
        return MsgTextIn(language, Msg::ImportRowNotANumber);
    case Problem::NotFinite:
        return MsgTextIn(language, Msg::ImportRowNotFinite);
    case Problem::TooLarge:
        return MsgTextIn(language, Msg::ImportRowTooLarge, QString::number(rejection.limit));
    case Problem::NotWholeInRange:
        return MsgTextIn(language, Msg::ImportRowNotWholeInRange, QString::number(rejection.low),
                         QString::number(rejection.limit));
    case Problem::NulCharacter:
        return MsgTextIn(language, Msg::ImportRowNulCharacter);
    case Problem::PasswordCost:
        return MsgTextIn(language, Msg::ImportRowPasswordCost);
    case Problem::OtherStudent:
        return MsgTextIn(language, Msg::ImportRowOtherStudent, rejection.other);
    case Problem::RepeatedResult:
        return MsgTextIn(language, Msg::ImportRowRepeatedResult, rejection.other);
    case Problem::Negative:
        break;
    }
    return MsgTextIn(language, Msg::ImportRowNegative);
}

} // namespace ImportedRows
