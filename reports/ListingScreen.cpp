/*
 * Provides the common machinery of the listing screens: a grid whose row 0 is the heading, its
 * filling, and its transfer to a printed report or a Word document. A screen calls setupGrid and
 * setReportLayout once; each fill then runs clearRows, addRow for the data, and finishFill, which
 * records how many rows are real. Printing reads the grid back into a recordset of texts, so what
 * is printed is what was last listed. Screens adapt the result through fillReport and
 * wordDocument.
 */
#include "reports/ListingScreen.h"

#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "db/RecordsetHelpers.h"
#include "reports/ImpInforme.h"
#include "reports/Report.h"
#include "reports/clsRstCell.h"
#include "reports/clsWord.h"
#include "widgets/GridFit.h"
#include "widgets/GridHelpers.h"
#include "widgets/NamedControls.h"
#include "widgets/ScreenHelpers.h"

#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {
// Shared by the listing screens as a whole, not held per screen. While it is empty,
// cmdImprimir_Click runs the dialog normally.
std::function<void(ImpInforme&)> dialogHook;
}

ListingScreen::ListingScreen(QWidget* parent, const QString& caption) : QDialog(parent)
{
    setWindowTitle(caption);
    setModal(true);
}

void ListingScreen::setDialogHook(std::function<void(ImpInforme&)> hook)
{
    dialogHook = std::move(hook);
}

// Puts a space where a minus sign would stand: 12 becomes " 12" and -3 stays "-3".
QString ListingScreen::countText(qlonglong count)
{
    return count < 0 ? QString::number(count) : QLatin1Char(' ') + QString::number(count);
}

// Must run before the other grid methods, which use the m_grid and m_alignments set here. The
// format holds one column per "|", with an optional leading mark for the alignment: "<Clase
// |>Alumnos " gives a left-aligned "Clase " and a right-aligned "Alumnos ". A column without a
// mark is left-aligned.
void ListingScreen::setupGrid(QTableWidget* grid, const QString& format, const QList<int>& widthsTwips)
{
    m_grid = grid;
    const QStringList columns = format.split(QLatin1Char('|'));
    grid->setColumnCount(int(columns.size()));
    grid->setRowCount(1);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Emptied first so that a second setup does not append its alignments after the old ones.
    m_alignments.clear();
    for (int c = 0; c < columns.size(); ++c) {
        QString text = columns[c];
        Qt::Alignment alignment = Qt::AlignLeft;
        if (text.startsWith(QLatin1Char('<'))) {
            text.remove(0, 1);
        } else if (text.startsWith(QLatin1Char('>'))) {
            alignment = Qt::AlignRight;
            text.remove(0, 1);
        } else if (text.startsWith(QLatin1Char('^'))) {
            alignment = Qt::AlignHCenter;
            text.remove(0, 1);
        }
        // Kept for addRow, so that data cells line up with their heading.
        m_alignments.append(alignment | Qt::AlignVCenter);
        auto* head = new QTableWidgetItem(text);
        head->setTextAlignment(m_alignments.last());
        QFont font = grid->font();
        font.setBold(true);
        head->setFont(font);
        head->setBackground(palette().button());
        grid->setItem(0, c, head);
    }
    // Widths are given in twips, 1440 to the inch, so 1000 twips are about 67 pixels at 96 dpi.
    // Columns beyond the list get no minimum here.
    QList<int> least;
    for (int c = 0; c < widthsTwips.size() && c < columns.size(); ++c)
        least.append(twipsToPixels(widthsTwips[c], logicalDpiX()));
    setLeastColumnWidths(grid, least);
    fitGridColumns(grid);
}

void ListingScreen::setColumnWidthTwips(int column, int twips)
{
    // The designed width is the least: a longer text still shows whole.
    QList<int> least = leastColumnWidths(m_grid);
    // Pads with zeros up to the wanted column, so that the assignment below stays within the list.
    while (least.size() <= column)
        least.append(0);
    least[column] = twipsToPixels(twips, logicalDpiX());
    setLeastColumnWidths(m_grid, least);
    fitGridColumns(m_grid);
}

// Keeps the heading in row 0. m_filledRows still holds the old count until finishFill, so a fill
// must always end there.
void ListingScreen::clearRows()
{
    m_grid->setRowCount(1);
}

