// The print-out and word-processor document of the error analysis.

#include "analysis/Errores.h"

#include "analysis/PrintDialog.h"
#include "analysis/PrintGrouping.h"
#include "analysis/ReportCaptions.h"
#include "core/LanguageLocale.h"
#include "core/ProgramState.h"
#include "db/Recordset.h"
#include "db/RecordsetHelpers.h"
#include "exercise/Finestra_Resultats.h"
#include "localisation/CIdioma.h"
#include "reports/ImpInforme.h"
#include "reports/Report.h"
#include "reports/clsRstCell.h"
#include "reports/clsWord.h"
#include "widgets/GridHelpers.h"

#include <QLabel>
#include <QTableWidget>


namespace {

// Section names of the report. Together with a control name they address each caption set below,
// so they must match the sections of the loaded report.
const QString cabecera = QStringLiteral("Cabecera");
const QString detalle = QStringLiteral("Detalle");
const QString final_ = QStringLiteral("Final");

// Rounds to the nearest whole number before formatting, so 2.5 is shown as 3.
QString wholeNumber(double value)
{
    return shownNumber(qRound64(value));
}

QString twoDecimals(double value)
{
    return shownNumber(value, 2);
}

// Added up from the stored counts, because the keyboard rows grid has no total line to read.
int rowsTotal(const tDef_fila& rows)
{
    return rows.nSuperior + rows.nDominante + rows.nNormal + rows.nInferior;
}

// Captions that other languages replace; "%" and the finger and row "TOTAL" stay.
QList<CaptionReplacement> errorReportCaptions(const QString& screenCaption)
{
    // Returns a function instead of a text, so the language is asked when the replacement is
    // carried out, not when the list is built. A language object must exist by then.
    const auto idioma = [](QString (CIdioma::*text)() const) {
        return [text] { return (oIdioma->*text)(); };
    };
    // Does the same for this screen's texts, and yields an empty string when the language has none
    // for it.
    const auto errores = [](QString (CErrores::*text)() const) {
        return [text] { return oIdioma->frmErrores() ? (oIdioma->frmErrores()->*text)() : QString(); };
    };
    // The replacements of the shared lesson header come first, followed by those of this report.
    // Each entry addresses a control by section and name, so renaming a control in the report
    // means changing its entry here.
    return lessonHeaderCaptions(cabecera, QStringLiteral("Etiqueta1"), screenCaption) + QList<CaptionReplacement>{
        {cabecera, QStringLiteral("Etiqueta29"), trimmedLanguageText(&CIdioma::Ejercicio), true},
        {detalle, QStringLiteral("Etiqueta3"), errores(&CErrores::ErroresDedos_1), true},
        {detalle, QStringLiteral("lbDerecha"), errores(&CErrores::Mano_Izquierda), false},
        {detalle, QStringLiteral("lbIzquierda"), errores(&CErrores::Mano_Derecha), false},
        {detalle, QStringLiteral("Etiqueta4"), errores(&CErrores::Errores), false},
        {detalle, QStringLiteral("Etiqueta6"), errores(&CErrores::Errores), false},
        {detalle, QStringLiteral("Etiqueta2"), errores(&CErrores::Menique), false},
        {detalle, QStringLiteral("lbAnu_2"), errores(&CErrores::Anular), false},
        {detalle, QStringLiteral("lbMed_2"), errores(&CErrores::Medio), false},
        {detalle, QStringLiteral("lbInd_2"), errores(&CErrores::Indice), false},
        {detalle, QStringLiteral("Etiqueta38"), errores(&CErrores::Pulgar), false},
        {detalle, QStringLiteral("Etiqueta9"), errores(&CErrores::ErroresFilas), true},
        {detalle, QStringLiteral("Etiqueta10"), errores(&CErrores::Errores), false},
        {detalle, QStringLiteral("Etiqueta16"), errores(&CErrores::Superior), false},
        {detalle, QStringLiteral("Etiqueta15"), errores(&CErrores::Dominante), false},
        {detalle, QStringLiteral("Etiqueta14"), errores(&CErrores::Normal), false},
        {detalle, QStringLiteral("Etiqueta13"), errores(&CErrores::Inferior), false},
        {detalle, QStringLiteral("Etiqueta17"), errores(&CErrores::ErroresLetras), true},
        {detalle, QStringLiteral("Etiqueta18"), errores(&CErrores::Letra), false},
        {detalle, QStringLiteral("Etiqueta19"), errores(&CErrores::Errores), false},
        {detalle, QStringLiteral("Etiqueta21"), errores(&CErrores::Letra), false},
        {detalle, QStringLiteral("Etiqueta22"), errores(&CErrores::Errores), false},
        {detalle, QStringLiteral("Etiqueta24"), errores(&CErrores::Letra), false},
        {detalle, QStringLiteral("Etiqueta25"), errores(&CErrores::Errores), false},
        {final_, QStringLiteral("Etiqueta37"), errores(&CErrores::Total), true},
        {final_, QStringLiteral("Etiqueta27"), errores(&CErrores::Ejercicio_Copiar), false},
        {final_, QStringLiteral("Etiqueta28"), errores(&CErrores::Texto_Copiado), false},
        {final_, QStringLiteral("Etiqueta30"), errores(&CErrores::Resultados_Ejer), false},
        {final_, QStringLiteral("Etiqueta31"), errores(&CErrores::Tiempo), false},
        {final_, QStringLiteral("Etiqueta32"), errores(&CErrores::Pulsaciones), false},
        {final_, QStringLiteral("Etiqueta33"), idioma(&CIdioma::PPM_Brutas), false},
        {final_, QStringLiteral("Etiqueta34"), idioma(&CIdioma::PPM_Netas), false},
        {final_, QStringLiteral("Etiqueta35"), errores(&CErrores::Errores), false},
        {final_, QStringLiteral("Etiqueta36"), errores(&CErrores::CoefErr), false},
    };
}

// The finger rows of the page header: control prefix per grid row 1 to 5.
const char* const fingerControls[] = {"Men", "Anu", "Med", "Ind", "Pul"};
// Name parts for grid rows 1 to 4, in the order of the keyboard rows grid.
const char* const rowControls[] = {"Sup", "Dom", "Nor", "Inf"};

} // namespace

