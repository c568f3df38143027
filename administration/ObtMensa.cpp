/*
 * Modal screen of the user's received messages, with the list in one frame and the chosen message
 * in the other. Activar opens rsMensajes_ over the user's rows and fills the list; the recordset
 * stays open while the screen runs, since marking as read and deleting both go through it. An
 * entry and its row are tied by the CODIGO kept in the entry. Mouse and keyboard come by separate
 * paths that meet in Mensajes_NodeClick. Each object serves one Activar call, because entries are
 * added without emptying the list first.
 */
#include "administration/ObtMensa.h"

#include "administration/EnvMensa.h"
#include "administration/Messaging.h"
#include "core/DatabaseErrorMessage.h"
#include "core/LanguageLocale.h"
#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "localisation/OwnMessages.h"
#include "widgets/NamedControls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The message list, which tells the entry the keyboard made current (an arrow, a letter, Home…)
// or Return pressed on it; a tick changed by Space moves nothing and is not told.
class MessageList : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

    // Receives the entry chosen from the keyboard; it may be left empty, as keyPressEvent tests it
    // before the call.
    std::function<void(QTreeWidgetItem*)> chosenByKey;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Remembered before the base class handles the key, because only a comparison afterwards
        // shows whether the key moved to another entry.
        QTreeWidgetItem* before = currentItem();
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // Accepted here so that Return does not travel on to the dialog, which would press its
        // default button.
        if (enter)
            event->accept();
        else
            QTreeWidget::keyPressEvent(event);
        QTreeWidgetItem* now = currentItem();
        if (now && (enter || now != before) && chosenByKey) {
            // Selected too, as a click selects it, so that "Borrar" takes it.
            setCurrentItem(now, 0, QItemSelectionModel::ClearAndSelect);
            chosenByKey(now);
        }
    }
};

QLineEdit* readOnlyLine(QWidget* parent, const QString& name)
{
    auto* line = new QLineEdit(parent);
    line->setObjectName(name);
    line->setReadOnly(true);
    return line;
}

} // namespace

