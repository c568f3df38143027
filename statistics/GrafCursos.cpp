#include "statistics/GrafCursos.h"

#include "analysis/ChartPage.h"
#include "analysis/ChartWidget.h"
#include "analysis/ModalPresenter.h"
#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "statistics/FollowUpScreen.h"
#include "statistics/FollowUpScreens.h"
#include "statistics/FollowUpSums.h"
#include "statistics/LessonChartPoints.h"
#include "widgets/NamedControls.h"
#include "widgets/ScreenHelpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const double PerformanceAxis = 100;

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
    Frame1 = new QGroupBox(QStringLiteral("Selección del curso"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    FollowUpScreen::styleFrame(Frame1);
    Label1 = new QLabel(QStringLiteral("Alumno:"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    FollowUpScreen::styleLabel(Label1, true);
    lbAlumno = new QLabel(Frame1);
    lbAlumno->setObjectName(QStringLiteral("lbAlumno"));
    FollowUpScreen::styleValueLabel(lbAlumno);
    auto button = [this](const char* name, const QString& caption, const QString& tip) {
        return namedButton(QLatin1String(name), caption, tip, Frame1);
    };
    cmdDatos = button("cmdDatos", QStringLiteral("&Datos"), QStringLiteral("Ver datos de la gráfica"));
    cmdDatos->setEnabled(FollowUpScreens::exists(QStringLiteral("SeguiCursos")));
    cmdImprimir = button("cmdImprimir", QStringLiteral("&Imprimir"), QStringLiteral("Imprimir gráficas"));
    cmdSalir = button("cmdSalir", QStringLiteral("&Salir"), QStringLiteral("Salir del formulario"));
    auto* top = new QGridLayout(Frame1);
    top->addWidget(Label1, 0, 0);
    top->addWidget(lbAlumno, 0, 1);
    top->setColumnStretch(1, 1);
    top->addWidget(cmdDatos, 0, 2);
    top->addWidget(cmdImprimir, 0, 3);
    top->addWidget(cmdSalir, 0, 4);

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
    connect(cmdSalir, &QPushButton::clicked, this, &QDialog::accept);
    resize(800, 620);
}

bool GrafCursos::Iniciar()
{
    Centrar_Formulari(this);
    Traduccio();
    lbAlumno->setText(QLatin1Char(' ') + QString::number(nAlumnoActual) + QStringLiteral(" - ")
                      + Nom_Alumno(nAlumnoActual));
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
    const CourseCharts charts = courseCharts(courses);
    grafCursos->setPoints(charts.netas.values, charts.netas.labels);
    GrafRto->setPoints(charts.rendimientos.values, charts.rendimientos.labels);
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
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmGrafCursos())
        return;
    const CGrafCursos* t = oIdioma->frmGrafCursos();
    setWindowTitle(t->Caption());
    Frame1->setTitle(t->DatosCurso());
    Label1->setText(oIdioma->Alumno());
    cmdDatos->setText(oIdioma->Datos());
    cmdImprimir->setText(oIdioma->Imprimir());
    cmdSalir->setText(oIdioma->Salir());
}

void GrafCursos::chPresentar_Click()
{
    grafCursos->setDataTableVisible(chPresentar->isChecked());
    GrafRto->setDataTableVisible(chPresentar->isChecked());
    grafCursos->setSeriesName(QStringLiteral("PPM"));
    GrafRto->setSeriesName(QStringLiteral("Rendimiento"));
}

void GrafCursos::cmdDatos_Click()
{
    FollowUpRequest request;
    request.screen = QStringLiteral("SeguiCursos");
    request.disabledButtons = {QStringLiteral("cmdGrafica")};
    request.parent = this;
    FollowUpScreens::open(request);
}

void GrafCursos::cmdImprimir_Click()
{
    printTwoCharts(*grafCursos, *GrafRto);
}
