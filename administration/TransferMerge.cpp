/*
 * Puts two copies of a student's results together in memory. Rows are keyed by their three
 * exercise numbers; LaterIn compares the dates of both attempts through Later, and Merged filters
 * the exercises and letters of both sides by its answer. NewestIn is a separate question, put to
 * the latest date of each side.
 */
#include "administration/TransferMerge.h"

#include <QDateTime>

#include <functional>
#include <map>
#include <set>

namespace TransferMerge {

int TableRows::indexOf(const QString& column) const
{
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// The name is searched for on every call, so loops over rows take indexOf once instead. An absent
// column gives an invalid QVariant, but row must lie within rows.
QVariant TableRows::value(qsizetype row, const QString& column) const
{
    const int at = indexOf(column);
    return at < 0 ? QVariant() : rows[row].value(at);
}

QList<Exercise> ExercisesOf(const TableRows& table)
{
    const int course = table.indexOf(QStringLiteral("Curso"));
    const int lesson = table.indexOf(QStringLiteral("Leccion"));
    const int exercise = table.indexOf(QStringLiteral("Ejercicio"));
    // An absent column, a short row or a value that is not a number counts as 0, so every row
    // yields a key and positions match the table's rows.
    const auto number = [](const QVariantList& row, int at) { return at < 0 ? 0 : row.value(at).toLongLong(); };
    QList<Exercise> exercises;
    exercises.reserve(table.rows.size());
    for (const QVariantList& row : table.rows)
        exercises.append({number(row, course), number(row, lesson), number(row, exercise)});
    return exercises;
}

namespace {

// A stored date-time as it reads; invalid when it does not. One that names no offset is read on
// one clock, the same for every such value (UTC), so that comparing them asks the system's time
// zone nothing: results store plain dates.
QDateTime dateTimeOf(const QVariant& value)
{
    const QString text = value.toString().trimmed();
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    if (text.size() == 10 && day.isValid())
        return QDateTime(day, QTime(0, 0), Qt::UTC);
    QDateTime read = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!read.isValid())
        read = QDateTime::fromString(text, Qt::ISODate);
    // The clock reading is kept and only relabelled: 2024-03-05T10:00:00 becomes 10:00 UTC, while
    // a text ending in Z or an offset keeps the instant it names.
    if (read.isValid() && read.timeSpec() == Qt::LocalTime)
        return QDateTime(read.date(), read.time(), Qt::UTC);
    if (!read.isValid() && day.isValid())
        return QDateTime(day, QTime(0, 0), Qt::UTC);
    return read;
}

// Each exercise's row of a table of exercises.
std::map<Exercise, qsizetype> rowsByExercise(const TableRows& table)
{
    const QList<Exercise> exercises = ExercisesOf(table);
    std::map<Exercise, qsizetype> rows;
    // If an exercise occurs twice, the row further down replaces the earlier one.
    for (qsizetype i = 0; i < exercises.size(); ++i)
        rows[exercises[i]] = i;
    return rows;
}

// The rows of `from` laid out in the columns of `to` (a column `from` lacks stays Null), those
// `wanted` names.
void takeLaidOut(const TableRows& from, TableRows& to, const std::function<bool(qsizetype row)>& wanted)
{
    // With to.columns Curso, Leccion, fecha and from.columns FECHA, Curso this gives 1, -1, 0, so
    // a row (2024-03-05, 2) goes out as (2, Null, 2024-03-05).
    QList<int> at;
    for (const QString& column : to.columns)
        at << from.indexOf(column);
    for (qsizetype row = 0; row < from.rows.size(); ++row) {
        if (!wanted(row))
            continue;
        QVariantList values;
        for (const int i : at)
            values << (i < 0 ? QVariant() : from.rows[row].value(i));
        to.rows << values;
    }
}

QVariant latestDate(const TableRows& exercises)
{
    const int at = exercises.indexOf(QStringLiteral("fecha"));
    QVariant latest;
    for (const QVariantList& row : exercises.rows) {
        const QVariant date = at < 0 ? QVariant() : row.value(at);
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
    const std::map<Exercise, qsizetype> own = rowsByExercise(kept.exercises);
    const QList<Exercise> exercises = ExercisesOf(incoming.exercises);
    const int keptDate = kept.exercises.indexOf(QStringLiteral("fecha"));
    const int incomingDate = incoming.exercises.indexOf(QStringLiteral("fecha"));
    const auto dateOf = [](const TableRows& table, int at, qsizetype row) {
        return at < 0 ? QVariant() : table.rows[row].value(at);
    };
    QList<Exercise> later;
    for (qsizetype i = 0; i < exercises.size(); ++i) {
        const auto mine = own.find(exercises[i]);
        if (mine == own.end()
            || Later(dateOf(incoming.exercises, incomingDate, i), dateOf(kept.exercises, keptDate, mine->second)))
            later << exercises[i];
    }
    return later;
}

Results Merged(const Results& kept, const Results& incoming)
{
    const QList<Exercise> later = LaterIn(kept, incoming);
    const std::set<Exercise> taken(later.cbegin(), later.cend());
    // The kept side's column lists shape the result, so they must be filled in even when it has no
    // rows.
    Results merged{{kept.exercises.columns, {}}, {kept.letters.columns, {}}};
    const auto keep = [&](const TableRows& from, TableRows& to, bool whenTaken) {
        const QList<Exercise> exercises = ExercisesOf(from);
        takeLaidOut(from, to, [&](qsizetype row) { return (taken.count(exercises[row]) > 0) == whenTaken; });
    };
    // With kept 1/1/1 of 5 March and 1/1/2 of 7 March against incoming 1/1/1 of 6 March and 1/1/2
    // of 7 March, only 1/1/1 is taken. Its kept letters go too, even if incoming has none for it.
    keep(kept.exercises, merged.exercises, false);
    keep(kept.letters, merged.letters, false);
    keep(incoming.exercises, merged.exercises, true);
    keep(incoming.letters, merged.letters, true);
    return merged;
}

bool NewestIn(const Results& kept, const Results& incoming)
{
    // Without a readable incoming date this is false; without a readable kept date, any readable
    // incoming one is enough.
    return Later(latestDate(incoming.exercises), latestDate(kept.exercises));
}

} // namespace TransferMerge
