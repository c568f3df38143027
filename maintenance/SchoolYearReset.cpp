#include "maintenance/SchoolYearReset.h"

#include "db/Cliente.h"
#include "db/Transaction.h"

#include <QString>
#include <QStringList>

#include <array>

namespace SchoolYearReset {

namespace {

struct Step
{
    int progress;                 // with the students deleted
    int progressKeepingStudents;  // with the students kept
    const char* table;
    bool studentsOnly;
};

constexpr std::array<Step, 5> steps{{
    {1, 1, "EDITORTEXTE", false},
    {2, 2, "EJER_ALUM", false},
    {3, 3, "EJER_LETRAS", false},
    {4, 5, "INTRANET", false},
    {5, 5, "ALUMNOS", true},
}};

} // namespace

void EmptyStudentWork(Cliente& cliente, bool deleteStudents,
                      const std::function<void(int)>& progress)
{
    Transaction transaction(cliente);
    QStringList emptied;
    for (const Step& step : steps) {
        if (step.studentsOnly && !deleteStudents)
            continue;
        if (progress)
            progress(deleteStudents ? step.progress : step.progressKeepingStudents);
        // The table name comes from the list above, never from outside.
        cliente.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(step.table)));
        emptied << QLatin1String(step.table);
    }
    transaction.Commit();
    cliente.AnalitzarTaules(emptied);
}

} // namespace SchoolYearReset
