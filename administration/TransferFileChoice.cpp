/*
 * Builds a modal dialog that lists a volume's transfer files by the students in them and hands
 * back the one picked. The constructor does nearly all the work: it reads each file through
 * TransferFileHolder, keeps the file name behind the text shown and, for Login, adds a password
 * box. chosenFile and password then read the widgets, and stay empty unless the dialog ended as
 * accepted, so they are of use only after exec.
 */
#include "administration/TransferFileChoice.h"

#include "administration/TransferFileHolder.h"
#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "localisation/OwnMessages.h"
#include "widgets/FieldLengths.h"
#include "widgets/NamedControls.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TransferFileChoice::TransferFileChoice(const QString& root, const QStringList& files, Purpose purpose, QWidget* parent)
    : QDialog(parent), Label2(nullptr), txtClave(nullptr)
{
    setObjectName(QStringLiteral("TransferFileChoice"));
    setWindowTitle(parent ? parent->windowTitle() : QString());
    setModal(true);

    Label1 = new QLabel(purpose == Login ? MsgText(Msg::TransferChooseStudentPassword)
                                         : MsgText(Msg::TransferChooseStudentToImport),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    lstAlumnos = new QListWidget(this);
    lstAlumnos->setObjectName(QStringLiteral("lstAlumnos"));
    const bool translated = oIdioma && oIdioma->Idioma() != 0;
    cmdAceptar = namedButton(QStringLiteral("cmdAceptar"),
                             translated ? oIdioma->Aceptar() : QStringLiteral("&Aceptar"), this);
    cmdAceptar->setDefault(true);
    cmdCancelar = namedButton(QStringLiteral("cmdCancelar"),
                              translated ? oIdioma->Cancelar() : QStringLiteral("&Cancelar"), this);

    for (const QString& file : files) {
        // A file that cannot be read (no value) and one without students (an empty list) both fall
        // back to the file name, so no file goes missing from the list. A file holding Ana and
        // Luis shows as "ANA, LUIS".
        const auto students = TransferFileHolder::Students(QDir(root).filePath(file));
        const QString shown = students && !students->isEmpty()
                                  ? TransferFileHolder::Names(*students).join(QStringLiteral(", ")).toUpper()
                                  : file;
        auto* item = new QListWidgetItem(shown, lstAlumnos);
        // The text shown may not be the file name, and sorting moves the rows, so the name travels
        // with its item for chosenFile to return.
        item->setData(Qt::UserRole, file);
    }
    lstAlumnos->sortItems();
    // Done after sorting, so the top row is the one preselected. With no files there is still no
    // current item, which chosenFile allows for.
    lstAlumnos->setCurrentRow(0);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(lstAlumnos);
    if (purpose == Login) {
        // The login screen's own password box and caption.
        Label2 = new QLabel(translated && oIdioma->frmUsuario() ? oIdioma->frmUsuario()->Clave()
                                                                 : QStringLiteral("Cla&ve"),
                            this);
        Label2->setObjectName(QStringLiteral("Label2"));
        txtClave = new QLineEdit(this);
        txtClave->setObjectName(QStringLiteral("txtClave"));
        txtClave->setEchoMode(QLineEdit::Password);
        txtClave->setMaxLength(FieldLengths::ShortText);
        // The buddy makes the caption's & shortcut move the focus to the password box.
        Label2->setBuddy(txtClave);
        auto* password = new QHBoxLayout;
        password->addWidget(Label2);
        password->addWidget(txtClave, 1);
        layout->addLayout(password);
    } else {
        connect(lstAlumnos, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAceptar);
    buttons->addWidget(cmdCancelar);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    connect(cmdAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // A double click at login only picks the student, as his password is still to be typed;
    // without the box it accepts at once, connected above.
    if (txtClave)
        connect(lstAlumnos, &QListWidget::itemDoubleClicked, txtClave, [this] { txtClave->setFocus(); });
}

QString TransferFileChoice::chosenFile() const
{
    const QListWidgetItem* item = lstAlumnos->currentItem();
    return result() == QDialog::Accepted && item ? item->data(Qt::UserRole).toString() : QString();
}

QString TransferFileChoice::password() const
{
    return txtClave && result() == QDialog::Accepted ? txtClave->text() : QString();
}
