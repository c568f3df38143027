#include "administration/GuardarDisket.h"

#include "administration/DiscoLlave.h"
#include "administration/ExportDatos.h"
#include "administration/Volumes.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "localisation/OwnMessages.h"
#include "localisation/MessagePresenter.h"
#include "localisation/MsgBoxCodes.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

bool Guardar_Disket(QWidget* parent)
{
    Recordset config = oCliente->ObrirRecordset(QStringLiteral("SELECT DISKET FROM CONFIG"));
    if (config.Eof() || !config.Fields(QStringLiteral("DISKET")).toBool())
        return false;

    const QString caption = QStringLiteral("Guardar los datos del alumno en ...");
    // Nothing reached a volume: the student must know his work stayed on this workstation.
    const auto notSaved = [&caption] {
        MsgBox(MsgText(Msg::TransferNotSaved), vbExclamation, caption);
        return false;
    };
    for (;;) {
        QString root;
        {
            DiscoLlave disco(parent);
            disco.setWindowTitle(caption);
            disco.Label1->setText(QStringLiteral("Seleccione la unidad para guardar los ejercicios"));
            disco.cmdCancelar->setEnabled(false);
            disco.exec();
            QCoreApplication::processEvents();
            root = disco.chosenRoot();
        }
        if (root.isEmpty())
            return notSaved();
        ExportDatos exportDatos(parent);
        if (!VolumeList::select(exportDatos.Unitat, root))
            return notSaved();
        exportDatos.Automatic = true;
        exportDatos.Activar();
        if (exportDatos.Exportado())
            return true;
        // The export said why (a full disk, another student's file of the same name): another
        // drive may do, or the work stays here, and he is told so.
        if (MsgBox(MsgText(Msg::TransferSaveElsewhere), vbYesNo + vbQuestion, caption) != vbYes)
            return notSaved();
    }
}
