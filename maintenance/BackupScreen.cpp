/*
 * Builds the widgets that the backup and restore dialogs have in common and leaves their
 * arrangement to the derived screen. The constructor makes the last-backup box alone;
 * buildFileControls makes the rest and must run before fileRow, buttonRow or askForFile, which use
 * its pointers unchecked. A path is typed or comes through askForFile, and either way it ends up
 * in txtFichero.
 */
#include "maintenance/BackupScreen.h"

#include "maintenance/PathBox.h"
#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "widgets/NamedControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

BackupScreen::BackupScreen(const QString& name, const QString& title, QWidget* parent) : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(title);

    txtCopia = new QLineEdit(this);
    txtCopia->setObjectName(QStringLiteral("txtCopia"));
    txtCopia->setReadOnly(true);
    txtCopia->setFocusPolicy(Qt::NoFocus);
    // Works on a copy of the box's own palette, so that only the background changes and the other
    // colours stay those of the style.
    QPalette yellow = txtCopia->palette();
    yellow.setColor(QPalette::Base, QColor(255, 255, 185));
    txtCopia->setPalette(yellow);
}

void BackupScreen::buildFileControls(QStyle::StandardPixmap fileIcon)
{
    txtFichero = new QLineEdit(this);
    txtFichero->setObjectName(QStringLiteral("txtFichero"));
    PathBox::install(txtFichero);
    cmdFile = new QToolButton(this);
    cmdFile->setObjectName(QStringLiteral("cmdFile"));
    cmdFile->setIcon(style()->standardIcon(fileIcon));
    oGauge = new QProgressBar(this);
    oGauge->setObjectName(QStringLiteral("oGauge"));
    oGauge->setRange(0, 10);
    cmdAceptar = namedButton(QStringLiteral("cmdAceptar"), QStringLiteral("&Aceptar"), this);
    cmdCancelar = namedButton(QStringLiteral("cmdCancelar"), QStringLiteral("&Cancelar"), this);
    Dialeg = new QFileDialog(this);
    Dialeg->setObjectName(QStringLiteral("Dialeg"));
    // Cancelar alone is wired here; the derived screen connects cmdAceptar to its own job.
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// The row comes back without a parent: the caller must add it to a layout, which then owns it. The
// same holds for buttonRow.
QHBoxLayout* BackupScreen::fileRow() const
{
    auto* file = new QHBoxLayout;
    file->addWidget(txtFichero, 1);
    file->addWidget(cmdFile);
    return file;
}

QHBoxLayout* BackupScreen::buttonRow() const
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAceptar);
    buttons->addWidget(cmdCancelar);
    return buttons;
}

void BackupScreen::askForFile(QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode, const QString& title,
                              const QStringList& filters)
{
    // One dialog object serves each call, so everything that may differ between calls is set again
    // before it is shown.
    Dialeg->setAcceptMode(mode);
    Dialeg->setFileMode(fileMode);
    Dialeg->setWindowTitle(title);
    Dialeg->setNameFilters(filters);
    Dialeg->selectFile(QString());
    if (Dialeg->exec() != QDialog::Accepted)
        return;
    // value(0) gives an empty string for an empty list, and an empty choice leaves the box as it
    // was.
    const QString chosen = Dialeg->selectedFiles().value(0).trimmed();
    if (!chosen.isEmpty())
        txtFichero->setText(chosen);
}

QLabel* BackupScreen::wrappedLabel(const char* text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setWordWrap(true);
    return label;
}

QString BackupScreen::lastBackupStamp()
{
    // Table name is the program's own.
    Recordset config = oCliente->ObrirRecordset(QStringLiteral("Config"));
    // Eof is tested first because an empty table has no row to read the field from.
    const QString copia = config.Eof()
        ? QString()
        : Valor_Defecte(config.Fields(QStringLiteral("copia")).Value(), QString()).toString();
    config.Close();
    return copia;
}
