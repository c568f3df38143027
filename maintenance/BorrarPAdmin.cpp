/*
 * Asks for confirmation and then deletes all administrative test records through
 * PurgeAdministrativeTests. The constructor builds the panel and buttons, Activar runs the dialog,
 * and cmdBorrar_Click carries the job from question to purge to closing. The dialog ends as
 * accepted only after a purge that threw nothing. It works on the shared oCliente connection,
 * which must exist before Borrar is pressed.
 */
#include "maintenance/BorrarPAdmin.h"

#include "core/ProgramState.h"
#include "db/DatabaseError.h"
#include "localisation/MessagePresenter.h"
#include "localisation/MsgBoxCodes.h"
#include "maintenance/AdministrativeTestPurge.h"
#include "maintenance/DialogParts.h"
#include "maintenance/MaintenanceFailures.h"
#include "widgets/NamedControls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

BorrarPAdmin::BorrarPAdmin(QWidget* parent) : QDialog(parent)
{
    using namespace DialogParts;
    setObjectName(QStringLiteral("BorrarPAdmin"));
    setWindowTitle(QStringLiteral("Borrado de pruebas administrativas"));
    setModal(true);

    // The panel comes first because it is the parent of the explanation and carries the layout
    // that holds it.
    Frame1 = Panel(this, "Frame1");
    lbBorrar = Explanation(Frame1, "lbBorrar",
                           QStringLiteral("Este proceso borrará todos los registros de pruebas "
                                          "administrativas (base de datos, entrada de albaranes y "
                                          "pruebas numéricas) de todos los alumnos."));
    auto* panel = new QVBoxLayout(Frame1);
    panel->addWidget(lbBorrar);

    cmdBorrar = namedButton(QStringLiteral("cmdBorrar"), QStringLiteral("&Borrar"), this);
    cmdCancelar = namedButton(QStringLiteral("cmdCancelar"), QStringLiteral("&Cancelar"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdBorrar);
    buttons->addWidget(cmdCancelar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1, 1);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    connect(cmdBorrar, &QPushButton::clicked, this, &BorrarPAdmin::cmdBorrar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void BorrarPAdmin::Activar()
{
    exec();
}

void BorrarPAdmin::cmdBorrar_Click()
{
    const QString question = QStringLiteral("¿ Está seguro de borrar todo el histórico \r"
                                            " de las pruebas administrativas ?");
    // The second button, No, is the default, so pressing Enter at once deletes nothing. Any answer
    // but Yes returns to the open screen.
    if (MsgBox(question, vbYesNo + vbQuestion + vbDefaultButton2, windowTitle()) != vbYes)
        return;
    try {
        PurgeAdministrativeTests(*oCliente);
    } catch (const DatabaseError& error) {
        // Returning here skips accept(), so the teacher can try again or cancel. Only
        // DatabaseError is handled; another exception type would leave this method.
        ReportMaintenanceFailure(MaintenanceTask::AdministrativeTestPurge, error, windowTitle());
        return;
    }
    accept();
}
