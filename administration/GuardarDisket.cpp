#include "administration/GuardarDisket.h"

#include "administration/DiscoLlave.h"
#include "administration/ExportDatos.h"
#include "administration/Volumes.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

void Guardar_Disket(QWidget* parent)
{
    Recordset config = oCliente->ObrirRecordset(QStringLiteral("SELECT DISKET FROM CONFIG"));
    if (config.Eof() || !config.Fields(QStringLiteral("DISKET")).toBool())
        return;

    QString root;
    {
        DiscoLlave disco(parent);
        disco.setWindowTitle(QStringLiteral("Guardar los datos del alumno en ..."));
        disco.Label1->setText(QStringLiteral("Seleccione la unidad para guardar los ejercicios"));
        disco.cmdCancelar->setEnabled(false);
        disco.exec();
        QCoreApplication::processEvents();
        root = disco.chosenRoot();
    }
    if (root.isEmpty())
        return;
    ExportDatos exportDatos(parent);
    if (!VolumeList::select(exportDatos.Unitat, root))
        return;
    exportDatos.Automatic = true;
    exportDatos.Activar();
}
