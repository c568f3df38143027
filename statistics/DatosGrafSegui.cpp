/*
 * Lists the current user's results in one course, a row per lesson and a closing row for the whole
 * course. The course combo drives it: fillGrid copies the chosen code into Curso, gets the figures
 * from lessonSums and rewrites the grid; the printout, the Word listing and the chart button then
 * work from that same Curso. Iniciar chooses the course with the combo's signals blocked and calls
 * fillGrid itself, so Curso and Alumno have to be set before it. The constructor's Spanish texts
 * stand until Traduccio finds another language active.
 */
#include "statistics/DatosGrafSegui.h"

#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "core/TimeHelpers.h"
#include "db/Cliente.h"
#include "exercise/FigureFormats.h"
#include "localisation/CIdioma.h"
#include "reports/Report.h"
#include "statistics/FollowUpScreens.h"
#include "statistics/FollowUpSums.h"
#include "statistics/StudentChoicePanel.h"
#include "widgets/NamedControls.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Given to finishFill on both paths of fillGrid, so an empty course and a full one end with the
// same minimum.
const int MinimumRows = 16;

QString rate(double value)
{
    return formatFigure(value, 2);
}

// The eight texts keep the order of headingTexts, of the rptLecciones fields and of the Word
// titles: keystrokes come before errors. A column moved here has to move in all of them. `first`
// is a text and not a lesson code so that the totals row can pass its asterisks.
QStringList rowTexts(const QString& first, const QString& name, const FollowUpSum& sums)
{
    return {first,
            name,
            Segons_Hora(double(sums.segundos)),
            formatCount(double(sums.pulsaciones)),
            formatCount(double(sums.errores)),
            rate(sums.coeficiente()),
            rate(sums.brutas()),
            rate(sums.netas())};
}

} // namespace

// Builds and connects the widgets but reads no results: Curso and Alumno are set after
// construction, so loading waits for Iniciar.
DatosGrafSegui::DatosGrafSegui(QWidget* parent) : FollowUpScreen(parent, QStringLiteral("Seguimiento de lecciones "))
{
    setObjectName(QStringLiteral("DatosGrafSegui"));
    Frame1 = new StudentChoicePanel({.caption = QStringLiteral("Datos Alumno"),
                                     .studentCaption = QStringLiteral("Label3"),
                                     .courseCaption = QStringLiteral("Label8")},
                                    this);
    lbAlumno = Frame1->lbAlumno();
    cmbCursos = Frame1->cmbCursos();

    // buildGridFrame sets grLecciones through the pointer, so it has to run before the grid is set
    // up below.
    Frame2 = buildGridFrame(QStringLiteral("Frame2"), QStringLiteral("Seguimiento de lecciones"), &grLecciones,
                            QStringLiteral("grLecciones"));
    Label1 = new QLabel(
        QStringLiteral("Se ha sumado el tiempo total en hacer los ejercicios de las lecciones, los errores cometidos en "
                       "todos los ejercicios y las pulsaciones. A partir de estos datos, se ha calculado el "
                       "coeficiente de error, la media de las PPM brutas y de las PPM netas por lección."),
        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    styleLabel(Label1, false);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));

    cmdImprimir = namedButton(QStringLiteral("cmdImprimir"), QStringLiteral("&Imprimir"), this);
    cmdGrafica = namedButton(QStringLiteral("cmdGrafica"), QStringLiteral("&Gráfica"), this);
    cmdGrafica->setEnabled(FollowUpScreens::exists(QStringLiteral("GrafLecciones")));
    cmdSalir = namedButton(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Image1);
    bottom->addWidget(Label1, 1);
    bottom->addWidget(cmdImprimir);
    bottom->addWidget(cmdGrafica);
    bottom->addWidget(cmdSalir);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2, 1);
    layout->addLayout(bottom);

    // One width per heading, eight of each. These heading texts last only until the first
    // fillGrid, which writes headingTexts over them.
    setupFollowUpGrid(grLecciones,
                      QStringLiteral("<Leccion |<Nombre de la lección |<Tiempo |>Errores |>Puls.|>Coef.Err. "
                                     "|>PPM Brut. |>PPM Net.  "),
                      {500, 4500, 1100, 700, 900, 1050, 1050, 1050}, QFont(QStringLiteral("Arial"), 8));
    grLecciones->setRowCount(17);
    setReportLayout(QStringLiteral("rptLecciones"),
                    {QStringLiteral("LECCION"), QStringLiteral("NOM_LEC"), QStringLiteral("TIEMPO"),
                     QStringLiteral("PULSACIONES"), QStringLiteral("ERRORES"), QStringLiteral("C_ERR"),
                     QStringLiteral("PPM_BRUTAS"), QStringLiteral("PPM_NETAS")});

    // currentIndexChanged also fires when code changes the index, which is why Iniciar blocks the
    // combo's signals while it chooses.
    connect(cmbCursos, &QComboBox::currentIndexChanged, this, &DatosGrafSegui::fillGrid);
    connect(cmdImprimir, &QPushButton::clicked, this, &DatosGrafSegui::cmdImprimir_Click);
    connect(cmdGrafica, &QPushButton::clicked, this, &DatosGrafSegui::cmdGrafica_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &QDialog::accept);
    resize(820, 540);
}

