/*
 * Draws three line charts for one lesson, with a point per exercise: gross speed, net speed and
 * errors. What differs between the charts stands in the Roles table, which set-up, loading and
 * enlarging all read. Choosing a course refills the lesson list and chooses its first lesson;
 * choosing a lesson stores its code and, once m_started is set, reloads the charts. So a caller
 * sets Alumno, and the course and lesson if it wants particular ones, before Activar, which looks
 * up a missing choice and loads the charts.
 */
#include "statistics/EvolucionGraf.h"

#include "analysis/ChartWidget.h"
#include "analysis/Grafica.h"
#include "analysis/ModalPresenter.h"
#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "localisation/CIdioma.h"
#include "statistics/ExerciseEvolution.h"
#include "statistics/FollowUpScreen.h"
#include "statistics/FollowUpScreens.h"
#include "statistics/StudentChoicePanel.h"
#include "widgets/NamedControls.h"
#include "widgets/ScreenHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

using Text = QString (CGrafExer::*)() const;

// The Spanish text in Spanish, else the member of the screen's text object.
QString inLanguage(const char* spanish, Text member)
{
    // The literals hold accented letters, as in "Gráfica", so they are read as UTF-8. The Spanish
    // text also serves when there is no language object or no text object for this screen.
    const QString original = QString::fromUtf8(spanish);
    const CGrafExer* t = oIdioma ? oIdioma->frmGrafExer() : nullptr;
    return t ? oIdioma->Traduccio(original, (t->*member)()) : original;
}

// What tells the three charts apart: the plotted column, the series name, the value axis title
// and the enlarged chart's texts and colour.
struct ChartRole
{
    // Pointers to members, not to objects: one constant table serves every instance, and each use
    // binds it to `this` or to the loaded evolution.
    ChartWidget* EvolucionGraf::* chart;
    QList<double> ExerciseEvolution::* column;
    const char* series;
    const char* leftTitle;
    // Null for the two speed charts, whose axis titles come from oIdioma itself; leftTitle handles
    // that case and has to be used instead of inLanguage.
    Text leftMember;
    const char* zoomCaption;
    Text zoomCaptionMember;
    const char* zoomLeft;
    Text zoomLeftMember;
    const char* zoomTop;
    Text zoomTopMember;
    QColor color;
};

// A row's index is what the double click passes to zoom. The rows can change places freely, as the
// index is taken from this same table, but leftTitle expects the rows without leftMember to be the
// gross and net speeds.
const ChartRole Roles[] = {
    {&EvolucionGraf::GrafBrutas, &ExerciseEvolution::brutas, "PPM Brutas", "PPM Brutas", nullptr,
     "ZOOM Gráfica de PPM Brutas", &CGrafExer::ZOOM_1, "PPM", &CGrafExer::PPM, "PPM BRUTAS POR EJERCICIO",
     &CGrafExer::Titol_1, QColor(0, 0, 255)},
    {&EvolucionGraf::GrafErrores, &ExerciseEvolution::errores, "Errores", "Errores", &CGrafExer::Errores,
     "ZOOM Gráfica de Errores por ejercicio", &CGrafExer::ZOOM_2, "Errores", &CGrafExer::Errores,
     "ERRORES POR EJERCICIO", &CGrafExer::Titol_2, QColor(255, 0, 0)},
    {&EvolucionGraf::GrafNetas, &ExerciseEvolution::netas, "PPM Netas", "PPM Netas", nullptr,
     "ZOOM Gráfica de PPM Netas", &CGrafExer::ZOOM_3, "PPM", &CGrafExer::PPM, "PPM NETAS POR EJERCICIO",
     &CGrafExer::Titol_3, QColor(0, 255, 0)},
};