// Appends a row and returns its index, which setRowBold can take. Missing cells become empty ones
// and surplus texts are ignored; the grid owns the new items.
int ListingScreen::addRow(const QStringList& cells)
{
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        auto* item = new QTableWidgetItem(c < cells.size() ? cells[c] : QString());
        item->setTextAlignment(m_alignments.value(c, Qt::AlignLeft | Qt::AlignVCenter));
        m_grid->setItem(row, c, item);
    }
    return row;
}

void ListingScreen::setRowBold(int row)
{
    // Fila_Negreta is given no row, so the current cell is moved there first. finishFill later
    // brings the view back to the top.
    Situar_Cela(m_grid, 0, row);
    Fila_Negreta(m_grid, true);
}

void ListingScreen::fillCodeList(QComboBox* list, Recordset& rows, const QString& codeField, const QString& nameField,
                                 int wanted)
{
    // Without this, clear, addItem and setCurrentIndex would each be able to start a listing on a
    // half-filled combo. Callers must therefore refresh their grid themselves.
    const QSignalBlocker blocker(list);
    list->clear();
    int position = 0;
    while (!rows.Eof()) {
        const int code = rows.Fields(codeField).toInt();
        // Before addItem, the count equals the index the new entry will get: with codes 3, 5, 8
        // and 5 wanted, it is 1 when 5 is read. A code that is not found leaves position at 0, the
        // first entry.
        if (code == wanted && position == 0 && list->count() > 0)
            position = list->count();
        list->addItem(rows.Fields(nameField).toString().toUpper(), code);
        rows.MoveNext();
    }
    list->setCurrentIndex(list->count() > 0 ? position : -1);
}

void ListingScreen::fillClassFilter(QComboBox* list)
{
    Recordset classes = oCliente->ObrirRecordset(QStringLiteral("SELECT * FROM CLASES ORDER BY CLASE"));
    fillCodeList(list, classes, QStringLiteral("CLASE"), QStringLiteral("NOMBRE"), 0);
    // The blocker inside fillCodeList ended with that call, and adding an entry to an empty combo
    // changes its current index.
    const QSignalBlocker blocker(list);
    // The code -1 lies below 1, which rankedStudents takes as no filter.
    list->addItem(QStringLiteral("TODAS LAS CLASES"), -1);
    list->setCurrentIndex(list->count() - 1);
}

void ListingScreen::fillCourseFilter(QComboBox* list)
{
    Recordset courses = oCliente->ObrirRecordset(QStringLiteral("SELECT * FROM CURSOS ORDER BY CURSO"));
    fillCodeList(list, courses, QStringLiteral("CURSO"), QStringLiteral("NOMBRE"), 0);
    const QSignalBlocker blocker(list);
    list->addItem(QStringLiteral("TODOS LOS CURSOS"), -1);
    list->setCurrentIndex(list->count() - 1);
}

void ListingScreen::finishFill(int minimumRows)
{
    // Taken before the padding, so that blank rows are not printed. With 3 data rows and a minimum
    // of 22, this stores 3 and the loop adds 18 blanks.
    m_filledRows = m_grid->rowCount() - 1;
    while (m_grid->rowCount() < minimumRows)
        addRow({});
    fitGridColumns(m_grid);
    widenWindowToColumns(m_grid);
    // The heading row is an ordinary row: show it and the first column, wherever the fill left
    // the current cell.
    scrollGridHome(m_grid);
}

void ListingScreen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_grid)
        widenWindowToColumns(m_grid);
}

void ListingScreen::setReportLayout(const QString& layoutName, const QStringList& fields)
{
    m_layoutName = layoutName;
    m_fields = fields;
}

// Copies the filled rows, from row 1 to skip the heading, into a recordset with a text field for
// each name in m_fields. Numbers thus keep the form shown on screen, and totals or group headings
// become records like the others.
Recordset ListingScreen::printRecordset() const
{
    Recordset records;
    Crear_Recordset(records, m_fields, QList<int>(m_fields.size(), adBSTR));
    const int columns = m_grid->columnCount();
    for (int row = 1; row <= m_filledRows; ++row) {
        records.AddNew();
        for (int c = 0; c < m_fields.size() && c < columns; ++c)
            records.Fields(c) = Llegir_Cela(m_grid, c, row);
        records.Update();
    }
    return records;
}

