#include "administration/ImportedRows.h"

#include "core/TimeHelpers.h"
#include "localisation/OwnMessages.h"
#include "widgets/FieldLengths.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

namespace ImportedRows {

namespace {

enum class Rule { StudentCode, Short, Long, Memo, Date, Duration, NotNegative };

struct ColumnRule
{
    const char* table;
    const char* column;
    Rule rule;
};

// The columns of data/schema/pulsoria.sql that an import writes from outside values. Names and
// short texts are what the screens let be typed in 50 characters; paths, comments of exercises
// and stored password hashes are the longer texts.
const ColumnRule Rules[] = {
    {"ALUMNOS", "CODIGO", Rule::StudentCode},
    {"ALUMNOS", "Nombre", Rule::Short},
    {"ALUMNOS", "Direccion", Rule::Short},
    {"ALUMNOS", "codpost", Rule::Short},
    {"ALUMNOS", "Poblacion", Rule::Short},
    {"ALUMNOS", "Telefono", Rule::Short},
    {"ALUMNOS", "Fecha_Alta", Rule::Date},
    {"ALUMNOS", "Clave", Rule::Long},
    {"CLASES", "Nombre", Rule::Short},
    {"Aulas", "Nombre", Rule::Short},
    {"CURSOS", "Nombre", Rule::Short},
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
    {"CONFIG", "PENALIZA", Rule::NotNegative},
    {"CONFIG", "COEFERROR", Rule::NotNegative},
    {"EDITORTEXTE", "Comentari", Rule::Short},
    {"EDITORTEXTE", "Texte", Rule::Memo},
    {"PCONTROL", "Comentari", Rule::Short},
    {"PCONTROL", "Texte", Rule::Memo},
    {"INTRANET", "fecha", Rule::Date},
    {"INTRANET", "Texto", Rule::Memo},
    {"EJERCICIOS", "Comentario", Rule::Long},
    {"EJERCICIOS", "Texto", Rule::Memo},
    {"EJERCICIOS", "tiempo", Rule::Duration},
    {"EJERCICIOS", "Velocidad", Rule::NotNegative},
    {"EJERCICIOS", "PPM", Rule::NotNegative},
    {"EJERCICIOS", "mp3", Rule::Long},
    {"PULSORIA", "WEB", Rule::Long},
    {"PULSORIA", "ftp", Rule::Long},
    {"EJER_ALUM", "fecha", Rule::Date},
    {"EJER_ALUM", "Texto", Rule::Memo},
    {"EJER_ALUM", "tiempo", Rule::Duration},
    {"EJER_ALUM", "PPM", Rule::NotNegative},
    {"EJER_ALUM", "PPM_BRUTAS", Rule::NotNegative},
    {"EJER_ALUM", "PPM_NETAS", Rule::NotNegative},
    {"EJER_ALUM", "Errores", Rule::NotNegative},
    {"EJER_ALUM", "Coef", Rule::NotNegative},
    {"EJER_ALUM", "Menique_izq", Rule::NotNegative},
    {"EJER_ALUM", "anular_izq", Rule::NotNegative},
    {"EJER_ALUM", "medio_izq", Rule::NotNegative},
    {"EJER_ALUM", "indice_izq", Rule::NotNegative},
    {"EJER_ALUM", "pulgar_izq", Rule::NotNegative},
    {"EJER_ALUM", "Menique_der", Rule::NotNegative},
    {"EJER_ALUM", "anular_der", Rule::NotNegative},
    {"EJER_ALUM", "medio_der", Rule::NotNegative},
    {"EJER_ALUM", "indice_der", Rule::NotNegative},
    {"EJER_ALUM", "pulgar_der", Rule::NotNegative},
    {"EJER_ALUM", "Superior", Rule::NotNegative},
    {"EJER_ALUM", "Dominante", Rule::NotNegative},
    {"EJER_ALUM", "Normal", Rule::NotNegative},
    {"EJER_ALUM", "Inferior", Rule::NotNegative},
    {"EJER_LETRAS", "LETRA", Rule::Short},
    {"EJER_LETRAS", "Errores", Rule::NotNegative},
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

bool isDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    return QDate::fromString(trimmed, Qt::ISODate).isValid() || QDateTime::fromString(trimmed, Qt::ISODate).isValid();
}

// The problem of one value under its rule, if any; `limit` gets the length exceeded.
std::optional<Problem> problemOf(Rule rule, const QVariant& value, int* limit)
{
    if (value.isNull())
        return std::nullopt;
    switch (rule) {
    case Rule::StudentCode: {
        double number = 0;
        if (!isNumber(value, &number))
            return Problem::NotANumber;
        if (number < 1)
            return Problem::CodeBelowOne;
        return std::nullopt;
    }
    case Rule::Short:
    case Rule::Long:
        *limit = rule == Rule::Short ? FieldLengths::ShortText : FieldLengths::LongText;
        if (value.toString().size() > *limit)
            return Problem::TooLong;
        return std::nullopt;
    case Rule::Memo:
        if (value.toString().toUtf8().size() > MemoBytes)
            return Problem::MemoTooLong;
        return std::nullopt;
    case Rule::Date:
        if (!value.toString().trimmed().isEmpty() && !isDate(value.toString()))
            return Problem::NotADate;
        return std::nullopt;
    case Rule::Duration:
        if (!value.toString().trimmed().isEmpty() && !durationSeconds(value.toString()))
            return Problem::NotADuration;
        return std::nullopt;
    case Rule::NotNegative: {
        double number = 0;
        if (value.toString().trimmed().isEmpty() && value.typeId() == QMetaType::QString)
            return std::nullopt;
        if (!isNumber(value, &number))
            return Problem::NotANumber;
        if (number < 0)
            return Problem::Negative;
        return std::nullopt;
    }
    }
    return std::nullopt;
}

} // namespace

std::optional<Rejection> Check(const QString& table, const QStringList& columns, const QVariantList& values, qint64 row)
{
    for (qsizetype i = 0; i < columns.size() && i < values.size(); ++i) {
        const auto rule = rules().constFind(key(table, columns[i]));
        if (rule == rules().cend())
            continue;
        int limit = 0;
        if (const auto problem = problemOf(*rule, values[i], &limit))
            return Rejection{table, row, columns[i], *problem, limit};
    }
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
    case Problem::Negative:
        break;
    }
    return MsgTextIn(language, Msg::ImportRowNegative);
}

} // namespace ImportedRows
