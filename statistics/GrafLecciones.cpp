/*
 * Charts net speed and errors of a course on two charts, either as bars with one value per lesson
 * or as lines with one series per lesson over the exercises. Choosing a course stores its code in
 * Curso and draws the bars; the comparison box redraws for the same Curso in the form it selects.
 * Both drawings reuse the same two widgets, so each must set the kind, legend, series and titles
 * that the other may have changed. Double clicks and the data button open other follow-up screens
 * through FollowUpScreens, and Curso is cleared once the dialog has closed.
 */
#include "statistics/GrafLecciones.h"

#include "analysis/ChartPage.h"
#include "analysis/ChartWidget.h"
#include "analysis/ModalPresenter.h"
#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "localisation/CIdioma.h"
#include "statistics/FollowUpScreen.h"
#include "statistics/FollowUpScreens.h"
#include "statistics/LessonCharts.h"
#include "statistics/StudentChoicePanel.h"
#include "widgets/ScreenHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <tuple>

namespace {

// Each setter of a chart redraws it: only what changes is set.
void setTitles(ChartWidget* chart, const QString& title, const QString& valueAxis, const QString& categoryAxis)
{
    // Null and empty differ here: a null axis text, QString(), leaves the axis title as it is,
    // while an empty but non-null one would clear it. The chart title has no such exception and is
    // replaced whenever it differs.
    if (chart->title() != title)
        chart->setTitle(title);
    if (!valueAxis.isNull() && chart->valueAxisTitle() != valueAxis)
        chart->setValueAxisTitle(valueAxis);
    if (!categoryAxis.isNull() && chart->categoryAxisTitle() != categoryAxis)
        chart->setCategoryAxisTitle(categoryAxis);
}

void setLook(ChartWidget* chart, ChartWidget::Kind kind, bool legend)
{
    // Compares first for the same reason as setTitles: switching between courses in the same form
    // then costs no extra redraw.
    if (chart->kind() != kind)
        chart->setKind(kind);
    if (chart->legendVisible() != legend)
        chart->setLegendVisible(legend);
}

// Null without a language object or without texts for this screen.
const CGrafLec* texts()
{
    return oIdioma ? oIdioma->frmGrafLec() : nullptr;
}

// The Spanish text in Spanish, else the screen's text object's member.
QString inLanguage(const char* spanish, QString (CGrafLec::*member)() const)
{
    // Works without a language object, and the member is called only when the text object exists.
    const CGrafLec* t = texts();
    const QString original = QString::fromUtf8(spanish);
    if (!oIdioma || !t)
        return original;
    return oIdioma->Traduccio(original, (t->*member)());
}

} // namespace