void ListingScreen::cmdImprimir_Click()
{
    Recordset records = printRecordset();
    {
        // The inner block destroys the dialog, which was given the records, before they are
        // closed.
        ImpInforme dialog(this);
        dialog.oFormulari = this;
        dialog.setCursorTemp(records);
        dialog.setWindowTitle(dialog.windowTitle() + QLatin1Char(' ') + windowTitle());
        if (dialogHook)
            dialogHook(dialog);
        else
            dialog.exec();
    }
    records.Close();
}

std::shared_ptr<Report> ListingScreen::Construir_report()
{
    QString error;
    std::unique_ptr<Report> loaded = Report::load(m_layoutName, &error);
    // Thrown before m_report is assigned, so a failed load leaves the previous report in place.
    if (!loaded)
        throw std::runtime_error(error.toStdString());
    m_report = std::move(loaded);
    // A negative index means the layout has no page footer, and the centre name and date are then
    // skipped.
    const int footer = m_report->layout().sectionIndex(SectionRole::PageFooter);
    if (footer >= 0) {
        const QString section = m_report->layout().sections[footer].name;
        QString centre;
        try {
            centre = Nom_Centre().toString();
        } catch (const std::exception&) {
            // A database without its settings row prints no centre name.
        }
        m_report->setControlCaption(section, QStringLiteral("txtAcademia"), centre);
        m_report->setControlCaption(section, QStringLiteral("txtFecha"),
                                    QDate::currentDate().toString(QStringLiteral("dd/MM/yy")));
    }
    // Runs last, so a screen's own captions can replace those set above. The report is also kept
    // in m_report, which Vista_Preliminar shows, so build it before previewing.
    fillReport(*m_report);
    return m_report;
}

void ListingScreen::fillReport(Report&) {}

void ListingScreen::Vista_Preliminar(ImpInforme& oImpInforme)
{
    previewReport(m_report, oImpInforme, this);
}

void ListingScreen::Report_To_Word(clsWord& oToWord, Recordset& rstTemp)
{
    const ListingDocument document = wordDocument();
    oToWord.setPag_Horitzontal(document.landscape);
    oToWord.Titol(document.title);
    oToWord.Nova_Linea();
    // Each entry ends its own line, so an empty string yields a blank line.
    for (const QString& line : document.headingLines) {
        oToWord.Escriure(line);
        oToWord.Nova_Linea();
    }
    clsRstCell cells;
    cells.cTitulos = document.cTitulos;
    cells.cLens = document.cLens;
    cells.cMargenes = document.cMargenes;
    cells.lUltima_Fila_Negreta = document.lUltima_Fila_Negreta;
    oToWord.Grid_Recordset(rstTemp, cells);
}

// Builds the grid box and buttons and makes the screen's main layout, so the screen must not have
// one yet. It connects only the close button; the member function of the same name adds printing.
// The grid box takes the spare height.
ListingFrame buildListingFrame(QDialog& screen, QWidget* above, const QString& caption, const QString& gridName)
{
    ListingFrame f;
    f.Frame2 = new QGroupBox(caption, &screen);
    f.Frame2->setObjectName(QStringLiteral("Frame2"));
    f.grid = newGrid(gridName, f.Frame2);
    (new QVBoxLayout(f.Frame2))->addWidget(f.grid);
    f.cmdImprimir = namedButton(QStringLiteral("cmdImprimir"), QStringLiteral("&Imprimir"), &screen);
    f.cmdSalir = namedButton(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"), &screen);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(f.cmdImprimir);
    buttons->addWidget(f.cmdSalir);
    auto* layout = new QVBoxLayout(&screen);
    if (above)
        layout->addWidget(above);
    layout->addWidget(f.Frame2, 1);
    layout->addLayout(buttons);
    QObject::connect(f.cmdSalir, &QPushButton::clicked, &screen, &QDialog::accept);
    return f;
}

ListingFrame ListingScreen::buildListingFrame(QWidget* above, const QString& caption, const QString& gridName)
{
    // The leading :: is needed: the member function hides the free one of the same name.
    const ListingFrame f = ::buildListingFrame(*this, above, caption, gridName);
    connect(f.cmdImprimir, &QPushButton::clicked, this, &ListingScreen::cmdImprimir_Click);
    return f;
}
