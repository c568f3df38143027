/*
 * Builds a small modal dialog that offers the volumes found by VolumeList and keeps the answer in
 * cUnitatDisc. The constructor translates the captions and then reads the volumes, so the question
 * about a missing disk can appear before the dialog itself is shown. Aceptar stores the chosen
 * text and each way of cancelling empties it; chosenRoot depends on that text to know whether the
 * choice counts.
 */
#include "administration/DiscoLlave.h"

#include "administration/Volumes.h"
#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "localisation/MsgBoxCodes.h"
#include "widgets/NamedControls.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

DiscoLlave::DiscoLlave(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DiscoLlave"));
    setWindowTitle(QStringLiteral("Disco Llave"));
    setModal(true);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Image1 = new QLabel(Frame1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DriveFDIcon).pixmap(32, 32));
    Label1 = new QLabel(QStringLiteral("Por favor elija la unidad donde se debe buscar el disco llave"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Unitat = new QComboBox(Frame1);
    Unitat->setObjectName(QStringLiteral("Unitat"));
    cmdAceptar = namedButton(QStringLiteral("cmdAceptar"), QStringLiteral("&Aceptar"), this);
    cmdCancelar = namedButton(QStringLiteral("cmdCancelar"), QStringLiteral("&Cancelar"), this);

    auto* top = new QHBoxLayout;
    top->addWidget(Image1);
    top->addWidget(Label1, 1);
    auto* frame = new QVBoxLayout(Frame1);
    frame->addLayout(top);
    frame->addWidget(Unitat);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAceptar);
    buttons->addWidget(cmdCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);
    setMinimumWidth(380);
    cmdAceptar->setDefault(true);

    connect(cmdAceptar, &QPushButton::clicked, this, [this] {
        // Stored before accept() ends the dialog, so it is ready when exec returns. With an empty
        // list the text is empty, and chosenRoot then reports no volume.
        cUnitatDisc = Unitat->currentText();
        accept();
    });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] {
        cUnitatDisc.clear();
        QDialog::reject();
    });

    // Goes before readVolumes, whose question uses the window title as its own and would otherwise
    // show it in Spanish.
    Traduccio();
    readVolumes();
}

void DiscoLlave::Traduccio()
{
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmDiscoLlave())
        return;
    setWindowTitle(oIdioma->frmDiscoLlave()->Caption());
    Label1->setText(oIdioma->frmDiscoLlave()->PorFavor());
    cmdAceptar->setText(oIdioma->Aceptar());
    cmdCancelar->setText(oIdioma->Cancelar());
}

void DiscoLlave::readVolumes()
{
    // Repeats until a volume is found or the user stops asking. For example, an empty list
    // answered with Yes is filled again; if one volume is there now, entry 0 is selected and the
    // loop ends.
    for (;;) {
        VolumeList::fill(Unitat);
        if (Unitat->count() > 0) {
            Unitat->setCurrentIndex(0);
            return;
        }
        const int answer = oIdioma->MessageBox(
            QStringLiteral("No hay ningun disco en la unidad") + QChar(13) + QStringLiteral("Por favor introduzca un disco")
                + QChar(13) + QChar(13) + QStringLiteral("¿ Desea volver a leer otra vez el disco llave ?"),
            52, windowTitle(), 54);
        if (answer != vbYes)
            return;
    }
}

QString DiscoLlave::chosenRoot() const
{
    // The list keeps its selected entry after a cancel, so the root is looked up only when Aceptar
    // left a text.
    return cUnitatDisc.isEmpty() ? QString() : VolumeList::selectedRoot(Unitat);
}

// Escape and the close box answer as Cancelar does, unless the caller disabled it.
void DiscoLlave::reject()
{
    // While Cancelar is disabled this does nothing and the dialog stays open, which leaves Aceptar
    // as the way out.
    if (cmdCancelar->isEnabled()) {
        cUnitatDisc.clear();
        QDialog::reject();
    }
}