// A Curso set by the caller gives a locked combo with that single course; 0 gives the full list.
// Run it once per screen: fillGrid replaces Curso with the code on show, so a 0 is gone afterwards
// and a second run would take the fixed branch.
void DatosGrafSegui::Iniciar()
{
    if (Curso != 0) {
        // Overrides the constructor's test: a screen fixed on one course offers no chart even when
        // the chart screen exists.
        cmdGrafica->setEnabled(false);
        const QVariant name = Buscar_Valor(QStringLiteral("CURSOS"), QStringLiteral("CURSO"), Curso,
                                           QStringLiteral("NOMBRE"));
        {
            // The first item added to an empty combo becomes the current one and is signalled at
            // once. Blocking leaves the call to fillGrid below as the only fill.
            const QSignalBlocker blocker(cmbCursos);
            cmbCursos->addItem(name.toString(), Curso);
            cmbCursos->setCurrentIndex(0);
        }
        cmbCursos->setEnabled(false);
    } else {
        Frame1->fillCourses();
        // The user's course, else (the teacher, a course gone) the first.
        const int own = Index_Curso_Alumno(cmbCursos);
        const QSignalBlocker blocker(cmbCursos);
        // For example, own = -1 with five courses chooses index 0; with no courses the index stays
        // -1 and fillGrid sets Curso to 0.
        cmbCursos->setCurrentIndex(own >= 0 ? own : (cmbCursos->count() > 0 ? 0 : -1));
    }
    fillGrid();
    Traduccio();
    Frame1->showStudent(Alumno);
}

void DatosGrafSegui::Activar()
{
    Iniciar();
    exec();
}

// Shared by fillGrid and Traduccio, so that both write the same headings in the same order as
// rowTexts.
QStringList DatosGrafSegui::headingTexts() const
{
    if (oIdioma && oIdioma->Idioma() != 0 && oIdioma->frmSeguiLec()) {
        const CSeguiLec* t = oIdioma->frmSeguiLec();
        return {t->Leccion(), t->Nombre(), t->Tiempo(), t->Puls(), t->Errores(), t->CErr(), t->PPM_Brutas(),
                t->PPM_Netas()};
    }
    return {QStringLiteral("Lec."),     QStringLiteral("Nombre de la lección"), QStringLiteral("Tiempo"),
            QStringLiteral("Puls."),    QStringLiteral("Errores"),              QStringLiteral("Coef.Err."),
            QStringLiteral("PPM Brut."), QStringLiteral("PPM Net.")};
}

void DatosGrafSegui::fillGrid()
{
    // Refreshed at every fill, so that cmdGrafica_Click, fillReport and wordHeader all speak of
    // the course on show.
    Curso = cmbCursos->currentIndex() < 0 ? 0 : cmbCursos->currentData().toInt();
    const QList<FollowUpSum> lessons = lessonSums(*oCliente, nAlumnoActual, Curso);
    clearRows();
    writeHeadings(headingTexts());
    // Without lesson sums the grid keeps its headings and gets no totals row.
    if (lessons.isEmpty()) {
        finishFill(MinimumRows);
        return;
    }
    for (const FollowUpSum& lesson : lessons)
        addRow(rowTexts(QString::number(lesson.codigo), lesson.nombre, lesson));
    const QString label = oIdioma->Traduccio(QStringLiteral("MEDIA DEL CURSO"),
                                             oIdioma->frmSeguiLec() ? oIdioma->frmSeguiLec()->Titol_Final() : QString());
    // The total is a FollowUpSum like each lesson's, so rowTexts works out its rates with the same
    // methods. It has to be the last row with figures, because wordDocument sets
    // lUltima_Fila_Negreta for it.
    markTotalsRow(addRow(rowTexts(QStringLiteral("***"), label, totalOf(lessons))));
    finishFill(MinimumRows);
}

