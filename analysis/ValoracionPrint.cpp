// The print-out and word-processor document of the lesson valuation.

#include "analysis/Valoracion.h"

#include "analysis/PrintDialog.h"
#include "analysis/PrintGrouping.h"
#include "analysis/ReportCaptions.h"
#include "core/LanguageLocale.h"
#include "core/ProgramState.h"
#include "db/RecordsetHelpers.h"
#include "localisation/CIdioma.h"
#include "reports/ImpInforme.h"
#include "reports/Report.h"
#include "reports/clsRstCell.h"
#include "reports/clsWord.h"
#include "widgets/GridHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>

namespace {

// Section names of the report. Control names are looked up together with their section, so each
// setControlCaption call and each row of the caption table below starts with one of these three.
const QString cabecera = QStringLiteral("Cabecera");
const QString pageHeader = QStringLiteral("PageHeader");
const QString final_ = QStringLiteral("Final");

// Upper limit on the exercises taken from the grid, shared by the print-out and the document
// through exerciseRows.
constexpr int printedExercises = 12;

QString wholeNumber(int value)
{
    // The cast selects the whole-number form of shownNumber, as opposed to the form with a
    // decimals argument that totalShare uses.
    return shownNumber(qint64(value));
}

// The count a cell of the screen shows (0 for a blank cell or a row the load did not fill).
int shownCount(const QList<ValuationRow>& rows, int index, int column = 1)
{
    // Covers both a list with fewer rows than the caller expects and a row too short to hold the
    // column. Callers can therefore ask for a fixed number of rows without checking the size
    // first.
    if (index < 0 || index >= rows.size() || column >= rows.at(index).size())
        return 0;
    const AnalysisCell& cell = rows.at(index).at(column);
    // The text decides whether the cell counts at all: a blank text gives 0 whatever the value
    // holds. Otherwise the value is rounded to the nearest whole number, so 2.6 counts as 3.
    return cell.text.trimmed().isEmpty() ? 0 : qRound(cell.value);
}

// Adds column 1 of the first count rows. A count larger than the list does no harm, since
// shownCount gives 0 for a missing row: asking for 5 of a list of 3 adds two zeros.
int sumCounts(const QList<ValuationRow>& rows, int count)
{
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += shownCount(rows, i);
    return sum;
}

// A total row's share: 100 % of some errors, none of no error.
QString totalShare(int sum)
{
    // The sum is used just as a yes or no here: 37 errors give 100 and 0 errors give 0, both shown
    // with two decimals.
    return shownNumber(sum > 0 ? 100.0 : 0.0, 2);
}

// Pairs each fixed label of the report with the text of the current language. The texts are stored
// as functions, so they are fetched when the replacement runs and not when this list is built. The
// last value of an entry is true for the four summary titles (ResumenDedos, ResumenFilas,
// ResumenLetras, ResumenLeccion) and false for the other entries written here.
QList<CaptionReplacement> valuationReportCaptions(const QString& screenCaption)
{
    // Turns a getter of CValoracion into a function without arguments. The inner lambda copies the
    // member pointer because it is called after this one has returned. It gives an empty text when
    // the language holds no texts for this screen.
    const auto valoracion = [](QString (CValoracion::*text)() const) {
        return [text] { return oIdioma->frmValorac() ? (oIdioma->frmValorac()->*text)() : QString(); };
    };
    // The entries for the lesson header come from the shared helper and go first; the column
    // headings and the closing summaries of this report are appended to them.
    return lessonHeaderCaptions(cabecera, QStringLiteral("Etiqueta19"), screenCaption) + QList<CaptionReplacement>{
        {pageHeader, QStringLiteral("Etiqueta2"), valoracion(&CValoracion::NombreEjer), false},
        {pageHeader, QStringLiteral("Etiqueta3"), [] { return QString(); }, false},
        {pageHeader, QStringLiteral("Etiqueta4"), valoracion(&CValoracion::TEstimado), false},
        {pageHeader, QStringLiteral("Etiqueta5"), valoracion(&CValoracion::TReal), false},
        {pageHeader, QStringLiteral("Etiqueta6"), valoracion(&CValoracion::Errores), false},
        {pageHeader, QStringLiteral("Etiqueta7"), valoracion(&CValoracion::CErr), false},
        {pageHeader, QStringLiteral("Etiqueta8"), valoracion(&CValoracion::Pulsa), false},
        {pageHeader, QStringLiteral("Etiqueta9"), valoracion(&CValoracion::PPM_Brutas), false},
        {pageHeader, QStringLiteral("Etiqueta1"), valoracion(&CValoracion::PPM_Netas), false},
        {final_, QStringLiteral("Etiqueta11"), valoracion(&CValoracion::ResumenDedos), true},
        {final_, QStringLiteral("lbDerecha"), valoracion(&CValoracion::Dedo_Izq), false},
        {final_, QStringLiteral("lbIzquierda"), valoracion(&CValoracion::Dedo_Der), false},
        {final_, QStringLiteral("Etiqueta12"), valoracion(&CValoracion::Errores), false},
        {final_, QStringLiteral("Etiqueta14"), valoracion(&CValoracion::Errores), false},
        {final_, QStringLiteral("Etiqueta10"), valoracion(&CValoracion::Menique), false},
        {final_, QStringLiteral("lbAnu_2"), valoracion(&CValoracion::Anular), false},
        {final_, QStringLiteral("lbMed_2"), valoracion(&CValoracion::Medio), false},
        {final_, QStringLiteral("lbInd_2"), valoracion(&CValoracion::Indice), false},
        {final_, QStringLiteral("Etiqueta44"), valoracion(&CValoracion::Pulgar), false},
        {final_, QStringLiteral("Etiqueta16"), valoracion(&CValoracion::Total), false},
        {final_, QStringLiteral("Etiqueta17"), valoracion(&CValoracion::ResumenFilas), true},
        {final_, QStringLiteral("Etiqueta18"), valoracion(&CValoracion::Errores), false},
        {final_, QStringLiteral("Etiqueta26"), valoracion(&CValoracion::Superior), false},
        {final_, QStringLiteral("Etiqueta24"), valoracion(&CValoracion::Dominante), false},
        {final_, QStringLiteral("Etiqueta23"), valoracion(&CValoracion::Normal), false},
        {final_, QStringLiteral("Etiqueta22"), valoracion(&CValoracion::Inferior), false},
        {final_, QStringLiteral("Etiqueta21"), valoracion(&CValoracion::Total), false},
        {final_, QStringLiteral("Etiqueta25"), valoracion(&CValoracion::ResumenLetras), true},
        {final_, QStringLiteral("Etiqueta27"), valoracion(&CValoracion::Letra), false},
        {final_, QStringLiteral("Etiqueta28"), valoracion(&CValoracion::Errores), false},
        {final_, QStringLiteral("Etiqueta37"), valoracion(&CValoracion::Letra), false},
        {final_, QStringLiteral("Etiqueta38"), valoracion(&CValoracion::Errores), false},
        {final_, QStringLiteral("Etiqueta40"), valoracion(&CValoracion::Letra), false},
        {final_, QStringLiteral("Etiqueta41"), valoracion(&CValoracion::Errores), false},
        {final_, QStringLiteral("Etiqueta30"), valoracion(&CValoracion::ResumenLeccion), true},
        {final_, QStringLiteral("Etiqueta31"), valoracion(&CValoracion::Tiempo), false},
        {final_, QStringLiteral("Etiqueta32"), valoracion(&CValoracion::Pulsaciones), false},
        {final_, QStringLiteral("Etiqueta33"), valoracion(&CValoracion::PPM_Brutas), false},
        {final_, QStringLiteral("Etiqueta34"), valoracion(&CValoracion::PPM_Netas), false},
        {final_, QStringLiteral("Etiqueta35"), valoracion(&CValoracion::Errores), false},
        {final_, QStringLiteral("Etiqueta36"), valoracion(&CValoracion::CoefError), false},
    };
}

// Middle parts of the control names, in the order of grid rows 1 to 5. Construir_report reads
// entry row - 1, so reordering this list would put figures under the wrong finger.
const char* const fingerControls[] = {"Men", "Anu", "Med", "Ind", "Pul"};
// The same for the keyboard rows, in the order of rows 1 to 4 of grFilas.
const char* const rowControls[] = {"Sup", "Dom", "Nor", "Inf"};

// Rows of the exercise grid that the print-out and the document take: 1 to 12, up to the
// first blank name.
int exerciseRows(QTableWidget* grid)
{
    // Row 0 holds the headings, so a grid of 8 rows offers 7 exercises, and one of 20 rows is cut
    // to 12. A grid without rows gives -1, and the callers' loops, which start at 1, then do
    // nothing.
    const int last = std::min(printedExercises, grid->rowCount() - 1);
    // The first blank name ends the list even if later rows are filled: with row 4 blank the
    // result is 3.
    for (int row = 1; row <= last; ++row)
        if (Llegir_Cela(grid, 0, row).trimmed().isEmpty())
            return row - 1;
    return last;
}

// Appends one record made of one grid row. Fields are matched by position, so the recordset must
// have its fields in the order of the grid columns, and at least as many of them as the columns
// asked for. Note that Llegir_Cela takes the column before the row.
void fillFromGrid(Recordset& records, QTableWidget* grid, int row, int columns)
{
    records.AddNew();
    for (int column = 0; column < columns; ++column)
        records.Fields(column) = Llegir_Cela(grid, column, row);
    records.Update();
}

} // namespace

