/*
 * Charts one student's lesson as net and gross speed per exercise. Iniciar names the student,
 * fills the course list and starts the selector; Activar adds the modal showing. drawCharts reads
 * the exercises once and feeds both charts from that list, differing only in the net flag.
 */
#include "statistics/GrafPPMS.h"

#include "analysis/ChartWidget.h"
#include "analysis/ModalPresenter.h"
#include "analysis/Valoracion.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "statistics/CourseLessonSelector.h"
#include "statistics/ExerciseChartPoints.h"
#include "widgets/ScreenHelpers.h"

#include <QCheckBox>
#include <QPushButton>

GrafPPMS::GrafPPMS(QWidget* parent)
    : TwoChartLessonScreen(parent, QStringLiteral("GrafPPMS"),
                        {QStringLiteral("Velocidad PPM Netas y Brutas"), QStringLiteral("Seleccion del curso y lección"),
                         QStringLiteral("Ver datos de las gráficas"), QStringLiteral("Imprimir gráficas"),
                         QStringLiteral("Salir del formulario")},
                        QStringLiteral("GrafNetas"), QStringLiteral("GrafBrutas"))
{
    GrafNetas = upperChart();
    GrafBrutas = lowerChart();
    connect(cmdDatos, &QPushButton::clicked, this, &GrafPPMS::cmdDatos_Click);
}

void GrafPPMS::Iniciar()
{
    Centrar_Formulari(this);
    showStudent(m_alumno);
    selector()->fillCourses();
    // The courses must be listed before a start is chosen; 0 and 0 leave the choice to the current
    // user's course and lesson.
    selector()->start(0, 0);
}

void GrafPPMS::Activar()
{
    Iniciar();
    showModal(*this);
}

void GrafPPMS::drawCharts(int curso, int leccion)
{
    const QList<ExerciseSpeedSums> exercises = lessonExerciseSpeeds(*oCliente, m_alumno, curso, leccion);
    const QString lesson = QStringLiteral(" '") + leccionTexto() + QLatin1Char('\'');
    const struct
    {
        ChartWidget* chart;
        bool net;
        QString title;
    } charts[] = {{GrafNetas, true, QStringLiteral("PPM NETAS POR EJERCICIOS DE LA LECCIÓN")},
                  {GrafBrutas, false, QStringLiteral("PPM BRUTAS POR EJERCICIOS DE LA LECCIÓN")}};
    // Each axis has its own maximum: a largest net value of 52 ends that axis at 62, whatever the
    // gross chart shows.
    for (const auto& c : charts) {
        const ExerciseChartPoints points = speedPoints(exercises, c.net);
        c.chart->setTitle(c.title + lesson);
        c.chart->setPoints(points.values, points.labels);
        // A lesson without results keeps the axis it had.
        if (!exercises.isEmpty())
            c.chart->setValueMaximum(points.largest + 10);
    }
}

void GrafPPMS::chPresentar_Click()
{
    // The base handler goes first, so the names set here are the ones that remain.
    TwoChartLessonScreen::chPresentar_Click();
    GrafBrutas->setSeriesName(QStringLiteral("PPM Brutas"));
    GrafNetas->setSeriesName(QStringLiteral("PPM Netas"));
}

void GrafPPMS::cmdDatos_Click()
{
    // Destroyed on return, which also removes it from this parent's children.
    Valoracion valuation(this);
    valuation.setAlumno(m_alumno);
    valuation.setCurso(cursoSeleccionado());
    valuation.setLeccion(leccionSeleccionada());
    valuation.Activar();
}
