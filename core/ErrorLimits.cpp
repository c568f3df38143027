#include "core/ErrorLimits.h"

#include "db/Cliente.h"
#include "core/ProgramState.h"
#include "core/Rounding.h"

#include <QLatin1StringView>

#include <algorithm>
#include <array>

namespace {

struct CourseLimitColumns
{
    QLatin1StringView coefficient;
    QLatin1StringView penalty;
};

// Indexed by course type - 1.
constexpr std::array<CourseLimitColumns, 4> limitColumns{{
    {QLatin1StringView("ERR_APREN"), QLatin1StringView("PEN_APREN")},
    {QLatin1StringView("ERR_ALFA"), QLatin1StringView("PEN_ALFA")},
    {QLatin1StringView("ERR_VELO"), QLatin1StringView("PEN_VELO")},
    {QLatin1StringView("ERR_DICTA"), QLatin1StringView("PEN_DICTA")},
}};

// Penalties are whole numbers; a stored fraction is rounded as every conversion here.
int wholePenalty(double stored)
{
    return static_cast<int>(roundHalfEvenToInt(stored));
}

} // namespace

void Limits_Error(Cliente& cliente, int studentCode, int courseType, double& coefficient,
                  int& penalty)
{
    if (courseType >= 1 && courseType <= static_cast<int>(limitColumns.size())) {
        const CourseLimitColumns& columns = limitColumns.at(courseType - 1);
        Recordset student = cliente.ObrirRecordset(
            QStringLiteral("SELECT ERR_APREN,ERR_ALFA,ERR_DICTA,ERR_VELO,"
                           "PEN_APREN,PEN_ALFA,PEN_DICTA,PEN_VELO FROM ALUMNOS WHERE CODIGO=?"),
            {studentCode});
        // The teacher works under a code without a row: the centre's limits apply to him.
        const bool hasRow = student.RecordCount() > 0;
        coefficient = hasRow ? student.Fields(QString(columns.coefficient)).toDouble() : 0.0;
        penalty = hasRow ? wholePenalty(student.Fields(QString(columns.penalty)).toDouble()) : 0;
    }
    if (coefficient == 0.0 || penalty == 0) {
        Recordset centre =
            cliente.ObrirRecordset(QStringLiteral("SELECT COEFERROR,PENALIZA FROM CONFIG"));
        if (centre.RecordCount() > 0) {
            if (coefficient == 0.0)
                coefficient = centre.Fields(QStringLiteral("COEFERROR")).toDouble();
            if (penalty == 0)
                penalty = wholePenalty(centre.Fields(QStringLiteral("PENALIZA")).toDouble());
        }
    }
    // Neither the student nor the centre sets one: every error still counts once.
    penalty = std::max(penalty, 1);
}

void Limits_Error(int courseType, double& coefficient, int& penalty)
{
    Limits_Error(*oCliente, nAlumnoActual, courseType, coefficient, penalty);
}
