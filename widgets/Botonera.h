#pragma once

#include "db/Recordset.h"

#include <QWidget>

#include <array>

class QToolButton;

// Record navigator: four buttons that move a recordset to its first, previous, next and last
// row and tell the host, which shows the row itself. The host owns the recordset.
class Botonera : public QWidget
{
    Q_OBJECT

public:
    enum Button { Inicio = 1, Anterior = 2, Siguiente = 3, Fin = 4 };

    explicit Botonera(QWidget* parent = nullptr);

    // The last value a host gave (False before the first one, though the buttons start usable).
    // Setting it enables or disables the four buttons. Deliberately hides QWidget::setEnabled:
    // hosts call it on the navigator itself.
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // The recordset the buttons move; assigning it moves nothing and raises nothing.
    ::Recordset Recordset() const { return m_recordset; }
    void setRecordset(const ::Recordset& recordset) { m_recordset = recordset; }

    // Moves to the first row meeting the criteria; true when one was found. Raises no event.
    // False when no recordset is set; an unknown field name throws DatabaseError.
    bool Find(const Criteria& criteria);

    // Buttons 1 to 4 (`Button`); index 0 is unused.
    std::array<QToolButton*, 5> cmdBotons{};

signals:
    // At the start of every press, before the move.
    void Click();
    // After every successful move, followed by the event of the button.
    void ClickGeneral();
    void ClickCmdInicio();
    void ClickCmdFin();
    void ClickCmdAnterior();
    void ClickCmdSiguiente();

private:
    void press(int index);
    bool move(int index);

    ::Recordset m_recordset;
    bool m_enabled = false;
};
