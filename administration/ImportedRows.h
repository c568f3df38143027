#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// What a row coming from outside (a student's transfer file, the previous version's database)
// must hold before it is written: student codes 1 or more, names and short texts of at most
// 50 characters and longer texts of at most 255, memo texts of at most 1 MB, dates and
// durations that parse, counts and speeds that are not negative. A Null or blank value passes.
// The rules know the program's tables by name (letter case ignored); a column without a rule
// passes as it is.
namespace ImportedRows {

inline constexpr int MemoBytes = 1024 * 1024;

enum class Problem { CodeBelowOne, TooLong, MemoTooLong, NotADate, NotADuration, NotANumber, Negative };

// A value refused: where it is (row counted from 1) and why.
struct Rejection
{
    QString table;
    qint64 row = 0;
    QString column;
    Problem problem = Problem::TooLong;
    int limit = 0; // the length exceeded, for TooLong
};

// The first value of the row (values in the order of `columns`) that breaks its column's rule.
std::optional<Rejection> Check(const QString& table, const QStringList& columns, const QVariantList& values,
                               qint64 row);

// Why the value was refused, in the language given (0 Spanish, 1 Catalan, 2 English):
// "tiene más de 50 caracteres".
QString Why(const Rejection& rejection, int language);

} // namespace ImportedRows
