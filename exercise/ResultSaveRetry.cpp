#include "exercise/ResultSaveRetry.h"

#include "core/DatabaseErrorMessage.h"
#include "core/ProgramState.h"
#include "db/DatabaseError.h"
#include "exercise/ResultSaving.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"

namespace {

// Spanish, Catalan, English.
const char* const NotSaved[] = {"No se ha podido guardar el resultado del ejercicio.",
                                "No s'ha pogut desar el resultat de l'exercici.",
                                "The result of the exercise could not be saved."};
const char* const RetryOrCancel[] = {
    "Pulse Reintentar para guardarlo de nuevo o Cancelar para descartarlo.",
    "Premi Reintentar per desar-lo de nou o Cancel·lar per descartar-lo.",
    "Press Retry to save it again or Cancel to discard it."};

QString text(const char* const (&table)[3], int idioma)
{
    return QString::fromUtf8(table[idioma >= 0 && idioma <= 2 ? idioma : 0]);
}

} // namespace

bool saveWithRetry(const std::function<void()>& save, const QString& title)
{
    for (;;) {
        try {
            save();
            return true;
        } catch (const DatabaseError& e) {
            const int idioma = oIdioma ? oIdioma->Idioma() : 0;
            const QString message = text(NotSaved, idioma) + QChar(13) + QChar(13) + DatabaseErrorText(e)
                                    + QChar(13) + QChar(13) + text(RetryOrCancel, idioma);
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
