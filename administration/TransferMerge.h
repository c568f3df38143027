#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <tuple>

// One student's results on two sides (the workstation's database and his transfer file), put
// together so that each exercise is there once: his later attempt of it, with the letters he
// missed in that attempt. A result holds one attempt per exercise (EJER_ALUM's key), so the
// later attempt is the one his own saves would have kept; on equal dates the side kept wins.
// Plain rules on rows as read, each linear in the rows (but for a logarithm); the callers read
// and write them.
namespace TransferMerge {

// A table's rows as read: its column names and its rows, values in column order.
struct TableRows
{
    QStringList columns;
    QList<QVariantList> rows;

    // The index of a column, letter case ignored; -1 when there is none.
    int indexOf(const QString& column) const;
    QVariant value(qsizetype row, const QString& column) const;
};

// A student's results: his exercises (EJER_ALUM rows) and the letters he missed in them
// (EJER_LETRAS rows).
struct Results
{
    TableRows exercises;
    TableRows letters;
};

// An exercise: course, lesson and exercise numbers.
using Exercise = std::tuple<qint64, qint64, qint64>;
// The exercise of every row of a table of results, in row order.
QList<Exercise> ExercisesOf(const TableRows& table);

// Whether the date-time `a` (ISO 8601, as results store it) is later than `b`; a date that does
// not read as one is older than any that does.
bool Later(const QVariant& a, const QVariant& b);

// The exercises whose attempt in `incoming` is later than `kept`'s, or that `kept` lacks.
QList<Exercise> LaterIn(const Results& kept, const Results& incoming);

// `kept` with the attempts LaterIn names taken from `incoming` in place of its own, letters
// with them; rows of `incoming` are laid out in `kept`'s columns, matched by name.
Results Merged(const Results& kept, const Results& incoming);

// Whether `incoming` holds an attempt later than every attempt of `kept`: then his place in the
// courses (the student row's course, lesson and exercise) is the one `incoming` gives.
bool NewestIn(const Results& kept, const Results& incoming);

} // namespace TransferMerge
