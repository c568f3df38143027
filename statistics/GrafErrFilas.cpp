/*
 * Draws one student's errors of one lesson as four bars, one per keyboard row. The base class
 * LessonChartScreen supplies the frame, the chart and the student; this class sets the chart's
 * look and overrides the translation and the drawing. Each drawing reads the sums from the
 * database again, so nothing is cached between lessons.
 */
#include "statistics/GrafErrFilas.h"

#include "analysis/ChartWidget.h"
#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "statistics/LessonChartPoints.h"

GrafErrFilas::GrafErrFilas(QWidget* parent)
    : LessonChartScreen(parent, QStringLiteral("GrafErrFilas"), QStringLiteral("Gráfica de errores por filas"),
                        QStringLiteral("errFilas"), QStringLiteral("GrafFilas"))
{
    // The base constructor has already made the chart; this member is a second pointer to it under
    // the screen's own name.
    GrafFilas = chart();
    GrafFilas->setKind(ChartWidget::Kind::Bar);
    GrafFilas->setSeriesName(QStringLiteral("Errores"));
}

void GrafErrFilas::Traduccio()
{
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmGrafErrFilas())
        return;
    const CGrafErrFilas* t = oIdioma->frmGrafErrFilas();
    translateCommon(t->Caption(), t->DatosCurso());
}

void GrafErrFilas::drawChart(int curso, int leccion)
{
    const CGrafErrFilas* t = oIdioma->frmGrafErrFilas();
    // Falls back to an empty translation when the language has no texts for this screen; Traduccio
    // then settles the result from the Spanish text.
    auto text = [t](const char* spanish, QString (CGrafErrFilas::*member)() const) {
        return oIdioma->Traduccio(QString::fromUtf8(spanish), t ? (t->*member)() : QString());
    };
    GrafFilas->setTitle(lessonTitle(text("ERRORES POR FILAS DE LA LECCIÓN", &CGrafErrFilas::Errores_Filas)));
    const std::array<qint64, 4> sums = keyboardRowSums(*oCliente, Alumno, curso, leccion);
    QList<double> values;
    for (qint64 sum : sums)
        values << double(sum);
    // Sums and labels pair by position, so these four labels must stay in the order in which
    // keyboardRowSums returns the rows.
    GrafFilas->setPoints(values, {text("Fila Superior", &CGrafErrFilas::Fila_Superior),
                                  text("Fila Dominante", &CGrafErrFilas::Fila_Dominante),
                                  text("Fila Normal", &CGrafErrFilas::Fila_Normal),
                                  text("Fila Inferior", &CGrafErrFilas::Fila_Inferior)});
}
