/*
 * Lays out a dialog that explains a database job, leaving the job itself to the derived class.
 * Construction has two stages: the constructor builds the panel, then the derived class adds its
 * controls and calls finishLayout, which creates the buttons. Only after that can cmdAceptar be
 * connected or Traduccio be called, since both need the buttons to exist.
 */
#include "maintenance/DatabaseJobScreen.h"

#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "maintenance/DialogParts.h"
#include "widgets/NamedControls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DatabaseJobScreen::DatabaseJobScreen(const QString& name, const QString& title, QStyle::StandardPixmap picture,
                                     const QString& explanation, const QString& note, QWidget* parent)
    : QDialog(parent)
{
    using namespace DialogParts;
    setObjectName(name);
    setWindowTitle(title);
    setModal(true);

    Frame1 = Panel(this, "Frame1");
    Image1 = Picture(Frame1, "Image1", picture);
    Label1 = Explanation(Frame1, "Label1", explanation);
    Label2 = Explanation(Frame1, "Label2", note);
    // Made without a parent; the panel's layout takes it over below. Controls added later through
    // explanations() appear under the two labels.
    m_texts = new QVBoxLayout;
    m_texts->addWidget(Label1);
    m_texts->addWidget(Label2);
    auto* panel = new QHBoxLayout(Frame1);
    panel->addWidget(Image1);
    panel->addLayout(m_texts, 1);
}

void DatabaseJobScreen::finishLayout(QWidget* belowPanel)
{
    cmdAceptar = namedButton(QStringLiteral("cmdAceptar"), QStringLiteral("&Aceptar"),
                             QStringLiteral("Empezar proceso de borrado"), this);
    cmdCancelar = namedButton(QStringLiteral("cmdCancelar"), QStringLiteral("&Cancelar"),
                              QStringLiteral("Cancelar proceso de borrado"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdAceptar);
    buttons->addWidget(cmdCancelar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1, 1);
    // With no extra widget the buttons follow the panel directly. The panel has the only stretch,
    // so it takes the spare height.
    if (belowPanel)
        layout->addWidget(belowPanel);
    layout->addLayout(buttons);
    setMinimumWidth(480);

    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void DatabaseJobScreen::Activar()
{
    exec();
}

void DatabaseJobScreen::Traduccio()
{
    if (!oIdioma || oIdioma->Idioma() == 0)
        return;
    // Runs the derived class's part, which is pure virtual here, so Traduccio must not be called
    // from this class's constructor.
    translateTexts();
    cmdAceptar->setText(oIdioma->Aceptar());
    cmdCancelar->setText(oIdioma->Cancelar());
}
