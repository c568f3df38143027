/*
 * Lists one student's figures course by course, one row per course, and offers the list as a
 * chart, a report and a Word document. Iniciar does the work: it sets the captions, shows the
 * current student and rebuilds the grid from courseFigures; Activar then shows the dialog. There
 * is no choice of course or lesson, so nothing is refilled while the screen is open. The nine
 * columns keep one order in the grid, the report fields and the Word lists, and these have to be
 * changed together.
 */
#include "statistics/SeguiCursos.h"

#include "core/ProgramState.h"
#include "core/TimeHelpers.h"
#include "exercise/FigureFormats.h"
#include "localisation/CIdioma.h"
#include "reports/Report.h"
#include "statistics/FollowUpScreens.h"
#include "statistics/FollowUpSums.h"
#include "statistics/StudentChoicePanel.h"
#include "widgets/NamedControls.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Used for the empty grid in the constructor and again at the end of the fill, so that the height
// stays the same with few courses.
const int MinimumRows = 16;

// Format shared by the four calculated columns: error coefficient, gross and net rate, and Rto(%).
// Times, errors and keystrokes are formatted otherwise.
QString rate(double value)
{
    return formatFigure(value, 2);
}

} // namespace

SeguiCursos::SeguiCursos(QWidget* parent) : FollowUpScreen(parent, QStringLiteral("Seguimiento por cursos"))
{
    setObjectName(QStringLiteral("SeguiCursos"));
    Frame1 = new StudentChoicePanel({.caption = QStringLiteral("Alumno"),
                                     .studentCaption = QStringLiteral("Label3"),
                                     .blankBeforeStudent = true},
                                    this);
    lbAlumno = Frame1->lbAlumno();
    // The note tells the reader that the rates come from the summed errors and keystrokes. It is
    // placed in the student frame beside Image1 and wraps, as translated texts differ in length.
    Label1 = new QLabel(QStringLiteral("A partir del total de errores y de pulsaciones, se ha calculado la media de "
                                       "las PPM  brutas y las PPM netas."),
                        Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    styleLabel(Label1, false);
    Image1 = new QLabel(Frame1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Frame1->addNote(Label1, Image1);

    Frame2 = buildGridFrame(QStringLiteral("Frame2"), QStringLiteral("Seguimiento de los cursos"), &grCursos,
                            QStringLiteral("grCursos"));
    cmdGrafica = namedButton(QStringLiteral("cmdGrafica"), QStringLiteral("&Gráfica"), this);
    // The button stays disabled when no screen is known under this name, the same name that
    // cmdGrafica_Click requests.
    cmdGrafica->setEnabled(FollowUpScreens::exists(QStringLiteral("GrafCursos")));
    cmdImprimir = namedButton(QStringLiteral("cmdImprimir"), QStringLiteral("&Imprimir"), this);
    cmdSalir = namedButton(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdGrafica);
    buttons->addWidget(cmdImprimir);
    buttons->addWidget(cmdSalir);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2, 1);
    layout->addLayout(buttons);

    const QFont gridFont = sansSerif();
    // Nine headings separated by bars, with nine widths in the same order; addRow in Iniciar must
    // supply its cells in this order as well.
    setupFollowUpGrid(grCursos,
                      QStringLiteral("<Curso |<Nombre del curso |<T.Real |>Errores |>C.Err(%) |>Puls. |>PPM Brutas "
                                     "|>PPM Netas |>Rto(%)   "),
                      {500, 4000, 800, 700, 800, 800, 1000, 1000, 800}, gridFont);
    grCursos->setRowCount(MinimumRows);
    setReportLayout(QStringLiteral("rptCursos"),
                    {QStringLiteral("CURSO"), QStringLiteral("NOM_CURSO"), QStringLiteral("TIEMPO"),
                     QStringLiteral("ERRORES"), QStringLiteral("C_ERR"), QStringLiteral("PULSACIONES"),
                     QStringLiteral("PPM_BRUTAS"), QStringLiteral("PPM_NETAS"), QStringLiteral("RTO")});

    connect(cmdGrafica, &QPushButton::clicked, this, &SeguiCursos::cmdGrafica_Click);
    connect(cmdImprimir, &QPushButton::clicked, this, &SeguiCursos::cmdImprimir_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &QDialog::accept);
    resize(860, 520);
}

void SeguiCursos::Iniciar()
{
    // Captions come first, then the student. Clearing before the loop lets Iniciar run again
    // without doubling the rows, and finishFill must come after the last row.
    Traduccio();
    Frame1->showStudent(nAlumnoActual);
    clearRows();
    for (const CourseFigures& course : courseFigures(*oCliente, nAlumnoActual)) {
        // Most cells come from the course's sums; the last column, rendimiento, is held beside
        // them in CourseFigures. Seconds are turned into a time text by Segons_Hora.
        const FollowUpSum& s = course.sums;
        addRow({QString::number(s.codigo), s.nombre, Segons_Hora(double(s.segundos)), formatCount(double(s.errores)),
                rate(s.coeficiente()), formatCount(double(s.pulsaciones)), rate(s.brutas()), rate(s.netas()),
                rate(course.rendimiento)});
    }
    finishFill(MinimumRows);
}

void SeguiCursos::Activar()
{
    Iniciar();
    // exec blocks until the dialog closes, so the grid has to be filled before it.
    exec();
}

void SeguiCursos::Traduccio()
{
    // Leaves the Spanish captions of the constructor in place when there is no language object,
    // the language is 0 or it has no texts for this screen.
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmSeguiCur())
        return;
    const CSeguiCursos* t = oIdioma->frmSeguiCur();
    setWindowTitle(t->Caption());
    Frame2->setTitle(t->Caption());
    Frame1->translate(t->DatosAlumno());
    Label1->setText(t->Texte());
    cmdImprimir->setText(oIdioma->Imprimir());
    cmdGrafica->setText(oIdioma->Grafica());
    cmdSalir->setText(oIdioma->Salir());
    // Eight captions for nine columns: none is passed for the last one, Rto(%).
    writeHeadings({t->Curso(), t->Nombre(), t->Tiempo(), t->Errores(), t->CErr(), t->Puls(), t->PPM_Brutas(),
                   t->PPM_Netas()});
}

