#include "widgets/CmdSalir.h"

#include "localisation/CIdioma.h"

#include <QHBoxLayout>
#include <QPushButton>

CmdSalir::CmdSalir(QWidget* parent)
    : QWidget(parent), cmdSalir(new QPushButton(QStringLiteral("&Salir"), this))
{
    cmdSalir->setObjectName(QStringLiteral("cmdSalir"));
    cmdSalir->setToolTip(QStringLiteral("Salir del formulario"));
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
    emit AlSalir(&proceed);
    if (proceed)
        window()->close();
}
