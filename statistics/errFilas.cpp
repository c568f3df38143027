/*
 * Lists one lesson's errors for each exercise, split by keyboard row, and closes with a totals
 * row. The base screen calls fillGrid with the chosen course and lesson and takes the finished
 * rows through showLessonRows. Seven columns in one fixed order link the grid, the report fields,
 * the headings and the word listing, so they have to be changed together.
 */
#include "statistics/errFilas.h"

#include "core/ProgramState.h"
#include "exercise/FigureFormats.h"
#include "localisation/CIdioma.h"
#include "reports/Report.h"
#include "statistics/LessonErrors.h"

#include <QTableWidget>

namespace {

const int MinimumRows = 19;

} // namespace

// The base receives the window title, the grid's name and the name of the chart screen. The
// exercise number column is given width 0 in the grid, yet its cell is filled all the same.
errFilas::errFilas(QWidget* parent)
    : LessonErrorsScreen(parent, QStringLiteral("Errores por filas"), QStringLiteral("grFilas"),
                         QStringLiteral("GrafErrFilas"))
{
    setObjectName(QStringLiteral("errFilas"));
    grFilas = lessonGrid();
    // The counts sit on the right, as the grid's general alignment puts numbers.
    setupFollowUpGrid(grFilas, QStringLiteral("<Ejer. |<Nombre ejercicio|>Errores|>Superior|>Dominante|>Normal|>Inferior"),
                      {0, 4260, 1200, 1200, 1200, 1200, 1200}, sansSerif());
    // Blank rows give the empty grid its height before a lesson is loaded.
    grFilas->setRowCount(MinimumRows);
    setReportLayout(QStringLiteral("rptErroresFilas"),
                    {QStringLiteral("EJERCICIO"), QStringLiteral("NOM_EJER"), QStringLiteral("ERRORES"),
                     QStringLiteral("SUPERIOR"), QStringLiteral("DOMINANTE"), QStringLiteral("NORMAL"),
                     QStringLiteral("INFERIOR")});
    resize(760, 500);
}

// Each row is three fixed cells followed by the counts. The counts must come as upper, home,
// normal and lower row, four in all, to fall under the seven headings.
void errFilas::fillGrid(int curso, int leccion)
{
    const KeyboardRowErrorTable table = keyboardRowErrors(*oCliente, Alumno, curso, leccion);
    QList<QStringList> rows;
    for (const KeyboardRowErrorRow& row : table.rows) {
        QStringList cells{QString::number(row.ejercicio), row.nombre, formatCount(row.errores)};
        for (qint64 count : row.counts)
            cells << formatCount(double(count));
        rows << cells;
    }
    // The totals come from the table, not from adding up the cells. The Spanish label is passed
    // along with the translated one, which is empty when the language has no texts for this
    // screen. oIdioma must be set by now.
    QStringList totals{QStringLiteral("***"),
                       oIdioma->Traduccio(QStringLiteral("SUMA TOTAL"),
                                          oIdioma->frmErrFilas() ? oIdioma->frmErrFilas()->Final() : QString()),
                       formatCount(double(table.errores))};
    for (qint64 sum : table.counts)
        totals << formatCount(double(sum));
    showLessonRows(rows, totals);
}

// Without a language or its texts, the constructor's Spanish title and headings remain.
void errFilas::Traduccio()
{
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmErrFilas())
        return;
    const CErrFilas* t = oIdioma->frmErrFilas();
    translateScreen(t->Caption(), t->DatosAlumno());
    writeHeadings({t->Ejercicio(), t->Nombre(), t->Errores(), t->Superior(), t->Dominante(), t->Normal(),
                   t->Inferior()});
}

void errFilas::fillReport(Report& report)
{
    // Done before the early return, so the header is filled in any language.
    fillHeaderCaptions(report);
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmErrFilas())
        return;
    const CErrFilas* t = oIdioma->frmErrFilas();
    translateHeaderCaptions(report);
    // The label numbers do not follow the column order, so each caption is paired with its control
    // by name: the fourth column is Etiqueta11 and the fifth Etiqueta5. Numbering them in a loop
    // would mix up the headings.
    const QList<QPair<const char*, QString>> headings = {
        {"Etiqueta3", t->Ejercicio()}, {"Etiqueta4", t->Nombre()},    {"Etiqueta7", t->Errores()},
        {"Etiqueta11", t->Superior()}, {"Etiqueta5", t->Dominante()}, {"Etiqueta6", t->Normal()},
        {"Etiqueta8", t->Inferior()}};
    for (const auto& [control, caption] : headings)
        report.setControlCaption(QStringLiteral("Detalle"), QLatin1String(control), caption);
}

// Headings, widths and alignments correspond by position, seven of each. The widths, 70 and 230
// plus five times 67, add up to 635, so widening one column means narrowing another to keep that
// total.
ListingDocument errFilas::wordDocument() const
{
    ListingDocument document;
    document.landscape = true;
    document.title = windowTitle().toUpper();
    document.cTitulos = QStringLiteral("EJERCICIO,NOMBRE DEL EJERCICIO,ERRORES,SUPERIOR,DOMINANTE,NORMAL,INFERIOR");
    document.cLens = QStringLiteral("70,230,67,67,67,67,67");
    document.cMargenes = QStringLiteral("L,L,R,R,R,R,R");
    document.lUltima_Fila_Negreta = true;
    return document;
}
