#include "app/ExitBackupProgress.h"

#include "core/Backup.h"
#include "localisation/OwnMessages.h"

#include <QFileInfo>
#include <QProgressBar>
#include <QProgressDialog>

void BackupOfDayWithProgress(QWidget* parent)
{
    if (QFileInfo::exists(Nom_Copia_Diaria(true))) {
        Fer_Copia(QString(), true, nullptr); // already made today: nothing to show
        return;
    }
    QProgressDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ExitBackupProgress"));
    dialog.setWindowTitle(MsgText(Msg::BackupTitle));
    dialog.setLabelText(MsgText(Msg::ExitBackupInProgress));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setCancelButton(nullptr); // a half-made backup is worth nothing
    dialog.setMinimumDuration(0);
    auto* bar = new QProgressBar(&dialog);
    dialog.setBar(bar);
    dialog.show();
    Fer_Copia(QString(), true, bar);
}