GrafLecciones::GrafLecciones(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GrafLecciones"));
    setWindowTitle(QStringLiteral("Gráfica de seguimiento de lecciones"));

    Frame1 = new StudentChoicePanel({.caption = QStringLiteral("Selección del curso"),
                                     .studentCaption = QStringLiteral("Label1"),
                                     .blankBeforeStudent = true,
                                     .courseCaption = QStringLiteral("Label8"),
                                     .buttons = StudentChoicePanel::Buttons::Row,
                                     .buttonTips = {QStringLiteral("Ver datos de las gráficas"),
                                                    QStringLiteral("Imprimir gráficas"),
                                                    QStringLiteral("Salir del formulario")}},
                                    this);
    lbAlumno = Frame1->lbAlumno();
    cmbCursos = Frame1->cmbCursos();
    cmdDatos = Frame1->cmdDatos();
    // Decided when the dialog is built; registering the screen later doesn't enable the button of
    // an existing dialog.
    cmdDatos->setEnabled(FollowUpScreens::exists(QStringLiteral("DatosGrafSegui")));
    cmdImprimir = Frame1->cmdImprimir();
    cmdSalir = Frame1->cmdSalir();

    GrafPPM = new ChartWidget(this);
    GrafPPM->setObjectName(QStringLiteral("GrafPPM"));
    GrafPPM->setTitle(QStringLiteral("PPM NETAS POR LECCION"));
    GrafERROR = new ChartWidget(this);
    GrafERROR->setObjectName(QStringLiteral("GrafERROR"));
    GrafERROR->setTitle(QStringLiteral("ERRORES POR LECCION"));
    // The lines by exercise: a marker on each point, no values beside them.
    for (ChartWidget* chart : {GrafPPM, GrafERROR}) {
        // Set once, since neither drawing method touches these two settings.
        chart->setPointSymbolsVisible(true);
        chart->setValueLabelsVisible(false);
    }
    const char* hints[] = {
        "Haga doble clic en ppm netas por lección para ver el desglose de las ppm por ejercicio.",
        "Haga doble clic en errores por lección para ver el desglose de los errores por ejercicio."};
    for (int i = 0; i < 2; ++i) {
        auto* hint = new QLabel(QString::fromUtf8(hints[i]), this);
        hint->setObjectName(QStringLiteral("Label2_%1").arg(i));
        FollowUpScreen::styleLabel(hint, false);
        // The order counts: entry 0 is placed under the speed chart and entry 1 under the error
        // chart, and Traduccio fills them by the same indexes.
        Label2.append(hint);
    }
    chPresentar = new QCheckBox(QStringLiteral("Presentar datos de las gráficas"), this);
    chPresentar->setObjectName(QStringLiteral("chPresentar"));
    chCompara = new QCheckBox(QStringLiteral("Por ejercicios"), this);
    chCompara->setObjectName(QStringLiteral("chCompara"));

    auto* boxes = new QHBoxLayout;
    boxes->addWidget(chPresentar);
    boxes->addWidget(chCompara);
    boxes->addStretch();
    // The charts keep their height: a screen too small for them scrolls.
    auto* layout = new QVBoxLayout(scrollingContent(this));
    layout->addWidget(Frame1);
    layout->addWidget(GrafPPM, 1);
    layout->addWidget(Label2[0]);
    layout->addWidget(GrafERROR, 1);
    layout->addWidget(Label2[1]);
    layout->addLayout(boxes);

    // The activated signal comes from a choice by the user, not from setCurrentIndex, so selecting
    // a course in code draws nothing by itself.
    connect(cmbCursos, &QComboBox::activated, this, &GrafLecciones::cmbCursos_Click);
    connect(chCompara, &QCheckBox::clicked, this, &GrafLecciones::chCompara_Click);
    connect(chPresentar, &QCheckBox::clicked, this, &GrafLecciones::chPresentar_Click);
    connect(cmdDatos, &QPushButton::clicked, this, &GrafLecciones::cmdDatos_Click);
    connect(cmdImprimir, &QPushButton::clicked, this, &GrafLecciones::cmdImprimir_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &QDialog::accept);
    connect(GrafPPM, &ChartWidget::doubleClicked, this, &GrafLecciones::GrafPPM_DblClick);
    connect(GrafERROR, &ChartWidget::doubleClicked, this, &GrafLecciones::GrafERROR_DblClick);
    resize(820, 640);
}

// Returns false, after a message, when the student has no stored result in any course. Otherwise
// it fills the course list, picks a course and draws it. The translation runs first because the
// message uses the window title.
bool GrafLecciones::Iniciar()
{
    Centrar_Formulari(this);
    Traduccio();
    Recordset total = oCliente->ObrirRecordset(
        QStringLiteral("SELECT COUNT(ALUMNO) AS TOTAL FROM EJER_ALUM WHERE ALUMNO=?"), {Alumno});
    // A COUNT without GROUP BY gives exactly one row, so the field can be read without testing for
    // the end.
    if (total.Fields(0).toInt() == 0) {
        oIdioma->MessageBox(QStringLiteral("No hay datos para este alumno"), 48, windowTitle(), 17);
        return false;
    }
    // The list must be filled before an index can be looked up in it.
    Frame1->fillCourses();
    Frame1->showStudent(Alumno);
    int index = -1;
    // A course set by the caller wins; 0 means none was set, and the current user's course is
    // looked up instead. The fallback to the first entry applies only in that second case, so a
    // given course that isn't in the list leaves the index negative.
    if (Curso != 0) {
        index = Index_ItemData(Curso, cmbCursos);
    } else {
        index = Index_Curso_Alumno(cmbCursos);
        // The teacher, or a course gone: the first course rather than nothing.
        if (index < 0 && cmbCursos->count() > 0)
            index = 0;
    }
    if (index >= 0) {
        // Keeps the selection silent; the drawing is then started once, by the direct call below.
        const QSignalBlocker blocker(cmbCursos);
        cmbCursos->setCurrentIndex(index);
    }
    // With a negative index nothing is selected or drawn, yet the result is still true and the
    // screen is shown.
    if (index >= 0)
        cmbCursos_Click();
    return true;
}

