#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

class Cliente;
struct TestResultKind;

// Gross and net keystrokes per minute and the error coefficient of summed results.
struct TestResultFigures
{
    double gross = 0.0;
    double net = 0.0;           // not floored: more errors than keystrokes give a negative rate
    double coefficient = 0.0;
};

// The figures of K keystrokes, E errors and T seconds: all 0 when T is 0 or below, the
// coefficient 0 when K is 0.
TestResultFigures testResultFigures(qint64 keystrokes, qint64 errors, qint64 seconds);

// The results of one stored date value (tests ended within the same minute are summed).
struct TestResultRow
{
    QString fecha;              // as stored
    qint64 keystrokes = 0;
    qint64 errors = 0;
    qint64 seconds = 0;
    TestResultFigures figures;

    // The date of `fecha` as "dd/mm/yy".
    QString dateLabel() const;
};

// The date and time of a stored "dd/mm/yy h:mm" or "dd/mm/yy hh:mm" text (years 2000 + yy);
// nothing for any other text.
std::optional<QDateTime> storedResultTime(const QString& fecha);

// The user's results in the kind's table, one row per stored date value, in calendar order of
// the stored dates (texts that are no date last, in text order).
QList<TestResultRow> readTestResultRows(Cliente& cliente, const TestResultKind& kind, int alumno);

// The sums over `rows` with their figures.
TestResultRow testResultTotals(const QList<TestResultRow>& rows);
