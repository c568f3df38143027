#include "exercise/ResultSaveRetry.h"

#include "core/DatabaseErrorMessage.h"
#include "db/DatabaseError.h"
#include "exercise/ResultSaving.h"
#include "localisation/MessagePresenter.h"
#include "localisation/OwnMessages.h"

bool saveWithRetry(const std::function<void()>& save, const QString& title)
{
    for (;;) {
        try {
            save();
            return true;
        } catch (const DatabaseError& e) {
            const QString message = MsgText(Msg::ResultNotSaved) + QChar(13) + QChar(13) + DatabaseErrorText(e)
                                    + QChar(13) + QChar(13) + MsgText(Msg::RetryOrCancelSave);
            if (MsgBox(message, vbRetryCancel + vbCritical, title) != vbRetry)
                return false;
        }
    }
}

bool saveExerciseResultWithRetry(Cliente& cliente, const ExerciseResult& result, int studentCode,
                                    const QString& title)
{
    return saveWithRetry([&] { saveExerciseResult(cliente, result, studentCode); }, title);
}