// Builds the recordset for the print dialog from the exercise grid. All fields are text, so the
// print-out carries the figures exactly as the screen formats them. Position and not name links a
// field to its column: grid column 3 is PPM here and PULSA in Report_To_Word.
Recordset Valoracion::printRecordset() const
{
    const QStringList names = {QStringLiteral("NOM_EJER"), QStringLiteral("TIEM_EJER"), QStringLiteral("TIEMPO"),
                               QStringLiteral("PPM"),      QStringLiteral("ERRORES"),   QStringLiteral("PPM_BRUTAS"),
                               QStringLiteral("PPM_NETAS"), QStringLiteral("COEF")};
    Recordset records;
    Crear_Recordset(records, names, QList<int>(names.size(), adBSTR), {50, 10, 10, 10, 10, 10, 10, 10});
    const int rows = exerciseRows(grEjercicios);
    for (int row = 1; row <= rows; ++row)
        fillFromGrid(records, grEjercicios, row, int(names.size()));
    // With no exercises there is no first record to go to, so the move is made only when something
    // was added.
    if (records.RecordCount() > 0)
        records.MoveFirst();
    return records;
}

// The recordset is a local that the dialog works with, so it is closed only after runPrintDialog
// returns. The report kept in m_report is released at the same point, before the records are
// closed.
void Valoracion::cmdImprimir_Click()
{
    Recordset records = printRecordset();
    runPrintDialog(*this, *this, records);
    m_report.reset();
    records.Close();
}

