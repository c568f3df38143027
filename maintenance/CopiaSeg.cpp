#include "maintenance/CopiaSeg.h"

#include "maintenance/BackupChoices.h"
#include "maintenance/PathBox.h"
#include "core/Backup.h"
#include "core/FileHelpers.h"
#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* wrappedLabel(const char* text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setWordWrap(true);
    return label;
}

QString lastBackupStamp()
{
    // Table name is the program's own.
    Recordset config = oCliente->ObrirRecordset(QStringLiteral("Config"));
    const QString copia = config.Eof()
        ? QString()
        : Valor_Defecte(config.Fields(QStringLiteral("copia")).Value(), QString()).toString();
    config.Close();
    return copia;
}

} // namespace

CopiaSeg::CopiaSeg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CopiaSeg"));
    setWindowTitle(QStringLiteral("Realizar copia de seguridad"));

    txtCopia = new QLineEdit(this);
    txtCopia->setObjectName(QStringLiteral("txtCopia"));
    txtCopia->setReadOnly(true);
    txtCopia->setFocusPolicy(Qt::NoFocus);
    QPalette yellow = txtCopia->palette();
    yellow.setColor(QPalette::Base, QColor(255, 255, 185));
    txtCopia->setPalette(yellow);
    txtFichero = new QLineEdit(this);
    txtFichero->setObjectName(QStringLiteral("txtFichero"));
    PathBox::install(txtFichero);
    cmdFile = new QToolButton(this);
    cmdFile->setObjectName(QStringLiteral("cmdFile"));
    cmdFile->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    oGauge = new QProgressBar(this);
    oGauge->setObjectName(QStringLiteral("oGauge"));
    oGauge->setRange(0, 10);
    oGauge->setValue(0);
    cmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    cmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
    Dialeg = new QFileDialog(this);
    Dialeg->setObjectName(QStringLiteral("Dialeg"));

    auto* file = new QHBoxLayout;
    file->addWidget(txtFichero, 1);
    file->addWidget(cmdFile);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAceptar);
    buttons->addWidget(cmdCancelar);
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
    layout->addLayout(file);
    layout->addWidget(oGauge);
    layout->addLayout(buttons);
    resize(520, sizeHint().height());

    connect(cmdFile, &QToolButton::clicked, this, &CopiaSeg::chooseFile);
    connect(cmdAceptar, &QPushButton::clicked, this, &CopiaSeg::makeBackup);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void CopiaSeg::Activar()
{
    txtFichero->setText(withFileExtension(Nom_Copia_Diaria(false), QStringLiteral("zip")));
    txtCopia->setText(BackupChoices::textCopia(txtCopia->text(), lastBackupStamp()));
    exec();
}

void CopiaSeg::chooseFile()
{
    Dialeg->setAcceptMode(QFileDialog::AcceptSave);
    Dialeg->setFileMode(QFileDialog::AnyFile);
    Dialeg->setWindowTitle(QStringLiteral("Guardar archivo de copia de seguridad"));
    Dialeg->setNameFilter(QStringLiteral("*.zip"));
    Dialeg->selectFile(QString());
    if (Dialeg->exec() != QDialog::Accepted)
        return;
    const QString chosen = Dialeg->selectedFiles().value(0).trimmed();
    if (!chosen.isEmpty())
        txtFichero->setText(chosen);
}

// A name without a folder goes to the backup folder: the archive needs one, and the current
// folder is no place for a backup.
void CopiaSeg::makeBackup()
{
    QString name = txtFichero->text().trimmed();
    if (name.isEmpty())
        return;
    if (!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))) {
        QDir().mkpath(cCarpetaCopia);
        name = QDir(cCarpetaCopia).filePath(name);
    }
    const CopiaResultat result = Fer_Copia(withFileExtension(name, QStringLiteral("mdb")), true, oGauge);
    // A failure has been told by the backup routine; the teacher may choose another file.
    if (result.estat != CopiaResultat::Fallida)
        accept();
}
