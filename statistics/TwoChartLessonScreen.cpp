/*
 * Lays out a dialog in which picking a course and lesson draws two charts, one above the other.
 * The selector watches the course and lesson controls and reports a choice through its signal,
 * which is passed to the derived screen's drawCharts. The base never draws by itself; it owns the
 * charts, shows or hides their data tables, prints them and closes. A derived screen supplies the
 * captions, chart names and drawing, and shows the student through showStudent.
 */
#include "statistics/TwoChartLessonScreen.h"

#include "analysis/ChartPage.h"
#include "analysis/ChartWidget.h"
#include "core/Lookups.h"
#include "statistics/CourseLessonSelector.h"
#include "widgets/NamedControls.h"
#include "widgets/ScreenHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The families are tried in order, so the later ones serve where the first is not installed. The
// size is fractional, which is why it is set with setPointSizeF.
QFont frameFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setPointSizeF(8.25);
    font.setBold(true);
    return font;
}

void styleFrame(QGroupBox* frame)
{
    frame->setFont(frameFont());
    // The rule is limited to the title, so the dark red does not spread to the controls inside the
    // frame.
    frame->setStyleSheet(QStringLiteral("QGroupBox::title { color: rgb(128,0,0); }"));
}

QLabel* label(const QString& name, const QString& caption, QWidget* parent)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setFont(QFont(QStringLiteral("Arial"), 9));
    return l;
}

// The icon comes from the parent's style, so parent must not be null. The minimum size keeps the
// row of buttons even when captions differ in length.
QPushButton* pictureButton(const QString& name, const QString& caption, const QString& tip,
                           QStyle::StandardPixmap icon, QWidget* parent)
{
    QPushButton* b = namedButton(name, caption, tip, parent);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setMinimumSize(63, 59);
    return b;
}

} // namespace

