#pragma once

#include <QObject>

class QComboBox;
class QListWidget;

// Fills a drop-down list with the courses of CURSOS in code order (upper-cased names, codes as
// item data) in place of what it held; nothing is chosen and nothing announced.
void fillCourseList(QComboBox* list);

// The choice of course and lesson of the follow-up screens: a drop-down list of the courses
// and the list of the chosen course's lessons (upper-cased names, codes as item data). Choosing
// a course lists its lessons and chooses the first; every choice of lesson is announced once.
class CourseLessonSelector : public QObject
{
    Q_OBJECT

public:
    CourseLessonSelector(QComboBox* cmbCursos, QListWidget* lstLecciones, QObject* parent = nullptr);

    // Fills the course list (fillCourseList).
    void fillCourses();
    // The opening choice, announced once. A course code of 0 takes the current user's course
    // and lesson; otherwise that course and, when `leccion` > 0, that lesson. A course or lesson
    // not in the lists takes the first entry.
    void start(int curso, int leccion);

    // Codes of the chosen course and lesson (0 when none is chosen).
    int curso() const;
    int leccion() const;

signals:
    // A lesson was chosen (lesson 0: the course has no lessons).
    void lessonChosen(int curso, int leccion);

private:
    void courseClicked();
    void lessonClicked();
    // Lists the chosen course's lessons without announcing anything.
    void fillLessons();

    QComboBox* m_cursos;
    QListWidget* m_lecciones;
};
