#include "administration/TransferMerge.h"

#include <QDateTime>

#include <algorithm>

namespace TransferMerge {

int TableRows::indexOf(const QString& column) const
{
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QVariant TableRows::value(qsizetype row, const QString& column) const
{
    const int at = indexOf(column);
    return at < 0 ? QVariant() : rows[row].value(at);
}

Exercise ExerciseOf(const TableRows& table, qsizetype row)
{
    return {table.value(row, QStringLiteral("Curso")).toLongLong(), table.value(row, QStringLiteral("Leccion")).toLongLong(),
            table.value(row, QStringLiteral("Ejercicio")).toLongLong()};
}

namespace {

// A stored date-time as it reads; invalid when it does not.
QDateTime dateTimeOf(const QVariant& value)
{
    const QString text = value.toString().trimmed();
    QDateTime read = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!read.isValid())
        read = QDateTime::fromString(text, Qt::ISODate);
    if (!read.isValid()) {
        const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
        if (day.isValid())
            read = QDateTime(day, QTime(0, 0));
    }
    return read;
}

// Each exercise's row of a table of exercises.
QMap<Exercise, qsizetype> rowsByExercise(const TableRows& table)
{
    QMap<Exercise, qsizetype> rows;
    for (qsizetype i = 0; i < table.rows.size(); ++i)
        rows.insert(ExerciseOf(table, i), i);
    return rows;
}

// A row of `from` laid out in the columns of `to` (a column `from` lacks stays Null).
QVariantList laidOut(const TableRows& from, qsizetype row, const TableRows& to)
{
    QVariantList values;
    for (const QString& column : to.columns)
        values << from.value(row, column);
    return values;
}

QVariant latestDate(const TableRows& exercises)
{
    QVariant latest;
    for (qsizetype i = 0; i < exercises.rows.size(); ++i) {
        const QVariant date = exercises.value(i, QStringLiteral("fecha"));
        if (Later(date, latest))
            latest = date;
    }
    return latest;
}

} // namespace

bool Later(const QVariant& a, const QVariant& b)
{
    const QDateTime first = dateTimeOf(a);
    const QDateTime second = dateTimeOf(b);
    if (!first.isValid())
        return false;
    return !second.isValid() || first > second;
}

QList<Exercise> LaterIn(const Results& kept, const Results& incoming)
{
    const QMap<Exercise, qsizetype> own = rowsByExercise(kept.exercises);
    QList<Exercise> later;
    for (qsizetype i = 0; i < incoming.exercises.rows.size(); ++i) {
        const Exercise exercise = ExerciseOf(incoming.exercises, i);
        const auto mine = own.constFind(exercise);
        if (mine == own.constEnd()
            || Later(incoming.exercises.value(i, QStringLiteral("fecha")), kept.exercises.value(*mine, QStringLiteral("fecha"))))
            later << exercise;
    }
    return later;
}

Results Merged(const Results& kept, const Results& incoming)
{
    const QList<Exercise> taken = LaterIn(kept, incoming);
    const auto isTaken = [&](const TableRows& table, qsizetype row) { return taken.contains(ExerciseOf(table, row)); };
    Results merged{{kept.exercises.columns, {}}, {kept.letters.columns, {}}};
    for (qsizetype i = 0; i < kept.exercises.rows.size(); ++i)
        if (!isTaken(kept.exercises, i))
            merged.exercises.rows << kept.exercises.rows[i];
    for (qsizetype i = 0; i < kept.letters.rows.size(); ++i)
        if (!isTaken(kept.letters, i))
            merged.letters.rows << kept.letters.rows[i];
    for (qsizetype i = 0; i < incoming.exercises.rows.size(); ++i)
        if (isTaken(incoming.exercises, i))
            merged.exercises.rows << laidOut(incoming.exercises, i, merged.exercises);
    for (qsizetype i = 0; i < incoming.letters.rows.size(); ++i)
        if (isTaken(incoming.letters, i))
            merged.letters.rows << laidOut(incoming.letters, i, merged.letters);
    return merged;
}

bool NewestIn(const Results& kept, const Results& incoming)
{
    return Later(latestDate(incoming.exercises), latestDate(kept.exercises));
}

} // namespace TransferMerge
