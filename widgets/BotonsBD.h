#pragma once

#include "widgets/Botonera.h"
#include "db/Recordset.h"

#include <QPointer>
#include <QWidget>

#include <array>

class Botonera;
class CIdioma;
class QPushButton;

// Edit bar of the maintenance screens: New, Delete, Edit/Cancel and Update over the current
// row of a recordset. It decides which buttons are usable, lets the host refuse a step through
// the validation events, asks before deleting, and does the add, edit, update and delete; the
// host copies its fields into the row in `ClickCmdActualizar`.
//
// Every save is one transaction that also holds what the host writes in
// `ClickCmdActualizar`. A save that fails is undone, the bar says why and goes back to
// editing (raising `ClickCmdEditar` again so the host reopens its fields): nothing typed is
// lost. Validation events carry a flag that arrives true; connect them directly.
class BotonsBD : public QWidget
{
    Q_OBJECT

public:
    enum Button { Nuevo = 1, Borrar = 2, Editar = 3, Actualizar = 4 };

    explicit BotonsBD(QWidget* parent = nullptr);

    // The localisation object: captions, and the permission and delete questions.
    void setTraduccio(CIdioma* oIdioma);

    // The navigator given the recordset again after each save and delete.
    ::Botonera* Botonera() const { return m_botonera; }
    void setBotonera(::Botonera* botonera) { m_botonera = botonera; }

    ::Recordset Recordset() const { return m_recordset; }
    void setRecordset(const ::Recordset& recordset) { m_recordset = recordset; }

    // Back to the idle buttons (New, Delete, Edit usable; Update not).
    void Reset();
    // Presses button n (1 to 4) by program, usable or not; other values do nothing.
    void setEstat(int n);
    // When true, New and Delete are refused with a message.
    void setModificar(bool refuse) { m_modificar = refuse; }
    bool Modificar() const { return m_modificar; }

    // Set by a host when the row being edited is to be added as a new row at the next save;
    // cleared by every save.
    bool Registre_Nou = false;

    // Buttons 1 to 4 (`Button`); index 0 is unused.
    std::array<QPushButton*, 5> cmdBotons{};

signals:
    void ClickCmdNuevo();
    // After the delete question: true when the row was deleted.
    void ClickCmdBorrar(bool deleted);
    void ClickCmdEditar();
    // Between the start of the add or edit and the update: write the fields into the row.
    void ClickCmdActualizar();
    void ClickCmdCancelar();
    // Inside the delete's transaction, just before the current row goes: the host deletes what
    // goes with the row (a throw undoes both, keeps the row and is reported). Connect directly.
    void DeletingRow();
    // `proceed` arrives true; setting it false stops the step.
    void ValidateCmdActualizar(bool* proceed);
    void ValidateCmdEditar(bool* proceed);
    void ValidateCmdCancelar(bool* proceed);
    void ValidateCmdBorrar(bool* proceed);

private:
    enum Caption { CaptionNuevo, CaptionBorrar, CaptionEditar, CaptionCancelar, CaptionActualizar };

    void press(int index);
    void pressNuevo();
    void pressBorrar();
    void pressEditarCancelar();
    void pressActualizar();
    bool deleteCurrentRow();
    bool save(bool adding);
    void setButtons(bool editing);
    void showEditing();
    QString caption(Caption which) const;
    int message(const QString& text, int style, const QString& title, int number);
    void reportFailure(int failure, const QString& reason);

    QPointer<::Botonera> m_botonera;
    ::Recordset m_recordset;
    CIdioma* m_idioma = nullptr;
    int m_mode = 0;
    bool m_modificar = false;
    bool m_added = false;
};
