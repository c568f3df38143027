/*
 * Asks for a comment and stores the caller's text under it. The caller fills the public fields
 * first and then calls Activar, which prefills the comment and blocks until the dialog closes. The
 * save button checks the comment, hands the text to SavedTexts according to Tipus_Pantalla, and
 * closes the dialog only when the storing succeeded. Cancel closes it without touching the
 * database.
 */
#include "exercise/SalvarTexto.h"

#include "core/DatabaseErrorMessage.h"
#include "core/ProgramState.h"
#include "db/DatabaseError.h"
#include "exercise/SavedTexts.h"
#include "localisation/CIdioma.h"
#include "localisation/MsgBoxCodes.h"
#include "widgets/FieldLengths.h"
#include "widgets/NamedControls.h"
#include "widgets/TxtBoxDB.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SalvarTexto::SalvarTexto(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SalvarTexto"));
    setWindowTitle(QStringLiteral("Salvar texto entrado"));
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Comentario:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtComentari = new TxtBoxDB(this);
    txtComentari->setObjectName(QStringLiteral("txtComentari"));
    txtComentari->setEnabled(true);
    txtComentari->setMaxLength(FieldLengths::ShortText);
    Label1->setBuddy(txtComentari->Text1);
    cmdSalvar = namedButton(QStringLiteral("cmdSalvar"), QStringLiteral("&Salvar"),
                            QStringLiteral("Salvar texto entrado"), this);
    cmdCancelar = namedButton(QStringLiteral("cmdCancelar"), QStringLiteral("&Cancelar"),
                              QStringLiteral("Cancelar grabación"), this);
    // Enter in the comment field moves on to the save button; Enter there saves.
    cmdSalvar->setAutoDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSalvar);
    buttons->addWidget(cmdCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(txtComentari);
    layout->addLayout(buttons);
    resize(460, layout->sizeHint().height());

    connect(cmdSalvar, &QPushButton::clicked, this, &SalvarTexto::cmdSalvar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // Runs last because it overwrites the captions of widgets that must already exist. A title the
    // caller sets after construction therefore wins over the translated one.
    Traduccio();
}

void SalvarTexto::Traduccio()
{
    // Without a language object, with language 0 or without texts for this dialog, the Spanish
    // captions given in the constructor stay.
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmSalvar())
        return;
    const CSalvarTexto* texts = oIdioma->frmSalvar();
    setWindowTitle(texts->Caption());
    Label1->setText(texts->Comentario());
    cmdSalvar->setText(texts->BotonSalvar());
    cmdCancelar->setText(oIdioma->Cancelar());
}

void SalvarTexto::Activar()
{
    // A one-line field: the line breaks of a text proposed as its comment become blanks.
    QString proposed = Comentari.left(FieldLengths::ShortText).toUpper();
    for (QChar& c : proposed)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char(' ');
    // Blanks replace breaks one for one, so a proposal with a CR LF pair, such as "A\r\nB", shows
    // two blanks between A and B.
    txtComentari->setText(proposed);
    txtComentari->Text1->setFocus();
    exec();
}

void SalvarTexto::cmdSalvar_Click()
{
    // Read at the click, so the message boxes carry the caller's own title when one was set.
    const QString title = windowTitle();
    if (txtComentari->IsEmpty()) {
        oIdioma->MessageBox(QStringLiteral("Falta el comentario para salvar el texto"), vbExclamation, title, 46);
        txtComentari->Text1->setFocus();
        return;
    }
    const QString comment = txtComentari->Text();
    try {
        // Control tests pass their list of lines, and any other value of Tipus_Pantalla stores
        // Texte as a single row.
        if (Tipus_Pantalla == SavedTexts::ControlText)
            SavedTexts::SaveControlText(*oCliente, nAlumnoActual, comment, colLineas);
        else
            SavedTexts::SaveEditorText(*oCliente, nAlumnoActual, comment, Texte);
    } catch (const DatabaseError& error) {
        // Nothing was stored; the dialog stays open so that the user can try again.
        ShowDatabaseError(error, title);
        return;
    }
    // Reached only when the save returned without throwing, so Guardado stays false after a failed
    // attempt or a cancel.
    m_guardado = true;
    oIdioma->MessageBox(QStringLiteral("El texto ha sido guardado"), vbInformation, title, 47);
    accept();
}
