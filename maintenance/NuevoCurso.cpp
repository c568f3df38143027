#include "maintenance/NuevoCurso.h"

#include "core/Compaction.h"
#include "core/ProgramState.h"
#include "db/DatabaseError.h"
#include "localisation/CIdioma.h"
#include "localisation/MsgBoxCodes.h"
#include "maintenance/DialogParts.h"
#include "maintenance/MaintenanceFailures.h"
#include "maintenance/SchoolYearReset.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int confirmationMessage = 64;
constexpr int yesNoExclamationNoDefault = vbYesNo + vbExclamation + vbDefaultButton2;

QString confirmationText()
{
    return QStringLiteral("Está a punto de borrar toda la información\r"
                          "referente a los alumnos.\r\r"
                          "¿ Está seguro de continuar ?");
}

} // namespace

NuevoCurso::NuevoCurso(QWidget* parent) : QDialog(parent)
{
    using namespace DialogParts;
    setObjectName(QStringLiteral("NuevoCurso"));
    setWindowTitle(QStringLiteral("Nuevo curso"));
    setModal(true);

    Frame1 = Panel(this, "Frame1");
    Image1 = Picture(Frame1, "Image1", QStyle::SP_MessageBoxWarning);
    Label1 = Explanation(Frame1, "Label1",
                         QStringLiteral("Este proceso borrará toda la información referente a los "
                                        "alumnos y dejará la gestión del programa preparada para "
                                        "inciar un nuevo curso."));
    Label2 = Explanation(Frame1, "Label2",
                         QStringLiteral("Si desea borrar también la ficha de todos los alumnos, "
                                        "marque la siguiente opción."));
    chAlumnos = new QCheckBox(QStringLiteral("Borrar todos los alumnos"), Frame1);
    chAlumnos->setObjectName(QStringLiteral("chAlumnos"));
    auto* texts = new QVBoxLayout;
    texts->addWidget(Label1);
    texts->addWidget(Label2);
    texts->addWidget(chAlumnos);
    auto* panel = new QHBoxLayout(Frame1);
    panel->addWidget(Image1);
    panel->addLayout(texts, 1);

    Gauge = new QProgressBar(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setRange(0, SchoolYearReset::Maximum);
    Gauge->setValue(0);
    Gauge->setVisible(false);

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
    layout->addWidget(Gauge);
    layout->addLayout(buttons);
    setMinimumWidth(480);

    connect(cmdAceptar, &QPushButton::clicked, this, &NuevoCurso::cmdAceptar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    Traduccio();
}

void NuevoCurso::Activar()
{
    exec();
}

void NuevoCurso::Traduccio()
{
    if (!oIdioma || oIdioma->Idioma() == 0)
        return;
    if (const CNuevoCurso* t = oIdioma->frmNuevoCurso()) {
        setWindowTitle(t->Caption());
        Label1->setText(t->EsteProceso());
        Label2->setText(t->SiDesea());
        chAlumnos->setText(t->BorrarTodos());
    }
    cmdAceptar->setText(oIdioma->Aceptar());
    cmdCancelar->setText(oIdioma->Cancelar());
}

void NuevoCurso::cmdAceptar_Click()
{
    if (oIdioma->MessageBox(confirmationText(), yesNoExclamationNoDefault, windowTitle(),
                            confirmationMessage)
        != vbYes)
        return;
    const bool deleteStudents = chAlumnos->isChecked();
    if (!emptyTables(deleteStudents))
        return;
    compact();
    if (deleteStudents)
        nAlumnoActual = -1;
    if (refrescarPrincipal_)
        refrescarPrincipal_();
    accept();
}

// Steps 1 to 5; false, with the screen back as it was, when the database refused them.
bool NuevoCurso::emptyTables(bool deleteStudents)
{
    cmdAceptar->setEnabled(false);
    cmdCancelar->setEnabled(false);
    Gauge->setValue(0);
    Gauge->setVisible(true);
    try {
        SchoolYearReset::EmptyStudentWork(*oCliente, deleteStudents,
                                          [this](int value) { Gauge->setValue(value); });
        return true;
    } catch (const DatabaseError& error) {
        Gauge->setVisible(false);
        Gauge->setValue(0);
        cmdAceptar->setEnabled(true);
        cmdCancelar->setEnabled(true);
        ReportMaintenanceFailure(MaintenanceTask::NewSchoolYear, error, windowTitle());
        return false;
    }
}

// Step 6: the reset stands whatever the compaction does; somebody inside gets message 85 from
// Compactar_BD itself.
void NuevoCurso::compact()
{
    Gauge->setValue(SchoolYearReset::CompactionProgress);
    try {
        Compactar_BD();
    } catch (const DatabaseError& error) {
        ReportMaintenanceFailure(MaintenanceTask::CompactionAfterReset, error, windowTitle());
    }
}
