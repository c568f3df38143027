/*
 * Runs the add, edit, delete and save cycle of one recordset and keeps the four buttons in step
 * with it. Clicks and setEstat both go through press to a handler per button; the handlers consult
 * the host through signals and leave the last step in m_mode, from which the update decides
 * between adding and editing. No row is touched until save or deleteCurrentRow runs, each catching
 * its own errors and reporting them in a message box. The host's slots run inside these calls, so
 * the order of the signals matters.
 */
#include "widgets/BotonsBD.h"
#include "core/DatabaseErrorMessage.h"

#include "widgets/Botonera.h"
#include "db/Cliente.h"
#include "core/ProgramState.h"
#include "db/Transaction.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "localisation/OwnMessages.h"
#include "widgets/NamedControls.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <exception>
#include <optional>

namespace {

struct ButtonDesign
{
    const char* caption;
    bool enabledAtStart;
};

// Indexed by button number, with an unused entry 0. Update starts disabled because there is no
// edit to save yet.
const ButtonDesign designs[5] = {
    {},
    {"&Nuevo", true},
    {"&Borrar", true},
    {"&Editar", true},
    {"&Actualizar", false},
};

// Spanish captions, in the order of BotonsBD::Caption.
const char* const spanishCaptions[] = {"&Nuevo", "&Borrar", "&Editar", "&Cancelar", "&Actualizar"};

// What the bar says when the database refuses a save or a delete, and the box's title.
struct FailureText
{
    MsgKey<0> text;
    MsgKey<0> title;
};

enum Failure { SaveFailed, DeleteFailed };

// Indexed by Failure, so both lists must keep the same order.
const FailureText failureTexts[] = {
    {Msg::RecordNotSaved, Msg::RecordNotSavedTitle},
    {Msg::RecordNotDeleted, Msg::RecordNotDeletedTitle},
};

} // namespace

