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

void Guardar_Disket(QWidget* parent)
{
    Recordset config = oCliente->ObrirRecordset(QStringLiteral("SELECT DISKET FROM CONFIG"));
    if (config.Eof() || !config.Fields(QStringLiteral("DISKET")).toBool())
        return;

    const QString caption = QStringLiteral("Guardar los datos del alumno en ...");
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
    // Nothing reached a volume: the student must know his work stayed on this workstation.
    const auto notSaved = [&caption] {
        MsgBox(MsgText(Msg::TransferNotSaved), vbExclamation, caption);
    };
    if (root.isEmpty()) {
        notSaved();
        return;
    }
    ExportDatos exportDatos(parent);
    if (!VolumeList::select(exportDatos.Unitat, root)) {
        notSaved();
        return;
    }
    exportDatos.Automatic = true;
    exportDatos.Activar();
}
