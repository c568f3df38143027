/*
 * Reads one user's results of a test from the database and turns them into rows with speeds, in
 * calendar order. readTestResultRows sums the records that share a stored date text, has
 * testResultFigures work out each row's figures and sorts by the moment storedResultTime reads
 * from the text. testResultTotals applies the same formulas to the sums of such rows.
 */
#include "admintests/TestResultRows.h"

#include "admintests/TestResultMembers.h"
#include "core/Rounding.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "exercise/Formulas.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

TestResultFigures testResultFigures(qint64 keystrokes, qint64 errors, qint64 seconds)
{
    // Speeds need a positive time to divide by; without it the figures, the error coefficient
    // included, keep their defaults.
    if (seconds <= 0)
        return {};
    return {grossKpm(keystrokes, seconds), storedNetKpm(keystrokes, errors, seconds),
            errorCoefficient(keystrokes, errors)};
}

std::optional<QDateTime> storedResultTime(const QString& fecha)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{2})(?:\\s+(\\d{1,2}):(\\d{2}))?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(fecha);
    if (!match.hasMatch())
        return std::nullopt;
    // The day comes first and the two-digit year counts from 2000: "5/3/04 9:07" is 5 March 2004,
    // 09:07. Without a time it is midnight, and a day such as 31/2/04 gives no result.
    const QDate date(2000 + match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    const QTime time = match.captured(4).isEmpty() ? QTime(0, 0)
                                                   : QTime(match.captured(4).toInt(), match.captured(5).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

QString TestResultRow::dateLabel() const
{
    if (const auto when = storedResultTime(fecha))
        return when->date().toString(QStringLiteral("dd/MM/yy"));
    // Text that is not a valid date is shown by its first word only.
    return fecha.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}

// Grouping is by the exact stored text, so two runs on one day with different times stay separate
// rows under the same date label.
QList<TestResultRow> readTestResultRows(Cliente& cliente, const TestResultKind& kind, int alumno)
{
    // The table name comes from the program's own member table; the user code is bound.
    Recordset result = cliente.ObrirRecordset(
        QStringLiteral("SELECT FECHA,SUM(PPM) AS PPM_TOT,SUM(Errores) AS Err_TOT,SUM(Tiempo) AS TIE_TOT FROM ")
            + QString::fromLatin1(kind.table) + QStringLiteral(" WHERE ALUMNO=? GROUP BY FECHA"),
        {alumno});
    struct Keyed
    {
        std::optional<QDateTime> when;
        TestResultRow row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(result.RecordCount());
    while (!result.Eof()) {
        TestResultRow row;
        row.fecha = result.Fields(QStringLiteral("FECHA")).toString();
        // Errores is kept as a number with decimals; the program writes whole counts.
        row.keystrokes = result.Fields(QStringLiteral("PPM_TOT")).toLongLong();
        row.errors = roundHalfEvenToInt(result.Fields(QStringLiteral("Err_TOT")).toDouble());
        row.seconds = result.Fields(QStringLiteral("TIE_TOT")).toLongLong();
        row.figures = testResultFigures(row.keystrokes, row.errors, row.seconds);
        keyed.push_back({storedResultTime(row.fecha), row});
        result.MoveNext();
    }
    // The stored text begins with the day: its own order is calendar order only within a month.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.when && b.when)
            return *a.when < *b.when;
        // Rows with a readable date come before those without; the latter are ordered by their
        // text.
        if (a.when || b.when)
            return bool(a.when);
        return a.row.fecha < b.row.fecha;
    });
    QList<TestResultRow> rows;
    rows.reserve(qsizetype(keyed.size()));
    for (const Keyed& k : keyed)
        rows.append(k.row);
    return rows;
}

TestResultRow testResultTotals(const QList<TestResultRow>& rows)
{
    TestResultRow totals;
    for (const TestResultRow& row : rows) {
        totals.keystrokes += row.keystrokes;
        totals.errors += row.errors;
        totals.seconds += row.seconds;
    }
    // Long runs weigh more this way: 300 keystrokes in 60 s and 300 in 180 s make 600 in 240 s, or
    // 150 a minute, not the mean of 300 and 100.
    totals.figures = testResultFigures(totals.keystrokes, totals.errors, totals.seconds);
    return totals;
}
