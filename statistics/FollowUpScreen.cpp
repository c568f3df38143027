/*
 * Supplies what the follow-up screens share on top of the listing base: grid setup, heading
 * access, label and frame styles, and the word-processor printout. A derived screen builds its
 * frame and grid, then sets the grid up from a format string and a list of widths. For the
 * printout it provides the page description and header codes, and the base turns them into a
 * document around the recordset it is given.
 */
#include "statistics/FollowUpScreen.h"

#include "core/ProgramState.h"
#include "reports/clsRstCell.h"
#include "reports/clsWord.h"
#include "statistics/FollowUpGrid.h"
#include "widgets/GridFit.h"
#include "widgets/GridHelpers.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

// Outside any namespace: the resource initialiser of this folder's static library.
static void initStatisticsResources()
{
    Q_INIT_RESOURCE(statistics_layouts);
}

void initStatisticsLayouts()
{
    // A local static is initialised on the first call only, so every screen's constructor can call
    // this and the resources are still registered once. The comma expression just gives the void
    // call a value to store.
    static const bool done = (initStatisticsResources(), true);
    (void)done;
}

FollowUpScreen::FollowUpScreen(QWidget* parent, const QString& caption) : ListingScreen(parent, caption)
{
    initStatisticsLayouts();
}

void FollowUpScreen::setupFollowUpGrid(QTableWidget* grid, const QString& format, const QList<int>& widthsTwips,
                                       const QFont& font)
{
    grid->setFont(font);
    // The headings have to be in row 0 before the loop below, which measures their text.
    setupGrid(grid, format, {});
    QFont headingFont = font;
    headingFont.setBold(true);
    const QFontMetrics metrics(headingFont);
    int total = 0;
    QList<int> designWidths;
    for (int c = 0; c < grid->columnCount(); ++c) {
        // A list shorter than the grid is allowed: missing entries read as 0 and fall back to the
        // measured heading.
        const int twips = widthsTwips.value(c, 0);
        if (twips > 0)
            setColumnWidthTwips(c, twips);
        else
            grid->setColumnWidth(c, metrics.horizontalAdvance(Llegir_Cela(grid, c, 0)) + 12);
        // The width is read back from the grid, so the total holds the pixels really applied and
        // not the twips asked for.
        total += grid->columnWidth(c);
        designWidths << grid->columnWidth(c);
    }
    // A column whose texts need more room than its designed width gets it at each fill.
    setLeastColumnWidths(grid, designWidths);
    grid->verticalHeader()->setDefaultSectionSize(metrics.height() + 6);
    // Room for every column beside the vertical scroll bar: no horizontal scrolling at the
    // screen's own size.
    grid->setMinimumWidth(total + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * grid->frameWidth() + 4);
    // This comes last because it recolours the heading items and copies the grid's font, delegate
    // and column widths into the overlay.
    styleFollowUpGrid(grid);
}

void FollowUpScreen::markTotalsRow(int row)
{
    setRowBold(row);
    m_grid->setCurrentCell(row, 0);
}

void FollowUpScreen::writeHeadings(const QStringList& headings)
{
    // Stops at the shorter of the two: five texts for three columns write three, and two texts
    // leave the third heading as it was.
    for (int c = 0; c < headings.size() && c < m_grid->columnCount(); ++c)
        Escriure_Cela(m_grid, headings[c], c, 0);
}

QStringList FollowUpScreen::headings() const
{
    QStringList texts;
    for (int c = 0; c < m_grid->columnCount(); ++c)
        texts << Llegir_Cela(m_grid, c, 0);
    return texts;
}

void FollowUpScreen::styleFrame(QGroupBox* frame)
{
    QFont font = sansSerif();
    font.setBold(true);
    frame->setFont(font);
    frame->setStyleSheet(QStringLiteral("QGroupBox::title { color: rgb(128,0,0); }"));
}

void FollowUpScreen::styleLabel(QLabel* label, bool bold)
{
    QFont font(QStringLiteral("Arial"), 9);
    font.setBold(bold);
    label->setFont(font);
}

void FollowUpScreen::styleValueLabel(QLabel* label)
{
    styleLabel(label, false);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    // A label does not paint its own background by default, so without this the palette colour set
    // below would not show.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 185));
    label->setPalette(palette);
}

QFont FollowUpScreen::sansSerif()
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setPointSizeF(8.25);
    return font;
}

QFont FollowUpScreen::listFont()
{
    return sansSerif();
}

void FollowUpScreen::fitColumns()
{
    // Columns are fitted first, since the window is then widened to the widths that result.
    fitGridColumns(m_grid);
    widenWindowToColumns(m_grid);
}

void FollowUpScreen::Report_To_Word(clsWord& oToWord, Recordset& rstTemp)
{
    // The calls below write the document from top to bottom, so their order is the printed order.
    const ListingDocument document = wordDocument();
    const WordHeader header = wordHeader();
    oToWord.setPag_Horitzontal(document.landscape);
    oToWord.Titol(document.title);
    oToWord.Nova_Linea();
    oToWord.Alumno(nAlumnoActual);
    if (header.curso != 0)
        oToWord.Curso(header.curso);
    // A lesson is printed only together with its course: codes 3 and 0 print the course line
    // alone, and 0 and 5 print neither.
    if (header.curso != 0 && header.leccion != 0)
        oToWord.Leccion(header.curso, header.leccion);
    oToWord.Nova_Linea();
    clsRstCell cells;
    cells.cTitulos = document.cTitulos;
    cells.cLens = document.cLens;
    cells.cMargenes = document.cMargenes;
    cells.lUltima_Fila_Negreta = document.lUltima_Fila_Negreta;
    cells.lUltima_Fila_Sombra = lastRowShaded();
    oToWord.Grid_Recordset(rstTemp, cells);
}

QGroupBox* FollowUpScreen::buildGridFrame(const QString& frameName, const QString& caption, QTableWidget** grid,
                                          const QString& gridName)
{
    auto* frame = new QGroupBox(caption, this);
    frame->setObjectName(frameName);
    styleFrame(frame);
    *grid = newGrid(gridName, frame);
    (new QVBoxLayout(frame))->addWidget(*grid);
    return frame;
}

