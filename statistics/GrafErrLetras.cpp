/*
 * Draws one student's errors of one lesson as one bar per character. The base class
 * LessonChartScreen supplies the frame and the chart; this class adds a box for the data table and
 * overrides translation and drawing. Drawing goes from the error table through letterChart, which
 * turns it into points, to the chart widget.
 */
#include "statistics/GrafErrLetras.h"

#include "analysis/ChartWidget.h"
#include "core/LanguageLocale.h"
#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "statistics/LessonChartPoints.h"
#include "statistics/LetterErrors.h"

#include <QCheckBox>
#include <QGroupBox>

namespace {

// Room kept above the tallest bar, in errors.
const double AxisHeadroom = 10;

// Null without a language object or without texts for this screen; callers must test it.
const CGrafErrLetras* texts()
{
    return oIdioma ? oIdioma->frmGrafErrLetras() : nullptr;
}

} // namespace

GrafErrLetras::GrafErrLetras(QWidget* parent)
    : LessonChartScreen(parent, QStringLiteral("GrafErrLetras"), QStringLiteral("Gráfica de errores por letras"),
                        QStringLiteral("ErrLetras"), QStringLiteral("GrafLetras"))
{
    GrafLetras = chart();
    GrafLetras->setKind(ChartWidget::Kind::Bar);
    GrafLetras->setTitle(QStringLiteral("ERRORES POR LETRAS"));
    chPresentarDatos = new QCheckBox(QStringLiteral("Presentar datos de la gráfica"), Frame2);
    chPresentarDatos->setObjectName(QStringLiteral("chPresentarDatos"));
    // The box is a child of Frame2, but it gets its place in the layout only through this call.
    addUnderChart(chPresentarDatos);
    connect(chPresentarDatos, &QCheckBox::clicked, this, &GrafErrLetras::chPresentarDatos_Click);
}

void GrafErrLetras::Traduccio()
{
    if (!oIdioma || oIdioma->Idioma() == 0 || !texts())
        return;
    const CGrafErrLetras* t = texts();
    translateCommon(t->Caption(), t->DatosCurso());
    GrafLetras->setValueAxisTitle(t->Errores());
    GrafLetras->setCategoryAxisTitle(t->Letras());
}

void GrafErrLetras::drawChart(int curso, int leccion)
{
    const CGrafErrLetras* t = texts();
    const LetterErrorTable table = letterErrors(*oCliente, Alumno, curso, leccion);
    // The label for the space bar is translated here and passed in, since a blank would be
    // unreadable under its bar.
    const LetterChart drawn =
        letterChart(table, oIdioma->Traduccio(QStringLiteral("Esp"), t ? t->Espacio() : QString()), programLocale());
    const QString title =
        oIdioma->Traduccio(QStringLiteral("ERRORES POR LETRAS DE LA LECCIÓN"), t ? t->Errores_Letras() : QString());
    GrafLetras->setTitle(lessonTitle(title));
    // The points are set even when there are none, which clears the bars of the lesson drawn
    // before. With a highest count of 7 the axis then ends at 17.
    GrafLetras->setPoints(drawn.points.values, drawn.points.labels);
    // Without rows the axis keeps the maximum it had.
    if (!drawn.empty)
        GrafLetras->setValueMaximum(double(drawn.highest) + AxisHeadroom);
}

void GrafErrLetras::chPresentarDatos_Click()
{
    // The series name is set along with the table, whether it is being shown or hidden.
    GrafLetras->setDataTableVisible(chPresentarDatos->isChecked());
    GrafLetras->setSeriesName(QStringLiteral("Errores"));
}
