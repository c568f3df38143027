/*
 * Shows how the current user did in each exercise of one lesson, with a closing row for the whole
 * lesson. The constructor hands the base screen its buttons, grid and report fields; the base then
 * asks opening for the student and fillGrid for the rows, and both the buttons and the grid work
 * from the course and lesson it holds. The buttons pass that choice on through openScreen. The
 * same nine columns, in the same order, run through the grid, the report fields, the translated
 * captions and the word listing, so a column added or moved in one must change in the others.
 */
#include "statistics/SeguiEjer.h"

#include "core/ProgramState.h"
#include "core/TimeHelpers.h"
#include "exercise/FigureFormats.h"
#include "exercise/Formulas.h"
#include "localisation/CIdioma.h"
#include "reports/Report.h"
#include "statistics/ExerciseResults.h"
#include "statistics/FollowUpScreens.h"

#include <QPushButton>
#include <QTableWidget>

namespace {

// Both the exercise rows and the totals row format their ratios here, so the two cannot drift
// apart in precision.
QString rate(double value)
{
    return formatFigure(value, 2);
}

} // namespace

// The button names given to the base are the keys rowButton looks them up by in the body, so
// renaming one here means renaming it there too.
SeguiEjer::SeguiEjer(QWidget* parent)
    : LessonFollowUpScreen(parent, QStringLiteral("Seguimiento de ejercicios"), QStringLiteral("grEjercicios"),
                           {{QStringLiteral("cmdDedos"), QStringLiteral("Errores por &dedos")},
                            {QStringLiteral("cmdFilas"), QStringLiteral("Errores por &filas")},
                            {QStringLiteral("cmdLetras"), QStringLiteral("Errores por &letras")},
                            {},
                            {QStringLiteral("cmdGrafica"), QStringLiteral("&Gráfica")},
                            {QStringLiteral("cmdImprimir"), QStringLiteral("&Imprimir")},
                            {QStringLiteral("cmdSalir"), QStringLiteral("&Salir")}})
{
    setObjectName(QStringLiteral("SeguiEjer"));
    grEjercicios = lessonGrid();
    cmdDedos = rowButton(QStringLiteral("cmdDedos"));
    cmdFilas = rowButton(QStringLiteral("cmdFilas"));
    cmdLetras = rowButton(QStringLiteral("cmdLetras"));
    // Pairs each button with the screen its handler opens further down. The names must match those
    // passed to openScreen, or the enabled state would be decided by a different screen from the
    // one opened.
    const QList<QPair<QPushButton*, const char*>> targets = {
        {cmdDedos, "LisErrores"}, {cmdFilas, "errFilas"}, {cmdLetras, "ErrLetras"}, {cmdGrafica, "EvolucionGraf"}};
    // A button whose screen is not registered under that name stays disabled, so its handler
    // cannot be reached by a click.
    for (const auto& [target, screen] : targets)
        target->setEnabled(FollowUpScreens::exists(QLatin1String(screen)));

    // Headings and widths are matched by position: nine headings parted by bars, nine widths. The
    // sign before a heading sets its alignment, left for the texts and times, right for the
    // figures.
    setupFollowUpGrid(grEjercicios,
                      QStringLiteral("<Ej. |<Nombre del ejercicio |<T.Estimado |<T.Real |>Errores |>C.Err |>Puls. "
                                     "|>PPM Brut. |>PPM Net.  "),
                      {500, 3900, 1150, 950, 700, 600, 925, 1100, 1100}, QFont(QStringLiteral("Arial"), 8));
    // Gives the grid twenty blank rows to show before any lesson has been loaded.
    grEjercicios->setRowCount(20);
    // The report fields follow the grid's column order, from the exercise number to the net speed.
    setReportLayout(QStringLiteral("rptEjercicios"),
                    {QStringLiteral("EJERCICIO"), QStringLiteral("NOM_EJER"), QStringLiteral("T_ESTIMADO"),
                     QStringLiteral("T_REAL"), QStringLiteral("ERRORES"), QStringLiteral("C_ERR"),
                     QStringLiteral("PULSACIONES"), QStringLiteral("PPM_BRUTAS"), QStringLiteral("PPM_NETAS")});

    // The handlers read the course, lesson and student at the moment of the click, so they follow
    // whatever lesson the grid shows by then.
    connect(cmdDedos, &QPushButton::clicked, this, [this] {
        openScreen(QStringLiteral("LisErrores"), {{QStringLiteral("Curso"), curso()},
                                                  {QStringLiteral("Leccion"), leccion()},
                                                  {QStringLiteral("Alumno"), alumno()}});
    });
    connect(cmdFilas, &QPushButton::clicked, this, [this] {
        openScreen(QStringLiteral("errFilas"), {{QStringLiteral("Alumno"), alumno()},
                                                {QStringLiteral("Curso"), curso()},
                                                {QStringLiteral("Leccion"), leccion()}});
    });
    connect(cmdLetras, &QPushButton::clicked, this, [this] {
        openScreen(QStringLiteral("ErrLetras"), {{QStringLiteral("Alumno"), nAlumnoActual},
                                                 {QStringLiteral("Curso"), curso()},
                                                 {QStringLiteral("Leccion"), leccion()}});
    });
    // Besides the lesson, the chart screen receives the name of a box to be ticked when it opens.
    connect(cmdGrafica, &QPushButton::clicked, this, [this] {
        openScreen(QStringLiteral("EvolucionGraf"),
                   {{QStringLiteral("Curso"), curso()},
                    {QStringLiteral("Leccion"), leccion()},
                    {QStringLiteral("Alumno"), alumno()}},
                   {QStringLiteral("chComparar")});
    });
    resize(860, 540);
}

