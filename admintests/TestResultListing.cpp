/*
 * Lists the current user's results of one data-entry test, one line per stored date text, with a
 * bold closing row of overall figures. Iniciar reads the rows, turns them into cell texts through
 * rowCells and adds the closing row; Activar does this and then shows the screen modally, even
 * with no results. The base class ListingScreen is given the report layout and field names, while
 * fillReport and wordDocument supply the details of the printed report and the document.
 */
#include "admintests/TestResultListing.h"

#include "admintests/TestResultOpener.h"
#include "admintests/TestResultRows.h"
#include "analysis/ModalPresenter.h"
#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "core/TimeHelpers.h"
#include "db/Cliente.h"
#include "exercise/FigureFormats.h"
#include "reports/Report.h"
#include "widgets/GridHelpers.h"
#include "widgets/NamedControls.h"
#include "widgets/ScreenHelpers.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Outside any namespace: the resource initialiser of this folder's static library.
static void initResultLayoutResources()
{
    Q_INIT_RESOURCE(admintests_results);
}

namespace {

void initResultLayouts()
{
    // A function-local static is initialised on the first call only, so the resources are
    // registered once however many listings are created.
    static const bool done = (initResultLayoutResources(), true);
    (void)done;
}

// Seven columns separated by bars; rowCells, widthsTwips, the report field names and the lists in
// wordDocument keep the same number and order.
const QString gridFormat = QStringLiteral(
    "<Fecha/Hora |>Tiempo |>Pulsaciones |>Errores |>PPM Brutas |>PPM Netas |>Coef. Error (%)");
// The header and 24 lines at least.
constexpr int minimumRows = 25;

// rateDecimals applies to the two speeds only: the date rows pass 0 and the average row 2. The
// counts use 0 and the error coefficient 2 in both cases.
QStringList rowCells(const QString& first, const TestResultRow& row, int rateDecimals)
{
    return {first,
            Segons_Hora(double(row.seconds)),
            formatFigure(double(row.keystrokes), 0),
            formatFigure(double(row.errors), 0),
            formatFigure(row.figures.gross, rateDecimals),
            formatFigure(row.figures.net, rateDecimals),
            formatFigure(row.figures.coefficient, 2)};
}

} // namespace

TestResultListing::TestResultListing(TestResultMember member, QWidget* parent)
    : ListingScreen(parent, QString::fromUtf8(testResultKind(member).listingCaption)),
      m_member(member),
      m_kind(testResultKind(member))
{
    initResultLayouts();
    setObjectName(QString::fromLatin1(m_kind.listingName));
    Frame2 = new QGroupBox(QString::fromUtf8(m_kind.frameCaption), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    grid = newGrid(QString::fromLatin1(m_kind.gridName), Frame2);
    (new QVBoxLayout(Frame2))->addWidget(grid);
    cmdImprimir = namedButton(QStringLiteral("cmdImprimir"), QStringLiteral("&Imprimir"), this);
    cmdGrafica = namedButton(QStringLiteral("cmdGrafica"), QStringLiteral("Gráfica de seguimiento"), this);
    cmdSalir = namedButton(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdImprimir);
    buttons->addWidget(cmdGrafica);
    buttons->addWidget(cmdSalir);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame2, 1);
    layout->addLayout(buttons);
    connect(cmdImprimir, &QPushButton::clicked, this, &TestResultListing::cmdImprimir_Click);
    connect(cmdGrafica, &QPushButton::clicked, this, &TestResultListing::cmdGrafica_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &QDialog::accept);

    setupGrid(grid, gridFormat, m_kind.widthsTwips);
    grid->setRowCount(minimumRows);
    setReportLayout(QString::fromLatin1(m_kind.reportLayout),
                    {QStringLiteral("FECHA"), QStringLiteral("TIEMPO"), QStringLiteral("PULSA"), QStringLiteral("ERRORES"),
                     QStringLiteral("PPM_BRUTAS"), QStringLiteral("PPM_NETAS"), QStringLiteral("COEF_ERR")});
    Centrar_Formulari(this);
}

void TestResultListing::Activar()
{
    Iniciar();
    showModal(*this);
}

void TestResultListing::Iniciar()
{
    Traduccio();
    clearRows();
    const QList<TestResultRow> rows = readTestResultRows(*oCliente, m_kind, nAlumnoActual);
    for (const TestResultRow& row : rows)
        addRow(rowCells(row.dateLabel(), row, 0));
    // The closing row shows the summed time, keystrokes and errors; its speeds and coefficient are
    // worked out from those sums, not averaged over the rows.
    const TestResultRow totals = testResultTotals(rows);
    // Without keystrokes there is no average row, even if dated rows were listed. The flag is kept
    // because wordDocument needs it later to decide on a bold last row.
    m_hasAverage = totals.keystrokes > 0;
    if (m_hasAverage)
        setRowBold(addRow(rowCells(QString::fromUtf8(m_kind.averageLabel), totals, 2)));
    finishFill(minimumRows);
}

void TestResultListing::cmdGrafica_Click()
{
    // With the chart underneath, closing is enough to return to it; otherwise the two screens
    // would pile up, each opening a new copy of the other.
    if (m_openedFromChart) {
        accept();
        return;
    }
    TestResultOpener::current().open({TestResultScreen::Chart, m_member, this, true});
}

void TestResultListing::fillReport(Report& report)
{
    // The index is negative when the layout has no report header; the user's name is then left
    // out.
    const int header = report.layout().sectionIndex(SectionRole::ReportHeader);
    if (header >= 0)
        report.setControlCaption(report.layout().sections[header].name, QStringLiteral("txtAlumno"),
                                 Nom_Alumno(nAlumnoActual));
}

ListingDocument TestResultListing::wordDocument() const
{
    ListingDocument document;
    document.landscape = true;
    document.title = windowTitle().toUpper();
    document.cTitulos = QStringLiteral("Fecha/Hora,Tiempo,Pulsaciones,Errores,PPM Burtas,PPM Netas,Coef. Err(%)");
    document.cLens = QStringLiteral("200,50,75,75,75,75,75");
    document.cMargenes = QStringLiteral("L,L,R,R,R,R,R");
    // Only the average row is bold; without one the last row is an ordinary result.
    document.lUltima_Fila_Negreta = m_hasAverage;
    return document;
}