// Loads the report and fills the controls that do not come from the exercise records: header,
// letters, fingers, keyboard rows and summary. The result stays in m_report, which
// Vista_Preliminar reads, and is also returned. Cell texts are copied from the screen's grids,
// while the totals are added up again from m_valuation.
std::shared_ptr<Report> Valoracion::Construir_report()
{
    m_report = loadAnalysisReport(QStringLiteral("rptValoracion"));
    Report& report = *m_report;

    // The character block: three multi-line labels per group, every line ending in a CR.
    QStringList letra(3), err(3), tan(3);
    // Each entry holds nine cells, three groups of letter, errors and share side by side. Group 1
    // takes cells 3, 4 and 5, for instance. Adding one line to every label in each pass keeps the
    // three columns of a group level with each other.
    for (const QStringList& cells : groupLettersByThree(grLetras))
        for (int group = 0; group < 3; ++group) {
            letra[group] += cells[group * 3] + QLatin1Char('\r');
            err[group] += cells[group * 3 + 1] + QLatin1Char('\r');
            tan[group] += cells[group * 3 + 2] + QLatin1Char('\r');
        }
    // Groups count from 0 here but the controls from 1, so group 0 fills txtLetra_1, txtErr_1 and
    // txtTan_1.
    for (int group = 0; group < 3; ++group) {
        report.setControlCaption(final_, QStringLiteral("txtLetra_%1").arg(group + 1), letra[group]);
        report.setControlCaption(final_, QStringLiteral("txtErr_%1").arg(group + 1), err[group]);
        report.setControlCaption(final_, QStringLiteral("txtTan_%1").arg(group + 1), tan[group]);
    }
    // The total covers every letter of the valuation, not a fixed number of rows as for fingers
    // and keyboard rows.
    report.setControlCaption(final_, QStringLiteral("txtTotalLetras"),
                             wholeNumber(sumCounts(m_valuation.letters, int(m_valuation.letters.size()))));

    report.setControlCaption(cabecera, QStringLiteral("txtAlumno"), lbAlumno->text().trimmed());
    report.setControlCaption(cabecera, QStringLiteral("txtCurso"), cmbCursos->currentText());
    report.setControlCaption(cabecera, QStringLiteral("txtLeccion"), cmbLecciones->currentText());

    // Keeps each hand's grid beside the data its total comes from. Left is first, so it becomes
    // hand 1 in the control names.
    const std::pair<QTableWidget*, const QList<ValuationRow>*> hands[] = {{grIZQUIERDA, &m_valuation.left},
                                                                           {grDERECHA, &m_valuation.right}};
    for (int hand = 1; hand <= 2; ++hand) {
        QTableWidget* grid = hands[hand - 1].first;
        for (int row = 1; row <= 5; ++row) {
            // The name joins finger, hand and grid column. Row 1 of the right hand gives
            // "txtMen_2", and the two lines below make it txtMen_21 for column 1 and txtMen_22 for
            // column 2.
            const QString prefix = QStringLiteral("txt%1_%2").arg(QLatin1String(fingerControls[row - 1])).arg(hand);
            report.setControlCaption(final_, prefix + QLatin1Char('1'), Llegir_Cela(grid, 1, row));
            report.setControlCaption(final_, prefix + QLatin1Char('2'), Llegir_Cela(grid, 2, row));
        }
        // Only the first five entries, one for each finger, are added up.
        report.setControlCaption(final_, QStringLiteral("txtTotal_%1").arg(hand),
                                 wholeNumber(sumCounts(*hands[hand - 1].second, 5)));
    }
    // Keyboard rows have no hand, so the number after the underscore is fixed at 1: row 2 fills
    // txtDom_11 and txtDom_12. Their total goes to txtTotal_3, after the two totals of the hands.
    for (int row = 1; row <= 4; ++row) {
        const QString prefix = QStringLiteral("txt%1_1").arg(QLatin1String(rowControls[row - 1]));
        report.setControlCaption(final_, prefix + QLatin1Char('1'), Llegir_Cela(grFilas, 1, row));
        report.setControlCaption(final_, prefix + QLatin1Char('2'), Llegir_Cela(grFilas, 2, row));
    }
    report.setControlCaption(final_, QStringLiteral("txtTotal_3"), wholeNumber(sumCounts(m_valuation.rows, 4)));

    // In the order of columns 0 to 5 of grResumen, whose figures stand in row 1 below the
    // headings.
    const char* const summary[] = {"txtFn_Tiempo", "txtFn_Pulsa", "txtFn_Errores",
                                   "txtFn_Coef", "txtFn_PPM_Brutas", "txtFn_PPM_Netas"};
    for (int column = 0; column < 6; ++column)
        report.setControlCaption(final_, QString::fromLatin1(summary[column]), Llegir_Cela(grResumen, column, 1));

    replaceCaptions(report, valuationReportCaptions(windowTitle()));
    return m_report;
}