void GrafLecciones::Activar()
{
    if (!Iniciar())
        return;
    showModal(*this);
    // Choosing a course overwrites Curso, so without this reset the next Activar on the same
    // object would start from the course viewed last. It runs only after the modal showing has
    // ended.
    Curso = 0;
}

void GrafLecciones::cmbCursos_Click()
{
    // An index of -1 means no selection; Curso and the charts then stay as they are.
    if (cmbCursos->currentIndex() < 0)
        return;
    // The entry's data holds the course code. Curso must be set before drawing, because both
    // drawing methods read it, as does openFollowUp.
    Curso = cmbCursos->currentData().toInt();
    Grafica_Por_Leccion();
}

QString GrafLecciones::quotedCourse() const
{
    return QStringLiteral("'") + cmbCursos->currentText() + QStringLiteral("'");
}

void GrafLecciones::Grafica_Por_Leccion()
{
    // All figures are read before the widgets are touched, and both charts come from this one
    // result.
    const PerLessonCharts charts = perLessonCharts(*oCliente, nAlumnoActual, Curso);
    // Undoes the line form and the legend that the comparison by exercise leaves behind.
    for (ChartWidget* chart : {GrafPPM, GrafERROR})
        setLook(chart, ChartWidget::Kind::Bar, false);
    const QString speedTitle = inLanguage("PPM NETAS POR LECCIÓN DEL CURSO", &CGrafLec::PPMNetas_Por_Leccion);
    const QString errorsTitle = inLanguage("ERRORES POR LECCIÓN DEL CURSO", &CGrafLec::Errores_Por_Leccion)
                                + QStringLiteral(" ") + quotedCourse();
    // The null axis texts in this branch keep the axis titles from an earlier drawing.
    if (charts.empty) {
        // Without results the titles only: the speed title's blank stands before the quote.
        setTitles(GrafPPM, inLanguage("PPM NETAS POR LECCIÓN DEL CURSO ", &CGrafLec::PPMNetas_Por_Leccion) + quotedCourse(),
                  QString(), QString());
        setTitles(GrafERROR, errorsTitle, QString(), QString());
    } else {
        const QString lessons = inLanguage("Lecciones", &CGrafLec::Nom_Lec);
        setTitles(GrafPPM, speedTitle + QStringLiteral(" ") + quotedCourse(), inLanguage("PPM", &CGrafLec::PPM), lessons);
        setTitles(GrafERROR, errorsTitle, inLanguage("Errores", &CGrafLec::Errores), lessons);
    }
    // One series, named as the data table's box names it (never a lesson's name left over
    // from the comparison).
    const std::tuple<ChartWidget*, const PerLessonChart*, QString> filled[] = {
        {GrafPPM, &charts.speed, QStringLiteral("PPM Netas")}, {GrafERROR, &charts.errors, QStringLiteral("Errores")}};
    // The series are set even when empty, which removes the bars of the course before. The maximum
    // is optional: without one the axis keeps its present upper end. The tuples point into charts,
    // which lives until the method returns.
    for (const auto& [chart, data, name] : filled) {
        chart->setSeries({ChartSeries{name, data->values, QColor()}}, data->labels);
        if (data->maximum)
            chart->setValueMaximum(*data->maximum);
    }
}