ObtMensa::ObtMensa(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ObtMensa"));
    setWindowTitle(QStringLiteral("Obtener mensajes"));
    setModal(true);

    // Key 1 is the frame of the list, key 0 the frame of the message on show; the layouts and
    // Traduccio use the same keys.
    for (int index : {0, 1}) {
        auto* frame = new QGroupBox(index == 1 ? QStringLiteral("Mensajes pendientes") : QStringLiteral("Texto enviado "), this);
        frame->setObjectName(QStringLiteral("Frame2_%1").arg(index));
        Frame2.insert(index, frame);
    }
    // The local pointer keeps the derived type, because Mensajes is a plain QTreeWidget pointer
    // and does not know chosenByKey.
    auto* list = new MessageList(Frame2[1]);
    Mensajes = list;
    Mensajes->setObjectName(QStringLiteral("Mensajes"));
    Mensajes->setHeaderHidden(true);
    Mensajes->setRootIsDecorated(false);
    Label1 = namedLabel(QStringLiteral("Label1"),
                        QStringLiteral("Pulsar click con el raton sobre el usuario para ver el mensaje enviado."),
                        Frame2[1]);
    Label1->setWordWrap(true);
    Picture1 = namedLabel(QStringLiteral("Picture1"), QString(), Frame2[1]);
    Picture1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    lbEmisor = namedLabel(QStringLiteral("lbEmisor"), QStringLiteral("Emisor:"), Frame2[0]);
    txtEmisor = readOnlyLine(Frame2[0], QStringLiteral("txtEmisor"));
    Label2 = namedLabel(QStringLiteral("Label2"), QStringLiteral("Fecha:"), Frame2[0]);
    txtFecha = readOnlyLine(Frame2[0], QStringLiteral("txtFecha"));
    txtMensaje = new QPlainTextEdit(Frame2[0]);
    txtMensaje->setObjectName(QStringLiteral("txtMensaje"));
    txtMensaje->setReadOnly(true);
    cmdResponder = namedButton(QStringLiteral("cmdResponder"), QStringLiteral("Responder al emisor"), this);
    cmdBorrar = namedButton(QStringLiteral("cmdBorrar"), QStringLiteral("&Borrar"), this);
    cmdSalir = namedButton(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"), this);

    auto* hint = new QHBoxLayout;
    hint->addWidget(Picture1);
    hint->addWidget(Label1, 1);
    auto* listLayout = new QVBoxLayout(Frame2[1]);
    listLayout->addWidget(Mensajes, 1);
    listLayout->addLayout(hint);
    auto* textLayout = new QGridLayout(Frame2[0]);
    textLayout->addWidget(lbEmisor, 0, 0);
    textLayout->addWidget(txtEmisor, 0, 1);
    textLayout->addWidget(Label2, 0, 2);
    textLayout->addWidget(txtFecha, 0, 3);
    textLayout->addWidget(txtMensaje, 1, 0, 1, 4);
    textLayout->setColumnStretch(1, 1);
    auto* frames = new QHBoxLayout;
    frames->addWidget(Frame2[1], 2);
    frames->addWidget(Frame2[0], 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdResponder);
    buttons->addWidget(cmdBorrar);
    buttons->addWidget(cmdSalir);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames, 1);
    layout->addLayout(buttons);
    resize(720, 420);

    // A tick set or cleared by hand (a click on the box, Space) changes nothing in the table;
    // a click on the entry, or the entry made current from the keyboard, reads the message.
    list->chosenByKey = [this](QTreeWidgetItem* item) { Mensajes_NodeClick(item); };
    // Ticks set by the program do not arrive here: Afegir_Missatge and setTicked block the list's
    // signals while they set them.
    connect(Mensajes, &QTreeWidget::itemChanged, this, [this] { userTicked_ = true; });
    // A click on the box changes the tick before itemClicked is emitted, so the flag is already
    // set and the click is used up without reading the message. A click on the text finds it false
    // and reads.
    connect(Mensajes, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (userTicked_) {
            userTicked_ = false;
            return;
        }
        Mensajes_NodeClick(item);
    });
    // Space sets the flag too, but no click follows to clear it. Clearing it at each press keeps
    // an old tick from swallowing the next click on an entry.
    connect(Mensajes, &QTreeWidget::itemPressed, this, [this] { userTicked_ = false; });
    connect(cmdBorrar, &QPushButton::clicked, this, &ObtMensa::cmdBorrar_Click);
    connect(cmdResponder, &QPushButton::clicked, this, &ObtMensa::cmdResponder_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &QDialog::reject);
}

void ObtMensa::Traduccio()
{
    // Leaving here keeps the Spanish captions given in the constructor.
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmObtMensa())
        return;
    const CObtMensa* texts = oIdioma->frmObtMensa();
    setWindowTitle(texts->Caption());
    cmdBorrar->setText(texts->BotonBorrar());
    Frame2[1]->setTitle(texts->Mensajes_Pen());
    Frame2[0]->setTitle(texts->Texto());
    Label1->setText(texts->Titol());
    cmdResponder->setText(texts->Responder());
    cmdSalir->setText(oIdioma->Salir());
}

bool ObtMensa::Activar()
{
    Traduccio();
    // Holds the same user's rows as Inbox below, but as an open recordset that can be edited;
    // Inbox gives only copies for the list.
    rsMensajes_ = oCliente->ObrirRecordset(QStringLiteral("SELECT * FROM INTRANET WHERE RECEPTOR=? ORDER BY FECHA"),
                                           {Messaging::UserCode(nAlumnoActual)});
    int unread = 0;
    for (const Messaging::Received& message : Messaging::Inbox(*oCliente, nAlumnoActual)) {
        Afegir_Missatge(Messaging::EntryText(message), message.code, message.read);
        if (!message.read)
            ++unread;
    }
    // With Automatic set, three messages all read give false and no screen; opened by hand, the
    // screen appears even with an empty list.
    if (Automatic && unread == 0) {
        rsMensajes_.Close();
        return false;
    }
    exec();
    return true;
}

void ObtMensa::Afegir_Missatge(const QString& cMissatge, int nCodi, bool lLlegit)
{
    // Setting the check state would emit itemChanged and pass for a tick made by the user.
    const QSignalBlocker block(Mensajes);
    auto* item = new QTreeWidgetItem(Mensajes, {cMissatge.trimmed()});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, lLlegit ? Qt::Checked : Qt::Unchecked);
    // The code travels as text in the entry; reading and deleting turn it back with toInt to find
    // the row.
    item->setData(0, Qt::UserRole, QString::number(nCodi).trimmed());
}