// The value axis titles of the speed charts are the localisation object's own texts.
QString leftTitle(const ChartRole& role)
{
    if (role.leftMember)
        return inLanguage(role.leftTitle, role.leftMember);
    const QString original = QString::fromUtf8(role.leftTitle);
    if (!oIdioma)
        return original;
    // Only the two speed charts get this far, so whatever isn't GrafBrutas is taken as the net
    // speed. Another role with a null leftMember would get the net title.
    return oIdioma->Traduccio(original, role.chart == &EvolucionGraf::GrafBrutas ? oIdioma->PPM_Brutas()
                                                                                   : oIdioma->PPM_Netas());
}

// Returns the frame and gives back the chart inside it through `chart`. Qt's parents own both: the
// chart belongs to the frame and the frame to `parent`. The frame is not placed here; applyLayout
// does that.
QGroupBox* chartFrame(const char* name, const QString& caption, ChartWidget** chart, const char* chartName,
                      QWidget* parent)
{
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(QLatin1String(name));
    FollowUpScreen::styleFrame(frame);
    *chart = new ChartWidget(frame);
    (*chart)->setObjectName(QLatin1String(chartName));
    (new QVBoxLayout(frame))->addWidget(*chart);
    return frame;
}

} // namespace

// Builds the screen and the fixed look of the charts without reading the database; the lists are
// filled by setCurso and the points by loadCharts.
EvolucionGraf::EvolucionGraf(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EvolucionGraf"));
    setWindowTitle(QStringLiteral("Gráficas de evoluciones"));

    Frame4 = new StudentChoicePanel({.frameName = QStringLiteral("Frame4"),
                                     .caption = QStringLiteral("Datos del Alumno"),
                                     .studentCaption = QStringLiteral("Label5"),
                                     .blankBeforeStudent = true,
                                     .courseCaption = QStringLiteral("Label1"),
                                     .lessons = StudentChoicePanel::Lessons::DropDown,
                                     .lessonsCaption = QStringLiteral("Label3")},
                                    this);
    // Shortcuts to widgets that the panel made, so it has to be built first.
    lbAlumno = Frame4->lbAlumno();
    Label1 = Frame4->courseCaption();
    cmbCursos = Frame4->cmbCursos();
    Label3 = Frame4->lessonsCaption();
    cmbLecciones = Frame4->cmbLecciones();

    frBrutas = chartFrame("frBrutas", QStringLiteral("Evolución de velocidad PPM Brutas"), &GrafBrutas, "GrafBrutas",
                          this);
    frNetas = chartFrame("frNetas", QStringLiteral("Evolución de velocidad PPM Netas"), &GrafNetas, "GrafNetas", this);
    frErrores = chartFrame("frErrores", QStringLiteral("Evolución de errores"), &GrafErrores, "GrafErrores", this);
    m_charts = new QGridLayout;

    chComparar = new QCheckBox(QStringLiteral("&Comparar PPM Netas y PPM Brutas"), this);
    chComparar->setObjectName(QStringLiteral("chComparar"));
    chPresentarDatos = new QCheckBox(QStringLiteral("Presentar datos de las gráficas"), this);
    chPresentarDatos->setObjectName(QStringLiteral("chPresentarDatos"));
    Label2 = new QLabel(QStringLiteral("Pulse doble clic en las gráficas para ver un ZOOM"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    FollowUpScreen::styleLabel(Label2, false);
    cmdCursos = namedButton(QStringLiteral("cmdCursos"), QStringLiteral("Gráfica C&ursos"), this);
    cmdCursos->setEnabled(FollowUpScreens::exists(QStringLiteral("GrafCursos")));
    cmdLecciones = namedButton(QStringLiteral("cmdLecciones"), QStringLiteral("Gráfica &Lecciones"), this);
    cmdLecciones->setEnabled(FollowUpScreens::exists(QStringLiteral("GrafLecciones")));
    cmdSalir = namedButton(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"), this);

    auto* boxes = new QVBoxLayout;
    boxes->addWidget(chComparar);
    boxes->addWidget(chPresentarDatos);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(boxes);
    bottom->addWidget(Label2, 1, Qt::AlignCenter);
    bottom->addWidget(cmdCursos);
    bottom->addWidget(cmdLecciones);
    bottom->addWidget(cmdSalir);
    // The charts keep their height: a screen too small for them scrolls.
    auto* layout = new QVBoxLayout(scrollingContent(this));
    layout->addWidget(Frame4);
    layout->addLayout(m_charts, 1);
    layout->addLayout(bottom);
    // First placing of the frames, which needs m_charts and all three frames to exist. False
    // agrees with the comparison box, which starts unchecked.
    applyLayout(false);

    // What stays the same at every load, set once: each setter redraws the chart.
    for (int i = 0; i < int(std::size(Roles)); ++i) {
        const ChartRole& role = Roles[i];
        ChartWidget* chart = this->*role.chart;
        chart->setKind(ChartWidget::Kind::Line);
        chart->setPointSymbolsVisible(true);
        chart->setValueLabelsVisible(false);
        chart->setSeriesName(QString::fromUtf8(role.series));
        chart->setValueAxisTitle(leftTitle(role));
        chart->setCategoryAxisTitle(inLanguage("Ejercicios", &CGrafExer::Ejercicios));
        // `i` is captured by value, as the loop variable is gone by the time of a double click.
        connect(chart, &ChartWidget::doubleClicked, this, [this, i] { zoom(i); });
    }
    // activated comes only from the user's own choice, not from setCurrentIndex. Selections made
    // in code therefore go through selectCourse and selectLesson, which call the handlers
    // themselves.
    connect(cmbCursos, &QComboBox::activated, this, &EvolucionGraf::cmbCursos_Click);
    connect(cmbLecciones, &QComboBox::activated, this, &EvolucionGraf::cmbLecciones_Click);
    connect(chComparar, &QCheckBox::toggled, this, &EvolucionGraf::chComparar_Click);
    connect(chPresentarDatos, &QCheckBox::toggled, this, &EvolucionGraf::chPresentarDatos_Click);
    connect(cmdCursos, &QPushButton::clicked, this, &EvolucionGraf::cmdCursos_Click);
    connect(cmdLecciones, &QPushButton::clicked, this, &EvolucionGraf::cmdLecciones_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &QDialog::accept);
    resize(900, 640);
}

// A selection made here runs the list's handler as the user's choice does.
void EvolucionGraf::selectCourse(int index)
{
    {
        const QSignalBlocker blocker(cmbCursos);
        cmbCursos->setCurrentIndex(index);
    }
    // An index of -1 clears the combo's selection but runs no handler, so the lesson list stays as
    // it was.
    if (index >= 0)
        cmbCursos_Click();
}

// Works as selectCourse does, for the lessons; the handler reloads the charts only after the
// start.
void EvolucionGraf::selectLesson(int index)
{
    {
        const QSignalBlocker blocker(cmbLecciones);
        cmbLecciones->setCurrentIndex(index);
    }
    if (index >= 0)
        cmbLecciones_Click();
}

// Fills the course list on first use, then chooses the course, which also chooses its first
// lesson. Code 0 takes the current user's course and lesson. Call it before setLeccion, which
// searches the lesson list filled here.
void EvolucionGraf::setCurso(int code)
{
    if (cmbCursos->count() == 0)
        Frame4->fillCourses();
    if (code != 0) {
        selectCourse(Index_ItemData(code, cmbCursos));
    } else {
        selectCourse(Index_Curso_Alumno(cmbCursos));
        selectLesson(Index_Leccion_Alumno(cmbLecciones));
    }
    // Stores the code as asked for, over the one cmbCursos_Click has just set. After setCurso(0)
    // m_curso is 0 again, so Iniciar goes on to look up the student's position.
    m_curso = code;
}

// Looks only among the lessons of the course already chosen. The code is kept in m_leccion even
// when the list doesn't hold it.
void EvolucionGraf::setLeccion(int code)
{
    m_leccion = code;
    selectLesson(Index_ItemData(code, cmbLecciones));
}

// Can only switch the comparison on; false leaves the box alone. Checking it emits toggled, which
// rearranges the charts through chComparar_Click.
void EvolucionGraf::setComparar_PPM(bool compare)
{
    if (compare)
        chComparar->setChecked(true);
}

// Runs for the user's choice and for selectCourse alike. It stores the course, replaces the lesson
// list and passes on to the first lesson, so one choice of course ends in a single load of the
// charts.
void EvolucionGraf::cmbCursos_Click()
{
    if (cmbCursos->currentIndex() < 0)
        return;
    m_curso = cmbCursos->currentData().toInt();
    // Ordered by code, so entry 0, chosen below, is the lesson with the lowest code.
    Recordset lessons = oCliente->ObrirRecordset(
        QStringLiteral("SELECT CODIGO, NOMBRE FROM LECCIONES WHERE CURSO=? ORDER BY CODIGO"), {m_curso});
    {
        // Clearing and refilling change the current index; the block keeps those passing states
        // from being signalled.
        const QSignalBlocker blocker(cmbLecciones);
        cmbLecciones->clear();
        for (; !lessons.Eof(); lessons.MoveNext())
            cmbLecciones->addItem(lessons.Fields(1).toString().toUpper(), lessons.Fields(0).toInt());
    }
    if (cmbLecciones->count() > 0)
        selectLesson(0);
}

void EvolucionGraf::cmbLecciones_Click()
{
    if (cmbLecciones->currentIndex() < 0)
        return;
    m_leccion = cmbLecciones->currentData().toInt();
    // Before Activar the selections only set the course and lesson: Activar loads what they
    // end on, once.
    if (m_started)
        loadCharts();
}

// Used for the points of both the small and the enlarged charts, so that an exercise has the same
// label in each.
QString EvolucionGraf::pointWord() const
{
    return inLanguage("Ejer.", &CGrafExer::Ejer);
}

// One read supplies all three charts. The labels are counted on brutas and used for every column,
// so the columns of ExerciseEvolution have to be equally long.
void EvolucionGraf::loadCharts()
{
    const ExerciseEvolution evolution = exerciseEvolution(*oCliente, Alumno, m_curso, m_leccion);
    const QStringList labels = exercisePointLabels(int(evolution.brutas.size()), pointWord());
    for (const ChartRole& role : Roles)
        (this->*role.chart)->setPoints(evolution.*role.column, labels);
}

// Normally the two speeds share the top row and the errors span both columns below. When
// comparing, each speed takes a full-width row, one above the other, and the errors are left out.
void EvolucionGraf::applyLayout(bool compare)
{
    // The frames leave the grid and come back in their new places.
    for (QGroupBox* frame : {frBrutas, frNetas, frErrores}) {
        // Every frame is hidden first and shown again only where it is placed; this is what keeps
        // the errors frame out of sight during a comparison.
        frame->hide();
        m_charts->removeWidget(frame);
    }
    if (compare) {
        m_charts->addWidget(frBrutas, 0, 0, 1, 2);
        m_charts->addWidget(frNetas, 1, 0, 1, 2);
    } else {
        m_charts->addWidget(frBrutas, 0, 0);
        m_charts->addWidget(frNetas, 0, 1);
        m_charts->addWidget(frErrores, 1, 0, 1, 2);
        frErrores->show();
    }
    frBrutas->show();
    frNetas->show();
}

void EvolucionGraf::chComparar_Click()
{
    applyLayout(chComparar->isChecked());
}

void EvolucionGraf::chPresentarDatos_Click()
{
    for (ChartWidget* chart : {GrafBrutas, GrafNetas, GrafErrores})
        chart->setDataTableVisible(chPresentarDatos->isChecked());
}

// Enlarges the chart at that index of Roles. The points are taken from the chart on the screen, so
// they match what the user clicked and need no new query; zoomValues supplies the whole numbers
// that Crear_Zoom takes.
void EvolucionGraf::zoom(int chart)
{
    const ChartRole& role = Roles[chart];
    const ZoomValues zoomed = zoomValues((this->*role.chart)->values());
    Crear_Zoom(zoomed.values, inLanguage(role.zoomCaption, role.zoomCaptionMember), inLanguage(role.zoomLeft, role.zoomLeftMember),
               inLanguage("Ejercicios", &CGrafExer::Ejercicios), inLanguage(role.zoomTop, role.zoomTopMember), role.color);
}

void EvolucionGraf::Crear_Zoom(const QList<int>& values, const QString& caption, const QString& leftTitle,
                               const QString& bottomTitle, const QString& topTitle, const QColor& color)
{
    // The window lives on the stack and is destroyed on return, so everything has to be set before
    // Mostrar, the last call.
    Grafica window(this);
    ChartWidget* chart = window.Chart;
    chart->setSeriesColor(color);
    chart->setKind(ChartWidget::Kind::Line);
    chart->setPointSymbolsVisible(true);
    chart->setValueLabelsVisible(true);
    chart->setPoints(QList<double>(values.begin(), values.end()), exercisePointLabels(int(values.size()), pointWord()));
    chart->setTitle(topTitle);
    chart->setValueAxisTitle(leftTitle);
    chart->setCategoryAxisTitle(bottomTitle);
    // The axis starts at 0 and not at the lowest value, so the height of a point shows its real
    // size.
    chart->setValueRange(0, zoomMaximum(values));
    window.setWindowTitle(caption);
    window.Mostrar();
}

void EvolucionGraf::cmdCursos_Click()
{
    FollowUpRequest request;
    request.screen = QStringLiteral("GrafCursos");
    request.parent = this;
    FollowUpScreens::open(request);
}

// Passes on the student with the course and lesson now chosen, so the lesson chart can open on the
// same place.
void EvolucionGraf::cmdLecciones_Click()
{
    FollowUpRequest request;
    request.screen = QStringLiteral("GrafLecciones");
    request.values = {{QStringLiteral("Alumno"), Alumno},
                      {QStringLiteral("Curso"), m_curso},
                      {QStringLiteral("Leccion"), m_leccion}};
    request.parent = this;
    FollowUpScreens::open(request);
}

// Settles the choice, then loads the charts once. If the course or the lesson is missing, both are
// taken from the student's row in ALUMNOS; without such a row they stay as they are. A caller's
// setCurso(5) usually sets both, since it also chooses the first lesson.
void EvolucionGraf::Iniciar()
{
    Centrar_Formulari(this);
    Traduccio();
    if (m_curso == 0 || m_leccion == 0) {
        Recordset position =
            oCliente->ObrirRecordset(QStringLiteral("SELECT CURSO, LECCION FROM ALUMNOS WHERE CODIGO=?"), {Alumno});
        if (!position.Eof()) {
            // The course goes first: setLeccion can only find its code in the list that setCurso
            // has filled.
            setCurso(position.Fields(0).toInt());
            setLeccion(position.Fields(1).toInt());
        }
    }
    Frame4->showStudent(Alumno);
    loadCharts();
    // Set after the load, so the selections made above didn't each read the database. From here on
    // every choice of lesson reloads the charts.
    m_started = true;
}

void EvolucionGraf::Activar()
{
    Iniciar();
    showModal(*this);
}

// Replaces the texts around the charts only. The axis titles were translated in the constructor
// and are not renewed here, so the language has to be set before the screen is built.
void EvolucionGraf::Traduccio()
{
    const CGrafExer* t = oIdioma ? oIdioma->frmGrafExer() : nullptr;
    if (!oIdioma || oIdioma->Idioma() == 0 || !t)
        return;
    setWindowTitle(t->Caption());
    Frame4->translate(t->DatosAlumno());
    frBrutas->setTitle(t->Evolucion_Brutas());
    frNetas->setTitle(t->Evolucion_Netas());
    frErrores->setTitle(t->Evolucion_Errores());
    chComparar->setText(t->Comparar());
    Label2->setText(t->Pulse());
    cmdCursos->setText(t->BotonCursos());
    cmdLecciones->setText(t->BotonLecciones());
    cmdSalir->setText(oIdioma->Salir());
}
