#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>

// What a row coming from outside (a student's transfer file, the previous version's database)
// must hold before it is written: student codes whole numbers from 1, names and short texts of
// at most 50 characters and longer texts of at most 255, memo texts of at most 1 MB, dates and
// durations that parse, figures (counts, speeds, coefficients, limits) finite, not negative and
// no larger than the program's counters hold, course, lesson, exercise and class keys whole
// numbers from 0 to MostKey, password hashes no costlier than the program's own, and no text
// with a null character. A Null or blank value passes, except a result's key (its columns may
// not be Null). The rules know the program's tables by name (letter case ignored); a column
// without a rule passes as it is, unless it is a text with a null character.
namespace ImportedRows {

inline constexpr int MemoBytes = 1024 * 1024;
// The largest figure: what the program's whole-number counters hold.
inline constexpr qint64 MostFigure = 2147483647;
// The largest course, lesson, exercise or class number (the previous version's 16-bit keys; the
// content screens take fewer digits).
inline constexpr qint64 MostKey = 32767;

enum class Problem {
    CodeBelowOne,
    TooLong,
    MemoTooLong,
    NotADate,
    NotADuration,
    NotANumber,
    Negative,
    NotFinite,      // infinite or not a number
    TooLarge,       // a figure above MostFigure
    NotWholeInRange, // a key or code that is no whole number from `low` to `limit`
    NulCharacter,
    PasswordCost,   // a password hash costlier than the program's own
    OtherStudent,   // a result of another student than the file's (`other`: his code)
    RepeatedResult, // a second result of one exercise (`other`: the first row)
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

// The first value of the row (values in the order of `columns`) that breaks its column's rule.
std::optional<Rejection> Check(const QString& table, const QStringList& columns, const QVariantList& values,
                               qint64 row);

// The rows of a file that carries one student (a transfer file), given in file order with his
// student row first: each value by Check, and every result his (its student code the student
// row's) and each exercise's result once.
class OneStudentFile
{
public:
    std::optional<Rejection> Check(const QString& table, const QStringList& columns, const QVariantList& values,
                                   qint64 row);

private:
    QVariant student_;
    QHash<quint64, qint64> results_; // exercise key -> first row
};

// Why the value was refused, in the language given (0 Spanish, 1 Catalan, 2 English):
// "tiene más de 50 caracteres".
QString Why(const Rejection& rejection, int language);

} // namespace ImportedRows
