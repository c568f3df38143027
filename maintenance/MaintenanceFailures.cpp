/*
 * Turns a database error into the message for the maintenance task it stopped. The task selects a
 * pair of texts and the error number one of the two; reporting logs the error before showing it.
 */
#include "maintenance/MaintenanceFailures.h"

#include "core/DatabaseErrorMessage.h"
#include "db/DatabaseError.h"
#include "localisation/MessagePresenter.h"
#include "localisation/MsgBoxCodes.h"
#include "localisation/OwnMessages.h"

namespace {

struct Texts
{
    MsgKey<0> inUse;
    MsgKey<0> failed;
};

// Indexed by MaintenanceTask.
const Texts texts[] = {
    {Msg::NewSchoolYearInUse, Msg::NewSchoolYearFailed},
    {Msg::CompactionAfterResetInUse, Msg::CompactionAfterResetFailed},
    {Msg::CompactionInUse, Msg::CompactionFailed},
    {Msg::AdministrativeTestPurgeInUse, Msg::AdministrativeTestPurgeFailed},
};

bool somebodyInside(const DatabaseError& error)
{
    // A locked record counts as somebody inside, just like a database in use.
    return error.Number() == DatabaseError::DatabaseInUse
           || error.Number() == DatabaseError::RecordLocked;
}

} // namespace

QString MaintenanceFailureText(MaintenanceTask task, const DatabaseError& error, int language)
{
    // The enum value is the row index, so both must keep the same order: Compaction is 2 and takes
    // the third row.
    const Texts& t = texts[static_cast<int>(task)];
    if (somebodyInside(error))
        return MsgTextIn(language, t.inUse);
    return MsgTextIn(language, t.failed) + QStringLiteral("\r\r") + DatabaseErrorText(error, language);
}

void ReportMaintenanceFailure(MaintenanceTask task, const DatabaseError& error,
                              const QString& title)
{
    LogDatabaseError(error);
    MsgBox(MaintenanceFailureText(task, error, runningLanguage()), vbCritical, title);
}
