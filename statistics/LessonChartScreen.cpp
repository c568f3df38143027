/*
 * Common base of the charts that show one lesson's errors, with the course and lesson choice above
 * the chart. The constructor builds the controls and ties the selector's lessonChosen signal to
 * drawChart, which a derived class supplies along with Traduccio. Iniciar translates, checks that
 * there is data and starts the selector, which leads to the first drawing; Activar shows the
 * screen only if that succeeded. Later choices redraw through the same signal.
 */
#include "statistics/LessonChartScreen.h"

#include "analysis/ChartWidget.h"
#include "analysis/ModalPresenter.h"
#include "analysis/Grafica.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "statistics/CourseLessonSelector.h"
#include "statistics/FollowUpScreens.h"
#include "statistics/StudentChoicePanel.h"
#include "widgets/ScreenHelpers.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

LessonChartScreen::LessonChartScreen(QWidget* parent, const QString& objectName, const QString& caption,
                                     const QString& gridScreen, const QString& chartName)
    : QDialog(parent), m_gridScreen(gridScreen)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    Frame1 = new StudentChoicePanel({.caption = QStringLiteral("Selección del curso y lección"),
                                     .studentCaption = QStringLiteral("Label1"),
                                     .courseCaption = QStringLiteral("Label8"),
                                     .lessons = StudentChoicePanel::Lessons::List,
                                     .buttons = StudentChoicePanel::Buttons::Column},
                                    this);
    lbAlumno = Frame1->lbAlumno();
    Label8 = Frame1->courseCaption();
    cmbCursos = Frame1->cmbCursos();
    lstLecciones = Frame1->lstLecciones();
    cmdDatos = Frame1->cmdDatos();
    // The button works only if FollowUpScreens knows a screen by the grid's name.
    cmdDatos->setEnabled(FollowUpScreens::exists(gridScreen));
    cmdImprimir = Frame1->cmdImprimir();
    cmdSalir = Frame1->cmdSalir();

    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    m_frame2Layout = new QVBoxLayout(Frame2);
    m_chart = new ChartWidget(Frame2);
    m_chart->setObjectName(chartName);
    m_frame2Layout->addWidget(m_chart, 1);
    // The charts keep their height: a screen too small for them scrolls.
    auto* layout = new QVBoxLayout(scrollingContent(this));
    layout->addWidget(Frame1);
    layout->addWidget(Frame2, 1);

    // drawChart is still pure virtual while this constructor runs, so no lesson may be chosen
    // before the derived object is complete. The lambda finds the override when the signal
    // arrives.
    connect(Frame1->selector(), &CourseLessonSelector::lessonChosen, this,
            [this](int curso, int leccion) { drawChart(curso, leccion); });
    connect(cmdDatos, &QPushButton::clicked, this, &LessonChartScreen::cmdDatos_Click);
    connect(cmdImprimir, &QPushButton::clicked, this, &LessonChartScreen::cmdImprimir_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &QDialog::accept);
    resize(800, 560);
}

void LessonChartScreen::addUnderChart(QWidget* control)
{
    m_frame2Layout->addWidget(control);
}

bool LessonChartScreen::Iniciar()
{
    Centrar_Formulari(this);
    // Comes before the data test because the message below uses the window title, which
    // translation can change.
    Traduccio();
    // The data test is the current user's, whichever student the chart shows.
    Recordset count = oCliente->ObrirRecordset(
        QStringLiteral("SELECT COUNT(Errores) AS TOTAL FROM EJER_LETRAS WHERE Alumno=?"), {nAlumnoActual});
    // COUNT gives a row even when nothing matches, so no Eof test is needed. It passes over NULLs:
    // rows without an Errores value count as no data.
    if (count.Fields(0).toLongLong() == 0) {
        oIdioma->MessageBox(QStringLiteral("No hay datos para este alumno"), vbExclamation, windowTitle(), 17);
        return false;
    }
    Frame1->showStudent(Alumno);
    Frame1->fillCourses();
    // The lists must be filled by now, as the starting course and lesson are picked from them.
    // Curso and Leccion are only read, so they still hold the caller's values afterwards.
    Frame1->selector()->start(Curso, Leccion);
    return true;
}

void LessonChartScreen::Activar()
{
    if (Iniciar())
        showModal(*this);
}

int LessonChartScreen::cursoMostrado() const
{
    return Frame1->selector()->curso();
}

int LessonChartScreen::leccionMostrada() const
{
    return Frame1->selector()->leccion();
}

void LessonChartScreen::translateCommon(const QString& caption, const QString& frame)
{
    setWindowTitle(caption);
    Frame1->translate(frame);
}

QString LessonChartScreen::lessonTitle(const QString& title) const
{
    // Without a chosen lesson the title ends in a pair of empty quotes.
    const QListWidgetItem* lesson = lstLecciones->currentItem();
    return title + QStringLiteral(" '") + (lesson ? lesson->text() : QString()) + QLatin1Char('\'');
}

void LessonChartScreen::cmdDatos_Click()
{
    FollowUpRequest request;
    request.screen = m_gridScreen;
    request.values = {{QStringLiteral("Alumno"), nAlumnoActual},
                      {QStringLiteral("Curso"), cursoMostrado()},
                      {QStringLiteral("Leccion"), leccionMostrada()}};
    // With its chart button off, the grid cannot open a further chart on top of this one.
    request.disabledButtons = {QStringLiteral("cmdGrafica")};
    request.parent = this;
    FollowUpScreens::open(request);
}

void LessonChartScreen::cmdImprimir_Click()
{
    std::unique_ptr<QPrinter> printer = Grafica::createPrinter(windowTitle());
    if (!printer)
        return;
    // Set before painting begins, so that it applies to the first page and the page size read
    // below is already the landscape one.
    printer->setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(printer.get())) {
        MsgBox(Grafica::printFailedMessage(), vbExclamation, windowTitle());
        return;
    }
    // The chart, with its data table when shown, fills the printable area of the page.
    const QSize page = printer->pageLayout().paintRectPixels(printer->resolution()).size();
    m_chart->paint(&painter, QRectF(QPointF(0, 0), QSizeF(page)));
    // Ending the painter explicitly finishes the job while its result can still be checked; left
    // to the destructor, a late failure would go unreported.
    if (!painter.end() || printer->printerState() == QPrinter::Error)
        MsgBox(Grafica::printFailedMessage(), vbExclamation, windowTitle());
}
