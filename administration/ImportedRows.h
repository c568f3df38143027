#pragma once

#include "core/ValueRules.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>

// What a row coming from outside (a student's transfer file, the previous version's database)
// must hold before it is written: the value rules of its columns (core/ValueRules, the table
// kept beside the schema, which the screens storing a student's row or a result apply too),
// and password hashes no costlier than the program's own.
namespace ImportedRows {

using ValueRules::MostFigure;
using Problem = ValueRules::Problem;
using Rejection = ValueRules::Rejection;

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

} // namespace ImportedRows
