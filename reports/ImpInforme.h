#pragma once

#include "db/Recordset.h"

#include <QDialog>
#include <QList>
#include <memory>

class QFileDialog;
class QGroupBox;
class QLabel;
class QPrinter;
class QPushButton;
class QRadioButton;
class QToolButton;
class Report;
class ReportSource;
class TxtBoxDB;

// The output dialog through which every report leaves the program: preview, printer (a PDF
// file when the system has no printer), text file, HTML file, word-processor document,
// spreadsheet (CSV) file of the screen's grids, or PDF file. It calls the caller back afresh for
// every output, says where a file went, and stays open until the user leaves it.
class ImpInforme : public QDialog
{
    Q_OBJECT

public:
    explicit ImpInforme(QWidget* parent = nullptr);
    ~ImpInforme() override;

    // The calling screen; every call-back goes to it.
    ReportSource* oFormulari = nullptr;
    // The caller's recordset (shared; the caller owns it), readable as `data1` by the caller's
    // Vista_Preliminar.
    void setCursorTemp(const Recordset& rstCursor);
    Recordset& data1() { return m_data1; }

    // The option of the PDF file (box 4), after the six of the original dialog.
    static constexpr int PdfOption = 6;

    // When set, only preview, printer and PDF are offered: any other output gives message 56.
    bool SoloImprimir = false;

    // Captions of the current language (the window caption and Option1(5) stay Spanish).
    void Traduccio();

    // The printer of the printer output: the one chosen with cmdSeleccion, else the system's
    // default; nullptr when the system has none (the output then asks for a PDF file).
    QPrinter* selectedPrinter();
    // Tests and callers may hand in the printer to use.
    void setPrinter(std::unique_ptr<QPrinter> printer);

    QList<QLabel*> Label1;
    QList<QRadioButton*> Option1;
    QList<TxtBoxDB*> txtFile;
    QList<QToolButton*> cmdFile;
    QLabel* lbGuardado;
    QPushButton* cmdImprimir;
    QPushButton* cmdSeleccion;
    QPushButton* cmdCancelar;
    QFileDialog* Dialeg;
    QGroupBox* Frame1;
    QGroupBox* Frame2;
    QLabel* Image1;

    void Option1_Click(int index);
    void cmdFile_Click(int index);
    void cmdImprimir_Click();
    void cmdSeleccion_Click();
    void cmdCancelar_Click();

private:
    int selectedOption() const;
    // The settled file name of file box `box`, or empty after message 57.
    QString settleFileName(int box);
    // Asks the caller for its report; nullptr after a message.
    std::shared_ptr<Report> buildReport();
    // Says what failed (in the user's language) and, for a file, why by its place; the
    // library's own `detail` goes to standard error.
    void outputFailed(const QString& what, const QString& detail, const QString& file = QString());
    void showSaved(const QString& fileName);
    // Tall enough for every line at the window's width.
    void fitHeight();
    // The spreadsheet file: the caller's grids, else the report's rows.
    QString spreadsheet();

    Recordset m_data1;
    std::shared_ptr<Report> m_report;
    QString m_lastChosenName;
    std::unique_ptr<QPrinter> m_printer;
};
