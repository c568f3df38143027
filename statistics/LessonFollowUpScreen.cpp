/*
 * Builds the shared layout of the one-lesson screens and drives them from the course and lesson
 * selector. A choice in Frame1 makes the selector announce a lesson, which calls the subclass's
 * fillGrid; that hands its texts to showLessonRows. The same selector later supplies the codes for
 * the printout and the Word header, so these follow what is chosen on screen. Subclasses must set
 * up their grid in their own constructor, before Iniciar starts the selector.
 */
#include "statistics/LessonFollowUpScreen.h"

#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "reports/Report.h"
#include "statistics/CourseLessonSelector.h"
#include "statistics/StudentChoicePanel.h"
#include "widgets/NamedControls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const int MinimumRows = 19;

} // namespace

LessonFollowUpScreen::LessonFollowUpScreen(QWidget* parent, const QString& caption, const QString& gridName,
                                           const QList<RowButton>& bottomRow)
    : FollowUpScreen(parent, caption)
{
    Frame1 = new StudentChoicePanel({.caption = QStringLiteral("Datos Alumno"),
                                     .studentCaption = QStringLiteral("Label3"),
                                     .blankBeforeStudent = true,
                                     .courseCaption = QStringLiteral("Label8"),
                                     .lessons = StudentChoicePanel::Lessons::List,
                                     .lessonsCaption = QStringLiteral("Label1")},
                                    this);
    lbAlumno = Frame1->lbAlumno();
    cmbCursos = Frame1->cmbCursos();
    lstLecciones = Frame1->lstLecciones();
    Frame2 = buildGridFrame(QStringLiteral("Frame2"), caption, &m_lessonGrid, gridName);
    // fillGrid is pure virtual here, so it may run only once the subclass is built; connecting is
    // harmless, but starting the selector in this constructor would not be.
    connect(selector(), &CourseLessonSelector::lessonChosen, this,
            [this](int curso, int leccion) { fillGrid(curso, leccion); });

    auto* buttons = new QHBoxLayout;
    for (const RowButton& rowButtonEntry : bottomRow) {
        if (rowButtonEntry.name.isEmpty()) {
            buttons->addStretch(1);
            continue;
        }
        m_rowButtons << namedButton(rowButtonEntry.name, rowButtonEntry.caption, this);
        buttons->addWidget(m_rowButtons.last());
    }
    // Looked up by objectName in the row just built. The bottom row must contain these three
    // names: a missing one leaves a null pointer, which the connections below and translateScreen
    // use without a check.
    cmdImprimir = rowButton(QStringLiteral("cmdImprimir"));
    cmdGrafica = rowButton(QStringLiteral("cmdGrafica"));
    cmdSalir = rowButton(QStringLiteral("cmdSalir"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2, 1);
    layout->addLayout(buttons);
    connect(cmdImprimir, &QPushButton::clicked, this, &LessonFollowUpScreen::cmdImprimir_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &QDialog::accept);
}

// A linear search in row order, so with a repeated name the leftmost button is returned; null when
// no button has the name.
QPushButton* LessonFollowUpScreen::rowButton(const QString& name) const
{
    for (QPushButton* b : m_rowButtons)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

CourseLessonSelector* LessonFollowUpScreen::selector() const
{
    return Frame1->selector();
}

int LessonFollowUpScreen::curso() const
{
    return selector()->curso();
}

int LessonFollowUpScreen::leccion() const
{
    return selector()->leccion();
}

void LessonFollowUpScreen::Activar()
{
    Iniciar();
    exec();
}

void LessonFollowUpScreen::Iniciar()
{
    // The order matters. The opening values are read before the selector starts, because its
    // announcements can change the fields a subclass returns from opening(). The student is stored
    // first so that alumno() is right during the fill, and the courses must be listed before one
    // can be selected.
    const Opening start = opening();
    m_alumno = start.alumno;
    Traduccio();
    Frame1->fillCourses();
    selector()->start(start.curso, start.leccion);
    Frame1->showStudent(start.alumno);
}

void LessonFollowUpScreen::translateScreen(const QString& caption, const QString& studentFrame)
{
    setWindowTitle(caption);
    Frame1->translate(studentFrame);
    Frame2->setTitle(caption);
    cmdImprimir->setText(oIdioma->Imprimir());
    cmdGrafica->setText(oIdioma->Grafica());
    cmdSalir->setText(oIdioma->Salir());
}

void LessonFollowUpScreen::showLessonRows(const QList<QStringList>& rows, const QStringList& totals)
{
    // Old rows go even when the new lesson has none. With three exercises the grid gets three rows
    // and then the totals as a fourth, so the totals row is the last one with data.
    clearRows();
    if (!rows.isEmpty()) {
        for (const QStringList& row : rows)
            addRow(row);
        markTotalsRow(addRow(totals));
    }
    endLessonFill();
}

void LessonFollowUpScreen::endLessonFill()
{
    finishFill(MinimumRows);
}

QString LessonFollowUpScreen::lessonText() const
{
    // Without a current item, as in a course without lessons, the name is empty and the printout
    // shows just the code and the dash.
    const QListWidgetItem* lesson = lstLecciones->currentItem();
    return lesson ? lesson->text() : QString();
}

void LessonFollowUpScreen::fillHeaderCaptions(Report& report)
{
    const QString header = QStringLiteral("Cabecera");
    report.setControlCaption(header, QStringLiteral("txtAlumno"), lbAlumno->text().trimmed());
    // Code and name are joined, so course 3 prints as "3 - " followed by the text selected in the
    // combo box.
    report.setControlCaption(header, QStringLiteral("txtCurso"),
                             QString::number(curso()) + QStringLiteral(" - ") + cmbCursos->currentText());
    report.setControlCaption(header, QStringLiteral("txtLeccion"),
                             QString::number(leccion()) + QStringLiteral(" - ") + lessonText());
}

void LessonFollowUpScreen::translateHeaderCaptions(Report& report)
{
    const QString header = QStringLiteral("Cabecera");
    // The heading is taken from the window title, so translateScreen must have run for it to
    // appear in the chosen language.
    report.setControlCaption(header, QStringLiteral("Etiqueta1"), windowTitle().toUpper());
    report.setControlCaption(header, QStringLiteral("lbAlumno"), oIdioma->Alumno().trimmed().toUpper());
    report.setControlCaption(header, QStringLiteral("lbCurso"), oIdioma->Curso().trimmed().toUpper());
    report.setControlCaption(header, QStringLiteral("lbLeccion"), oIdioma->Leccion().trimmed().toUpper());
}

FollowUpScreen::WordHeader LessonFollowUpScreen::wordHeader() const
{
    return {curso(), leccion()};
}
