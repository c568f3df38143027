/*
 * Shows one student's errors in a lesson by finger, and describes the same thirteen columns for
 * the report and the Word listing. fingerErrors supplies the figures and fillGrid turns them into
 * texts, with the base class adding the totals row. Exercise, name and errors come first, then the
 * ten fingers from left little finger to right little finger. That order is repeated in the
 * headings, report fields and Word lists, so a change of columns must be made in all of them.
 */
#include "statistics/LisErrores.h"

#include "core/ProgramState.h"
#include "exercise/FigureFormats.h"
#include "localisation/CIdioma.h"
#include "reports/Report.h"
#include "statistics/LessonErrors.h"

#include <QTableWidget>

namespace {

// Height of the grid before its first fill. The base class ends its fills with its own constant of
// the same value; if they differ, the grid changes height when it is first filled.
const int MinimumRows = 19;

// The totals row's number format: plain digits behind one blank, so 25 becomes " 25". Exercise
// rows use formatCount instead.
QString sumText(qint64 sum)
{
    return QLatin1Char(' ') + QString::number(sum);
}

} // namespace

LisErrores::LisErrores(QWidget* parent)
    : LessonErrorsScreen(parent, QStringLiteral("Errores por lección"), QStringLiteral("grEjercicios"),
                         QStringLiteral("GrafErrores"))
{
    setObjectName(QStringLiteral("LisErrores"));
    grEjercicios = lessonGrid();
    setupFollowUpGrid(grEjercicios,
                      QStringLiteral("<Eje. |<Nombre del ejercicio |>Errores |>Meñique |>Anular |>Medio |>Índice "
                                     "|>Pulgar |>Pulgar |>Índice |>Medio |>Anular |>Meñique "),
                      {0, 3680}, sansSerif());
    grEjercicios->setRowCount(MinimumRows);
    // Field names by grid position: the first belongs to the exercise code, the fourth to the left
    // little finger.
    setReportLayout(QStringLiteral("rptErrores"),
                    {QStringLiteral("EJERCICIO"), QStringLiteral("NOM_EJER"), QStringLiteral("ERRORES"),
                     QStringLiteral("MENIQUE_ESQ"), QStringLiteral("ANULAR_ESQ"), QStringLiteral("MEDIO_ESQ"),
                     QStringLiteral("INDICE_ESQ"), QStringLiteral("PULGAR_ESQ"), QStringLiteral("PULGAR_DRET"),
                     QStringLiteral("INDICE_DRET"), QStringLiteral("MEDIO_DRET"), QStringLiteral("ANULAR_DRET"),
                     QStringLiteral("MENIQUE_DRET")});
    resize(780, 500);
}

void LisErrores::fillGrid(int curso, int leccion)
{
    const FingerErrorTable table = fingerErrors(*oCliente, Alumno, curso, leccion);
    QList<QStringList> rows;
    for (const FingerErrorRow& row : table.rows) {
        QStringList cells{QString::number(row.ejercicio), row.nombre, formatCount(row.errores)};
        for (qint64 count : row.counts)
            cells << formatCount(double(count));
        rows << cells;
    }
    // The asterisks stand in the exercise column, where the other rows have their code. The label
    // and the error sum follow, and the loop below adds the ten finger sums to make thirteen
    // cells.
    QStringList totals{QStringLiteral("***"), oIdioma->Traduccio(QStringLiteral("SUMA TOTAL"),
                                                                 oIdioma->frmErrLec() ? oIdioma->frmErrLec()->Final()
                                                                                      : QString()),
                       sumText(table.errores)};
    for (qint64 sum : table.counts)
        totals << sumText(sum);
    showLessonRows(rows, totals);
}

void LisErrores::Traduccio()
{
    // With language 0 or no texts for this screen, the Spanish captions set in the constructor
    // stay.
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmErrLec())
        return;
    const CErrLec* t = oIdioma->frmErrLec();
    translateScreen(t->Caption(), t->DatosAlumno());
    // Five finger captions serve both hands: they run from little finger to thumb and then back,
    // matching the order of the counts.
    writeHeadings({t->Ejercicio(), t->Nombre(), t->Errores(), t->Menique(), t->Anular(), t->Medio(), t->Indice(),
                   t->Pulgar(), t->Pulgar(), t->Indice(), t->Medio(), t->Anular(), t->Menique()});
}

void LisErrores::fillReport(Report& report)
{
    // The student, course and lesson are filled in for every language; the labels below are
    // replaced only when a translation is present.
    fillHeaderCaptions(report);
    if (!oIdioma || oIdioma->Idioma() <= 0 || !oIdioma->frmErrLec())
        return;
    const CErrLec* t = oIdioma->frmErrLec();
    translateHeaderCaptions(report);
    // Control names in the report follow no single pattern, so each is paired with its caption by
    // hand. The right little finger's label is Etiqueta2.
    const QList<QPair<const char*, QString>> fingers = {
        {"Men_1", t->Menique()},   {"lbAnul_1", t->Anular()}, {"lbMed_1", t->Medio()},
        {"lbInd_1", t->Indice()},  {"lbPul_1", t->Pulgar()},  {"lbPul_2", t->Pulgar()},
        {"lbInd_2", t->Indice()},  {"lbMed_2", t->Medio()},   {"lbAnu_2", t->Anular()},
        {"Etiqueta2", t->Menique()}, {"lbIzquierda", t->Mano_Izquierda()}, {"lbDerecha", t->Mano_Derecha()}};
    for (const auto& [control, caption] : fingers)
        report.setControlCaption(QStringLiteral("Cabecera"), QLatin1String(control), caption);
}

ListingDocument LisErrores::wordDocument() const
{
    ListingDocument document;
    document.landscape = true;
    document.title = windowTitle().toUpper();
    // The three comma-separated lists run in parallel with thirteen entries each, so no title may
    // contain a comma. The name has width 140 and is the one column marked L.
    document.cTitulos = QStringLiteral("EJER.,NOMBRE DEL EJERCICIO,ERRORES,MEÑIQUE,ANULAR,MEDIO,ÍNDICE,PULGAR,PULGAR,"
                                       "ÍNDICE,MEDIO,ANULAR,MEÑIQUE");
    document.cLens = QStringLiteral("35,140,47,47,47,47,47,47,47,47,47,47,47");
    document.cMargenes = QStringLiteral("R,L,R,R,R,R,R,R,R,R,R,R,R");
    // The last row with data is the totals row, which is bold on screen too.
    document.lUltima_Fila_Negreta = true;
    return document;
}
