/*
 * Stores the figures of an ended run as one row, after checking that the table is known and the
 * student still exists. The date is formatted in the C locale, so its text does not vary with the
 * workstation's settings.
 */
#include "admintests/DataEntryResult.h"

#include "core/Rounding.h"
#include "core/TimeHelpers.h"
#include "core/StudentGone.h"
#include "db/Cliente.h"
#include "db/Transaction.h"

#include <QLocale>
#include <QStringList>

double resultFigure(double value)
{
    const auto single = static_cast<double>(static_cast<float>(value));
    return roundHalfEven(single * 100.0) / 100.0;
}

void appendDataEntryResult(Cliente& cliente, const QString& table, const QString& dateFormat,
                           const DataEntryResult& result)
{
    static const QStringList tables{QStringLiteral("ALUM_BD"), QStringLiteral("ALUM_PNUMER"),
                                    QStringLiteral("ALUM_ALB")};
    // The name is joined into the SQL text, so an unlisted table ends the call here with nothing
    // written.
    if (!tables.contains(table))
        return;
    // The check and the insert share one transaction, and the exception leaves before the insert
    // runs.
    Transaction transaction(cliente);
    // Never under a student whose row went meanwhile (deleted on another workstation).
    if (result.alumno >= 1
        && cliente.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM ALUMNOS WHERE CODIGO=?"), {result.alumno})
                   .Fields(0)
                   .toInt()
               == 0)
        throw StudentGone();
    // The table name is one of the program's own constants above; every value is bound.
    cliente.Execute(QStringLiteral("INSERT INTO ") + table
                        + QStringLiteral(" (fecha, Alumno, tiempo, PPM, PPM_BRUTAS, PPM_NETAS, Errores, "
                                         "Coef_Err) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {QLocale::c().toString(result.end, dateFormat), result.alumno,
                     Hora_Segons(result.temps), result.pulsacions, resultFigure(result.ppmBrutas),
                     resultFigure(result.ppmNetas), static_cast<double>(result.fallos),
                     resultFigure(result.coeficient)});
    transaction.Commit();
}
