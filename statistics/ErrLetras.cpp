/*
 * Shows one student's errors in a lesson character by character, three characters side by side in
 * a grid row, with a totals row below. fillGrid gets the counts from letterErrors and keeps the
 * total in m_total, which fillReport prints apart from the rows. The order inside fillGrid
 * matters: finishFill closes the printable rows before the totals row and the blank rows are
 * added.
 */
#include "statistics/ErrLetras.h"

#include "core/ProgramState.h"
#include "exercise/FigureFormats.h"
#include "localisation/CIdioma.h"
#include "reports/Report.h"
#include "statistics/LetterErrors.h"
#include "widgets/GridHelpers.h"

#include <QTableWidget>

namespace {

// Counts all rows of the grid, the heading row 0 included.
const int MinimumRows = 19;

// Makes three cells: the character, its errors and its percentage of the lesson's errors. 3 errors
// of 40 give 7.5; the conversion to double comes first, as whole-number division would give 0. A
// total of 0 gives 0 instead of a division by zero.
QStringList group(const QString& letter, qint64 errors, qint64 total)
{
    return {letter, formatCount(double(errors)), formatFigure(total > 0 ? double(errors) / double(total) * 100.0 : 0, 2)};
}

} // namespace

ErrLetras::ErrLetras(QWidget* parent)
    : LessonErrorsScreen(parent, QStringLiteral("Errores por letras"), QStringLiteral("grLetras"),
                         QStringLiteral("GrafErrLetras"))
{
    setObjectName(QStringLiteral("ErrLetras"));
    // The base class has already made the grid; this is a second pointer to it and must be set
    // before the set-up below.
    grLetras = lessonGrid();
    // Letters on the left, counts and shares on the right.
    setupFollowUpGrid(grLetras, QStringLiteral("<Letra |>Errores|>% |<Letras|>Errores|>% |<Letra|>Errores|> %"),
                      {1300, 900, 1100, 1100, 1100, 1100, 1100, 1100, 1100}, sansSerif());
    grLetras->setRowCount(MinimumRows);
    setReportLayout(QStringLiteral("rptLetras"),
                    {QStringLiteral("LETRA_1"), QStringLiteral("ERROR_1"), QStringLiteral("TAN_1"),
                     QStringLiteral("LETRA_2"), QStringLiteral("ERROR_2"), QStringLiteral("TAN_2"),
                     QStringLiteral("LETRA_3"), QStringLiteral("ERROR_3"), QStringLiteral("TAN_3")});
    resize(720, 500);
}

void ErrLetras::fillGrid(int curso, int leccion)
{
    const LetterErrorTable table = letterErrors(*oCliente, Alumno, curso, leccion);
    // Both values are set before the early return, so an empty lesson doesn't keep the previous
    // lesson's totals row.
    m_total = table.total;
    m_totalsRow = 0;
    clearRows();
    if (table.letras.isEmpty() && table.espacio == 0) {
        endLessonFill();
        return;
    }
    QStringList row;
    for (const LetterErrorCount& letter : table.letras) {
        row << group(letter.letra, letter.errores, table.total);
        // Nine texts are three groups of three, a full row. Seven letters and the space bar make
        // eight groups: two full rows and a last one of six texts.
        if (row.size() == 9) {
            addRow(row);
            row.clear();
        }
    }
    // The space bar takes the next free group, opening a new row if the letters ended on a full
    // one. The row is written below in either case.
    if (table.espacio > 0) {
        const QString label = oIdioma->Traduccio(
            QStringLiteral("Espacio"), oIdioma->frmErrLetras() ? oIdioma->frmErrLetras()->Espacio() : QString());
        row << group(label, table.espacio, table.total);
    }
    if (!row.isEmpty())
        addRow(row);
    // The printout takes the letter rows only: they are the filled rows.
    finishFill(0);
    const QString final = oIdioma->Traduccio(QStringLiteral("ERRORES"),
                                             oIdioma->frmErrLetras() ? oIdioma->frmErrLetras()->Final() : QString());
    m_totalsRow = addRow({QStringLiteral("*** ") + final, formatCount(double(table.total))});
    QFont bold = grLetras->font();
    bold.setBold(true);
    // Only the first two cells of the totals row were given a text.
    for (int c = 0; c < 2; ++c)
        grLetras->item(m_totalsRow, c)->setFont(bold);
    grLetras->setCurrentCell(m_totalsRow, 0);
    while (grLetras->rowCount() < MinimumRows)
        addRow({});
    fitColumns();
}

void ErrLetras::Traduccio()
{
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmErrLetras())
        return;
    const CErrLetras* t = oIdioma->frmErrLetras();
    translateScreen(t->Caption(), t->DatosAlumno());
    // Each group starts at column 0, 3 or 6, with its errors one column further; the percentage
    // headings need no translation.
    for (int c : {0, 3, 6}) {
        Escriure_Cela(grLetras, t->Letra(), c, 0);
        Escriure_Cela(grLetras, t->Errores(), c + 1, 0);
    }
}

void ErrLetras::fillReport(Report& report)
{
    fillHeaderCaptions(report);
    // Set before the language test, because the total is needed in Spanish too.
    report.setControlCaption(QStringLiteral("Resumen"), QStringLiteral("txtTotal"), formatCount(double(m_total)));
    if (!oIdioma || oIdioma->Idioma() <= 0 || !oIdioma->frmErrLetras())
        return;
    const CErrLetras* t = oIdioma->frmErrLetras();
    translateHeaderCaptions(report);
    const QString page = QStringLiteral("Detalle");
    for (const char* name : {"Etiqueta18", "Etiqueta21", "Etiqueta24"})
        report.setControlCaption(page, QLatin1String(name), t->Letra());
    for (const char* name : {"Etiqueta19", "Etiqueta22", "Etiqueta25"})
        report.setControlCaption(page, QLatin1String(name), t->Errores());
    report.setControlCaption(page, QStringLiteral("Etiqueta17"), windowTitle().toUpper());
    report.setControlCaption(QStringLiteral("Resumen"), QStringLiteral("Etiqueta37"), t->Final());
}

// Each list repeats its three entries for the three groups, nine in all. The last row isn't marked
// as in the lesson follow-up, since the totals row is not among the printed rows.
ListingDocument ErrLetras::wordDocument() const
{
    ListingDocument document;
    document.title = windowTitle().toUpper();
    document.cTitulos = QStringLiteral("LETRA,ERROR,%,LETRA,ERROR,%,LETRA,ERROR,%");
    document.cLens = QStringLiteral("48,48,48,48,48,48,48,48,48");
    document.cMargenes = QStringLiteral("L,R,R,L,R,R,L,R,R");
    return document;
}
