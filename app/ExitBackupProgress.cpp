#include "app/ExitBackupProgress.h"

#include "core/Backup.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "db/DatabaseError.h"
#include "localisation/OwnMessages.h"

#include <QDateTime>
#include <QProgressBar>
#include <QProgressDialog>

void BackupOfDayWithProgress(QWidget* parent)
{
    bool made = false;
    try {
        made = oCliente && CopiaDiariaFeta(*oCliente, cCarpetaCopia, QDateTime::currentDateTime());
    } catch (const DatabaseError&) {
        // The backup itself says why it cannot be made.
    }
    if (made)
        return; // already made today: nothing to show
    QProgressDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ExitBackupProgress"));
    dialog.setWindowTitle(MsgText(Msg::BackupTitle));
    dialog.setLabelText(MsgText(Msg::ExitBackupInProgress));
    // Modal to the whole program: while the backup lets the user stop it, nothing else is done.
    dialog.setWindowModality(Qt::ApplicationModal);
    // The user may leave without today's backup: nothing of it is left half-made.
    dialog.setCancelButtonText(MsgText(Msg::ButtonCancel));
    dialog.setMinimumDuration(0);
    auto* bar = new QProgressBar(&dialog);
    dialog.setBar(bar);
    dialog.show();
    Fer_Copia(QString(), true, bar, [&dialog] { return dialog.wasCanceled(); });
}
