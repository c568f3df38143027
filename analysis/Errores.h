#pragma once

#include "analysis/ErrorAnalysis.h"
#include "exercise/tDef.h"
#include "exercise/tError.h"
#include "reports/ReportSource.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <array>
#include <map>
#include <memory>

class Finestra_Resultats;
class ImpInforme;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;

// The errors of the exercise just typed, per finger of each hand, per keyboard row and per
// character, each as a count and a share, with a chart of any of the three. Everything shown
// is handed in by the exercise screen; the screen reads no table.
class Errores : public QDialog, public ReportSource
{
    Q_OBJECT

public:
    explicit Errores(QWidget* parent = nullptr);
    ~Errores() override;

    int nCurso = 0;
    int nLeccion = 0;
    int nEjercicio = 0;
    QString cEjercicio_1;   // the model text
    QString cEjercicio_2;   // the typed text
    const ::Finestra_Resultats* oResultats = nullptr;

    void setHiHaErrors(bool errors);
    void setErrMa_Esquerra(const tDef_Ma& hand);
    void setErrMa_Dreta(const tDef_Ma& hand);
    void setErrFila(const tDef_fila& rows);
    void setErrLletres(const QList<tError>& letters);

    // Shows the screen modally through the installed ModalPresenter.
    void Mostrar();
    // Prints the analysis through the output dialog without showing the screen, then closes it.
    void Imprimir();

    // The output dialog's call-backs.
    std::shared_ptr<Report> Construir_report() override;
    void Vista_Preliminar(ImpInforme& oImpInforme) override;
    void Report_To_Word(clsWord& oToWord, Recordset& rstTemp) override;
    QString reportCaption() const override { return windowTitle(); }

    // What the grids show, with their numbers (the print-out reads it).
    const ErrorAnalysis& analysis() const { return m_analysis; }
    const tDef_fila& ErrFila() const { return m_rows; }
    int lettersTotal() const { return m_analysis.lettersTotal; }
    int letterRows() const { return static_cast<int>(m_analysis.letters.size()); }

    QLabel* lbAlumno = nullptr;
    QLabel* lbCurso = nullptr;
    QLabel* lbLeccion = nullptr;
    QLabel* lbEjercicio = nullptr;
    std::map<int, QTableWidget*> grDedos;   // 1 left hand, 2 right hand
    QTableWidget* grFilas = nullptr;
    QTableWidget* grLetras = nullptr;
    QPushButton* cmdImprimir = nullptr;
    QPushButton* cmdDedos = nullptr;
    QPushButton* cmdFilas = nullptr;
    QPushButton* cmdLetras = nullptr;
    QPushButton* cmdSalir = nullptr;

public slots:
    void cmdImprimir_Click();
    void cmdDedos_Click();
    void cmdFilas_Click();
    void cmdLetras_Click();
    void cmdSalir_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void Traduccio();
    void writeRowNames();
    void refresh();
    void fillCountGrid(QTableWidget* grid, const QList<AnalysisRow>& rows);
    void fillLetters();

    QGroupBox* fraDatos = nullptr;
    std::map<int, QGroupBox*> fraDedos;
    QGroupBox* fraFilas = nullptr;
    QGroupBox* fraLetras = nullptr;
    QLabel* lbTitAlumno = nullptr;
    QLabel* lbTitCurso = nullptr;
    QLabel* lbTitLeccion = nullptr;
    QLabel* lbTitEjercicio = nullptr;

    std::array<tDef_Ma, 2> m_hands{};
    tDef_fila m_rows;
    QList<tError> m_letters;
    ErrorAnalysis m_analysis;
    std::shared_ptr<Report> m_report;
};
