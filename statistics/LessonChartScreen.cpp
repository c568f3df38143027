#include "statistics/LessonChartScreen.h"

#include "analysis/ChartWidget.h"
#include "analysis/ModalPresenter.h"
#include "analysis/Grafica.h"
#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "statistics/CourseLessonSelector.h"
#include "statistics/FollowUpScreen.h"
#include "statistics/FollowUpScreens.h"
#include "widgets/NamedControls.h"
#include "widgets/ScreenHelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

LessonChartScreen::LessonChartScreen(QWidget* parent, const QString& objectName, const QString& caption,
                                     const QString& gridScreen)
    : QDialog(parent), m_gridScreen(gridScreen)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    Frame1 = new QGroupBox(QStringLiteral("Selección del curso y lección"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    FollowUpScreen::styleFrame(Frame1);
    auto label = [this](const char* name, const QString& caption) {
        auto* l = new QLabel(caption, Frame1);
        l->setObjectName(QLatin1String(name));
        FollowUpScreen::styleLabel(l, true);
        return l;
    };
    Label1 = label("Label1", QStringLiteral("Alumno:"));
    lbAlumno = new QLabel(Frame1);
    lbAlumno->setObjectName(QStringLiteral("lbAlumno"));
    FollowUpScreen::styleValueLabel(lbAlumno);
    Label8 = label("Label8", QStringLiteral("Curso:"));
    cmbCursos = new QComboBox(Frame1);
    cmbCursos->setObjectName(QStringLiteral("cmbCursos"));
    cmbCursos->setFont(FollowUpScreen::listFont());
    lstLecciones = new QListWidget(Frame1);
    lstLecciones->setObjectName(QStringLiteral("lstLecciones"));
    lstLecciones->setFont(FollowUpScreen::listFont());
    lstLecciones->setMaximumHeight(90);
    auto button = [this](const char* name, const QString& caption) {
        return namedButton(QLatin1String(name), caption, Frame1);
    };
    cmdDatos = button("cmdDatos", QStringLiteral("&Datos"));
    cmdDatos->setEnabled(FollowUpScreens::exists(gridScreen));
    cmdImprimir = button("cmdImprimir", QStringLiteral("&Imprimir"));
    cmdSalir = button("cmdSalir", QStringLiteral("&Salir"));
    auto* choice = new QGridLayout(Frame1);
    choice->addWidget(Label1, 0, 0);
    choice->addWidget(lbAlumno, 0, 1);
    choice->addWidget(Label8, 1, 0);
    choice->addWidget(cmbCursos, 1, 1);
    choice->addWidget(lstLecciones, 0, 2, 3, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdDatos);
    buttons->addWidget(cmdImprimir);
    buttons->addWidget(cmdSalir);
    buttons->addStretch(1);
    choice->addLayout(buttons, 0, 3, 3, 1);
    choice->setColumnStretch(1, 1);
    choice->setColumnStretch(2, 1);
    choice->setRowStretch(2, 1);

    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    m_frame2Layout = new QVBoxLayout(Frame2);
    // The charts keep their height: a screen too small for them scrolls.
    auto* layout = new QVBoxLayout(scrollingContent(this));
    layout->addWidget(Frame1);
    layout->addWidget(Frame2, 1);

    m_selector = new CourseLessonSelector(cmbCursos, lstLecciones, this);
    connect(m_selector, &CourseLessonSelector::lessonChosen, this,
            [this](int curso, int leccion) { drawChart(curso, leccion); });
    connect(cmdDatos, &QPushButton::clicked, this, &LessonChartScreen::cmdDatos_Click);
    connect(cmdImprimir, &QPushButton::clicked, this, &LessonChartScreen::cmdImprimir_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &QDialog::accept);
    resize(800, 560);
}

ChartWidget* LessonChartScreen::addChart(const QString& objectName)
{
    m_chart = new ChartWidget(Frame2);
    m_chart->setObjectName(objectName);
    m_frame2Layout->insertWidget(0, m_chart, 1);
    return m_chart;
}

bool LessonChartScreen::Iniciar()
{
    Centrar_Formulari(this);
    Traduccio();
    // The data test is the current user's, whichever student the chart shows.
    Recordset count = oCliente->ObrirRecordset(
        QStringLiteral("SELECT COUNT(Errores) AS TOTAL FROM EJER_LETRAS WHERE Alumno=?"), {nAlumnoActual});
    if (count.Fields(0).toLongLong() == 0) {
        oIdioma->MessageBox(QStringLiteral("No hay datos para este alumno"), vbExclamation, windowTitle(), 17);
        return false;
    }
    lbAlumno->setText(QString::number(Alumno) + QStringLiteral(" - ") + Nom_Alumno(Alumno));
    m_selector->fillCourses();
    m_selector->start(Curso, Leccion);
    return true;
}

void LessonChartScreen::Activar()
{
    if (Iniciar())
        showModal(*this);
}

int LessonChartScreen::cursoMostrado() const
{
    return m_selector->curso();
}

int LessonChartScreen::leccionMostrada() const
{
    return m_selector->leccion();
}

void LessonChartScreen::translateCommon(const QString& caption, const QString& frame)
{
    setWindowTitle(caption);
    Frame1->setTitle(frame);
    Label1->setText(oIdioma->Alumno());
    Label8->setText(oIdioma->Curso());
    cmdDatos->setText(oIdioma->Datos());
    cmdImprimir->setText(oIdioma->Imprimir());
    cmdSalir->setText(oIdioma->Salir());
}

QString LessonChartScreen::lessonTitle(const QString& title) const
{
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
    request.disabledButtons = {QStringLiteral("cmdGrafica")};
    request.parent = this;
    FollowUpScreens::open(request);
}

void LessonChartScreen::cmdImprimir_Click()
{
    std::unique_ptr<QPrinter> printer = Grafica::createPrinter(windowTitle());
    if (!printer)
        return;
    printer->setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(printer.get())) {
        MsgBox(Grafica::printFailedMessage(), vbExclamation, windowTitle());
        return;
    }
    // The chart, with its data table when shown, fills the printable area of the page.
    const QSize page = printer->pageLayout().paintRectPixels(printer->resolution()).size();
    m_chart->paint(&painter, QRectF(QPointF(0, 0), QSizeF(page)));
    if (!painter.end() || printer->printerState() == QPrinter::Error)
        MsgBox(Grafica::printFailedMessage(), vbExclamation, windowTitle());
}
