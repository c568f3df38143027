#include "exercise/ResultSaveRetry.h"

#include "core/DatabaseErrorMessage.h"
#include "core/StudentGone.h"
#include "core/ValueRules.h"
#include "db/Cliente.h"
#include "db/DatabaseError.h"
#include "exercise/ResultSaving.h"
#include "localisation/MessagePresenter.h"
#include "localisation/OwnMessages.h"

namespace {

// saveWithRetry, where `mayBeKept` tells whether the failure left a save that may have landed.
bool saveTelling(const std::function<void()>& save, const QString& title, const std::function<bool()>& mayBeKept)
{
    for (;;) {
        try {
            save();
            return true;
        } catch (const DatabaseError& e) {
            const bool unknown = mayBeKept && mayBeKept();
            const QString message = MsgText(unknown ? Msg::ResultMayBeSaved : Msg::ResultNotSaved) + QChar(13)
                                    + QChar(13) + DatabaseErrorText(e) + QChar(13) + QChar(13)
                                    + MsgText(unknown ? Msg::RetryFindsOutSave : Msg::RetryOrCancelSave);
            if (MsgBox(message, vbRetryCancel + vbCritical, title) != vbRetry)
                return false;
        } catch (const StudentGone&) {
            MsgBox(MsgText(Msg::ResultNotSaved) + QChar(13) + QChar(13) + MsgText(Msg::ResultStudentGone),
                   vbOKOnly + vbCritical, title);
            return false;
        } catch (const ValueRules::Refused& refused) {
            // Trying again would store the same value: the user is told which, and that is all.
            const ValueRules::Rejection& value = refused.rejection();
            MsgBox(MsgText(Msg::ResultNotSaved) + QChar(13) + QChar(13)
                       + MsgText(Msg::ResultValueRefused, value.table, value.column,
                                 ValueRules::Why(value, runningLanguage())),
                   vbOKOnly + vbCritical, title);
            return false;
        }
    }
}

} // namespace

bool saveWithRetry(const std::function<void()>& save, const QString& title)
{
    return saveTelling(save, title, {});
}

bool saveOnceWithRetry(Cliente& cliente, const std::function<void()>& save, const QString& title)
{
    bool again = false;
    return saveTelling(
        [&] {
            // A save whose COMMIT got no answer may have been kept: the server is asked first,
            // and a result kept is not stored twice.
            if (again && cliente.LastCommitOutcome() == Cliente::CommitOutcome::Kept)
                return;
            again = true;
            save();
        },
        title, [&] { return cliente.CommitUnanswered(); });
}

bool saveExerciseResultWithRetry(Cliente& cliente, const ExerciseResult& result, int studentCode,
                                    const QString& title)
{
    return saveOnceWithRetry(cliente, [&] { saveExerciseResult(cliente, result, studentCode); }, title);
}
