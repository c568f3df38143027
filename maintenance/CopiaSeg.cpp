/*
 * Lets the teacher name a backup file and hands the work to Fer_Copia. Activar fills the boxes and
 * opens the dialog, chooseFile may replace the proposed name, and makeBackup turns the name into a
 * full path and starts the copy. The file box is the only link between these steps, so a typed
 * name and a chosen one are treated alike.
 */
#include "maintenance/CopiaSeg.h"

#include "maintenance/BackupChoices.h"
#include "core/Backup.h"
#include "core/FileHelpers.h"
#include "core/ProgramState.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

CopiaSeg::CopiaSeg(QWidget* parent)
    : BackupScreen(QStringLiteral("CopiaSeg"), QStringLiteral("Realizar copia de seguridad"), parent)
{
    // Must come before the layout code below, which places the gauge and the two rows made from
    // these controls.
    buildFileControls(QStyle::SP_DialogSaveButton);
    oGauge->setValue(0);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wrappedLabel("Este proceso se encargará de realizar una copia de seguridad de los "
                                   "datos que el sistema utiliza para realizar el curso de mecanografía.",
                                   this));
    layout->addWidget(wrappedLabel("PULSORIA Pro recomienda realizar copias de seguridad habitualmente "
                                   "para evitar posibles conflictos del sistema.",
                                   this));
    layout->addWidget(wrappedLabel("La última copia de seguridad se realizó:", this));
    layout->addWidget(txtCopia);
    layout->addWidget(wrappedLabel("Por favor entre el nombre del fichero para realizar la copia:", this));
    layout->addLayout(fileRow());
    layout->addWidget(oGauge);
    layout->addLayout(buttonRow());
    resize(520, sizeHint().height());

    connect(cmdFile, &QToolButton::clicked, this, &CopiaSeg::chooseFile);
    connect(cmdAceptar, &QPushButton::clicked, this, &CopiaSeg::makeBackup);
}

void CopiaSeg::Activar()
{
    txtFichero->setText(withFileExtension(Nom_Copia_Diaria(false), QStringLiteral("zip")));
    // The box is still empty when the screen is first shown, so the text is just weekday and
    // stamp: "05/01/26 10:00" gives "Lunes, 05/01/26 10:00".
    txtCopia->setText(BackupChoices::backupText(txtCopia->text(), lastBackupStamp()));
    exec();
}

void CopiaSeg::chooseFile()
{
    askForFile(QFileDialog::AcceptSave, QFileDialog::AnyFile, QStringLiteral("Guardar archivo de copia de seguridad"),
               {QStringLiteral("*.zip")});
}

// A name without a folder goes to the backup folder: the archive needs one, and the current
// folder is no place for a backup.
void CopiaSeg::makeBackup()
{
    QString name = txtFichero->text().trimmed();
    // A blank name does nothing and leaves the screen open.
    if (name.isEmpty())
        return;
    // Either kind of slash counts as a folder: "curso.zip" is moved into cCarpetaCopia, while
    // "D:/curso.zip" is kept as entered.
    if (!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))) {
        // mkpath also creates missing parent folders and succeeds when the folder is already
        // there.
        QDir().mkpath(cCarpetaCopia);
        name = QDir(cCarpetaCopia).filePath(name);
    }
    const BackupOutcome result = Fer_Copia(withFileExtension(name, QStringLiteral("mdb")), true, oGauge);
    // A failure has been told by the backup routine; the teacher may choose another file.
    if (result.state != BackupOutcome::Failed)
        accept();
}
