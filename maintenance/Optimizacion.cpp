#include "maintenance/Optimizacion.h"

#include "core/Compaction.h"
#include "core/ProgramState.h"
#include "db/DatabaseError.h"
#include "localisation/CIdioma.h"
#include "maintenance/DialogParts.h"
#include "maintenance/MaintenanceFailures.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Optimizacion::Optimizacion(QWidget* parent) : QDialog(parent)
{
    using namespace DialogParts;
    setObjectName(QStringLiteral("Optimizacion"));
    setWindowTitle(QStringLiteral("Optimización de resultados del alumno"));
    setModal(true);

    Frame1 = Panel(this, "Frame1");
    Image1 = Picture(Frame1, "Image1", QStyle::SP_DriveHDIcon);
    Label1 = Explanation(Frame1, "Label1",
                         QStringLiteral("Este proceso realizará una optimización de los ficheros "
                                        "que utiliza el programa Pulsoria Pro para Windows. De "
                                        "esta forma, conseguirá aumentar la rapidez de los "
                                        "listados."));
    Label2 = Explanation(Frame1, "Label2",
                         QStringLiteral("No olvide que si está utilizando Pulsoria Pro en red no "
                                        "puede haber nadie dentro del programa. En caso que "
                                        "hubiera algún alumno el proceso de optimización no se "
                                        "podría realizar."));
    auto* texts = new QVBoxLayout;
    texts->addWidget(Label1);
    texts->addWidget(Label2);
    auto* panel = new QHBoxLayout(Frame1);
    panel->addWidget(Image1);
    panel->addLayout(texts, 1);

    cmdAceptar = Button(this, "cmdAceptar", QStringLiteral("&Aceptar"),
                        QStringLiteral("Empezar proceso de borrado"));
    cmdCancelar = Button(this, "cmdCancelar", QStringLiteral("&Cancelar"),
                         QStringLiteral("Cancelar proceso de borrado"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdAceptar);
    buttons->addWidget(cmdCancelar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1, 1);
    layout->addLayout(buttons);
    setMinimumWidth(480);

    connect(cmdAceptar, &QPushButton::clicked, this, &Optimizacion::cmdAceptar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    Traduccio();
}

void Optimizacion::Activar()
{
    exec();
}

void Optimizacion::Traduccio()
{
    if (!oIdioma || oIdioma->Idioma() == 0)
        return;
    if (const COptimiza* t = oIdioma->frmOptimiza()) {
        setWindowTitle(t->Caption());
        Label1->setText(t->EsteProceso());
        Label2->setText(t->NoOlvide());
    }
    cmdAceptar->setText(oIdioma->Aceptar());
    cmdCancelar->setText(oIdioma->Cancelar());
}

// Somebody inside gets message 85 from Compactar_BD itself; the screen closes either way.
void Optimizacion::cmdAceptar_Click()
{
    try {
        Compactar_BD();
    } catch (const DatabaseError& error) {
        ReportMaintenanceFailure(MaintenanceTask::Compaction, error, windowTitle());
    }
    accept();
}