// The current user is read at each call, so a change of user counts from the next opening. Course
// and lesson go out as 0, leaving them to be settled from the user's own record.
LessonFollowUpScreen::Opening SeguiEjer::opening() const
{
    return {0, 0, nAlumnoActual};
}

// Reads the stored results once and builds both the rows and the totals from that one table, so
// they always describe the same data. Each row needs nine cells, in heading order.
void SeguiEjer::fillGrid(int curso, int leccion)
{
    const ExerciseResultTable table = exerciseResults(*oCliente, alumno(), curso, leccion);
    QList<QStringList> rows;
    // The exercise number gets a leading blank, so exercise 7 reads " 7"; code that compares the
    // cell's text has to allow for it.
    for (const ExerciseResultRow& row : table.rows)
        rows.append({QLatin1Char(' ') + QString::number(row.ejercicio), row.nombre, row.tiempoEstimado, row.tiempo,
                     formatCount(row.errores), rate(row.coef), formatCount(double(row.pulsaciones)), rate(row.brutas),
                     rate(row.netas)});
    // The lesson's ratios are worked out afresh from the summed keystrokes, errors and seconds.
    // Averaging the ratios of the rows would count a short exercise as much as a long one.
    const qint64 keys = table.pulsaciones;
    const qint64 errors = table.errores;
    const qint64 seconds = table.segundos;
    // The totals row has "***" in place of an exercise number and leaves the estimated time blank,
    // which keeps the other cells under their headings.
    showLessonRows(rows, {QStringLiteral("***"), lessonText(), QString(), Segons_Hora(double(seconds)),
                          formatCount(double(errors)), rate(errorCoefficient(keys, errors)), formatCount(double(keys)),
                          rate(grossKpm(keys, seconds)), rate(storedNetKpm(keys, errors, seconds))});
}

// With language 0, or no texts for this screen, it returns early and the Spanish captions set by
// the constructor stay.
void SeguiEjer::Traduccio()
{
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmSeguiEjer())
        return;
    const CSeguiEjer* t = oIdioma->frmSeguiEjer();
    translateScreen(t->Caption(), t->DatosAlumno());
    cmdDedos->setText(t->BotonErroresDedos());
    cmdLetras->setText(t->BotonErroresLetras());
    cmdFilas->setText(t->BotonErroresFilas());
    // These captions replace the headings by position, so their order must be that of the grid's
    // columns.
    writeHeadings({t->Ejercicio(), t->Nombre(), t->TEstimado(), t->TReal(), t->Errores(), t->CErr(), t->Puls(),
                   t->PPM_Brutas(), t->PPM_Netas()});
}

// The values travel as a list of pairs rather than a map, which keeps their order as the caller
// wrote it. This screen becomes the parent of the one opened.
void SeguiEjer::openScreen(const QString& screen, const QList<QPair<QString, QVariant>>& values,
                           const QStringList& ticked)
{
    FollowUpRequest request;
    request.screen = screen;
    request.values = values;
    request.tickedBoxes = ticked;
    request.parent = this;
    FollowUpScreens::open(request);
}

void SeguiEjer::fillReport(Report& report)
{
    // The header is filled before the language test, so an untranslated report still gets it; a
    // translation is applied over it afterwards.
    fillHeaderCaptions(report);
    if (!oIdioma || oIdioma->Idioma() <= 0 || !oIdioma->frmSeguiEjer())
        return;
    const CSeguiEjer* t = oIdioma->frmSeguiEjer();
    translateHeaderCaptions(report);
    const QStringList captions = {t->Ejercicio(), t->Nombre(), t->TEstimado(), t->TReal(),    t->Errores(),
                                  t->CErr(),      t->Puls(),   t->PPM_Brutas(), t->PPM_Netas()};
    // The column labels are numbered from 2 in column order: the first caption goes to Etiqueta2
    // and the ninth to Etiqueta10.
    for (int i = 0; i < captions.size(); ++i)
        report.setControlCaption(QStringLiteral("Detalle"), QStringLiteral("Etiqueta%1").arg(i + 2), captions[i]);
}

// The three comma-separated lists are read side by side, nine entries each, so a heading must not
// itself contain a comma. The widths add up to 635. The title is taken from the window, so it
// follows the language in use.
ListingDocument SeguiEjer::wordDocument() const
{
    ListingDocument document;
    document.landscape = true;
    document.title = windowTitle().toUpper();
    document.cTitulos = QStringLiteral(
        "EJER.,NOMBRE DEL EJERCICIO,T.ESTIMADO,T.REAL,ERRORES,C. Err.(%),PULSACIONES,PPM BRUTAS,PPM NETAS");
    document.cLens = QStringLiteral("35,170,70,50,50,50,70,70,70");
    document.cMargenes = QStringLiteral("R,L,R,R,R,R,R,R,R");
    document.lUltima_Fila_Negreta = true;
    return document;
}
