/*
 * Charts the errors of one student's lesson twice, per exercise and per finger, from a single read
 * of the exercise sums. Iniciar prepares the screen and hands the wanted course and lesson to the
 * selector; drawCharts fills both charts for the course and lesson it is given. Closing resets
 * Curso and Leccion, while the student set through setAlumno is kept. Translated texts fall back
 * to Spanish when no language object or no text object exists.
 */
#include "statistics/GrafErrores.h"

#include "analysis/ChartWidget.h"
#include "analysis/ModalPresenter.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "localisation/CIdioma.h"
#include "statistics/CourseLessonSelector.h"
#include "statistics/FollowUpScreens.h"
#include "statistics/ExerciseChartPoints.h"
#include "widgets/ScreenHelpers.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// The fingers' Spanish labels, left little finger to right little finger.
const char* const SpanishFingers[10] = {"Men. Izq", "Anu. Izq", "Med. Izq", "Ind. Izq", "Pulg. Izq",
                                        "Pulg. Der", "Ind. Der", "Med. Der", "Anu. Der", "Men. Der"};

// Returns ten labels in the order of SpanishFingers, which must also be the order of the finger
// sums they are paired with in drawCharts. Each translated label is built from a finger name and a
// side.
QStringList fingerLabels()
{
    const CGrafErrLec* t = oIdioma ? oIdioma->frmGrafErrLec() : nullptr;
    QStringList labels;
    for (int f = 0; f < 10; ++f) {
        QString translated;
        if (t) {
            // Mirrors the right hand onto the left so that five names serve ten fingers: f = 7
            // gives 9 - 7 = 2, the middle finger, and the side is the right one because f is not
            // below 5. Both thumbs, f = 4 and f = 5, give 4.
            const int finger = f < 5 ? f : 9 - f;
            const QString name = finger == 0   ? t->Menique()
                                 : finger == 1 ? t->Anular()
                                 : finger == 2 ? t->Medio()
                                 : finger == 3 ? t->Indice()
                                               : t->Pulgar();
            translated = name + QLatin1Char(' ') + (f < 5 ? t->Izquierda() : t->Derecha());
        }
        const QString spanish = QString::fromUtf8(SpanishFingers[f]);
        labels << (oIdioma ? oIdioma->Traduccio(spanish, translated) : spanish);
    }
    return labels;
}

// Needs no language object: without one, or without texts for this screen, the Spanish text is
// returned as it is.
QString translated(const QString& spanish, QString (CGrafErrLec::*text)() const)
{
    const CGrafErrLec* t = oIdioma ? oIdioma->frmGrafErrLec() : nullptr;
    if (!oIdioma || !t)
        return spanish;
    return oIdioma->Traduccio(spanish, (t->*text)());
}

} // namespace

GrafErrores::GrafErrores(QWidget* parent)
    : TwoChartLessonScreen(parent, QStringLiteral("GrafErrores"),
                        {QStringLiteral("Seguimiento de errores por lección"),
                         QStringLiteral("Selección del curso y lección"), QString(), QString(), QString()},
                        QStringLiteral("GrafErrors"), QStringLiteral("GrafDits"))
{
    // Both charts belong to the base class; these members give them the names of this screen.
    GrafErrors = upperChart();
    GrafDits = lowerChart();
    GrafErrors->setTitle(QStringLiteral("ERRORES POR EJERCICIOS"));
    GrafDits->setTitle(QStringLiteral("ERRORES POR DEDOS"));
    connect(cmdDatos, &QPushButton::clicked, this, &GrafErrores::cmdDatos_Click);
}

// Translation comes first so that the message shows the translated window title. On false, neither
// the student nor the courses have been filled in.
bool GrafErrores::Iniciar()
{
    Centrar_Formulari(this);
    Traduccio();
    // The current user's results decide, whoever the charted student is.
    if (storedResultCount(*oCliente, nAlumnoActual) == 0) {
        oIdioma->MessageBox(QStringLiteral("No hay datos para este alumno"), 48, windowTitle(), 17);
        return false;
    }
    showStudent(m_alumno);
    // The course list must be filled before start can choose an entry from it.
    selector()->fillCourses();
    selector()->start(Curso, Leccion);
    return true;
}

