/*
 * Keeps a course combo box and a lesson list in step and emits lessonChosen with the codes of
 * both, 0 standing for none. Each entry carries its database code as item data, which curso and
 * leccion read back. Both widgets also signal when code changes them, so filling and selecting
 * here is done with signals blocked. fillCourses must run before start, which chooses among the
 * courses already listed.
 */
#include "statistics/CourseLessonSelector.h"

#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "db/Recordset.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>

CourseLessonSelector::CourseLessonSelector(QComboBox* cmbCursos, QListWidget* lstLecciones, QObject* parent)
    : QObject(parent), m_cursos(cmbCursos), m_lecciones(lstLecciones)
{
    connect(m_cursos, &QComboBox::currentIndexChanged, this, &CourseLessonSelector::courseClicked);
    connect(m_lecciones, &QListWidget::currentRowChanged, this, &CourseLessonSelector::lessonClicked);
}

void fillCourseList(QComboBox* list)
{
    const QSignalBlocker blocker(list);
    list->clear();
    Recordset courses = oCliente->ObrirRecordset(QStringLiteral("SELECT Curso, Nombre FROM CURSOS ORDER BY Curso"));
    while (!courses.Eof()) {
        list->addItem(courses.Fields(QStringLiteral("Nombre")).toString().toUpper(),
                      courses.Fields(QStringLiteral("Curso")).toInt());
        courses.MoveNext();
    }
    // Adding to an empty combo box selects its first item, so the selection is cleared again here.
    list->setCurrentIndex(-1);
}

void CourseLessonSelector::fillCourses()
{
    fillCourseList(m_cursos);
}

void CourseLessonSelector::fillLessons()
{
    const QSignalBlocker blocker(m_lecciones);
    m_lecciones->clear();
    if (m_cursos->currentIndex() < 0)
        return;
    Recordset lessons = oCliente->ObrirRecordset(
        QStringLiteral("SELECT codigo, Nombre FROM LECCIONES WHERE Curso=? ORDER BY codigo"), {curso()});
    while (!lessons.Eof()) {
        auto* item = new QListWidgetItem(lessons.Fields(QStringLiteral("Nombre")).toString().toUpper());
        item->setData(Qt::UserRole, lessons.Fields(QStringLiteral("codigo")).toInt());
        m_lecciones->addItem(item);
        lessons.MoveNext();
    }
}

// With curso 0 the Alumno lookups choose both course and lesson and leccion is ignored; with a
// course given, leccion 0 means its first lesson. A code not found in its list falls back to the
// first entry.
void CourseLessonSelector::start(int curso, int leccion)
{
    int course = curso == 0 ? Index_Curso_Alumno(m_cursos) : Index_ItemData(curso, m_cursos);
    if (course < 0 && m_cursos->count() > 0)
        course = 0;
    {
        const QSignalBlocker blocker(m_cursos);
        m_cursos->setCurrentIndex(course);
    }
    fillLessons();
    int lesson = 0;
    if (curso == 0)
        lesson = Index_Leccion_Alumno(m_lecciones);
    else if (leccion > 0)
        lesson = Index_ItemData(leccion, m_lecciones);
    if (lesson < 0 || lesson >= m_lecciones->count())
        lesson = 0;
    {
        const QSignalBlocker blocker(m_lecciones);
        m_lecciones->setCurrentRow(m_lecciones->count() > 0 ? lesson : -1);
    }
    // Sent once, with the codes really selected rather than the arguments, which may have fallen
    // back.
    emit lessonChosen(this->curso(), this->leccion());
}

int CourseLessonSelector::curso() const
{
    return m_cursos->currentIndex() < 0 ? 0 : m_cursos->currentData().toInt();
}

int CourseLessonSelector::leccion() const
{
    const QListWidgetItem* item = m_lecciones->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void CourseLessonSelector::courseClicked()
{
    fillLessons();
    {
        // Blocked so that lessonClicked does not emit the same choice a second time.
        const QSignalBlocker blocker(m_lecciones);
        m_lecciones->setCurrentRow(m_lecciones->count() > 0 ? 0 : -1);
    }
    emit lessonChosen(curso(), leccion());
}

void CourseLessonSelector::lessonClicked()
{
    emit lessonChosen(curso(), leccion());
}
