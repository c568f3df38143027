#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class TextLoadTarget;

// Lists the texts the current user has saved, loads the chosen one into the screen that opened
// the dialog (through its TextLoadTarget) or deletes it.
//
//   CargarTexto dialog(this, this);  // parent, load target
//   dialog.Tipus_Pantalla = 2;
//   dialog.Activar();                // message 49 and no dialog when there is nothing to list
class CargarTexto : public QDialog
{
    Q_OBJECT

public:
    explicit CargarTexto(TextLoadTarget* target, QWidget* parent = nullptr);

    // 1 text editor (EDITORTEXTE), 2 control test (PCONTROL).
    int Tipus_Pantalla = 1;

    // Lists the user's texts and shows the dialog modally; with none, says so and closes
    // without showing it. When it returns, a loaded text is already in the target.
    void Activar();

    // True once a text has been loaded into the target.
    bool Cargado() const { return m_cargado; }

    QLabel* Label3;
    QLabel* Label2;
    QListWidget* lstTextos;
    QPushButton* cmdCargar;
    QPushButton* cmdBorrar;
    QPushButton* cmdCancelar;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Traduccio();
    void cmdCargar_Click();
    void cmdBorrar_Click();
    void updateButtons();

    TextLoadTarget* m_target;
    bool m_cargado = false;
};