void GrafErrores::Activar()
{
    if (Iniciar())
        showModal(*this);
}

void GrafErrores::drawCharts(int curso, int leccion)
{
    const QList<ExerciseErrorSums> exercises = lessonExerciseErrors(*oCliente, m_alumno, curso, leccion);
    // The chosen lesson's name in quotes, with a leading blank so that it can be appended to both
    // titles.
    const QString lesson = QStringLiteral(" '") + leccionTexto() + QLatin1Char('\'');

    const ExerciseChartPoints points = exerciseErrorPoints(exercises);
    GrafErrors->setTitle(translated(QStringLiteral("ERRORES POR EJERCICIOS DE LA LECCIÓN"),
                                    &CGrafErrLec::Errores_Ejercicios) + lesson);
    // Points are set even for a lesson without results, so the bars of the lesson before
    // disappear. The axis ends 10 above the largest value: 12 errors give an axis up to 22.
    GrafErrors->setPoints(points.values, points.labels);
    // A lesson without results keeps the axis it had.
    if (!exercises.isEmpty())
        GrafErrors->setValueMaximum(points.largest + 10);

    QList<double> fingers;
    for (qint64 sum : fingerErrorSums(exercises))
        fingers << double(sum);
    GrafDits->setTitle(translated(QStringLiteral("ERRORES POR DEDOS DE LA LECCIÓN"), &CGrafErrLec::Errores_Dedos)
                       + lesson);
    // Value and label pair by position, from the left little finger to the right one.
    GrafDits->setPoints(fingers, fingerLabels());
}

void GrafErrores::chPresentar_Click()
{
    // The base class handles the box itself; this override only adds the series names, which are
    // the same for both charts.
    TwoChartLessonScreen::chPresentar_Click();
    GrafErrors->setSeriesName(QStringLiteral("Errores"));
    GrafDits->setSeriesName(QStringLiteral("Errores"));
}

void GrafErrores::cmdDatos_Click()
{
    FollowUpRequest request;
    request.screen = QStringLiteral("LisErrores");
    // Takes the course and lesson selected at this moment, not Curso and Leccion, which hold what
    // the caller asked for at opening.
    request.values = {{QStringLiteral("Alumno"), m_alumno},
                      {QStringLiteral("Curso"), cursoSeleccionado()},
                      {QStringLiteral("Leccion"), leccionSeleccionada()}};
    request.disabledButtons = {QStringLiteral("cmdGrafica")};
    request.parent = this;
    FollowUpScreens::open(request);
}

// QDialog routes both accept and reject through done, so the reset happens whether a button or the
// Escape key closes the screen. The base call is still needed to close the dialog and set its
// result.
void GrafErrores::done(int result)
{
    // The next opening from the menu starts from the current user's course and lesson.
    Curso = 0;
    Leccion = 0;
    TwoChartLessonScreen::done(result);
}

void GrafErrores::Traduccio()
{
    // Leaves the constructor's texts in place for language 0 or when this screen has no texts.
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmGrafErrLec())
        return;
    const CGrafErrLec* t = oIdioma->frmGrafErrLec();
    setWindowTitle(t->Caption());
    Label1->setText(oIdioma->Alumno());
    Label8->setText(oIdioma->Curso());
    Frame1->setTitle(t->DatosCurso());
    cmdDatos->setText(oIdioma->Datos());
    cmdImprimir->setText(oIdioma->Imprimir());
    cmdSalir->setText(oIdioma->Salir());
    GrafErrors->setValueAxisTitle(t->Errores());
    GrafErrors->setCategoryAxisTitle(t->Ejercicios());
    GrafDits->setValueAxisTitle(t->Errores());
    GrafDits->setCategoryAxisTitle(t->Dedos());
}
