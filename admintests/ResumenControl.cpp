/*
 * Shows the figures of a control test line by line and passes them on to charts, a printed report
 * and Word. writeLine fills the grid, and the grid's texts are then the source both for the charts
 * and for the recordset that is printed. The overall figures, the copied text and its title come
 * from the members totals, Texto and Comentario instead. Construir_report keeps the report in
 * m_report, which Vista_Preliminar shows, so the report has to be built before it can be
 * previewed.
 */
#include "admintests/ResumenControl.h"

#include "admintests/AdminTestReports.h"
#include "admintests/ControlSummary.h"
#include "analysis/ChartWidget.h"
#include "analysis/Grafica.h"
#include "analysis/PrintDialog.h"
#include "analysis/ReportCaptions.h"
#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "db/Recordset.h"
#include "db/RecordsetHelpers.h"
#include "exercise/FigureFormats.h"
#include "localisation/CIdioma.h"
#include "reports/ImpInforme.h"
#include "reports/Report.h"
#include "reports/clsRstCell.h"
#include "widgets/GridHelpers.h"
#include "widgets/NamedControls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int gridRows = 50;       // heading row and lines 1 to 49; grows past them
// Caps a chart at the first 500 lines, however many rows the grid has grown to.
constexpr int chartRowLimit = 500;
constexpr int columnCount = 6;

// Bars part the columns and a leading < or > sets a column to the left or right. The order fixed
// here is the one that the chart columns, printFields and the headings in Traduccio rely on.
const QString gridFormat = QStringLiteral(
    "<Línea    |>Pulsaciones  |>Errores           |>PPM Brutas    |>PPM Netas     |Coef. (Err.) %       ");

// The print recordset's fields, one per grid column.
const QStringList printFields{QStringLiteral("LINEA"),     QStringLiteral("PULSACIONES"),
                              QStringLiteral("ERRORES"),   QStringLiteral("PPM_BRUTAS"),
                              QStringLiteral("PPM_NETAS"), QStringLiteral("C_ERR")};
// Matched to printFields by position, so a new field needs an entry here and a higher columnCount
// as well.
const QList<int> printSizes{4, 10, 10, 10, 10, 10};

const QString cabecera = QStringLiteral("Cabecera");
const QString detalle = QStringLiteral("Detalle");
const QString final_ = QStringLiteral("Final");

using ResumenText = QString (CResumen::*)() const;

// Returns the Spanish text when no language object or no texts for this screen exist, so callers
// need no check of their own.
QString translated(const QString& spanish, ResumenText member)
{
    if (!oIdioma || !oIdioma->frmResumen())
        return spanish;
    return oIdioma->Traduccio(spanish, (oIdioma->frmResumen()->*member)());
}

// Unlike translated, gives an empty text when there is no language, leaving it to the caller to
// have a caption of its own.
QString resumenText(ResumenText member)
{
    return oIdioma && oIdioma->frmResumen() ? (oIdioma->frmResumen()->*member)() : QString();
}

// Captions of the printed report that another language replaces.
QList<CaptionReplacement> reportCaptions(const QString& screenCaption)
{
    // Each helper returns a function, not a text: the language object is consulted when a
    // replacement is carried out, not while the list is being built.
    const auto resumen = [](ResumenText member) { return [member] { return resumenText(member); }; };
    // Same deferred lookup, with the blanks at both ends of the caption removed.
    const auto trimmed = [](ResumenText member) { return [member] { return resumenText(member).trimmed(); }; };
    return {
        {cabecera, QStringLiteral("Etiqueta1"), [screenCaption] { return screenCaption; }, true},
        {cabecera, QStringLiteral("lbAlumno"), [] { return oIdioma->Alumno().trimmed(); }, true},
        {cabecera, QStringLiteral("lbLeccion"), trimmed(&CResumen::Prueba_Control), true},
        {cabecera, QStringLiteral("Etiqueta17"), resumen(&CResumen::Texto_Copiado), false},
        {detalle, QStringLiteral("Etiqueta2"), resumen(&CResumen::Calculo_Pulsaciones_1), false},
        {detalle, QStringLiteral("Etiqueta3"), resumen(&CResumen::Linea), false},
        {detalle, QStringLiteral("Etiqueta4"), resumen(&CResumen::Pulsaciones), false},
        {detalle, QStringLiteral("Etiqueta5"), resumen(&CResumen::Errores), false},
        {detalle, QStringLiteral("Etiqueta6"), resumen(&CResumen::PPM_Brutas), false},
        {detalle, QStringLiteral("Etiqueta7"), resumen(&CResumen::PPM_Netas), false},
        {detalle, QStringLiteral("Etiqueta8"), resumen(&CResumen::CoefErr), false},
        {final_, QStringLiteral("Etiqueta9"), resumen(&CResumen::Calculo_Pulsaciones_2), false},
        {final_, QStringLiteral("Etiqueta31"), resumen(&CResumen::Tiempo), true},
        {final_, QStringLiteral("Etiqueta32"), resumen(&CResumen::Pulsaciones), true},
        {final_, QStringLiteral("Etiqueta33"), resumen(&CResumen::PPM_Brutas), true},
        {final_, QStringLiteral("Etiqueta34"), resumen(&CResumen::PPM_Netas), true},
        {final_, QStringLiteral("Etiqueta35"), resumen(&CResumen::Errores), true},
        {final_, QStringLiteral("Etiqueta36"), resumen(&CResumen::CoefErr), true},
    };
}

} // namespace