// Copies the letters grid into a recordset and runs the output dialog, which calls back into this
// object for the report, the preview or the document. The object is passed twice because it is
// both the dialog and the report source.
void Errores::cmdImprimir_Click()
{
    Recordset records;
    fillLettersRecordset(records, grLetras);
    runPrintDialog(*this, *this, records);
    // Released only after the output dialog has returned, since Vista_Preliminar uses the report
    // while that dialog is open.
    m_report.reset();
    records.Close();
}

// The order matters: cmdSalir_Click empties the analysis, from which the report takes its letters
// total.
void Errores::Imprimir()
{
    cmdImprimir_Click();
    cmdSalir_Click();
}

// Loads the report, fills its controls by name and keeps it in m_report for the preview. The
// finger and row figures are taken from the grids as text, so the print-out shows exactly what the
// screen does; a new call replaces the report of the one before.
std::shared_ptr<Report> Errores::Construir_report()
{
    m_report = loadAnalysisReport(QStringLiteral("rptErroresEjer"));
    Report& report = *m_report;

    report.setControlCaption(cabecera, QStringLiteral("txtAlumno"), lbAlumno->text().trimmed());
    report.setControlCaption(cabecera, QStringLiteral("txtCurso"), lbCurso->text().trimmed());
    report.setControlCaption(cabecera, QStringLiteral("txtLeccion"), lbLeccion->text().trimmed());
    report.setControlCaption(cabecera, QStringLiteral("txtEjercicio"), lbEjercicio->text().trimmed());

    for (int hand = 1; hand <= 2; ++hand) {
        QTableWidget* grid = grDedos.at(hand);
        for (int row = 1; row <= 5; ++row) {
            // Control names are put together from finger, hand and column: row 1 of hand 2 gives
            // "txtMen_2", then "txtMen_21" for the count and "txtMen_22" for the share.
            const QString prefix = QStringLiteral("txt%1_%2").arg(QLatin1String(fingerControls[row - 1])).arg(hand);
            report.setControlCaption(detalle, prefix + QLatin1Char('1'), Llegir_Cela(grid, 1, row));
            report.setControlCaption(detalle, prefix + QLatin1Char('2'), Llegir_Cela(grid, 2, row));
        }
        // Grid row 6 is the hand's total, of which the report takes the count but not the share.
        report.setControlCaption(detalle, QStringLiteral("txtTotal_%1").arg(hand), Llegir_Cela(grid, 1, 6));
    }
    for (int row = 1; row <= 4; ++row) {
        // Here the "_1" is fixed, since there is one block of keyboard rows: row 1 fills
        // "txtSup_11" with the count and "txtSup_12" with the share.
        const QString prefix = QStringLiteral("txt%1_1").arg(QLatin1String(rowControls[row - 1]));
        report.setControlCaption(detalle, prefix + QLatin1Char('1'), Llegir_Cela(grFilas, 1, row));
        report.setControlCaption(detalle, prefix + QLatin1Char('2'), Llegir_Cela(grFilas, 2, row));
    }
    // This total and the letters total below have no cell in their grids, so they are formatted
    // from the numbers.
    report.setControlCaption(detalle, QStringLiteral("txtTotal_3"), wholeNumber(rowsTotal(m_rows)));

    report.setControlCaption(final_, QStringLiteral("txtTotal_4"), wholeNumber(lettersTotal()));
    report.setControlCaption(final_, QStringLiteral("txtEjercicio_1"), cEjercicio_1 + QLatin1Char('\r'));
    report.setControlCaption(final_, QStringLiteral("txtEjercicio_2"), cEjercicio_2 + QLatin1Char('\r'));
    // The results are optional. Without them these controls keep the captions they were loaded
    // with.
    if (oResultats) {
        report.setControlCaption(final_, QStringLiteral("txtTiempo"), oResultats->Temps());
        report.setControlCaption(final_, QStringLiteral("txtPulsa"), wholeNumber(double(oResultats->Pulsacions())));
        report.setControlCaption(final_, QStringLiteral("txtPPM_Brutas"), twoDecimals(oResultats->PPM_BRUTAS()));
        report.setControlCaption(final_, QStringLiteral("txtPPM_Netas"), twoDecimals(oResultats->PPM_NETAS()));
        report.setControlCaption(final_, QStringLiteral("txtCoef"), twoDecimals(oResultats->Coeficient()));
        // The penalised counter, as the document's results table shows it.
        report.setControlCaption(final_, QStringLiteral("txtErrores"), wholeNumber(double(oResultats->Fallos())));
    }
    replaceCaptions(report, errorReportCaptions(windowTitle()));
    return m_report;
}

