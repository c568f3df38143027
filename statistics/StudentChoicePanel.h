#pragma once

#include <QGroupBox>
#include <QStringList>

class CourseLessonSelector;
class QComboBox;
class QGridLayout;
class QLabel;
class QListWidget;
class QPushButton;

// The top frame of the follow-up screens and their charts: the student shown ("Alumno:" and
// the value label `lbAlumno`), and as the screen asks the choice of course (`cmbCursos`), of
// lesson (the list `lstLecciones` or the drop-down `cmbLecciones`) and the buttons to the
// twin screen, the printout and the exit (`cmdDatos`, `cmdImprimir`, `cmdSalir`), in the
// follow-up screens' look. It fills the student and the course list and translates its own
// captions; what a choice does is the screen's.
class StudentChoicePanel : public QGroupBox
{
    Q_OBJECT

public:
    enum class Lessons
    {
        None,
        // A list to the right of the student and the course, three rows high; its choice is
        // the selector's.
        List,
        // A drop-down on the one line of the student and the course.
        DropDown,
    };
    enum class Buttons
    {
        None,
        // Each in a column of its own to the right of the student and the course.
        Row,
        // One above the other to the right of the lesson list.
        Column,
    };

    // What the frame holds; the names are the objectNames of the captions, which differ
    // from screen to screen.
    struct Parts
    {
        QString frameName = QStringLiteral("Frame1");
        // The frame's title until a language gives its own.
        QString caption;
        // "Alumno:".
        QString studentCaption;
        // The student shown as " 1 - Ana" rather than "1 - Ana".
        bool blankBeforeStudent = false;
        // "Curso:"; empty: no choice of course.
        QString courseCaption;
        Lessons lessons = Lessons::None;
        // "Lecciones:" beside a list, "Lección:" before a drop-down; empty: none.
        QString lessonsCaption;
        Buttons buttons = Buttons::None;
        // The buttons' tips: Datos, Imprimir, Salir.
        QStringList buttonTips;
    };

    StudentChoicePanel(const Parts& parts, QWidget* parent);

    QLabel* studentCaption() const { return m_studentCaption; }
    QLabel* lbAlumno() const { return m_lbAlumno; }
    // Null for a choice the screen's `Parts` do not ask for.
    QLabel* courseCaption() const { return m_courseCaption; }
    QComboBox* cmbCursos() const { return m_cmbCursos; }
    QLabel* lessonsCaption() const { return m_lessonsCaption; }
    QListWidget* lstLecciones() const { return m_lstLecciones; }
    QComboBox* cmbLecciones() const { return m_cmbLecciones; }
    QPushButton* cmdDatos() const { return m_cmdDatos; }
    QPushButton* cmdImprimir() const { return m_cmdImprimir; }
    QPushButton* cmdSalir() const { return m_cmdSalir; }
    // The choice of course and lesson list (with Lessons::List only).
    CourseLessonSelector* selector() const { return m_selector; }

    // A text under the student, where a course choice would stand, and a picture beside both.
    void addNote(QLabel* text, QLabel* picture);

    // "code - name" of the student in lbAlumno.
    void showStudent(int alumno);
    // The course list from CURSOS in code order, upper-cased names with the codes as item
    // data; nothing is chosen and nothing announced.
    void fillCourses();
    // The captions of the current language: the frame's title as given, the side labels and
    // the buttons from the common texts.
    void translate(const QString& title);

private:
    void layOutGrid(const Parts& parts);
    void layOutLine();

    bool m_blankBeforeStudent = false;
    QLabel* m_studentCaption = nullptr;
    QLabel* m_lbAlumno = nullptr;
    QLabel* m_courseCaption = nullptr;
    QComboBox* m_cmbCursos = nullptr;
    QLabel* m_lessonsCaption = nullptr;
    QListWidget* m_lstLecciones = nullptr;
    QComboBox* m_cmbLecciones = nullptr;
    QPushButton* m_cmdDatos = nullptr;
    QPushButton* m_cmdImprimir = nullptr;
    QPushButton* m_cmdSalir = nullptr;
    CourseLessonSelector* m_selector = nullptr;
    QGridLayout* m_grid = nullptr;
};
