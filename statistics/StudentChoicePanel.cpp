/*
 * Builds a frame that names a student and, depending on the Parts it is given, offers a course,
 * lessons and buttons. The constructor creates just the controls asked for and leaves the other
 * pointers null; those pointers then decide the layout and which captions translate touches. A
 * lesson drop-down puts everything on one line, while other combinations use a grid. Filling the
 * courses, adding a note and translating are separate calls for the owning screen to make after
 * construction.
 */
#include "statistics/StudentChoicePanel.h"

#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "statistics/CourseLessonSelector.h"
#include "statistics/FollowUpScreen.h"
#include "widgets/NamedControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* sideLabel(const QString& name, const QString& caption, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    FollowUpScreen::styleLabel(label, true);
    return label;
}

QComboBox* dropDown(const QString& name, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setFont(FollowUpScreen::listFont());
    return list;
}

} // namespace

// All controls are created before the layout is chosen, because the layout methods test the
// pointers to see what there is to place.
StudentChoicePanel::StudentChoicePanel(const Parts& parts, QWidget* parent)
    : QGroupBox(parts.caption, parent), m_blankBeforeStudent(parts.blankBeforeStudent)
{
    setObjectName(parts.frameName);
    FollowUpScreen::styleFrame(this);
    m_studentCaption = sideLabel(parts.studentCaption, QStringLiteral("Alumno:"), this);
    m_lbAlumno = new QLabel(this);
    m_lbAlumno->setObjectName(QStringLiteral("lbAlumno"));
    FollowUpScreen::styleValueLabel(m_lbAlumno);
    // The course caption's name also switches the course choice on, so caption and drop-down exist
    // together or not at all.
    if (!parts.courseCaption.isEmpty()) {
        m_courseCaption = sideLabel(parts.courseCaption, QStringLiteral("Curso:"), this);
        m_cmbCursos = dropDown(QStringLiteral("cmbCursos"), this);
    }
    if (parts.lessons == Lessons::List) {
        if (!parts.lessonsCaption.isEmpty())
            m_lessonsCaption = sideLabel(parts.lessonsCaption, QStringLiteral("Lecciones:"), this);
        m_lstLecciones = new QListWidget(this);
        m_lstLecciones->setObjectName(QStringLiteral("lstLecciones"));
        m_lstLecciones->setFont(FollowUpScreen::listFont());
        m_lstLecciones->setMaximumHeight(90);
        // The selector works on both the course drop-down and the list, so a panel with
        // Lessons::List should also name a course caption.
        m_selector = new CourseLessonSelector(m_cmbCursos, m_lstLecciones, this);
    } else if (parts.lessons == Lessons::DropDown) {
        m_lessonsCaption = sideLabel(parts.lessonsCaption, QStringLiteral("Lección:"), this);
        m_cmbLecciones = dropDown(QStringLiteral("cmbLecciones"), this);
    }
    if (parts.buttons != Buttons::None) {
        // A tip list that is too short does no harm: value returns an empty string for a missing
        // position.
        m_cmdDatos = namedButton(QStringLiteral("cmdDatos"), QStringLiteral("&Datos"), parts.buttonTips.value(0), this);
        m_cmdImprimir =
            namedButton(QStringLiteral("cmdImprimir"), QStringLiteral("&Imprimir"), parts.buttonTips.value(1), this);
        m_cmdSalir = namedButton(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"), parts.buttonTips.value(2), this);
    }
    // The one-line layout uses the course controls without testing them and places no buttons, so
    // Lessons::DropDown goes with a course caption and Buttons::None.
    if (m_cmbLecciones)
        layOutLine();
    else
        layOutGrid(parts);
}

void StudentChoicePanel::layOutGrid(const Parts& parts)
{
    m_grid = new QGridLayout(this);
    m_grid->addWidget(m_studentCaption, 0, 0);
    m_grid->addWidget(m_lbAlumno, 0, 1);
    if (m_cmbCursos) {
        m_grid->addWidget(m_courseCaption, 1, 0);
        m_grid->addWidget(m_cmbCursos, 1, 1);
    }
    m_grid->setColumnStretch(1, 1);
    // Columns 0 and 1 hold the student and course; the counter gives out the rest from left to
    // right. With a captioned list, the caption takes column 2, the list 3 and a row of buttons 4
    // to 6; with no list, the buttons take 2 to 4.
    int column = 2;
    if (m_lstLecciones) {
        if (m_lessonsCaption)
            m_grid->addWidget(m_lessonsCaption, 0, column++, Qt::AlignTop);
        m_grid->addWidget(m_lstLecciones, 0, column, 3, 1);
        m_grid->setColumnStretch(column++, 1);
        // The list spans three rows but the student and course fill only two. The stretch sends
        // spare height to the empty third row, so the upper two stay close together.
        m_grid->setRowStretch(2, 1);
    }
    const QList<QPushButton*> buttons = {m_cmdDatos, m_cmdImprimir, m_cmdSalir};
    if (parts.buttons == Buttons::Row) {
        // The buttons are as tall as the rows beside them: two with a course choice, otherwise
        // one.
        const int rows = m_cmbCursos ? 2 : 1;
        for (QPushButton* button : buttons)
            m_grid->addWidget(button, 0, column++, rows, 1);
    } else if (parts.buttons == Buttons::Column) {
        auto* stacked = new QVBoxLayout;
        for (QPushButton* button : buttons)
            stacked->addWidget(button);
        // The stretch at the end collects the spare height below the buttons and keeps them
        // together at the top.
        stacked->addStretch(1);
        m_grid->addLayout(stacked, 0, column, 3, 1);
    }
}

// The student, course and lesson fields share the width 3 to 2 to 4. m_grid stays null on this
// path.
void StudentChoicePanel::layOutLine()
{
    auto* line = new QHBoxLayout(this);
    line->addWidget(m_studentCaption);
    line->addWidget(m_lbAlumno, 3);
    line->addWidget(m_courseCaption);
    line->addWidget(m_cmbCursos, 2);
    line->addWidget(m_lessonsCaption);
    line->addWidget(m_cmbLecciones, 4);
}

// Needs the grid layout, and a panel without course, lessons or buttons, since the note uses the
// course's cells and the picture uses column 2. Adding them to the layout makes the panel their
// parent.
void StudentChoicePanel::addNote(QLabel* text, QLabel* picture)
{
    m_grid->addWidget(picture, 0, 2, 2, 1);
    m_grid->addWidget(text, 1, 0, 1, 2);
}

void StudentChoicePanel::showStudent(int alumno)
{
    m_lbAlumno->setText((m_blankBeforeStudent ? QStringLiteral(" ") : QString()) + QString::number(alumno)
                        + QStringLiteral(" - ") + Nom_Alumno(alumno));
}

// Needs a panel built with a course caption; otherwise there is no drop-down to fill.
void StudentChoicePanel::fillCourses()
{
    fillCourseList(m_cmbCursos);
}

// The caller must make sure oIdioma is set, as it is used here without a test.
void StudentChoicePanel::translate(const QString& title)
{
    setTitle(title);
    m_studentCaption->setText(oIdioma->Alumno());
    if (m_courseCaption)
        m_courseCaption->setText(oIdioma->Curso());
    // A list shows several lessons and gets the plural caption; the drop-down gets the singular.
    if (m_lessonsCaption)
        m_lessonsCaption->setText(m_lstLecciones ? oIdioma->Lecciones() : oIdioma->Leccion());
    // The three buttons are created together, so testing one is enough for all.
    if (m_cmdDatos) {
        m_cmdDatos->setText(oIdioma->Datos());
        m_cmdImprimir->setText(oIdioma->Imprimir());
        m_cmdSalir->setText(oIdioma->Salir());
    }
}