void ObtMensa::setTicked(QTreeWidgetItem* item, bool ticked)
{
    const QSignalBlocker block(Mensajes);
    item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

void ObtMensa::Mensajes_NodeClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const int code = item->data(0, Qt::UserRole).toString().toInt();
    // The message is read afresh by its code, so a row that has gone since the list was built ends
    // the call and leaves the display as it was.
    Recordset row = oCliente->ObrirRecordset(QStringLiteral("SELECT * FROM INTRANET WHERE CODIGO=?"), {code});
    if (row.Eof())
        return;
    // Failing to mark the message does not keep it from being read: the error is told and the text
    // is shown all the same.
    try {
        if (rsMensajes_.IsOpen() && rsMensajes_.FindFirst({{QStringLiteral("CODIGO"), code}})) {
            rsMensajes_.Edit();
            rsMensajes_.Fields(QStringLiteral("LEIDO")) = 1;
            rsMensajes_.Update();
        }
    } catch (const DatabaseError& error) {
        // The error may come before an edit is open or while it is; only an open one is cancelled,
        // so that the recordset can be used for the next message.
        if (rsMensajes_.EditMode() != 0)
            rsMensajes_.CancelUpdate();
        MsgBox(MsgText(Msg::MessageNotMarkedRead) + QStringLiteral("\r\r") + DatabaseErrorText(error), 48, windowTitle());
    }
    setTicked(item, true);
    txtMensaje->setPlainText(row.Fields(QStringLiteral("TEXTO")).toString());
    txtEmisor->setText(Nom_Alumno(*oCliente, row.Fields(QStringLiteral("EMISOR")).toInt()));
    txtFecha->setText(shownDate(Messaging::StoredDate(row.Fields(QStringLiteral("FECHA")).Value()).date()).trimmed());
}

void ObtMensa::cmdBorrar_Click()
{
    const QString title = windowTitle();
    if (Mensajes->topLevelItemCount() == 0) {
        oIdioma->MessageBox(QStringLiteral("No hay mensajes pendientes"), 48, title, 42);
        return;
    }
    QTreeWidgetItem* item = Mensajes->currentItem();
    // The current entry and the selected one are separate things in a QTreeWidget; both are asked
    // for, so that only an entry the user sees highlighted is deleted.
    if (!item || !item->isSelected()) {
        oIdioma->MessageBox(QStringLiteral("No se ha seleccionado el mensaje a borrar"), 48, title, 43);
        return;
    }
    const int code = item->data(0, Qt::UserRole).toString().toInt();
    try {
        if (rsMensajes_.IsOpen() && rsMensajes_.FindFirst({{QStringLiteral("CODIGO"), code}})) {
            // The row goes before its entry: if the database refuses, the throw skips the lines
            // below and the list still shows the message.
            rsMensajes_.Delete();
            // Destroying a QTreeWidgetItem also takes it out of its list, so the count further
            // down no longer includes it.
            delete item;
            // The list would make the next entry current and selected without reading it, so a
            // second "Borrar" would take a message nobody has seen: nothing is chosen until the
            // user chooses again, and nothing of the deleted message stays on show.
            Mensajes->setCurrentItem(nullptr);
            Mensajes->clearSelection();
            txtMensaje->clear();
            txtEmisor->clear();
            txtFecha->clear();
        }
    } catch (const DatabaseError& error) {
        MsgBox(MsgText(Msg::MessageNotDeleted) + QStringLiteral("\r\r") + DatabaseErrorText(error), 48, windowTitle());
        return;
    }
    // Reached also when no row was found, but then the entry is still in the list and the count is
    // not 0.
    if (Mensajes->topLevelItemCount() == 0) {
        cmdBorrar->setEnabled(false);
        // The callback is optional: without setHideMailIcons the screen works alone.
        if (hideMailIcons_)
            hideMailIcons_();
    }
}

void ObtMensa::cmdResponder_Click()
{
    EnvMensa reply(this);
    // The quotation is taken from the fields on show, not from the selected entry. After a
    // deletion they are empty, and only its headings and the line of hyphens remain.
    reply.txtMensaje->setPlainText(Messaging::Quotation(txtEmisor->text(), txtFecha->text(), txtMensaje->toPlainText()));
    reply.exec();
}
