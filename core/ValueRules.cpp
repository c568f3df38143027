/*
 * Judges values against per-column rules read from a built-in table and words the refusals. Check
 * takes a row column by column: RuleOf finds the rule in a map filled on first use, the null
 * character test comes first, then problemOf applies the rule and its finding becomes a Rejection,
 * which Why turns into a message. The map is the only shared state, and it does not change once it
 * is built.
 */
#include "core/ValueRules.h"

#include "core/TimeHelpers.h"
#include "localisation/OwnMessages.h"

#include <QDate>
#include <QFile>
#include <QHash>

#include <cmath>
#include <stdexcept>

// Stands outside the namespace because Q_INIT_RESOURCE declares a function that must be found at
// global scope.
static void loadRulesResource()
{
    Q_INIT_RESOURCE(core_value_rules);
}

namespace ValueRules {

namespace {

QString key(const QString& table, const QString& column)
{
    // Both the rows read and the lookups pass through here, so letter case cannot make them
    // differ: "CONVEJER" and "Curso" give "convejer.curso".
    return (table + QLatin1Char('.') + column).toCaseFolded();
}

std::optional<Rule> ruleNamed(QStringView name)
{
    static const QHash<QString, Rule> names = {
        {QStringLiteral("student-code"), Rule::StudentCode},
        {QStringLiteral("short-text"), Rule::ShortText},
        {QStringLiteral("long-text"), Rule::LongText},
        {QStringLiteral("memo"), Rule::Memo},
        {QStringLiteral("password"), Rule::Password},
        {QStringLiteral("date"), Rule::Date},
        {QStringLiteral("duration"), Rule::Duration},
        {QStringLiteral("figure"), Rule::Figure},
        {QStringLiteral("key"), Rule::Key},
        {QStringLiteral("required-key"), Rule::RequiredKey},
        {QStringLiteral("any"), Rule::Any},
    };
    const auto found = names.constFind(name.toString());
    return found == names.cend() ? std::nullopt : std::optional<Rule>(*found);
}

// The table beside the schema, read once: "table<TAB>column<TAB>rule" lines after a heading,
// "#" lines being comments. The file is the program's own, built in: a line it cannot read is
// a fault of the build, which the tests catch.
QHash<QString, Rule> readRules()
{
    loadRulesResource();
    QFile file(QStringLiteral(":/schema/value_rules.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::logic_error("the value rules are not built in");
    QHash<QString, Rule> rules;
    bool heading = true;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        // Trimming also removes the carriage return of a file saved with CRLF line ends.
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        // The heading is the first line that is neither blank nor a comment, so comments may stand
        // above it; without a heading the first rule would be lost.
        if (heading) {
            heading = false;
            continue;
        }
        const std::optional<Rule> rule = fields.size() == 3 ? ruleNamed(fields[2].trimmed()) : std::nullopt;
        if (!rule)
            throw std::logic_error(("a value rule line cannot be read: " + line).toStdString());
        // When a column is listed twice, the later line replaces the earlier one.
        rules.insert(key(fields[0].trimmed(), fields[1].trimmed()), *rule);
    }
    return rules;
}

const QHash<QString, Rule>& rules()
{
    // Initialised once, even with several threads calling. If readRules throws, nothing is kept
    // and the next call reads the table again.
    static const QHash<QString, Rule> byName = readRules();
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

bool isText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

// What problemOf reports, before Check adds table, row and column. Braced values fill it in this
// order, the upper limit before the lower: {NotWholeInRange, MostFigure, 1} means from 1 to
// MostFigure.
struct Found
{
    Problem problem;
    qint64 limit = 0;
    qint64 low = 0;
};

// The problem of one value under its rule, if any.
std::optional<Found> problemOf(Rule rule, const QVariant& value)
{
    // A null passes every rule but RequiredKey, so the cases below never meet one.
    if (value.isNull())
        return rule == Rule::RequiredKey ? std::optional<Found>(Found{Problem::NotWholeInRange, MostKey, 0})
                                         : std::nullopt;
    switch (rule) {
    case Rule::StudentCode: {
        double number = 0;
        if (!isNumber(value, &number))
            return Found{Problem::NotANumber};
        // Tested before wholeness so that 0, -3 and 0.5 get the message about codes below one,
        // while 1.5 goes on to NotWholeInRange. NaN fails this comparison too and is refused by
        // IsWholeIn.
        if (number < 1)
            return Found{Problem::CodeBelowOne};
        if (!IsWholeIn(value, 1, MostFigure))
            return Found{Problem::NotWholeInRange, MostFigure, 1};
        return std::nullopt;
    }
    case Rule::ShortText:
    case Rule::LongText:
    case Rule::Password: {
        // A password shares the limit of long texts. The size counts UTF-16 units, so a character
        // outside the basic plane counts as two.
        const int limit = rule == Rule::ShortText ? ShortText : LongText;
        if (value.toString().size() > limit)
            return Found{Problem::TooLong, limit};
        return std::nullopt;
    }
    case Rule::Memo:
        // Measured in UTF-8 bytes, unlike the texts above: an "é" counts as two.
        if (value.toString().toUtf8().size() > MemoBytes)
            return Found{Problem::MemoTooLong};
        return std::nullopt;
    case Rule::Date:
        // A blank text counts as no date and passes; Duration below does the same.
        if (!value.toString().trimmed().isEmpty() && !isoDateTimeAsWritten(value.toString()).isValid())
            return Found{Problem::NotADate};
        return std::nullopt;
    case Rule::Duration:
        if (!value.toString().trimmed().isEmpty() && !durationSeconds(value.toString()))
            return Found{Problem::NotADuration};
        return std::nullopt;
    case Rule::Figure: {
        double number = 0;
        // Only a blank text passes as no figure; an empty byte array goes on and is refused as
        // NotANumber.
        if (value.toString().trimmed().isEmpty() && isText(value))
            return std::nullopt;
        if (!isNumber(value, &number))
            return Found{Problem::NotANumber};
        // Must come before the comparisons: NaN is neither below 0 nor above the limit and would
        // pass both, and minus infinity would be reported as Negative.
        if (!std::isfinite(number))
            return Found{Problem::NotFinite};
        if (number < 0)
            return Found{Problem::Negative};
        // Fractions are allowed, so 12.5 passes, but 2147483647.5 is already too large.
        if (number > double(MostFigure))
            return Found{Problem::TooLarge, MostFigure};
        return std::nullopt;
    }
    case Rule::Key:
    case Rule::RequiredKey:
        // A blank text is refused here, unlike in Figure, because it does not read as a number;
        // 32768 is refused with the range 0 to 32767.
        if (!IsWholeIn(value, 0, MostKey))
            return Found{Problem::NotWholeInRange, MostKey, 0};
        return std::nullopt;
    // Check treats this like a column without a rule, though RuleOf still reports it.
    case Rule::Any:
        break;
    }
    return std::nullopt;
}

// A text with a null character: the program never writes one, and much of what reads texts
// stops at it.
bool hasNul(const QVariant& value, bool textColumn)
{
    if (isText(value))
        return value.toString().contains(QChar(0));
    // A byte array may hold zero bytes unless its column's rule is one for texts.
    return textColumn && value.typeId() == QMetaType::QByteArray && value.toByteArray().contains('\0');
}

bool isTextRule(Rule rule)
{
    return rule == Rule::ShortText || rule == Rule::LongText || rule == Rule::Memo || rule == Rule::Password
           || rule == Rule::Date || rule == Rule::Duration;
}

} // namespace

bool IsWholeIn(const QVariant& value, qint64 low, qint64 high)
{
    double number = 0;
    // The finite test is needed because infinity equals its own floor and would count as whole.
    if (!isNumber(value, &number) || !std::isfinite(number) || number != std::floor(number))
        return false;
    return number >= double(low) && number <= double(high);
}

std::optional<Rule> RuleOf(const QString& table, const QString& column)
{
    const auto rule = rules().constFind(key(table, column));
    return rule == rules().cend() ? std::nullopt : std::optional<Rule>(*rule);
}

std::optional<Rejection> Check(const QString& table, const QStringList& columns, const QVariantList& values, qint64 row)
{
    // Stops at the shorter list, so a column without a value, or a value without a column, is not
    // checked.
    for (qsizetype i = 0; i < columns.size() && i < values.size(); ++i) {
        const std::optional<Rule> rule = RuleOf(table, columns[i]);
        // Runs before the test for a missing rule, so texts in unlisted columns are covered, and
        // before problemOf, so an overlong text with a null character is reported as NulCharacter.
        if (hasNul(values[i], rule && isTextRule(*rule)))
            return Rejection{table, row, columns[i], Problem::NulCharacter};
        if (!rule)
            continue;
        if (const auto found = problemOf(*rule, values[i]))
            return Rejection{table, row, columns[i], found->problem, found->limit, found->low};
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
    case Problem::NotFinite:
        return MsgTextIn(language, Msg::ImportRowNotFinite);
    case Problem::TooLarge:
        return MsgTextIn(language, Msg::ImportRowTooLarge, QString::number(rejection.limit));
    case Problem::NotWholeInRange:
        return MsgTextIn(language, Msg::ImportRowNotWholeInRange, QString::number(rejection.low),
                         QString::number(rejection.limit));
    case Problem::NulCharacter:
        return MsgTextIn(language, Msg::ImportRowNulCharacter);
    // Check never yields this problem or the two after it; they come from callers that build a
    // Rejection themselves, and the last two need `other` filled in.
    case Problem::PasswordCost:
        return MsgTextIn(language, Msg::ImportRowPasswordCost);
    case Problem::OtherStudent:
        return MsgTextIn(language, Msg::ImportRowOtherStudent, rejection.other);
    case Problem::RepeatedResult:
        return MsgTextIn(language, Msg::ImportRowRepeatedResult, rejection.other);
    // Leaves the switch for the return below, which also gives the function a result on every
    // path.
    case Problem::Negative:
        break;
    }
    return MsgTextIn(language, Msg::ImportRowNegative);
}

} // namespace ValueRules