// Returns early for language 0, which leaves the constructor's Spanish texts in place. The window
// title set here also reaches the printout and the Word listing, which take it in upper case.
void DatosGrafSegui::Traduccio()
{
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmSeguiLec())
        return;
    const CSeguiLec* t = oIdioma->frmSeguiLec();
    setWindowTitle(t->Caption());
    Frame1->translate(t->DatosAlumno());
    Frame2->setTitle(t->Caption());
    Label1->setText(t->Texte());
    cmdImprimir->setText(oIdioma->Imprimir());
    cmdGrafica->setText(oIdioma->Grafica());
    cmdSalir->setText(oIdioma->Salir());
    writeHeadings(headingTexts());
}

// Hands over the course that fillGrid last stored, and asks for the button cmdDatos to be disabled
// on the screen it opens.
void DatosGrafSegui::cmdGrafica_Click()
{
    FollowUpRequest request;
    request.screen = QStringLiteral("GrafLecciones");
    request.disabledButtons = {QStringLiteral("cmdDatos")};
    request.values = {{QStringLiteral("Alumno"), Alumno}, {QStringLiteral("Curso"), Curso}};
    request.parent = this;
    FollowUpScreens::open(request);
}

// The student and the course are data and are filled in for every language; the captions below are
// replaced only when translated texts exist. Course 3 named CURSO would print as "3 - CURSO".
void DatosGrafSegui::fillReport(Report& report)
{
    const QString header = QStringLiteral("Cabecera");
    report.setControlCaption(header, QStringLiteral("txtAlumno"), lbAlumno->text().trimmed());
    report.setControlCaption(header, QStringLiteral("txtCurso"),
                             QString::number(Curso) + QStringLiteral(" - ") + cmbCursos->currentText());
    if (!oIdioma || oIdioma->Idioma() <= 0 || !oIdioma->frmSeguiLec())
        return;
    const CSeguiLec* t = oIdioma->frmSeguiLec();
    report.setControlCaption(header, QStringLiteral("Etiqueta1"), windowTitle().toUpper());
    report.setControlCaption(header, QStringLiteral("lbAlumno"), oIdioma->Alumno().trimmed().toUpper());
    report.setControlCaption(header, QStringLiteral("lbCurso"), oIdioma->Curso().trimmed().toUpper());
    // The control numbers don't follow the grid's columns: Etiqueta8 is the keystrokes, though the
    // errors are Etiqueta6. Check the pairing by name when changing a column.
    const QList<QPair<const char*, QString>> headings = {
        {"Etiqueta2", t->Leccion()}, {"Etiqueta3", t->Nombre()},    {"Etiqueta4", t->Tiempo()},
        {"Etiqueta6", t->Errores()}, {"Etiqueta7", t->CErr()},      {"Etiqueta8", t->Puls()},
        {"Etiqueta9", t->PPM_Brutas()}, {"Etiqueta10", t->PPM_Netas()}};
    for (const auto& [control, caption] : headings)
        report.setControlCaption(QStringLiteral("Detalle"), QLatin1String(control), caption);
}

// The three comma-separated lists hold eight entries each, one per grid column, so a title can't
// contain a comma itself. The widths add up to 50 + 170 + 6 * 70 = 640.
ListingDocument DatosGrafSegui::wordDocument() const
{
    ListingDocument document;
    document.landscape = true;
    document.title = windowTitle().toUpper();
    document.cTitulos = QStringLiteral(
        "LECCIÓN,NOMBRE DE LA LECCIÓN,TIEMPO,PULSACIONES,ERRORES,C. Err.(%),PPM BRUTAS,PPM NETAS");
    document.cLens = QStringLiteral("50,170,70,70,70,70,70,70");
    document.cMargenes = QStringLiteral("R,L,R,R,R,R,R,R");
    document.lUltima_Fila_Negreta = true;
    return document;
}

FollowUpScreen::WordHeader DatosGrafSegui::wordHeader() const
{
    return {Curso, 0};
}
