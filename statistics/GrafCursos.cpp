/*
 * Shows two bar charts for the current user, the net rate per course above and the performance per
 * course below. The constructor builds the widgets with Spanish texts; Iniciar then translates
 * them, reads the course figures and fills the charts, and Activar shows the dialog only when
 * Iniciar returns true. The remaining slots react to the user: they toggle the data tables, open
 * the matching grid or print both charts. The program's language and database objects must exist
 * before Iniciar runs.
 */
#include "statistics/GrafCursos.h"

#include "analysis/ChartPage.h"
#include "analysis/ChartWidget.h"
#include "analysis/ModalPresenter.h"
#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "statistics/FollowUpScreens.h"
#include "statistics/FollowUpSums.h"
#include "statistics/LessonChartPoints.h"
#include "statistics/StudentChoicePanel.h"
#include "widgets/ScreenHelpers.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Half the height of the performance axis, in percent: it runs from minus this value to plus this
// value.
const double PerformanceAxis = 100;

// Hands both the Spanish text and the translated one to Traduccio, which settles the result. The
// translation is an empty string when the language has no text object for this screen. Unlike the
// method Traduccio below, this needs oIdioma to be set.
QString text(const QString& spanish, QString (CGrafCursos::*member)() const)
{
    const CGrafCursos* t = oIdioma->frmGrafCursos();
    return oIdioma->Traduccio(spanish, t ? (t->*member)() : QString());
}

} // namespace

GrafCursos::GrafCursos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GrafCursos"));
    setWindowTitle(QStringLiteral("Gráfica de seguimiento por cursos"));
    Frame1 = new StudentChoicePanel({.caption = QStringLiteral("Selección del curso"),
                                     .studentCaption = QStringLiteral("Label1"),
                                     .blankBeforeStudent = true,
                                     .buttons = StudentChoicePanel::Buttons::Row,
                                     .buttonTips = {QStringLiteral("Ver datos de la gráfica"),
                                                    QStringLiteral("Imprimir gráficas"),
                                                    QStringLiteral("Salir del formulario")}},
                                    this);
    lbAlumno = Frame1->lbAlumno();
    cmdDatos = Frame1->cmdDatos();
    // Checked once, at construction: a screen registered later enables the button only in dialogs
    // built after that.
    cmdDatos->setEnabled(FollowUpScreens::exists(QStringLiteral("SeguiCursos")));
    cmdImprimir = Frame1->cmdImprimir();
    cmdSalir = Frame1->cmdSalir();

    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    grafCursos = new ChartWidget(Frame2);
    grafCursos->setObjectName(QStringLiteral("GrafCursos"));
    grafCursos->setKind(ChartWidget::Kind::Bar);
    grafCursos->setTitle(QStringLiteral("MEDIA DE PPM NETAS POR CURSO"));
    GrafRto = new ChartWidget(Frame2);
    GrafRto->setObjectName(QStringLiteral("GrafRto"));
    GrafRto->setKind(ChartWidget::Kind::Bar);
    GrafRto->setTitle(QStringLiteral("RENDIMIENTO POR CURSO"));
    chPresentar = new QCheckBox(QStringLiteral("Presentar datos de las gráficas"), Frame2);
    chPresentar->setObjectName(QStringLiteral("chPresentar"));
    auto* charts = new QVBoxLayout(Frame2);
    charts->addWidget(grafCursos, 1);
    charts->addWidget(GrafRto, 1);
    charts->addWidget(chPresentar);

    // The charts keep their height: a screen too small for them scrolls.
    auto* layout = new QVBoxLayout(scrollingContent(this));
    layout->addWidget(Frame1);
    layout->addWidget(Frame2, 1);

    connect(chPresentar, &QCheckBox::clicked, this, &GrafCursos::chPresentar_Click);
    connect(cmdDatos, &QPushButton::clicked, this, &GrafCursos::cmdDatos_Click);
    connect(cmdImprimir, &QPushButton::clicked, this, &GrafCursos::cmdImprimir_Click);
    // Closing through accept ends the modal showing, so Activar returns to its caller.
    connect(cmdSalir, &QPushButton::clicked, this, &QDialog::accept);
    resize(800, 620);
}

// Translation runs first because the no-data message takes its caption from windowTitle. Titles
// and axis texts are set before the test for results, the points only after it, so a false return
// leaves the charts without new data.
bool GrafCursos::Iniciar()
{
    Centrar_Formulari(this);
    Traduccio();
    Frame1->showStudent(nAlumnoActual);
    const QList<CourseFigures> courses = courseFigures(*oCliente, nAlumnoActual);
    grafCursos->setTitle(text(QStringLiteral("MEDIA DE PPM NETAS POR CURSO"), &CGrafCursos::Media_PPM_Netas));
    grafCursos->setValueAxisTitle(text(QStringLiteral("Media PPM"), &CGrafCursos::Media_PPM));
    grafCursos->setCategoryAxisTitle(text(QStringLiteral("Cursos"), &CGrafCursos::Cursos));
    GrafRto->setTitle(text(QStringLiteral("RENDIMIENTO POR CURSO"), &CGrafCursos::Rendimiento_Curso));
    GrafRto->setCategoryAxisTitle(text(QStringLiteral("Cursos"), &CGrafCursos::Cursos));
    if (courses.isEmpty()) {
        oIdioma->MessageBox(QStringLiteral("No hay datos para este alumno"), vbExclamation, windowTitle(), 17);
        return false;
    }
    // One conversion yields the points of both charts, each with its own values and labels.
    const CourseCharts charts = courseCharts(courses);
    grafCursos->setPoints(charts.netas.values, charts.netas.labels);
    GrafRto->setPoints(charts.rendimientos.values, charts.rendimientos.labels);
    // The range is fixed and symmetric because performance can be negative: a fall from 50 to 40
    // net gives -25, drawn below the zero line.
    GrafRto->setValueRange(-PerformanceAxis, PerformanceAxis);
    return true;
}

void GrafCursos::Activar()
{
    if (Iniciar())
        showModal(*this);
}

void GrafCursos::Traduccio()
{
    // With language 0, or without texts for this screen, the constructor's Spanish captions stay.
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmGrafCursos())
        return;
    const CGrafCursos* t = oIdioma->frmGrafCursos();
    setWindowTitle(t->Caption());
    Frame1->translate(t->DatosCurso());
}

void GrafCursos::chPresentar_Click()
{
    // One box drives both charts. The series names are set on each click, also when the box is
    // cleared, so they don't depend on the state of the tables.
    grafCursos->setDataTableVisible(chPresentar->isChecked());
    GrafRto->setDataTableVisible(chPresentar->isChecked());
    grafCursos->setSeriesName(QStringLiteral("PPM"));
    GrafRto->setSeriesName(QStringLiteral("Rendimiento"));
}

void GrafCursos::cmdDatos_Click()
{
    FollowUpRequest request;
    request.screen = QStringLiteral("SeguiCursos");
    // With its chart button disabled, the grid can't open a second copy of this screen on top of
    // this one.
    request.disabledButtons = {QStringLiteral("cmdGrafica")};
    request.parent = this;
    FollowUpScreens::open(request);
}

void GrafCursos::cmdImprimir_Click()
{
    printTwoCharts(*grafCursos, *GrafRto);
}
