#include "app/ExitBackupProgress.h"

#include "core/Backup.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "localisation/OwnMessages.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QProgressBar>
#include <QProgressDialog>

namespace {

// The progress window, which closes only through its Cancel when there is one.
class ExitProgressDialog : public QProgressDialog
{
public:
    ExitProgressDialog(QWidget* parent, bool mayLeave) : QProgressDialog(parent), mayLeave_(mayLeave) {}

    void reject() override
    {
        if (mayLeave_)
            QProgressDialog::reject();
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (mayLeave_)
            QProgressDialog::closeEvent(event);
        else
            event->ignore();
    }

private:
    bool mayLeave_;
};

} // namespace

void BackupOfDayWithProgress(QWidget* parent)
{
    if (oCliente && DayBackupMade(*oCliente, cCarpetaCopia, QDateTime::currentDateTime()))
        return; // already made today: nothing to show
    const bool mayLeave = oCliente && oCliente->ClientServidor();
    ExitProgressDialog dialog(parent, mayLeave);
    dialog.setObjectName(QStringLiteral("ExitBackupProgress"));
    dialog.setWindowTitle(MsgText(Msg::BackupTitle));
    dialog.setLabelText(MsgText(Msg::ExitBackupInProgress));
    // Modal to the whole program: while the backup lets the user stop it, nothing else is done.
    dialog.setWindowModality(Qt::ApplicationModal);
    if (mayLeave)
        dialog.setCancelButtonText(MsgText(Msg::ButtonCancel));
    else
        dialog.setCancelButton(nullptr);
    dialog.setMinimumDuration(0);
    auto* bar = new QProgressBar(&dialog);
    dialog.setBar(bar);
    dialog.show();
    if (mayLeave)
        Fer_Copia(QString(), true, bar, [&dialog] { return dialog.wasCanceled(); });
    else
        Fer_Copia(QString(), true, bar);
}