void SeguiCursos::cmdGrafica_Click()
{
    // The request carries no values, unlike the lesson screens, which pass student, course and
    // lesson. It asks for the chart's cmdDatos button to be disabled and names this dialog as
    // parent.
    FollowUpRequest request;
    request.screen = QStringLiteral("GrafCursos");
    request.disabledButtons = {QStringLiteral("cmdDatos")};
    request.parent = this;
    FollowUpScreens::open(request);
}

void SeguiCursos::fillReport(Report& report)
{
    const QString header = QStringLiteral("Cabecera");
    // The student's name is data and is set in every language; the captions after the check need a
    // translation.
    report.setControlCaption(header, QStringLiteral("txtAlumno"), lbAlumno->text().trimmed());
    if (!oIdioma || oIdioma->Idioma() <= 0 || !oIdioma->frmSeguiCur())
        return;
    const CSeguiCursos* t = oIdioma->frmSeguiCur();
    report.setControlCaption(header, QStringLiteral("Etiqueta1"), windowTitle().toUpper());
    report.setControlCaption(header, QStringLiteral("lbAlumno"), oIdioma->Alumno().trimmed().toUpper());
    // These captions go to the Detalle section, while the title and student label are in Cabecera.
    // Etiqueta5 is not among them, so the numbers do not match column positions: errors, the
    // fourth column, is Etiqueta6.
    const QList<QPair<const char*, QString>> headings = {
        {"Etiqueta2", t->Curso()},   {"Etiqueta3", t->Nombre()}, {"Etiqueta4", t->Tiempo()},
        {"Etiqueta6", t->Errores()}, {"Etiqueta7", t->CErr()},   {"Etiqueta8", t->Puls()},
        {"Etiqueta9", t->PPM_Brutas()}, {"Etiqueta10", t->PPM_Netas()}};
    for (const auto& [control, caption] : headings)
        report.setControlCaption(QStringLiteral("Detalle"), QLatin1String(control), caption);
}

ListingDocument SeguiCursos::wordDocument() const
{
    ListingDocument document;
    document.landscape = true;
    document.title = windowTitle().toUpper();
    // Titles, widths and alignments are matched by position, nine of each. A comma separates
    // entries, so a title cannot contain one.
    document.cTitulos =
        QStringLiteral("CURSO,NOMBRE DEL CURSO,T.REAL,ERRORES,C. Err.(%),PULSACIONES,PPM BRUTAS,PPM NETAS,RTO(%)");
    document.cLens = QStringLiteral("50,170,70,50,50,70,70,70,50");
    document.cMargenes = QStringLiteral("R,L,R,R,R,R,R,R,R");
    // The last row is an ordinary course, as this list has no totals row.
    document.lUltima_Fila_Negreta = false;
    return document;
}
