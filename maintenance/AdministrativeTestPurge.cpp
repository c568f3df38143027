#include "maintenance/AdministrativeTestPurge.h"

#include "db/Cliente.h"
#include "db/Transaction.h"

#include <QString>

namespace {

constexpr const char* resultTables[] = {"ALUM_ALB", "ALUM_BD", "ALUM_PNUMER"};

} // namespace

void PurgeAdministrativeTests(Cliente& cliente)
{
    const ExclusiveUse alone = cliente.TakeExclusiveUse();
    // Every test result goes: on a server as long as the disk takes.
    const LongWork work = cliente.LongJob();
    Transaction transaction(cliente);
    for (const char* table : resultTables)
        // The table name comes from the list above, never from outside.
        cliente.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    transaction.Commit();
}
