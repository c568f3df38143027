#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <exception>
#include <optional>
#include <utility>

// What a value stored in a column may be: one set of rules, kept beside the schema
// (data/schema/value_rules.tsv, built in), for the screens that store a student's row or a
// result and for every import that reads rows from outside (a student's transfer file, the
// previous version's database). So whatever the program lets be stored travels, and comes back.
// The rules know the program's tables by name (letter case ignored); a column without a rule
// passes as it is, unless it is a text with a null character.
namespace ValueRules {

// Names and short texts; paths and longer texts (what the screens let type).
inline constexpr int ShortText = 50;
inline constexpr int LongText = 255;
inline constexpr int MemoBytes = 1024 * 1024;
// The largest figure: what the program's whole-number counters hold.
inline constexpr qint64 MostFigure = 2147483647;
// The largest course, lesson, exercise or class number (the previous version's 16-bit keys; the
// content screens take fewer digits).
inline constexpr qint64 MostKey = 32767;

enum class Rule { StudentCode, ShortText, LongText, Memo, Password, Date, Duration, Figure, Key, RequiredKey, Any };

enum class Problem {
    CodeBelowOne,
    TooLong,
    MemoTooLong,
    NotADate,
    NotADuration,
    NotANumber,
    Negative,
    NotFinite,       // infinite or not a number
    TooLarge,        // a figure above MostFigure
    NotWholeInRange, // a key or code that is no whole number from `low` to `limit`
    NulCharacter,
    PasswordCost,    // a password hash costlier than the program's own
    OtherStudent,    // a result of another student than the file's (`other`: his code)
    RepeatedResult,  // a second result of one exercise (`other`: the first row)
};

// A value refused: where it is (row counted from 1) and why.
struct Rejection
{
    QString table;
    qint64 row = 0;
    QString column;
    Problem problem = Problem::TooLong;
    qint64 limit = 0; // the length exceeded (TooLong), the largest value (TooLarge, NotWholeInRange)
    qint64 low = 0;   // the smallest value (NotWholeInRange)
    QString other;    // the file's student code (OtherStudent), the first row (RepeatedResult)
};

// Whether a value is a whole number from `low` to `high` (a whole number stored as a real, 3.0,
// counts; so does a text that reads as one).
bool IsWholeIn(const QVariant& value, qint64 low, qint64 high);

// The rule of a column, if the table gives it one.
std::optional<Rule> RuleOf(const QString& table, const QString& column);

// The first value of the row (values in the order of `columns`) that breaks its column's rule.
// A password hash is judged by its length here; its cost, by whoever checks hashes.
std::optional<Rejection> Check(const QString& table, const QStringList& columns, const QVariantList& values,
                               qint64 row = 1);

// Why the value was refused, in the language given (0 Spanish, 1 Catalan, 2 English):
// "tiene más de 50 caracteres".
QString Why(const Rejection& rejection, int language);

// A value a screen was about to store and the rules refuse: the program itself made it, so
// nothing of it is stored and the user is told which.
class Refused : public std::exception
{
public:
    explicit Refused(Rejection rejection) : rejection_(std::move(rejection)) {}
    const Rejection& rejection() const { return rejection_; }
    const char* what() const noexcept override { return "a value the value rules refuse"; }

private:
    Rejection rejection_;
};

} // namespace ValueRules