// Pairs each Spanish text with the CResumen member that gives its translation, once for the window
// caption and once for the chart title. The literals contain accented letters, so drawChart reads
// them as UTF-8.
struct ResumenControl::ChartTexts
{
    const char* caption;
    ResumenText captionText;
    const char* title;
    ResumenText titleText;
};

// Builds the window with Spanish texts and leaves the translation to the last step, when the
// labels, buttons and headings it writes to all exist.
ResumenControl::ResumenControl(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ResumenControl"));
    setWindowTitle(QStringLiteral("Resumen de la prueba de control"));

    Label9 = new QLabel(QStringLiteral("Alumno:"), this);
    Label9->setObjectName(QStringLiteral("Label9"));
    lbAlumno = new QLabel(this);
    lbAlumno->setObjectName(QStringLiteral("lbAlumno"));
    QFont bold = lbAlumno->font();
    bold.setBold(true);
    Label9->setFont(bold);
    lbAlumno->setFont(bold);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));

    grResumen = newGrid(QStringLiteral("grResumen"), this);
    grResumen->setRowCount(gridRows);
    grResumen->setColumnCount(columnCount);
    // Row 0 of the grid serves as the heading, so Qt's own headers are hidden. They still govern
    // the row height and the stretching of the last column.
    grResumen->horizontalHeader()->hide();
    grResumen->verticalHeader()->hide();
    grResumen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grResumen->setSelectionMode(QAbstractItemView::NoSelection);
    grResumen->verticalHeader()->setDefaultSectionSize(grResumen->fontMetrics().height() + 4);
    // Has to come after the row and column counts and before the loop below, which uses the
    // heading items of row 0 directly.
    applyGridFormat(grResumen, gridFormat);
    // The headings are bold: the widths the format gives follow the bold texts.
    const QFontMetrics boldMetrics(bold);
    for (int c = 0; c < columnCount; ++c) {
        QTableWidgetItem* heading = grResumen->item(0, c);
        heading->setFont(bold);
        heading->setBackground(palette().button());
        // Takes the larger of two widths: a column of 80 pixels whose bold heading needs 75
        // becomes 87 with the 12 pixels of margin, while one of 100 stays as it is.
        grResumen->setColumnWidth(c, std::max(grResumen->columnWidth(c), boldMetrics.horizontalAdvance(heading->text()) + 12));
    }
    grResumen->horizontalHeader()->setStretchLastSection(true);

    cmdBrutas = namedButton(QStringLiteral("cmdBrutas"), QStringLiteral("Gráfica PPM &Brutas"), this);
    cmdErrores = namedButton(QStringLiteral("cmdErrores"), QStringLiteral("Gráfica &Errores"), this);
    cmdNetas = namedButton(QStringLiteral("cmdNetas"), QStringLiteral("Gráfica PPM &Netas"), this);
    cmdImprimir = namedButton(QStringLiteral("cmdImprimir"), QStringLiteral("&Imprimir"), this);
    cmdSalir = namedButton(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"), this);
    connect(cmdBrutas, &QPushButton::clicked, this, &ResumenControl::cmdBrutas_Click);
    connect(cmdErrores, &QPushButton::clicked, this, &ResumenControl::cmdErrores_Click);
    connect(cmdNetas, &QPushButton::clicked, this, &ResumenControl::cmdNetas_Click);
    connect(cmdImprimir, &QPushButton::clicked, this, &ResumenControl::cmdImprimir_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &ResumenControl::cmdSalir_Click);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    auto* student = new QHBoxLayout(Frame1);
    student->addWidget(Image1);
    student->addWidget(Label9);
    student->addWidget(lbAlumno, 1);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdBrutas, cmdErrores, cmdNetas, cmdImprimir})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdSalir);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(grResumen, 1);
    layout->addLayout(buttons);
    resize(720, 520);

    Traduccio();
}

ResumenControl::~ResumenControl() = default;

