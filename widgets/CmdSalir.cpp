/*
 * Wraps one push button and routes its click to press(), which lets the host answer through a
 * signal before the surrounding window closes.
 */
#include "widgets/CmdSalir.h"

#include "localisation/CIdioma.h"
#include "widgets/NamedControls.h"

#include <QHBoxLayout>
#include <QPushButton>

CmdSalir::CmdSalir(QWidget* parent)
    : QWidget(parent),
      cmdSalir(namedButton(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"),
                           QStringLiteral("Salir del formulario"), this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(cmdSalir);
    setFocusProxy(cmdSalir);
    connect(cmdSalir, &QPushButton::clicked, this, &CmdSalir::press);
}

void CmdSalir::setTraduccio(CIdioma* oIdioma)
{
    if (oIdioma && oIdioma->Idioma() > 0)
        cmdSalir->setText(oIdioma->Salir());
}

void CmdSalir::press()
{
    bool proceed = true;
    // The handler writes through the address of a local variable, so its answer must be in place
    // when emit returns.
    emit AlSalir(&proceed);
    if (proceed)
        window()->close();
}
