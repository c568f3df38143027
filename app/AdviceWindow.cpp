/*
 * Shows a small dialog with two wrapped advice texts and a button that closes it. The constructor
 * first fills everything with the language 0 texts and Spanish captions, then calls Traduccio,
 * which overwrites them when another language is in use. Both steps take the advice from the same
 * two static functions, so the wording for a language has one source.
 */
#include "app/AdviceWindow.h"

#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "localisation/OwnMessages.h"
#include "widgets/NamedControls.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The advice names this platform's printing pieces (the print service and the desktop's
// printer settings) instead of the other system's driver packages.
QString Conflictos::SiEnElMomento(int idioma)
{
    return MsgTextIn(idioma, Msg::PrintingAdvice);
}

QString Conflictos::EnCaso(int idioma)
{
    return MsgTextIn(idioma, Msg::NoPrinterAdvice);
}

Conflictos::Conflictos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Conflictos"));
    setWindowTitle(QStringLiteral("Conflictos del sistema"));
    // Language 0 has to be written here, since Traduccio returns early for it and when oIdioma is
    // null.
    Label1 = new QLabel(SiEnElMomento(0), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label2 = new QLabel(EnCaso(0), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1_0"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    cmdSalir = namedButton(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"), this);
    connect(cmdSalir, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(line);
    layout->addWidget(cmdSalir, 0, Qt::AlignRight);
    // Wrapped labels get their full height only when the dialog takes the layout's size.
    Label1->setMinimumWidth(420);
    Label2->setMinimumWidth(420);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Comes last because it writes to the labels and the button made above; the fixed-size
    // constraint then fits the dialog to the translated texts.
    Traduccio();
}

void Conflictos::Traduccio()
{
    if (!oIdioma || oIdioma->Idioma() == 0)
        return;
    // Without a caption set for this window the Spanish title stays, while the texts below are
    // still translated.
    if (oIdioma->frmConflictos())
        setWindowTitle(oIdioma->frmConflictos()->Caption());
    Label1->setText(SiEnElMomento(oIdioma->Idioma()));
    Label2->setText(EnCaso(oIdioma->Idioma()));
    cmdSalir->setText(oIdioma->Salir());
}