void ResumenControl::Traduccio()
{
    // Language 0 keeps the Spanish texts set by the constructor, as does a missing language
    // object.
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmResumen())
        return;
    const CResumen* t = oIdioma->frmResumen();
    setWindowTitle(t->Caption());
    Label9->setText(oIdioma->Alumno());
    cmdImprimir->setText(oIdioma->Imprimir());
    cmdErrores->setText(t->BotonErrores());
    cmdBrutas->setText(t->BotonPPMBrutas());
    cmdNetas->setText(t->BotonPPMNetas());
    cmdSalir->setText(oIdioma->Salir());
    // The array follows the column order of gridFormat and needs columnCount entries, since the
    // loop indexes it by column. Column widths are not measured again here, so they still rest on
    // the Spanish headings.
    const QString headings[] = {t->Linea(), t->Pulsaciones(), t->Errores(),
                                t->PPM_Brutas(), t->PPM_Netas(), t->CoefErr()};
    for (int c = 0; c < columnCount; ++c)
        Escriure_Cela(grResumen, headings[c], c, 0);
}

// Puts one line's figures in the row of the same number. Texts are matched to columns by position;
// a list that is too short leaves the remaining cells empty, because value() gives an empty string
// past the end.
void ResumenControl::writeLine(int line, const QStringList& texts)
{
    // Row 0 is the heading, so a line number of 0 or less would overwrite it or fall outside the
    // grid.
    if (line < 1)
        return;
    if (line >= grResumen->rowCount())
        grResumen->setRowCount(line + 1);
    for (int c = 0; c < columnCount; ++c) {
        Escriure_Cela(grResumen, texts.value(c), c, line);
        // The last column has the grid's general alignment, which puts a number to the right.
        grResumen->item(line, c)->setTextAlignment((c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    }
}

// Charts ------------------------------------------------------------------------------------

QList<qint64> ResumenControl::Llegir_Columna(int column) const
{
    // Collects the figures from row 1 down and stops at the first row whose line column is empty.
    // With rows 1 to 3 filled and row 4 blank, three figures result, and anything below the blank
    // row is left out.
    QList<qint64> values;
    for (int r = 1; r <= chartRowLimit && r < grResumen->rowCount(); ++r) {
        if (Llegir_Cela(grResumen, 0, r).isEmpty())
            break;
        values.append(chartFigure(Llegir_Cela(grResumen, column, r)));
    }
    return values;
}

// Reads the column into a list, then draws it as a line chart with one labelled point per test
// line. An empty grid gives a chart without points.
void ResumenControl::drawChart(int column, const ChartTexts& texts)
{
    const QList<qint64> figures = Llegir_Columna(column);
    // The chart window is a local and is destroyed when this method returns, so nothing may hold
    // on to it after Mostrar.
    Grafica window(this);
    window.setWindowTitle(translated(QString::fromUtf8(texts.caption), texts.captionText));
    window.Chart->setKind(ChartWidget::Kind::Line);
    window.Chart->setTitle(translated(QString::fromUtf8(texts.title), texts.titleText));
    const QString word = translated(QStringLiteral("Lín."), &CResumen::Lin);
    QList<double> values;
    QStringList labels;
    for (qsizetype i = 0; i < figures.size(); ++i) {
        // The list counts from 0 and the test lines from 1. As Llegir_Columna leaves no gaps,
        // entry 0 is row 1 and gets the label with number 1.
        labels.append(word + QLatin1Char(' ') + QString::number(i + 1));
        values.append(static_cast<double>(figures.at(i)));
    }
    window.Chart->setPoints(values, labels);
    window.Mostrar();
}

void ResumenControl::cmdBrutas_Click()
{
    // The column numbers follow gridFormat: 2 is errors, 3 gross and 4 net words per minute.
    // Reordering the grid means changing them in all three chart methods.
    drawChart(3, {"Gráfica de PPM Brutas en la prueba de control", &CResumen::GrafPPM_Brutas,
                  "PPM BRUTAS POR LÍNEAS", &CResumen::PPM_Brutas_Lin});
}

void ResumenControl::cmdErrores_Click()
{
    drawChart(2, {"Gráfica de errores en la prueba de control", &CResumen::Graf_Errores,
                  "ERRORES POR LÍNEAS", &CResumen::Errors_Lin});
}

void ResumenControl::cmdNetas_Click()
{
    drawChart(4, {"Gráfica de PPM Netas en la prueba de control", &CResumen::GrafPPM_Netas,
                  "PPM NETAS POR LÍNEAS", &CResumen::PPM_Netas_Lin});
}

// Printing ----------------------------------------------------------------------------------

void ResumenControl::cmdImprimir_Click()
{
    // The recordset lives only for this call. It is filled from the grid, offered to the print
    // dialog and closed once the dialog returns.
    Recordset records;
    // Every field is a string because the cells are copied as displayed, keeping the formatting
    // the grid already has.
    Crear_Recordset(records, printFields, QList<int>(columnCount, adBSTR), printSizes);
    // m_lines, not the number of grid rows, decides how much is printed; otherwise the empty rows
    // of the 50 laid out at the start would be printed too. writeLine does not change m_lines.
    for (int r = 1; r <= m_lines; ++r) {
        records.AddNew();
        for (int c = 0; c < columnCount; ++c)
            records.Fields(c) = Llegir_Cela(grResumen, c, r);
        records.Update();
    }
    // Filling leaves the position on the last record added, so it goes back to the start for
    // whoever reads next. With no lines there is no first record to move to.
    if (records.RecordCount() > 0)
        records.MoveFirst();
    runPrintDialog(*this, *this, records);
    // Lets go of this window's hold on the report before the records are closed; a later print
    // builds a fresh one.
    m_report.reset();
    records.Close();
}

// Loads a new report at each call and fills its header and footer controls. The pointer is both
// stored and returned, so the caller and Vista_Preliminar work on the same report.
std::shared_ptr<Report> ResumenControl::Construir_report()
{
    m_report = loadAdminTestsReport(QStringLiteral("rptResumenControl"));
    Report& report = *m_report;

    // Finds the current student's name by code. If the name comes back empty, the header still
    // shows the number, as in "12 - ".
    const QString name = Buscar_Valor(QStringLiteral("ALUMNOS"), QStringLiteral("CODIGO"), nAlumnoActual,
                                      QStringLiteral("NOMBRE"))
                             .toString();
    report.setControlCaption(cabecera, QStringLiteral("txtAlumno"),
                             QString::number(nAlumnoActual) + QStringLiteral(" - ") + name);
    report.setControlCaption(cabecera, QStringLiteral("txtPruebaControl"), Comentario);
    // Each line ends in a bare carriage return; the report breaks lines at line feeds.
    report.setControlCaption(cabecera, QStringLiteral("txtCopia"), QString(Texto).replace(QLatin1Char('\r'), QLatin1Char('\n')));

    // The time is already a text and goes in unchanged. Counts are formatted without decimals,
    // rates and the error coefficient with two.
    report.setControlCaption(final_, QStringLiteral("txtTiempo"), totals.temps);
    report.setControlCaption(final_, QStringLiteral("txtPulsa"), formatFigure(static_cast<double>(totals.pulsacions), 0));
    report.setControlCaption(final_, QStringLiteral("txtPPM_Brutas"), formatFigure(totals.ppmBrutas, 2));
    report.setControlCaption(final_, QStringLiteral("txtPPM_Netas"), formatFigure(totals.ppmNetas, 2));
    report.setControlCaption(final_, QStringLiteral("txtCoef"), formatFigure(totals.coeficient, 2));
    report.setControlCaption(final_, QStringLiteral("txtErrores"), formatFigure(static_cast<double>(totals.fallos), 0));

    // Touches only label controls, none of those filled above. The report's heading is taken from
    // the window title, so it follows the language the screen is showing.
    replaceCaptions(report, reportCaptions(windowTitle()));
    return m_report;
}

void ResumenControl::Vista_Preliminar(ImpInforme& oImpInforme)
{
    // Relies on m_report, which is set by Construir_report and dropped again at the end of
    // cmdImprimir_Click.
    previewReport(m_report, oImpInforme, this);
}

void ResumenControl::Report_To_Word(clsWord& oWord, Recordset& rstTemp)
{
    // The three lists are comma-separated and run parallel, with one entry for each of the six
    // recordset fields in order. A title must therefore not contain a comma itself.
    clsRstCell cells;
    cells.cTitulos = QStringLiteral("Línea,Pulsaciones,Errores,PPM Brutas,PPM Netas,Coef. Error(%)");
    cells.cLens = QStringLiteral("72,72,72,72,72,72");
    cells.cMargenes = QStringLiteral("R,R,R,R,R,R");

    oWord.Titol(QStringLiteral("RESUMEN DE LA PRUEBA DE CONTROL"));
    oWord.Nova_Linea();
    oWord.Alumno(nAlumnoActual);
    oWord.Comentario(QStringLiteral("PRUEBA:"), Comentario.toUpper());
    oWord.Nova_Linea();
    oWord.Text_Recuadro(QStringLiteral("TEXTO COPIADO"));
    oWord.Nova_Linea();
    // The text goes out with its bare carriage returns, whereas Construir_report turns them into
    // line feeds on a copy; the member itself stays unchanged.
    oWord.Escriure(Texto);
    oWord.Escriure(QStringLiteral("\r"));
    oWord.Grid_Recordset(rstTemp, cells);
    oWord.Baixa_Linea(1);
    oWord.Nova_Linea();
    // The overall figures are passed as numbers in the same totals that feed the report's footer,
    // so both outputs start from the same values.
    oWord.Resultados(totals);
}

void ResumenControl::cmdSalir_Click()
{
    // Ends the dialog with the Rejected result, the same one Escape gives in a QDialog.
    reject();
}
