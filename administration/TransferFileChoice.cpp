#include "administration/TransferFileChoice.h"

#include "administration/TransferFileHolder.h"
#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "localisation/OwnMessages.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TransferFileChoice::TransferFileChoice(const QString& root, const QStringList& files, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TransferFileChoice"));
    setWindowTitle(parent ? parent->windowTitle() : QString());
    setModal(true);

    Label1 = new QLabel(MsgText(Msg::TransferChooseStudent), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    lstAlumnos = new QListWidget(this);
    lstAlumnos->setObjectName(QStringLiteral("lstAlumnos"));
    const bool translated = oIdioma && oIdioma->Idioma() != 0;
    cmdAceptar = new QPushButton(translated ? oIdioma->Aceptar() : QStringLiteral("&Aceptar"), this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    cmdAceptar->setDefault(true);
    cmdCancelar = new QPushButton(translated ? oIdioma->Cancelar() : QStringLiteral("&Cancelar"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));

    for (const QString& file : files) {
        const std::optional<QStringList> students = TransferFileHolder::Students(QDir(root).filePath(file));
        const QString shown = students && !students->isEmpty() ? students->join(QStringLiteral(", ")).toUpper() : file;
        auto* item = new QListWidgetItem(shown, lstAlumnos);
        item->setData(Qt::UserRole, file);
    }
    lstAlumnos->sortItems();
    lstAlumnos->setCurrentRow(0);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAceptar);
    buttons->addWidget(cmdCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(lstAlumnos);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    connect(cmdAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(lstAlumnos, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

QString TransferFileChoice::chosenFile() const
{
    const QListWidgetItem* item = lstAlumnos->currentItem();
    return result() == QDialog::Accepted && item ? item->data(Qt::UserRole).toString() : QString();
}
