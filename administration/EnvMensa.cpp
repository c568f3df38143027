/*
 * Lets the user split the possible recipients between two lists and send one message to those in
 * the right-hand list. An entry carries its recipient code with it as item data, so moving it
 * between the lists is all the bookkeeping there is; the codes are gathered only when Enviar is
 * pressed. Arrows move whole lists, while a double click or Return moves one entry through
 * moveSelected. The dialog closes as accepted only after Messaging::Send returns without an error.
 */
#include "administration/EnvMensa.h"

#include "administration/Messaging.h"
#include "core/DatabaseErrorMessage.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "localisation/OwnMessages.h"
#include "widgets/NamedControls.h"
#include "widgets/ScreenHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QListWidget* list(QWidget* parent, const QString& name)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(name);
    // Entries stay in the order they were added, which is what keeps the teacher at the end of the
    // list when the screen opens.
    l->setSortingEnabled(false);
    return l;
}

void append(QListWidget* list, const QString& text, int code)
{
    // Giving the list to the constructor already inserts the item and makes the list its owner, so
    // no addItem follows. The code stored here is the one code() reads back.
    auto* item = new QListWidgetItem(text, list);
    item->setData(Qt::UserRole, code);
}

} // namespace

EnvMensa::EnvMensa(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EnvMensa"));
    setWindowTitle(QStringLiteral("Enviar mensajes"));
    setModal(true);

    Label2 = namedLabel(QStringLiteral("Label2"), QStringLiteral("&Disponibles"), this);
    Label3 = namedLabel(QStringLiteral("Label3"), QStringLiteral("Enviar mensaje a ..."), this);
    Label1 = namedLabel(QStringLiteral("Label1"), QStringLiteral("&Mensaje"), this);
    lstDisponibles = list(this, QStringLiteral("lstDisponibles"));
    lstEnviar = list(this, QStringLiteral("lstEnviar"));
    txtMensaje = new QPlainTextEdit(this);
    txtMensaje->setObjectName(QStringLiteral("txtMensaje"));
    // A message is plain lines: Tab moves on to the buttons.
    txtMensaje->setTabChangesFocus(true);
    Label2->setBuddy(lstDisponibles);
    Label1->setBuddy(txtMensaje);
    // The index gives the direction: 1 points right and fills lstEnviar, 2 points left and empties
    // it. The same numbers are the keys of cmdBotons and the argument of the click handler.
    for (int index : {1, 2}) {
        auto* b = namedButton(QStringLiteral("cmdBotons_%1").arg(index), QString(), this);
        b->setIcon(style()->standardIcon(index == 1 ? QStyle::SP_ArrowRight : QStyle::SP_ArrowLeft));
        b->setToolTip(index == 1 ? QStringLiteral(">>") : QStringLiteral("<<"));
        cmdBotons.insert(index, b);
        connect(b, &QPushButton::clicked, this, [this, index] { cmdBotons_Click(index); });
    }
    cmdEnviar = namedButton(QStringLiteral("cmdEnviar"), QStringLiteral("&Enviar"), this);
    cmdNuevo = namedButton(QStringLiteral("cmdNuevo"), QStringLiteral("&Nuevo"), this);
    cmdSalir = namedButton(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"), this);

    auto* moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(cmdBotons[1]);
    moves->addWidget(cmdBotons[2]);
    moves->addStretch();
    auto* lists = new QGridLayout;
    lists->addWidget(Label2, 0, 0);
    lists->addWidget(Label3, 0, 2);
    lists->addWidget(lstDisponibles, 1, 0);
    lists->addLayout(moves, 1, 1);
    lists->addWidget(lstEnviar, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdNuevo);
    buttons->addWidget(cmdEnviar);
    buttons->addWidget(cmdSalir);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addWidget(Label1);
    layout->addWidget(txtMensaje, 1);
    layout->addLayout(buttons);
    resize(560, 440);
    // Tab goes from the list of recipients to the arrows beside it, then down the screen.
    setTabChain({lstDisponibles, cmdBotons[1], cmdBotons[2], lstEnviar, txtMensaje, cmdNuevo, cmdEnviar, cmdSalir});

    connect(lstDisponibles, &QListWidget::itemDoubleClicked, this,
            [this] { moveSelected(lstDisponibles, lstEnviar); });
    connect(lstEnviar, &QListWidget::itemDoubleClicked, this, [this] { moveSelected(lstEnviar, lstDisponibles); });
    // Return on an entry moves it as its double click does: the keyboard's road to one recipient.
    lstDisponibles->installEventFilter(this);
    lstEnviar->installEventFilter(this);
    connect(cmdEnviar, &QPushButton::clicked, this, &EnvMensa::cmdEnviar_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &QDialog::reject);

    // fill leaves out the teacher, who is added below once the language is known. Adding the
    // teacher in both places would list the same recipient twice.
    fill();
    Traduccio();
    // The teacher entry comes last, in the current language.
    const CEnvMensa* texts = oIdioma ? oIdioma->frmEnvMensa() : nullptr;
    // Without a language object or texts for this screen the Spanish word is used. Only the
    // caption varies: the code is Messaging::TeacherCode in both cases.
    const QString teacher = oIdioma && texts ? oIdioma->Traduccio(QStringLiteral("PROFESOR"), texts->Profesor())
                                             : QStringLiteral("PROFESOR");
    append(lstDisponibles, teacher, Messaging::TeacherCode);
}

int EnvMensa::code(const QListWidget* list, int row)
{
    // The row must exist, because item() returns null outside the list; the caller loops from 0 to
    // count() - 1.
    return list->item(row)->data(Qt::UserRole).toInt();
}

void EnvMensa::fill()
{
    // Every entry but the teacher's, which the load appends after the captions.
    const QList<Messaging::Recipient> recipients = Messaging::Recipients(*oCliente, nAlumnoActual, QString());
    // The last recipient is the teacher and is skipped: of 4 recipients, rows 0 to 2 are added.
    // Writing the test as i + 1 < size also copes with an empty result, where 1 < 0 ends the loop
    // at once.
    for (qsizetype i = 0; i + 1 < recipients.size(); ++i)
        append(lstDisponibles, recipients[i].text, recipients[i].code);
}

void EnvMensa::Traduccio()
{
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmEnvMensa())
        return;
    const CEnvMensa* texts = oIdioma->frmEnvMensa();
    setWindowTitle(texts->Caption());
    cmdNuevo->setText(texts->BotonNuevo());
    cmdEnviar->setText(texts->BotonEnviar());
    Label2->setText(texts->Disponibles());
    Label3->setText(texts->Enviar());
    Label1->setText(texts->Mensaje());
    cmdSalir->setText(oIdioma->Salir());
}

