#pragma once

#include "db/Recordset.h"

#include <QDialog>
#include <QVariantList>

#include <map>

class Botonera;
class BotonsBD;
class CmdSalir;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;
class TxtBoxDB;

// A numbered message of a maintenance screen: catalogue number, Spanish text, icon value.
struct ScreenMessage
{
    int number;
    const char* spanish;
    int icon;
};

// The shape shared by the class, course, lesson and exercise maintenance screens: one
// recordset moved by the navigator and written by the edit bar, entry fields `txtFields`
// (1 the key code), a display routine run on every move, one handler per edit-bar event and
// the key-field rule (leaving the code field shows the row of that key, or starts adding a
// new one). A screen builds its own fields into `Campos`, and answers the hooks below.
class MaintenanceScreen : public QDialog
{
    Q_OBJECT

public:
    // `exitName` is the objectName of the exit button ("cmdSalir" or "cmdSalir1").
    MaintenanceScreen(const QString& objectName, const QString& exitName, QWidget* parent);
    ~MaintenanceScreen() override;

    QLabel* Label1;
    // By element number, as each screen numbers them.
    std::map<int, QLabel*> lblLabels;
    std::map<int, TxtBoxDB*> txtFields;
    QToolButton* cmdImprimir;
    QLabel* Image1;
    ::Botonera* Botonera;
    ::BotonsBD* BotonsBD;
    // objectName "cmdSalir" or "cmdSalir1", as the screen names it.
    CmdSalir* cmdSalir;

    // Hands the localisation object to the edit bar and the exit button; screens add their
    // captions in the current language.
    virtual void Traduccio();

protected:
    // Grid of labels and fields, for the screen to fill.
    QGridLayout* Campos;
    // A screen's own button, in the row after the print button.
    void addButton(QWidget* button);

    TxtBoxDB* addField(int element, QLabel* label, int row, int maxLength = 0, bool digits = false);
    QLabel* addLabel(int element, const QString& caption);

    // Binds the recordset to the navigator and the edit bar.
    void bindRecordset(const Recordset& recordset);
    Recordset records() const { return m_records; }
    bool hasCurrentRow() const;

    // Display of the current row (the navigator's moves, the key-field jump, after a delete).
    virtual void Mostrar() = 0;

    // The edit bar's events.
    virtual void Nuevo() {}
    virtual void ValidarEditar(bool*) {}
    virtual void Editar() {}
    virtual void ValidarActualizar(bool*) {}
    virtual void Actualizar() {}
    virtual void ValidarBorrar(bool*) {}
    // After the delete question, whatever the answer: the last row is shown.
    virtual void Borrado(bool deleted);
    // Cancelling clears the add flag, then starts over as a new entry with the navigator usable.
    virtual void Cancelado();

    // The key-field rule. `criteriaForKey` gives the find of the typed code ("0" when blank);
    // `keyAllowed` may refuse a new key (false: nothing starts); `lockKeyForNewEntry` locks the
    // key's fields before editing of the new row starts.
    virtual Criteria criteriaForKey(const QString& code) const = 0;
    virtual bool keyAllowed(int) { return true; }
    virtual void lockKeyForNewEntry();
    void keyFieldLeft();

    // Numeric value of an entry field's text (0 when empty or not a number).
    int numberOf(int element) const;
    // The screen's numbered message, titled with its caption.
    int say(const ScreenMessage& message);
    // A bound count query: the first column of its first row.
    static int count(const QString& sql, const QVariantList& values);
    // Text of a field of the current row, trimmed when asked.
    QString rowText(const QString& field, bool trim = false) const;

private:
    void connectEvents();

    QHBoxLayout* Botons;
    // The last button of the print button's row, which Tab reaches before the bars.
    QWidget* m_lastRowButton = nullptr;
    Recordset m_records;
    bool m_inKeyRule = false;
};
