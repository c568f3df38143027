#pragma once

#include "reports/ReportSource.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QGroupBox;
class QPushButton;
class QTableWidget;
class Recordset;
class ImpInforme;

// What a listing writes into a word-processor document: the page, the title, the lines above
// the table and the table options of `clsRstCell` (titles, widths in points, L/R alignments,
// last row bold).
struct ListingDocument
{
    bool landscape = false;
    QString title;
    QStringList headingLines;   // each followed by a new line; an empty text is a blank line
    QString cTitulos;
    QString cLens;
    QString cMargenes;
    bool lUltima_Fila_Negreta = false;
};

// The body of a listing screen: the grid in its frame `Frame2` (the grid's objectName as given),
// the print and exit buttons below it, the exit button closing the screen, and the screen's
// layout: `above` (when given), the frame taking the room left, the buttons.
struct ListingFrame
{
    QGroupBox* Frame2;
    QTableWidget* grid;
    QPushButton* cmdImprimir;
    QPushButton* cmdSalir;
};
ListingFrame buildListingFrame(QDialog& screen, QWidget* above, const QString& caption, const QString& gridName);

// The common part of the listing screens: a read-only result grid (row 0 the heading row) with
// the count of rows the last fill added, padding to a minimum height, the print button that
// copies exactly the filled rows into a print recordset and opens the output dialog, and the
// dialog's call-backs built from a layout file.
class ListingScreen : public QDialog, public ReportSource
{
    Q_OBJECT

public:
    ListingScreen(QWidget* parent, const QString& caption);

    // Rows the last fill added below the heading row (the padding is not counted).
    int filledRows() const { return m_filledRows; }

    // The rows as the output dialog receives them: one record per filled row, every cell as text.
    Recordset printRecordset() const;

    // The print button: the output dialog over the filled rows, this screen as the caller.
    void cmdImprimir_Click();

    std::shared_ptr<Report> Construir_report() override;
    void Vista_Preliminar(ImpInforme& oImpInforme) override;
    void Report_To_Word(clsWord& oToWord, Recordset& rstTemp) override;
    QString reportCaption() const override { return windowTitle(); }

    // The word-processor document of this listing, for the writer.
    virtual ListingDocument wordDocument() const = 0;

    // Called with the output dialog just before it is shown (tests drive it from here).
    static void setDialogHook(std::function<void(ImpInforme&)> hook);

    // The class and course filters of the student listings: CLASES / CURSOS in code order,
    // upper-cased, then "TODAS LAS CLASES" / "TODOS LOS CURSOS" (-1), which is selected.
    static void fillClassFilter(QComboBox* list);
    static void fillCourseFilter(QComboBox* list);

    // A count as the listings show it: one blank in place of the sign (3 → " 3").
    static QString countText(qlonglong count);

protected:
    // The listing's body (above), its print button wired to this listing's print.
    ListingFrame buildListingFrame(QWidget* above, const QString& caption, const QString& gridName);
    // The grid: heading texts and alignments from a format string ("<Clase |>Alumnos "),
    // widths in twips; read-only.
    void setupGrid(QTableWidget* grid, const QString& format, const QList<int>& widthsTwips);
    void setColumnWidthTwips(int column, int twips);
    // Removes every row below the heading row.
    void clearRows();
    // Appends a row of cell texts (aligned as its column); returns its row number.
    int addRow(const QStringList& cells);
    // Makes `row` the current row and sets it bold; the current cell ends in the last column.
    void setRowBold(int row);
    // Stores the filled rows (rows below the heading row now in the grid), then pads the grid
    // with blank rows to `minimumRows` rows, heading row included.
    void finishFill(int minimumRows);
    // The layout of the printed report and the print recordset's fields (grid column order).
    void setReportLayout(const QString& layoutName, const QStringList& fields);
    // Fills the report's own labels (the page footer's centre and date are filled already).
    virtual void fillReport(Report& report);

    // Fills a list from a table's rows: the upper-cased name as text, the code as item data;
    // the entry whose code is `wanted` is chosen (the first when none is), without announcing it.
    static void fillCodeList(QComboBox* list, Recordset& rows, const QString& codeField, const QString& nameField,
                             int wanted);
    // The window widens to show every column of the grid.
    void showEvent(QShowEvent* event) override;

    QTableWidget* m_grid = nullptr;

private:
    int m_filledRows = 0;
    QList<Qt::Alignment> m_alignments;
    QString m_layoutName;
    QStringList m_fields;
    std::shared_ptr<Report> m_report;
};
