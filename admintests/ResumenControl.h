#pragma once

#include "reports/ReportSource.h"
#include "reports/clsWord.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class Finestra_Resultats;
class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;

// The summary of a control test, line by line: a grid of the figures the control test hands
// over (already formatted), a chart per column, and the printed or exported report with the
// copied text and the test's totals. It computes nothing of its own and writes nothing.
//
// The control test creates it, fills it (lbAlumno, Comentario, Texto, oResultats, totals and
// the lines) and then shows it modally through showModal, or only calls cmdImprimir_Click.
class ResumenControl : public QDialog, public ReportSource
{
    Q_OBJECT

public:
    explicit ResumenControl(QWidget* parent = nullptr);
    ~ResumenControl() override;

    // The control test's results panel.
    Finestra_Resultats* oResultats = nullptr;
    // Totals of the report footer and the document's results table (see summaryTotals).
    ResultFigures totals;
    QString Comentario;
    // The copied text, each line followed by a carriage return.
    QString Texto;

    // Line `line` (1 …) of the grid, six texts; the grid grows to hold it.
    void writeLine(int line, const QStringList& texts);
    // The number of lines handed over (also when 0).
    void setLineCount(int lines) { m_lines = lines; }
    int lineCount() const { return m_lines; }

    // Captions of the current language.
    void Traduccio();

    std::shared_ptr<Report> Construir_report() override;
    void Vista_Preliminar(ImpInforme& oImpInforme) override;
    void Report_To_Word(clsWord& oWord, Recordset& rstTemp) override;
    QString reportCaption() const override { return windowTitle(); }

    QLabel* Label9 = nullptr;
    QLabel* lbAlumno = nullptr;
    QLabel* Image1 = nullptr;
    QFrame* Frame1 = nullptr;
    QTableWidget* grResumen = nullptr;
    QPushButton* cmdBrutas = nullptr;
    QPushButton* cmdErrores = nullptr;
    QPushButton* cmdNetas = nullptr;
    QPushButton* cmdImprimir = nullptr;
    QPushButton* cmdSalir = nullptr;

public slots:
    void cmdImprimir_Click();
    void cmdSalir_Click();
    void cmdBrutas_Click();
    void cmdErrores_Click();
    void cmdNetas_Click();

private:
    struct ChartTexts;
    QList<qint64> Llegir_Columna(int column) const;
    void drawChart(int column, const ChartTexts& texts);

    int m_lines = 0;
    std::shared_ptr<Report> m_report;
};