// Shows the report that Construir_report stored last. That has to happen within the same print
// run, because cmdImprimir_Click empties m_report when the dialog ends.
void Valoracion::Vista_Preliminar(ImpInforme& oImpInforme)
{
    previewReport(m_report, oImpInforme, this);
}

// Writes the valuation as a heading and five tables. The recordset passed in is ignored: this
// method fills its own from the grids, with field names of its own.
void Valoracion::Report_To_Word(clsWord& oToWord, Recordset&)
{
    // Filled before anything is written: characters, rows, fingers, exercises, summary.
    Recordset letters;
    fillLettersRecordset(letters, grLetras);

    // The sum is needed twice, as the total itself and to decide between 100 and 0 for its share.
    const int rowsSum = sumCounts(m_valuation.rows, 4);
    Recordset rows;
    fillKeyboardRowsRecordset(rows, grFilas, wholeNumber(rowsSum), totalShare(rowsSum));

    Recordset fingers;
    fillFingersRecordset(fingers, documentFingerNames(), grIZQUIERDA, grDERECHA);
    const int leftSum = sumCounts(m_valuation.left, 5);
    const int rightSum = sumCounts(m_valuation.right, 5);
    // The total is appended by hand as the last record, which is the row that the totalRow flag of
    // the fingers table marks further down. Its five fields follow the table's columns: name, left
    // errors, left share, right errors, right share.
    fingers.AddNew();
    fingers.Fields(0) = QStringLiteral("TOTAL");
    fingers.Fields(1) = wholeNumber(leftSum);
    fingers.Fields(2) = totalShare(leftSum);
    fingers.Fields(3) = wholeNumber(rightSum);
    fingers.Fields(4) = totalShare(rightSum);
    fingers.Update();
    // No check for an empty set is needed, as the total row has just been added.
    fingers.MoveFirst();

    Recordset exercises;
    const QStringList exerciseFields = {QStringLiteral("NOM_EJER"), QStringLiteral("T_ESTIMADO"),
                                        QStringLiteral("T_REAL"),   QStringLiteral("PULSA"),
                                        QStringLiteral("ERRORES"),  QStringLiteral("PPM_BRUTAS"),
                                        QStringLiteral("PPM_NETAS"), QStringLiteral("COEF_ERR")};
    Crear_Recordset(exercises, exerciseFields, QList<int>(exerciseFields.size(), adBSTR),
                    {50, 10, 10, 10, 10, 10, 10, 10});
    // The same limit and the same stop at a blank name as in the print-out, so both list the same
    // exercises.
    const int exerciseCount = exerciseRows(grEjercicios);
    for (int row = 1; row <= exerciseCount; ++row)
        fillFromGrid(exercises, grEjercicios, row, int(exerciseFields.size()));
    if (exercises.RecordCount() > 0)
        exercises.MoveFirst();

    Recordset summary;
    Crear_Recordset(summary,
                    {QStringLiteral("ESCRITURA"), QStringLiteral("PULSA"), QStringLiteral("ERRORES"),
                     QStringLiteral("C_ERR"), QStringLiteral("PPM_BRUTAS"), QStringLiteral("PPM_NETAS")},
                    QList<int>(6, adBSTR), QList<int>(6, 10));
    // The summary is a single record, added whatever the cells hold, so the move to the first
    // record always has a target.
    fillFromGrid(summary, grResumen, 1, 6);
    summary.MoveFirst();

    oToWord.Titol(windowTitle().toUpper());
    oToWord.Nova_Linea();
    oToWord.Alumno(nAlumnoActual);
    oToWord.Curso(Curso());
    oToWord.Leccion(Curso(), Leccion());
    oToWord.Nova_Linea();

    // Describes one table of the document. The titles, widths and alignments are comma-separated
    // lists that need one entry for each field of the recordset, in field order; adding a column
    // means extending all three and the recordset.
    struct DocumentTable
    {
        Recordset* records;
        const char* caption;
        const char* titles;
        const char* widths;
        const char* alignments;
        bool totalRow;
    };
    // The order here is the order in the document and matches the Roman numerals in the captions.
    // The widths of every table add up to 432, as in 172 + 70 + 60 + 70 + 60 for the fingers, so a
    // column can only grow at the cost of another if the tables are to stay equally wide.
    const DocumentTable tables[] = {
        {&exercises, "I. Ejercicios realizados",
         "NOMBRE DEL EJERCICIO,T.EST.,T.REAL,PULSA.,ERRORES,PPM BRUTAS,PPM NETAS,COEF. ERR.(%)",
         "132,40,40,40,50,50,40,40", "L,R,R,R,R,R,R,R", false},
        {&fingers, "II. Errores por dedos en la mano izquierda y mano derecha",
         "DEDO,ERRORES IZQ.,% IZQ.,ERRORES DER.,% DER.", "172,70,60,70,60", "L,R,R,R,R", true},
        {&letters, "III. Errores por letras", "LETRA,ERROR,%,LETRA,ERROR,%,LETRA,ERROR,%",
         "48,48,48,48,48,48,48,48,48", "L,R,R,L,R,R,L,R,R", false},
        {&rows, "IV. Errores por filas", "NOMBRE DE LA FILA,ERRORES,%", "232,100,100", "L,R,R", true},
        {&summary, "V. Resumen de la lección",
         "T. ESCRITURA,PULSACIONES,ERRORES,COEF. ERROR(%),PPM BRUTAS,PPM NETAS", "72,72,62,82,72,72",
         "R,R,R,R,R,R", false},
    };
    clsRstCell cells;
    // One cells object serves all the tables. Every pass sets all five of its fields, so the
    // marked last row of the fingers table does not carry over to the letters table after it.
    for (const DocumentTable& table : tables) {
        // Titles and captions are read as UTF-8 because of accented letters such as the one in
        // "lección"; the widths and alignments are plain ASCII.
        cells.cTitulos = QString::fromUtf8(table.titles);
        cells.cLens = QString::fromLatin1(table.widths);
        cells.cMargenes = QString::fromLatin1(table.alignments);
        cells.lUltima_Fila_Negreta = table.totalRow;
        cells.lUltima_Fila_Sombra = table.totalRow;
        oToWord.Escriure_Bold(10, QString::fromUtf8(table.caption));
        oToWord.Grid_Recordset(*table.records, cells);
        oToWord.Baixa_Linea(1);
        oToWord.Nova_Linea();
    }

    // Closed only after the last table is written, since the table entries point at these
    // recordsets.
    for (Recordset* r : {&letters, &rows, &fingers, &exercises, &summary})
        r->Close();
}