void GrafLecciones::Grafica_Por_Ejercicio()
{
    // The lists speed and errors run parallel to lessons: entry k of each belongs to lesson k, so
    // one loop can build both sets of series.
    const ByExerciseCharts charts = byExerciseCharts(*oCliente, nAlumnoActual, Curso);
    QList<ChartSeries> speed;
    QList<ChartSeries> errors;
    for (int k = 0; k < charts.lessons.size(); ++k) {
        const QString number = QString::number(charts.lessons.at(k));
        // An invalid QColor names no colour of its own for the series. The lesson's number makes
        // its name distinct, so lesson 3 appears as "Lec.3" in the legend.
        speed.append({QStringLiteral("Lec.") + number, charts.speed.at(k), QColor()});
        errors.append({inLanguage("Lec.", &CGrafLec::Lec) + number, charts.errors.at(k), QColor()});
    }
    // These texts already end in the opening quote, so only the course name and the closing quote
    // are added; quotedCourse would double the quote. Axis titles are left as they are.
    setTitles(GrafPPM,
              inLanguage("PPM NETAS POR EJERCICIOS DEL CURSO '", &CGrafLec::PPMNetas_Por_Ejercicios)
                  + cmbCursos->currentText() + QStringLiteral("'"),
              QString(), QString());
    setTitles(GrafERROR,
              inLanguage("ERRORES POR EJERCICIOS DEL CURSO '", &CGrafLec::Errores_Por_Ejercicios)
                  + cmbCursos->currentText() + QStringLiteral("'"),
              QString(), QString());
    const std::tuple<ChartWidget*, const QList<ChartSeries>*, double> filled[] = {
        {GrafPPM, &speed, charts.speedMaximum}, {GrafERROR, &errors, charts.errorsMaximum}};
    // The legend is switched on here because several lines share one chart and need telling apart.
    // Both charts use the same exercise labels, and unlike the bars they always get a maximum.
    for (const auto& [chart, series, maximum] : filled) {
        setLook(chart, ChartWidget::Kind::Line, true);
        chart->setSeries(*series, charts.labels);
        chart->setValueMaximum(maximum);
    }
}

// The one place that maps the comparison box to a form of drawing. Both forms read Curso, so the
// course stays the same when the box changes.
void GrafLecciones::Refrescar_Graficas()
{
    if (chCompara->isChecked())
        Grafica_Por_Ejercicio();
    else
        Grafica_Por_Leccion();
}

void GrafLecciones::chCompara_Click()
{
    Refrescar_Graficas();
}

void GrafLecciones::chPresentar_Click()
{
    const bool shown = chPresentar->isChecked();
    const std::pair<ChartWidget*, QString> legends[] = {{GrafERROR, QStringLiteral("Errores")},
                                                        {GrafPPM, QStringLiteral("PPM Netas")}};
    for (const auto& [chart, legend] : legends) {
        // The table is switched before the series are set again, and this happens on both ticking
        // and clearing the box.
        chart->setDataTableVisible(shown);
        QList<ChartSeries> series = chart->series();
        // A chart without series gets an empty one, so that index 0 exists for the name.
        if (series.isEmpty())
            series.append(ChartSeries{});
        series[0].name = legend;
        // The changed list has to be handed back to take effect; the chart's own labels go with it
        // so that the points keep their categories.
        chart->setSeries(series, chart->labels());
    }
}

// Common path of the double clicks and the data button. The student is always passed; the course,
// and with it the disabled chart button, only for the grid. Without a course value the opened
// screen starts from whatever course it chooses itself.
void GrafLecciones::openFollowUp(const QString& screen, bool withCourse)
{
    FollowUpRequest request;
    request.screen = screen;
    // The keys are the names of public values of the opened screen, so they must match its
    // spelling. Alumno comes before Curso because the values are set in list order.
    request.values = {{QStringLiteral("Alumno"), Alumno}};
    if (withCourse) {
        request.values.append({QStringLiteral("Curso"), Curso});
        // The grid's chart button would lead back here.
        request.disabledButtons = {QStringLiteral("cmdGrafica")};
    }
    request.parent = this;
    FollowUpScreens::open(request);
}

void GrafLecciones::GrafPPM_DblClick()
{
    // Opens the breakdown by exercise that the hint under this chart promises; the course is not
    // passed on.
    openFollowUp(QStringLiteral("GrafPPMS"), false);
}

void GrafLecciones::GrafERROR_DblClick()
{
    openFollowUp(QStringLiteral("GrafErrores"), false);
}

void GrafLecciones::cmdDatos_Click()
{
    // The only caller that passes the course, so the grid opens on the one shown here.
    openFollowUp(QStringLiteral("DatosGrafSegui"), true);
}

void GrafLecciones::cmdImprimir_Click()
{
    // The speed chart is passed first and the error chart second, as they stand on the screen.
    printTwoCharts(*GrafPPM, *GrafERROR);
}

void GrafLecciones::Traduccio()
{
    const CGrafLec* t = texts();
    // Keeps the Spanish texts for language 0 or when this screen has no texts. Chart titles aren't
    // set here: they depend on the course and are translated with each drawing.
    if (!oIdioma || oIdioma->Idioma() == 0 || !t)
        return;
    setWindowTitle(t->Caption());
    Frame1->translate(t->DatosCurso());
    Label2[0]->setText(t->Titol_1());
    Label2[1]->setText(t->Titol_2());
}
