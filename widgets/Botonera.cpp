/*
 * Builds four tool buttons and turns a press on one into a move of the stored recordset, followed
 * by signals to the host. A click goes to press, which emits Click, lets move change the position
 * and, when that reports a row, emits ClickGeneral and then the button's own signal. Find moves
 * the same recordset without any signal.
 */
#include "widgets/Botonera.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

#include <exception>

namespace {

struct ButtonDesign
{
    QStyle::StandardPixmap icon;
    const char* toolTip;
};

// Indexed by button number: entry 0 is a filler, and the others must follow the order Inicio to
// Fin.
const ButtonDesign designs[5] = {
    {},
    {QStyle::SP_MediaSkipBackward, "Ir al primer registro"},
    {QStyle::SP_MediaSeekBackward, "Ir al anterior registro"},
    {QStyle::SP_MediaSeekForward, "Ir al siguiente registro"},
    {QStyle::SP_MediaSkipForward, "Ir al ultimo registro"},
};

} // namespace

Botonera::Botonera(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(0);
    for (int i = Inicio; i <= Fin; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("cmdBotons_%1").arg(i));
        button->setIcon(style()->standardIcon(designs[i].icon));
        button->setIconSize(QSize(20, 20));
        button->setFixedSize(24, 20);
        button->setToolTip(QString::fromUtf8(designs[i].toolTip));
        connect(button, &QToolButton::clicked, this, [this, i] { press(i); });
        layout->addWidget(button);
        cmdBotons[i] = button;
    }
    layout->addStretch();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Botonera::setEnabled(bool enabled)
{
    // Only the buttons are switched; the enabled state of the navigator widget itself stays as it
    // was.
    m_enabled = enabled;
    for (int i = Inicio; i <= Fin; ++i)
        cmdBotons[i]->setEnabled(enabled);
}

bool Botonera::Find(const Criteria& criteria)
{
    if (m_recordset.IsNothing())
        return false;
    // Nothing is caught here, unlike in press, so an error raised by the search reaches the
    // caller.
    m_recordset.FindFirst(criteria);
    return !m_recordset.NoMatch();
}

void Botonera::press(int index)
{
    emit Click();
    // A press that cannot move (an empty recordset, none assigned, a failing handler) ends
    // quietly: the host keeps showing what it showed.
    try {
        if (!move(index))
            return;
        emit ClickGeneral();
        switch (index) {
        case Inicio:
            emit ClickCmdInicio();
            break;
        case Anterior:
            emit ClickCmdAnterior();
            break;
        case Siguiente:
            emit ClickCmdSiguiente();
            break;
        case Fin:
            emit ClickCmdFin();
            break;
        }
    } catch (const std::exception&) {
    }
}

// True when the recordset ends on a row.
bool Botonera::move(int index)
{
    ::Recordset& rs = m_recordset;
    switch (index) {
    case Inicio:
        rs.MoveFirst();
        if (rs.Bof())
            rs.MoveNext();
        return true;
    case Anterior:
        if (rs.Bof())
            return false;
        // From the first row this lands before it, so the result is false and no move event
        // follows. Another press then stops at the check above, while Siguiente can step forward
        // again.
        rs.MovePrevious();
        return !rs.Bof();
    case Siguiente:
        if (rs.Eof())
            return false;
        rs.MoveNext();
        return !rs.Eof();
    case Fin:
        rs.MoveLast();
        if (rs.Eof())
            rs.MovePrevious();
        return true;
    }
    return false;
}
