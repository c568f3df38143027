#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

class Cliente;

// The result row of one ended run of a data-entry test.
struct DataEntryResult
{
    QDateTime end;
    int alumno = 0;
    QString temps;        // the panel's elapsed time, "hh:mm:ss"
    qint64 pulsacions = 0;
    double ppmBrutas = 0.0;
    double ppmNetas = 0.0;
    qint64 fallos = 0;    // penalised error count
    double coeficient = 0.0;
};

// Rounds a panel figure as the result tables keep it: taken as single precision, then to two
// decimals with halves to even.
double resultFigure(double value);

// Appends the row to `table` (one of the program's result tables: ALUM_BD, ALUM_PNUMER,
// ALUM_ALB), the end time written with `dateFormat`. A student (code 1 or more) whose ALUMNOS
// row is gone gets nothing stored: StudentGone is thrown.
void appendDataEntryResult(Cliente& cliente, const QString& table, const QString& dateFormat,
                           const DataEntryResult& result);