void EnvMensa::cmdBotons_Click(int index)
{
    QListWidget* from = index == 1 ? lstDisponibles : lstEnviar;
    QListWidget* to = index == 1 ? lstEnviar : lstDisponibles;
    // Taking row 0 each time keeps the order, and the entries go after those already there: moving
    // A and B to a list that holds C gives C, A, B. takeItem gives up ownership and addItem passes
    // it to the other list, so the codes move along.
    while (from->count() > 0)
        to->addItem(from->takeItem(0));
}

void EnvMensa::moveSelected(QListWidget* from, QListWidget* to)
{
    // The current entry can be unselected, for instance when the keyboard has only its frame on
    // it. Such an entry is not moved, which is why eventFilter selects it before calling here.
    QListWidgetItem* item = from->currentItem();
    if (!item || !item->isSelected())
        return;
    // The entry goes to the end of the other list, not back to its former place. The item itself
    // is moved, so its code stays attached and nothing has to be deleted.
    to->addItem(from->takeItem(from->row(item)));
    // The entry that takes its place is the chosen one, so that Return goes on down the list.
    if (QListWidgetItem* next = from->currentItem())
        next->setSelected(true);
}

bool EnvMensa::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == lstDisponibles || watched == lstEnviar)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main key and Key_Enter the one on the numeric keypad; both have to be
        // tested for them to act alike.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            auto* from = static_cast<QListWidget*>(watched);
            // The entry the keyboard is on, shown with its frame, is the one Return moves.
            if (QListWidgetItem* current = from->currentItem())
                current->setSelected(true);
            moveSelected(from, from == lstDisponibles ? lstEnviar : lstDisponibles);
            // Taken here even on an empty list: Return on a list never presses a button.
            return true;
        }
    }
    // Other keys and events go on to the base class, so the arrow keys and Tab keep their usual
    // work in the lists.
    return QDialog::eventFilter(watched, event);
}

void EnvMensa::cmdEnviar_Click()
{
    const QString title = windowTitle();
    // Both checks come before any database work and leave the dialog open, so the user can
    // complete the message or the list and press Enviar again.
    if (txtMensaje->toPlainText().isEmpty()) {
        oIdioma->MessageBox(QStringLiteral("No se ha escrito el mensaje") + QChar(13) + QStringLiteral("Por favor valide el texto"),
                            48, title, 39);
        return;
    }
    if (lstEnviar->count() == 0) {
        oIdioma->MessageBox(QStringLiteral("No hay alumnos para enviar el mensaje"), 48, title, 40);
        return;
    }
    // The codes are read from the right-hand list at this moment, in its row order. The texts
    // shown are not used for sending.
    QList<int> recipients;
    for (int row = 0; row < lstEnviar->count(); ++row)
        recipients.append(code(lstEnviar, row));
    try {
        Messaging::Send(*oCliente, nAlumnoActual, recipients, txtMensaje->toPlainText());
    } catch (const DatabaseError& error) {
        // A database error is reported with its own text and the dialog stays open, with the
        // message and the recipients still in place for another try.
        MsgBox(MsgText(Msg::MessageNotSent) + QStringLiteral("\r\r") + DatabaseErrorText(error), 48, title);
        return;
    }
    oIdioma->MessageBox(QStringLiteral("El mensaje se ha enviado correctamente"), 64, title, 41);
    // Reached only when the send raised no error, so a caller that gets Accepted from exec knows
    // the message went out; Salir gives Rejected.
    accept();
}
