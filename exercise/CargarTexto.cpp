/*
 * Lets the current user pick one of their saved texts and load it into the target, or delete it.
 * Activar() is the way in: it translates the captions, fills the list and runs the dialog modally.
 * The handlers then work on the selected entry, passing its text to m_target or removing it from
 * the database and the list. User, database, language and kind of text come from the program's
 * globals, so oCliente and oIdioma must be set before Activar() is called.
 */
#include "exercise/CargarTexto.h"

#include "core/DatabaseErrorMessage.h"
#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "db/DatabaseError.h"
#include "exercise/SavedTexts.h"
#include "exercise/TextLoadTarget.h"
#include "localisation/CIdioma.h"
#include "localisation/MsgBoxCodes.h"
#include "widgets/NamedControls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Whatever is not ControlText counts as EditorText, the same split cmdCargar_Click() makes, so the
// list, the loading and the deleting agree on the kind.
SavedTexts::Kind kindOf(int tipus)
{
    return tipus == SavedTexts::ControlText ? SavedTexts::ControlText : SavedTexts::EditorText;
}

} // namespace

CargarTexto::CargarTexto(TextLoadTarget* target, QWidget* parent) : QDialog(parent), m_target(target)
{
    setObjectName(QStringLiteral("CargarTexto"));
    setWindowTitle(QStringLiteral("Cargar texto"));
    setModal(true);

    Label3 = namedLabel(QStringLiteral("Label3"),
                        QStringLiteral("Seleccione el texto que desee cargar en el editor de textos"), this);
    Label2 = namedLabel(QStringLiteral("Label2"), QStringLiteral("Lista de textos"), this);
    for (QLabel* caption : {Label3, Label2})
        caption->setWordWrap(true);
    lstTextos = new QListWidget(this);
    lstTextos->setObjectName(QStringLiteral("lstTextos"));
    lstTextos->setSelectionMode(QAbstractItemView::SingleSelection);
    lstTextos->installEventFilter(this);
    Label2->setBuddy(lstTextos);
    cmdCargar = namedButton(QStringLiteral("cmdCargar"), QStringLiteral("C&argar"),
                            QStringLiteral("Cargar texto seleccionado"), this);
    cmdBorrar = namedButton(QStringLiteral("cmdBorrar"), QStringLiteral("&Borrar texto"),
                            QStringLiteral("Borrar texto"), this);
    cmdCancelar = namedButton(QStringLiteral("cmdCancelar"), QStringLiteral("&Cancelar"),
                              QStringLiteral("Cancelar carga del texto"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdCargar);
    buttons->addWidget(cmdBorrar);
    buttons->addStretch();
    buttons->addWidget(cmdCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label3);
    layout->addWidget(Label2);
    layout->addWidget(lstTextos, 1);
    layout->addLayout(buttons);
    resize(480, 360);

    connect(cmdCargar, &QPushButton::clicked, this, &CargarTexto::cmdCargar_Click);
    connect(cmdBorrar, &QPushButton::clicked, this, &CargarTexto::cmdBorrar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(lstTextos, &QListWidget::itemDoubleClicked, this, &CargarTexto::cmdCargar_Click);
    connect(lstTextos, &QListWidget::itemSelectionChanged, this, &CargarTexto::updateButtons);
}

bool CargarTexto::event(QEvent* event)
{
    // Puts the focus back on the list each time the window becomes active, also after a message
    // box over it has closed.
    if (event->type() == QEvent::WindowActivate)
        lstTextos->setFocus();
    return QDialog::event(event);
}

// Makes Enter in the list load the selected text. The key is swallowed even when nothing is
// selected; passed on, it would reach the dialog and press its default button.
bool CargarTexto::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstTextos && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdCargar_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CargarTexto::Traduccio()
{
    // With language 0, or with no texts for this dialog, the Spanish captions set in the
    // constructor stay.
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmCargar())
        return;
    const CCargarTexto* texts = oIdioma->frmCargar();
    setWindowTitle(texts->Caption());
    cmdBorrar->setText(texts->BotonBorrar());
    cmdCargar->setText(texts->BotonCargar());
    Label3->setText(texts->Seleccione());
    Label2->setText(texts->ListaDeTextos());
    cmdCancelar->setText(oIdioma->Cancelar());
}

// Returns without showing the dialog when the list cannot be read or the user has no texts;
// otherwise it returns once the dialog is closed.
void CargarTexto::Activar()
{
    Traduccio();
    QList<SavedTexts::Entry> entries;
    try {
        entries = SavedTexts::List(*oCliente, kindOf(Tipus_Pantalla), nAlumnoActual);
    } catch (const DatabaseError& error) {
        ShowDatabaseError(error, windowTitle());
        return;
    }
    for (const SavedTexts::Entry& entry : entries) {
        // The caption is an upper-cased copy of the comment, so the handlers identify the text by
        // the `codi` stored with the item.
        auto* item = new QListWidgetItem(entry.comentari.toUpper(), lstTextos);
        item->setData(Qt::UserRole, entry.codi);
    }
    if (lstTextos->count() == 0) {
        const QString name = Nom_Alumno(*oCliente, nAlumnoActual);
        oIdioma->MessageBox(QStringLiteral("El usuario ") + name + QStringLiteral("\rno tiene textos para cargar"), vbCritical,
                            windowTitle(), 49, name);
        return;
    }
    lstTextos->setCurrentRow(0);
    updateButtons();
    lstTextos->setFocus();
    exec();
}

void CargarTexto::updateButtons()
{
    const bool selected = !lstTextos->selectedItems().isEmpty();
    cmdCargar->setEnabled(selected);
    cmdBorrar->setEnabled(selected);
}

void CargarTexto::cmdCargar_Click()
{
    // Enter and a double click arrive here without passing through the button, so its disabled
    // state does not spare this check.
    const QList<QListWidgetItem*> selected = lstTextos->selectedItems();
    if (selected.isEmpty())
        return;
    QListWidgetItem* item = selected.first();
    const int codi = item->data(Qt::UserRole).toInt();
    try {
        if (Tipus_Pantalla == SavedTexts::ControlText) {
            // The text is read in full before the target is touched, so a failed read leaves the
            // target as it was and the dialog open for another choice. The title handed over is
            // the list's upper-cased caption.
            const QStringList lines = SavedTexts::ControlLinesOf(*oCliente, nAlumnoActual, codi);
            if (m_target) {
                m_target->LoadTitle(item->text());
                m_target->LoadLines(lines);
            }
        } else {
            const QString text = SavedTexts::EditorTextOf(*oCliente, nAlumnoActual, codi);
            if (m_target) {
                m_target->LoadTitle(item->text());
                m_target->LoadText(text);
            }
        }
    } catch (const DatabaseError& error) {
        ShowDatabaseError(error, windowTitle());
        return;
    }
    // Reached only after a load without a database error, so neither cancelling nor a failed read
    // sets it.
    m_cargado = true;
    accept();
}

void CargarTexto::cmdBorrar_Click()
{
    const QList<QListWidgetItem*> selected = lstTextos->selectedItems();
    if (selected.isEmpty())
        return;
    // vbDefaultButton2 makes No the default answer, so a stray Enter deletes nothing.
    const int answer = oIdioma->MessageBox(QStringLiteral("¿ Está seguro de borrar el texto seleccionado ?"),
                                           vbYesNo + vbQuestion + vbDefaultButton2, QStringLiteral("Borrar texto"), 48);
    if (answer != vbYes)
        return;
    QListWidgetItem* item = selected.first();
    // Taken now because the item is gone by the time the next selection is chosen. After deleting
    // row 2 of three, two entries are left and min(2, 1) selects row 1; after deleting row 0, row
    // 0 is selected again.
    const int row = lstTextos->row(item);
    try {
        SavedTexts::Delete(*oCliente, kindOf(Tipus_Pantalla), nAlumnoActual, item->data(Qt::UserRole).toInt());
    } catch (const DatabaseError& error) {
        ShowDatabaseError(error, windowTitle());
        return;
    }
    // The list changes only once the database has deleted the text, so a failure keeps the entry.
    // takeItem() gives up ownership of the item, which must therefore be deleted here.
    delete lstTextos->takeItem(row);
    // With the last text gone there is nothing left to choose, so the dialog closes as if
    // cancelled.
    if (lstTextos->count() == 0) {
        reject();
        return;
    }
    // The entry that took the deleted one's place, or the new last one.
    lstTextos->setCurrentRow(qMin(row, lstTextos->count() - 1));
    updateButtons();
}
