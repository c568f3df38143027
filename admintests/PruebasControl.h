#pragma once

#include "admintests/ControlTestRun.h"
#include "exercise/TextLoadTarget.h"
#include "exercise/TimeLimitOwner.h"

#include <QDialog>

#include <map>

class CellOverlay;
class Finestra_Resultats;
class ResumenControl;
class MonotonicClock;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class TypingBox;

// The control test: the student copies a text he has on paper, line by line, into a grid
// while the results panel times him; only a few key classes count as errors while typing.
// At the stop a corrector confirms or enters the real errors of every line.
//
// Opening: Activar(), which returns when the screen has closed. No result is stored; a typed
// text may be saved and loaded again (SalvarTexto, CargarTexto).
class PruebasControl : public QDialog, public TimeLimitOwner, public TextLoadTarget
{
    Q_OBJECT

public:
    enum class State { Idle, Running, Correcting };

    // `clock` times the test (the system's steady clock when null).
    explicit PruebasControl(QWidget* parent = nullptr, MonotonicClock* clock = nullptr);
    ~PruebasControl() override;

    void Activar();
    // Everything Activar does before showing the screen (tests show it themselves).
    void Preparar();

    // The results panel's call once the time limit has passed: a running test stops.
    void Final_Cronometro() override;

    // A saved text loaded by CargarTexto: title and lines only; the line records, the line
    // count and the panel stay as the last test left them.
    void LoadTitle(const QString& cTitulo) override;
    void LoadLines(const QStringList& lines) override;

    State state() const { return m_state; }
    const ControlTestRun& run() const { return m_run; }

    QTableWidget* grTexto = nullptr;
    TypingBox* txtInput = nullptr;
    TypingBox* txtErrores = nullptr;
    QLineEdit* txtTitulo = nullptr;
    QLineEdit* txtTiempo = nullptr;
    QLineEdit* txtPenaliza = nullptr;
    QCheckBox* chResultados = nullptr;
    ::Finestra_Resultats* Finestra_Resultats = nullptr;
    QPushButton* cmdIniciar = nullptr;
    QPushButton* cmdCorregir = nullptr;
    QPushButton* cmdResumen = nullptr;
    QPushButton* cmdImprimir = nullptr;
    QPushButton* cmdSalvar = nullptr;
    QPushButton* cmdCargar = nullptr;
    QPushButton* cmdSalir = nullptr;
    QLabel* lbCurso = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lbAlumno = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QFrame* Aviso = nullptr;
    QLabel* lbAviso = nullptr;
    std::map<int, QLabel*> Label4;
    QToolButton* Picture1 = nullptr;

public slots:
    void cmdIniciar_Click();
    void cmdCorregir_Click();
    void cmdResumen_Click();
    void cmdImprimir_Click();
    void cmdSalvar_Click();
    void cmdCargar_Click();
    void cmdSalir_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls(MonotonicClock* clock);
    void Traduccio();
    void readOptions();
    void startTest();
    void stopTest();
    void clearGrid();
    void writeHeadings();
    void writeHeadings(const QStringList& texts);
    void Situar_Texte();
    void Situar_Errors();
    void backFromScreen();
    void Editar_Cela(int code, const QString& typed);
    void commitLine();
    void Calcular_Linia();
    void paintRow(int row);
    void ensureRow(int row);
    void txtInput_KeyDown(int& KeyCode, int Shift);
    void txtInput_KeyPress(int& KeyAscii);
    void txtErrores_KeyPress(int& KeyAscii);
    void confirmErrors();
    ControlPanelFigures panelFigures() const;
    void Omplir_Resum(ResumenControl& summary) const;
    QString captionIniciar() const;
    QString captionParar() const;

    ControlTestRun m_run;
    State m_state = State::Idle;
    CellOverlay* m_inputOverlay = nullptr;
    CellOverlay* m_errorsOverlay = nullptr;
    double nCoefError = 0.0;
    bool lSaltLinia = false;
    bool lEsborrar = false;
};
