#pragma once

#include "exercise/TextLoadTarget.h"

#include <QDialog>
#include <QMap>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class EditorTextBox;
class Finestra_Resultats;
class MonotonicClock;

// The free text editor: the current user types a text of his own, formatted as he likes, while
// the results panel times him and counts keystrokes and error keys (Backspace, Tab and the
// other control characters count as errors and never reach the text). The text can be
// printed, sent to the word processor, saved and loaded again.
//
//   EditText editor(parent);
//   editor.Activar();   // modal; returns when the editor has closed
class EditText : public QDialog, public TextLoadTarget
{
    Q_OBJECT

public:
    explicit EditText(QWidget* parent = nullptr, MonotonicClock* clock = nullptr);
    ~EditText() override;

    // Sizes and centres the screen, fills the user and the results option, then shows it modally.
    void Activar();
    // What Activar does before showing the screen (tests show it themselves).
    void Preparar();

    // Bold, italic, underline and strike-through off for the typing area's selection, and the
    // paragraph aligned left.
    void Reset_txtCopia();

    // TextLoadTarget: a saved text chosen in the load dialog.
    void LoadTitle(const QString& cTitulo) override;
    void LoadText(const QString& cTexte) override;

    // True while a text is being typed (the start button shows its stop caption).
    bool Escribiendo() const { return m_typing; }

    QLabel* Label3;
    QLabel* Label1;
    QLabel* lbAlumno;
    QLabel* Label9;
    QLineEdit* txtTitulo;
    QCheckBox* chResultados;
    ::Finestra_Resultats* Finestra_Resultats;
    QToolBar* Toolbar1;
    // The toolbar's buttons by key: "Negrita", "Italica", "Subrayada", "Tachada", "Izquierda",
    // "Centro", "Derecha", "Imprimir".
    QMap<QString, QAction*> Buttons;
    QComboBox* cmbFuentes;
    QComboBox* cmbTamany;
    EditorTextBox* txtCopia;
    QPushButton* cmdIniciar;
    QPushButton* cmdPulsaciones;
    QPushButton* cmdSalvar;
    QPushButton* cmdCargar;
    QPushButton* cmdWord;
    QPushButton* cmdImprimir;
    QPushButton* cmdSalir;

public slots:
    void reject() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls(MonotonicClock* clock);
    void fillFonts();
    void Traduccio();
    QString captionIniciar() const;
    QString captionParar() const;

    void cmdIniciar_Click();
    void startTyping();
    void stopTyping();
    void cmdPulsaciones_Click();
    void txtCopia_KeyPress(int& KeyAscii);
    void Toolbar1_ButtonClick(const QString& key);
    void cmbFuentes_Click();
    void cmbTamany_Click();
    void restoreSelection();
    void switchOffTabStops();
    void cmdImprimir_Click();
    void cmdWord_Click();
    void cmdSalvar_Click();
    void cmdCargar_Click();
    void setOutputEnabled(bool enabled);

    bool m_typing = false;
    bool m_tabStopsOff = false;
    int m_selStart = 0;
    int m_selLength = 0;
};