BotonsBD::BotonsBD(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    for (int i = Nuevo; i <= Actualizar; ++i) {
        QPushButton* button =
            namedButton(QStringLiteral("cmdBotons_%1").arg(i), QString::fromUtf8(designs[i].caption), this);
        button->setEnabled(designs[i].enabledAtStart);
        connect(button, &QPushButton::clicked, this, [this, i] { press(i); });
        layout->addWidget(button);
        cmdBotons[i] = button;
    }
    // The bar keeps its size whatever room the screen gives it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The pointer is kept and read again at every later caption change and message, so the object must
// outlive the bar or be replaced here first. Null brings the Spanish captions back.
void BotonsBD::setTraduccio(CIdioma* oIdioma)
{
    m_idioma = oIdioma;
    cmdBotons[Nuevo]->setText(caption(CaptionNuevo));
    cmdBotons[Borrar]->setText(caption(CaptionBorrar));
    cmdBotons[Editar]->setText(caption(CaptionEditar));
    cmdBotons[Actualizar]->setText(caption(CaptionActualizar));
}

void BotonsBD::Reset()
{
    // Enables all four buttons and restores the edit caption; Update is then switched off again,
    // since nothing is being edited.
    setButtons(false);
    cmdBotons[Actualizar]->setEnabled(false);
}

void BotonsBD::setEstat(int n)
{
    // Goes straight to press, so a disabled button does not block it. The range check keeps other
    // numbers out.
    if (n >= Nuevo && n <= Actualizar)
        press(n);
}

void BotonsBD::press(int index)
{
    switch (index) {
    case Nuevo:
        pressNuevo();
        break;
    case Borrar:
        pressBorrar();
        break;
    case Editar:
        pressEditarCancelar();
        break;
    case Actualizar:
        pressActualizar();
        break;
    }
}

void BotonsBD::pressNuevo()
{
    if (m_modificar) {
        message(QStringLiteral("No tiene permiso para crear un nuevo registro"), vbCritical,
                QStringLiteral("Creación de registros"), 80);
        return;
    }
    // Mode 0 makes the next update an add. An edit request sets 1, a save 2 and a cancel 3, and
    // with those only Registre_Nou can ask for an add.
    m_mode = 0;
    showEditing();
    // The row is only added at the update.
    emit ClickCmdNuevo();
}

void BotonsBD::pressBorrar()
{
    if (m_modificar) {
        message(QStringLiteral("No tiene permiso para borrar un registro"), vbCritical,
                QStringLiteral("Creación de registros"), 81);
        return;
    }
    bool proceed = true;
    emit ValidateCmdBorrar(&proceed);
    if (!proceed)
        return;
    const int answer = message(QStringLiteral("¿ Esta seguro de borrar el registro ?"),
                               vbYesNo + vbQuestion, QStringLiteral("Borrar registro"), 82);
    if (answer != vbYes || !deleteCurrentRow()) {
        // The host gets false both when the user declines and when the delete fails; in the second
        // case the failure message has already been shown.
        emit ClickCmdBorrar(false);
        m_mode = 0;
        return;
    }
    emit ClickCmdBorrar(true);
    // Checked after the host's handler, which may have moved the recordset or set another one. The
    // navigator below is likewise given whatever the handler left.
    if (m_recordset.IsNothing() || m_recordset.RecordCount() == 0)
        Reset();
    if (m_botonera)
        m_botonera->setRecordset(m_recordset);
    m_mode = 0;
}

// The host moves the recordset afterwards, in its ClickCmdBorrar handler.
bool BotonsBD::deleteCurrentRow()
{
    // The transaction lives inside the try block, so after a throw it is destroyed before the
    // handler runs and the message box does not wait with it open. Without an open client the
    // delete runs with no transaction.
    try {
        std::optional<Transaction> transaction;
        if (Cliente* cliente = oCliente; cliente && cliente->IsOpen())
            transaction.emplace(*cliente);
        // The host's part first: when it fails, the row is still there, in the table and here.
        emit DeletingRow();
        m_recordset.Delete();
        if (transaction)
            transaction->Commit();
        return true;
    } catch (const std::exception& error) {
        reportFailure(DeleteFailed, CaughtErrorText(error));
        return false;
    }
}

void BotonsBD::pressEditarCancelar()
{
    // Cancels only right after an edit request; otherwise (also after New) it asks to edit.
    m_mode = m_mode == 1 ? 3 : 1;
    bool proceed = true;
    if (m_mode == 1) {
        emit ValidateCmdEditar(&proceed);
        if (!proceed)
            return;
        showEditing();
        emit ClickCmdEditar();
    } else {
        emit ValidateCmdCancelar(&proceed);
        if (!proceed)
            return;
        Reset();
        emit ClickCmdCancelar();
    }
}

void BotonsBD::pressActualizar()
{
    bool proceed = true;
    emit ValidateCmdActualizar(&proceed);
    if (!proceed)
        return;
    // Read before save, which changes both m_mode and Registre_Nou. The value is needed again
    // below if the save fails.
    const bool adding = m_mode == 0 || Registre_Nou;
    if (save(adding)) {
        // The save is done; the moves only bring the saved row back into view.
        try {
            if (m_added)
                m_recordset.MoveLast();
            else
                m_recordset.Move(0);
        } catch (const std::exception&) {
        }
        if (m_botonera)
            m_botonera->setRecordset(m_recordset);
        return;
    }
    // Back to editing, as after an allowed edit request, so the user can mend the fields and
    // save again (the same add or edit) or cancel.
    m_mode = 1;
    // Mode 1 alone would turn a failed add into an edit of the current row. After New, a failed
    // save leaves mode 1 and this flag true, so the next update adds again.
    Registre_Nou = adding;
    showEditing();
    emit ClickCmdEditar();
}

// One transaction: the add or edit, what the host writes in ClickCmdActualizar, the update.
bool BotonsBD::save(bool adding)
{
    try {
        std::optional<Transaction> transaction;
        if (Cliente* cliente = oCliente; cliente && cliente->IsOpen())
            transaction.emplace(*cliente);
        // Inside the try, so a recordset that cannot be locked, added to or edited ends in the
        // same failure message as a failed update.
        m_recordset.setLockEdits(true);
        if (adding)
            m_recordset.AddNew();
        else
            m_recordset.Edit();
        m_added = adding;
        Registre_Nou = false;
        m_mode = 2;
        // The buttons go idle before the host writes its fields, so a handler for
        // ClickCmdActualizar sees the bar as after a save. If the save then fails, pressActualizar
        // brings the editing buttons back.
        Reset();
        emit ClickCmdActualizar();
        m_recordset.Update();
        if (transaction)
            transaction->Commit();
        return true;
    } catch (const std::exception& error) {
        try {
            // An add or edit still pending is dropped so that the next attempt starts clean. This
            // has its own try because a second error here must not replace the first one, which is
            // what gets reported.
            if (!m_recordset.IsNothing() && m_recordset.EditMode() != 0)
                m_recordset.CancelUpdate();
        } catch (const std::exception&) {
        }
        reportFailure(SaveFailed, CaughtErrorText(error));
        return false;
    }
}

// Sets all four buttons alike; Reset and showEditing then correct the ones that differ.
void BotonsBD::setButtons(bool editing)
{
    cmdBotons[Editar]->setText(caption(CaptionEditar));
    for (int i = Nuevo; i <= Actualizar; ++i)
        cmdBotons[i]->setEnabled(!editing);
}

// Only Cancel and Update usable.
void BotonsBD::showEditing()
{
    setButtons(true);
    cmdBotons[Editar]->setText(caption(CaptionCancelar));
    cmdBotons[Editar]->setEnabled(true);
    cmdBotons[Actualizar]->setEnabled(true);
}

// The Edit button has two captions, which is why this takes a Caption and not a button number.
// Spanish is returned when there is no localisation object or it has no texts for this bar.
QString BotonsBD::caption(Caption which) const
{
    const QString spanish = QString::fromUtf8(spanishCaptions[which]);
    if (!m_idioma || !m_idioma->BotonsBD())
        return spanish;
    const auto* texts = m_idioma->BotonsBD();
    QString translated;
    switch (which) {
    case CaptionNuevo:
        translated = texts->Nuevo();
        break;
    case CaptionBorrar:
        translated = texts->Borrar();
        break;
    case CaptionEditar:
        translated = texts->Editar();
        break;
    case CaptionCancelar:
        translated = texts->Cancelar();
        break;
    case CaptionActualizar:
        translated = texts->Actualizar();
        break;
    }
    return m_idioma->Traduccio(spanish, translated);
}

// The number is passed on only when a localisation object is set; without one the Spanish text is
// shown as given. Returns the button the user chose, which pressBorrar compares with vbYes.
int BotonsBD::message(const QString& text, int style, const QString& title, int number)
{
    if (!m_idioma)
        return MsgBox(text, style, title);
    return m_idioma->MessageBox(text, style, title, number);
}

void BotonsBD::reportFailure(int failure, const QString& reason)
{
    const FailureText& texts = failureTexts[failure];
    QString text = MsgText(texts.text);
    // The reason follows the general text after a blank line and is left out when empty.
    if (!reason.isEmpty())
        text += QStringLiteral("\r\r") + reason;
    MsgBox(text, vbCritical, MsgText(texts.title));
}
