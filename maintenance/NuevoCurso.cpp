#include "maintenance/NuevoCurso.h"

#include "core/Backup.h"
#include "core/Compaction.h"
#include "core/FileHelpers.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "localisation/OwnMessages.h"
#include "localisation/MsgBoxCodes.h"
#include "maintenance/MaintenanceFailures.h"
#include "maintenance/SchoolYearReset.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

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

NuevoCurso::NuevoCurso(QWidget* parent)
    : DatabaseJobScreen(QStringLiteral("NuevoCurso"), QStringLiteral("Nuevo curso"), QStyle::SP_MessageBoxWarning,
                        QStringLiteral("Este proceso borrará toda la información referente a los "
                                       "alumnos y dejará la gestión del programa preparada para "
                                       "inciar un nuevo curso."),
                        QStringLiteral("Si desea borrar también la ficha de todos los alumnos, "
                                       "marque la siguiente opción."),
                        parent)
{
    chAlumnos = new QCheckBox(QStringLiteral("Borrar todos los alumnos"), Frame1);
    chAlumnos->setObjectName(QStringLiteral("chAlumnos"));
    explanations()->addWidget(chAlumnos);

    Gauge = new QProgressBar(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setRange(0, SchoolYearReset::Maximum);
    Gauge->setValue(0);
    Gauge->setVisible(false);

    finishLayout(Gauge);
    connect(cmdAceptar, &QPushButton::clicked, this, &NuevoCurso::cmdAceptar_Click);
    Traduccio();
}

void NuevoCurso::translateTexts()
{
    if (const CNuevoCurso* t = oIdioma->frmNuevoCurso()) {
        setWindowTitle(t->Caption());
        Label1->setText(t->EsteProceso());
        Label2->setText(t->SiDesea());
        chAlumnos->setText(t->BorrarTodos());
    }
}

// Backup, reset and compaction are one job, with nobody else inside from the first to the last:
// a workstation saving meanwhile would lose its results to the reset.
void NuevoCurso::cmdAceptar_Click()
{
    if (oIdioma->MessageBox(confirmationText(), yesNoExclamationNoDefault, windowTitle(),
                            confirmationMessage)
        != vbYes)
        return;
    const bool deleteStudents = chAlumnos->isChecked();
    setWorking(true);
    std::optional<ExclusiveUse> alone;
    try {
        alone.emplace(oCliente->TakeExclusiveUse());
    } catch (const DatabaseError& error) {
        setWorking(false);
        ReportMaintenanceFailure(MaintenanceTask::NewSchoolYear, error, windowTitle());
        return;
    }
    const QString backup = backUp();
    if (backup.isEmpty())
        return;
    SchoolYearReset::Emptied emptied;
    if (!emptyTables(deleteStudents, emptied))
        return;
    compact();
    alone.reset();
    if (deleteStudents)
        nAlumnoActual = -1;
    if (refrescarPrincipal_)
        refrescarPrincipal_();
    MsgBox(summary(emptied, deleteStudents, backup), vbOKOnly + vbInformation, windowTitle());
    accept();
}

// What was emptied (the counts), what was kept, and where the backup of the data before is.
QString NuevoCurso::summary(const SchoolYearReset::Emptied& emptied, bool studentsDeleted, const QString& backup)
{
    const QString deleted =
        MsgText(Msg::SchoolYearDeletedWork, MsgCount(Msg::SchoolYearResults, emptied.results),
                MsgCount(Msg::SchoolYearLetterErrors, emptied.letterErrors),
                MsgCount(Msg::SchoolYearEditorTexts, emptied.editorTexts), MsgCount(Msg::SchoolYearMessages, emptied.messages))
        + QLatin1Char(' ')
        + (studentsDeleted ? MsgCount(Msg::SchoolYearDeletedStudents, emptied.students)
                           : MsgText(Msg::SchoolYearKeptStudents));
    return MsgText(Msg::SchoolYearDone) + QStringLiteral("\r\r") + deleted + QLatin1Char(' ')
           + MsgText(Msg::SchoolYearKept) + QStringLiteral("\r\r")
           + MsgText(Msg::SchoolYearBackup, QDir::toNativeSeparators(backup));
}

void NuevoCurso::setWorking(bool working)
{
    cmdAceptar->setEnabled(!working);
    cmdCancelar->setEnabled(!working);
    Gauge->setValue(0);
    Gauge->setVisible(working);
}

// The data as it stands, into the backup screen's default archive of today; the archive's
// path, or empty (the screen back as it was, the teacher told) when no backup was made.
QString NuevoCurso::backUp()
{
    const BackupOutcome made = Fer_Copia(withFileExtension(Nom_Copia_Diaria(false), QStringLiteral("mdb")), true,
                                         Gauge);
    // The bar, which showed the backup, shows the reset's steps from here.
    Gauge->setValue(0);
    Gauge->setRange(0, SchoolYearReset::Maximum);
    if (made.made())
        return made.file;
    setWorking(false);
    MsgBox(MsgText(Msg::SchoolYearNoBackup, QDir::toNativeSeparators(cCarpetaCopia)), vbOKOnly + vbCritical,
           windowTitle());
    return QString();
}

// Steps 1 to 5; false, with the screen back as it was, when the database refused them.
bool NuevoCurso::emptyTables(bool deleteStudents, SchoolYearReset::Emptied& emptied)
{
    Gauge->setValue(0);
    try {
        emptied = SchoolYearReset::EmptyStudentWork(*oCliente, deleteStudents,
                                                    [this](int value) { Gauge->setValue(value); });
        return true;
    } catch (const DatabaseError& error) {
        setWorking(false);
        ReportMaintenanceFailure(MaintenanceTask::NewSchoolYear, error, windowTitle());
        return false;
    }
}

// Step 6: the reset stands whatever the compaction does; somebody inside gets message 85 from
// Compactar_BD itself. A server that keeps its tables itself is no news here: the year's work
// was deleted, and the summary says so.
void NuevoCurso::compact()
{
    Gauge->setValue(SchoolYearReset::CompactionProgress);
    try {
        Compactar_BD(false);
    } catch (const DatabaseError& error) {
        ReportMaintenanceFailure(MaintenanceTask::CompactionAfterReset, error, windowTitle());
    }
}
