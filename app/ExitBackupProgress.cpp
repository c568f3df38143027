#include "app/ExitBackupProgress.h"

#include "core/Backup.h"
#include "core/DayArchive.h"
#include "core/OffThread.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "localisation/OwnMessages.h"

#include <QCloseEvent>
#include <QList>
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

// Whether the backup of the day is made already: the school's records read here, the archive
// looked at on a thread of its own while the window repaints (a share may be slow to answer)
// and takes no input. Anything that keeps it from being told leaves it to the backup, which
// tells it.
bool madeAlready()
{
    if (!oCliente)
        return false;
    const QDateTime now = QDateTime::currentDateTime();
    bool made = false;
    try {
        const QList<DayArchivePrint> recorded = DayBackupRecords(*oCliente, now);
        if (recorded.isEmpty())
            return false;
        const QString folder = cCarpetaCopia;
        const QString database = oCliente->Path();
        RunOffThread([&] { made = DayBackupThere(folder, database, now.date(), recorded); },
                     QEventLoop::ExcludeUserInputEvents);
    } catch (const std::exception&) {
        return false;
    }
    return made;
}

} // namespace

void BackupOfDayWithProgress(QWidget* parent)
{
    if (madeAlready())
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