// The controls are built first, then the layouts, and the signals are connected last, so no
// handler can run while a control it uses is still missing.
TwoChartLessonScreen::TwoChartLessonScreen(QWidget* parent, const QString& objectName, const Captions& captions,
                                     const QString& upperName, const QString& lowerName)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(captions.caption);

    Frame1 = new QGroupBox(captions.frame, this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    styleFrame(Frame1);
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("Alumno:"), Frame1);
    lbAlumno = label(QStringLiteral("lbAlumno"), QString(), Frame1);
    lbAlumno->setFrameStyle(QFrame::Box | QFrame::Plain);
    // A label does not paint its own background by default; without this the pale yellow set in
    // the palette below would not show.
    lbAlumno->setAutoFillBackground(true);
    QPalette palette = lbAlumno->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 185));
    lbAlumno->setPalette(palette);
    Label8 = label(QStringLiteral("Label8"), QStringLiteral("Curso:"), Frame1);
    cmbCursos = new QComboBox(Frame1);
    cmbCursos->setObjectName(QStringLiteral("cmbCursos"));
    lstLecciones = new QListWidget(Frame1);
    lstLecciones->setObjectName(QStringLiteral("lstLecciones"));
    lstLecciones->setMaximumHeight(64);
    // Child widgets take over the frame's bold font, so both lists are given the same font without
    // bold. The casts give the two pointers one common type, which the braced list needs.
    for (QWidget* list : {static_cast<QWidget*>(cmbCursos), static_cast<QWidget*>(lstLecciones)}) {
        QFont font = frameFont();
        font.setBold(false);
        list->setFont(font);
    }
    cmdDatos = pictureButton(QStringLiteral("cmdDatos"), QStringLiteral("&Datos"), captions.datosTip,
                             QStyle::SP_FileDialogDetailedView, Frame1);
    cmdImprimir = pictureButton(QStringLiteral("cmdImprimir"), QStringLiteral("&Imprimir"), captions.imprimirTip,
                                QStyle::SP_DialogSaveButton, Frame1);
    cmdSalir = pictureButton(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"), captions.salirTip,
                             QStyle::SP_DialogCloseButton, Frame1);
    auto* choice = new QGridLayout(Frame1);
    choice->addWidget(Label1, 0, 0);
    choice->addWidget(lbAlumno, 0, 1);
    choice->addWidget(Label8, 1, 0);
    choice->addWidget(cmbCursos, 1, 1);
    // The lesson list and the three buttons span both rows, beside the student above and the
    // course below. Spare width goes to columns 1 and 2 in the ratio 3 to 4.
    choice->addWidget(lstLecciones, 0, 2, 2, 1);
    choice->addWidget(cmdDatos, 0, 3, 2, 1);
    choice->addWidget(cmdImprimir, 0, 4, 2, 1);
    choice->addWidget(cmdSalir, 0, 5, 2, 1);
    choice->setColumnStretch(1, 3);
    choice->setColumnStretch(2, 4);

    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    m_upper = new ChartWidget(Frame2);
    m_upper->setObjectName(upperName);
    m_lower = new ChartWidget(Frame2);
    m_lower->setObjectName(lowerName);
    for (ChartWidget* chart : {m_upper, m_lower})
        chart->setLegendVisible(false);
    chPresentar = new QCheckBox(QStringLiteral("Presentar datos de las gráficas"), Frame2);
    chPresentar->setObjectName(QStringLiteral("chPresentar"));
    auto* charts = new QVBoxLayout(Frame2);
    charts->setContentsMargins(4, 4, 4, 4);
    charts->setSpacing(4);
    // Equal stretch gives both charts the same share of the height, while the check box keeps its
    // natural size.
    charts->addWidget(m_upper, 1);
    charts->addWidget(m_lower, 1);
    charts->addWidget(chPresentar);

    // The charts keep their height: a screen too small for them scrolls.
    auto* layout = new QVBoxLayout(scrollingContent(this));
    layout->addWidget(Frame1);
    // Spare height goes to the charts, and the choice frame above them stays compact.
    layout->addWidget(Frame2, 1);
    resize(820, 640);

    // The selector is created once both controls exist, since it is handed their pointers.
    m_selector = new CourseLessonSelector(cmbCursos, lstLecciones, this);
    // drawCharts is pure virtual, so no lesson may be chosen until the derived object is fully
    // built. Nothing in this constructor chooses one.
    connect(m_selector, &CourseLessonSelector::lessonChosen, this, [this](int curso, int leccion) {
        drawCharts(curso, leccion);
    });
    // clicked comes from the user's action, not from setChecked, so code that ticks the box itself
    // must also call chPresentar_Click. The call is virtual and reaches an override.
    connect(chPresentar, &QCheckBox::clicked, this, [this] { chPresentar_Click(); });
    // cmdDatos gets no connection here, so opening the data is up to the derived screen.
    connect(cmdImprimir, &QPushButton::clicked, this, &TwoChartLessonScreen::cmdImprimir_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &TwoChartLessonScreen::cmdSalir_Click);
}

// Course and lesson are both asked of the selector rather than kept as copies, so they cannot lag
// behind the controls.
int TwoChartLessonScreen::cursoSeleccionado() const
{
    return m_selector->curso();
}

int TwoChartLessonScreen::leccionSeleccionada() const
{
    return m_selector->leccion();
}

void TwoChartLessonScreen::showStudent(int alumno)
{
    lbAlumno->setText(QString::number(alumno) + QStringLiteral(" - ") + Nom_Alumno(alumno));
}

// Takes the text from the list's current item; with nothing selected there is no item and the
// result is empty.
QString TwoChartLessonScreen::leccionTexto() const
{
    const QListWidgetItem* item = lstLecciones->currentItem();
    return item ? item->text() : QString();
}

// Sets both tables from the box's present state instead of toggling them, so repeated calls are
// harmless and the charts cannot get out of step. An override should call this version or switch
// the tables itself.
void TwoChartLessonScreen::chPresentar_Click()
{
    const bool shown = chPresentar->isChecked();
    m_upper->setDataTableVisible(shown);
    m_lower->setDataTableVisible(shown);
}

void TwoChartLessonScreen::cmdImprimir_Click()
{
    printTwoCharts(*m_upper, *m_lower);
}

// Closing by this button ends the dialog as accepted, whereas Escape ends it as rejected; a caller
// that tests the result sees the difference.
void TwoChartLessonScreen::cmdSalir_Click()
{
    accept();
}
