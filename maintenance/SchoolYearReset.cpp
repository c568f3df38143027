#include "maintenance/SchoolYearReset.h"

#include "administration/StudentMark.h"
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
    int Emptied::*count;
};

constexpr std::array<Step, 5> steps{{
    {1, 1, "EDITORTEXTE", false, &Emptied::editorTexts},
    {2, 2, "EJER_ALUM", false, &Emptied::results},
    {3, 3, "EJER_LETRAS", false, &Emptied::letterErrors},
    {4, 5, "INTRANET", false, &Emptied::messages},
    {5, 5, "ALUMNOS", true, &Emptied::students},
}};

} // namespace

Emptied EmptyStudentWork(Cliente& cliente, bool deleteStudents,
                         const std::function<void(int)>& progress)
{
    const ExclusiveUse alone = cliente.TakeExclusiveUse();
    // A year of results goes: on a server this takes as long as the disk writes them away.
    const LongWork work = cliente.LongJob();
    Emptied emptied;
    Transaction transaction(cliente);
    QStringList tables;
    for (const Step& step : steps) {
        if (step.studentsOnly && !deleteStudents)
            continue;
        if (progress)
            progress(deleteStudents ? step.progress : step.progressKeepingStudents);
        // A mark goes with the student whose record goes for good.
        if (step.studentsOnly)
            StudentMark::ForgetStudentsHere(cliente);
        // The table name comes from the list above, never from outside.
        emptied.*step.count = cliente.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(step.table)));
        tables << QLatin1String(step.table);
    }
    transaction.Commit();
    cliente.AnalyseTables(tables);
    return emptied;
}

} // namespace SchoolYearReset