// Relies on Construir_report having run during the same output dialog, because nothing else fills
// m_report.
void Errores::Vista_Preliminar(ImpInforme& oImpInforme)
{
    previewReport(m_report, oImpInforme, this);
}

// Writes the heading, three tables, both texts and the results in that order. rstTemp supplies the
// letters table; the finger and keyboard row tables are built here from the grids and closed at
// the end.
void Errores::Report_To_Word(clsWord& oToWord, Recordset& rstTemp)
{
    const int total = rowsTotal(m_rows);
    Recordset rows;
    // No errors make no 100 %: empty, like the finger table's total of a hand without errors.
    fillKeyboardRowsRecordset(rows, grFilas, wholeNumber(total), total > 0 ? QStringLiteral("100") : QString());

    Recordset fingers;
    // The appended name labels the total, which becomes the last table line and so gets the bold
    // and shading set for the last row below.
    fillFingersRecordset(fingers, documentFingerNames() << QStringLiteral("TOTAL"), grDedos.at(1), grDedos.at(2));
    fingers.MoveFirst();

    oToWord.Titol(windowTitle().toUpper());
    oToWord.Nova_Linea();
    // The student comes from nAlumnoActual, while course, lesson and exercise come from the public
    // fields. Those start at 0 and must be set before printing.
    oToWord.Alumno(nAlumnoActual);
    oToWord.Curso(nCurso);
    oToWord.Leccion(nCurso, nLeccion);
    oToWord.Ejercicio(nCurso, nLeccion, nEjercicio);
    oToWord.Nova_Linea();

    // One layout object serves all three tables, so a setting stays until it is overwritten. Its
    // three lists need one entry per column, and the widths add up to 432 in each table: 192 + 4 *
    // 60, 9 * 48 and 232 + 2 * 100.
    clsRstCell cells;
    cells.cTitulos = QStringLiteral("DEDO,ERRORES,%,ERRORES,%");
    cells.cLens = QStringLiteral("192,60,60,60,60");
    cells.cMargenes = QStringLiteral("L,R,R,R,R");
    cells.lUltima_Fila_Negreta = true;
    cells.lUltima_Fila_Sombra = true;
    oToWord.Escriure_Bold(10, QStringLiteral("I. Errores por dedos en la mano izquierda y mano derecha"));
    oToWord.Grid_Recordset(fingers, cells);
    oToWord.Baixa_Linea(1);
    oToWord.Nova_Linea();

    // The letters table has no total line, so the emphasis on its last row must be switched off
    // here and on again for the keyboard rows.
    cells.lUltima_Fila_Negreta = false;
    cells.lUltima_Fila_Sombra = false;
    // Nine columns hold three groups of character, count and share side by side, so one table line
    // can carry up to three characters.
    cells.cTitulos = QStringLiteral("LETRA,ERROR,%,LETRA,ERROR,%,LETRA,ERROR,%");
    cells.cLens = QStringLiteral("48,48,48,48,48,48,48,48,48");
    cells.cMargenes = QStringLiteral("L,R,R,L,R,R,L,R,R");
    oToWord.Escriure_Bold(10, QStringLiteral("II. Errores por letras"));
    oToWord.Grid_Recordset(rstTemp, cells);
    oToWord.Baixa_Linea(1);
    oToWord.Nova_Linea();

    cells.cTitulos = QStringLiteral("NOMBRE DE LA FILA,ERRORES,%");
    cells.cLens = QStringLiteral("232,100,100");
    cells.cMargenes = QStringLiteral("L,R,R");
    cells.lUltima_Fila_Negreta = true;
    cells.lUltima_Fila_Sombra = true;
    oToWord.Escriure_Bold(10, QStringLiteral("III. Errores por filas"));
    oToWord.Grid_Recordset(rows, cells);
    oToWord.Baixa_Linea(1);
    oToWord.Nova_Linea();

    oToWord.Text_Recuadro(QStringLiteral("TEXTO A COPIAR"));
    oToWord.Nova_Linea();
    oToWord.Escriure(cEjercicio_1 + QLatin1Char('\r'));
    oToWord.Nova_Linea();
    oToWord.Baixa_Linea(1);
    oToWord.Text_Recuadro(QStringLiteral("TEXTO COPIADO"));
    oToWord.Nova_Linea();
    oToWord.Escriure(cEjercicio_2 + QLatin1Char('\r'));
    oToWord.Nova_Linea();
    // Without results the document ends after the typed text.
    if (oResultats)
        oToWord.Resultados(*oResultats);

    rows.Close();
    fingers.Close();
}
