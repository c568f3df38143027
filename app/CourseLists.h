#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>

#include <array>

class QLabel;
class QTextEdit;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// Course, lesson and exercise of one item of the done-texts list.
struct DoneExercise
{
    int curso = 0;
    int leccion = 0;
    int ejercicio = 0;
};

// The current student's work in the main window: the course list lstCursos (every course with
// the share done, the lessons with results under it), the done-texts list lstTextos (the
// exercises done in the selected lesson with their latest results and a passed/failed icon),
// the model text of the selected done exercise in txtUltimoTexto, the list headings Label1
// 0 and 1 and the status labels Estado 0 to 2.
//
// The widgets are created as children of the host (the main window's central widget) and the
// host places them in its own layout. Double-clicking a lesson starts its next exercise
// through the course launcher; right-clicking a done exercise offers to repeat it.
class CourseLists : public QObject
{
    Q_OBJECT

public:
    explicit CourseLists(QWidget* host);
    ~CourseLists() override;

    // The lists the main window shows (the last one created); nullptr when there is none.
    static CourseLists* instance();

    // Refills the course list and the status labels for the current student, opens his
    // current course and shows the done texts of his current lesson.
    void Omplir_Cursos_Fets();
    // Icon and colour of a done-texts item: passed (icon 1, black) when the coefficient is at
    // most the student's maximum for the course, or the maximum is 0; else failed (2, red).
    void Icono_Exercici(QTreeWidgetItem* item, int curso, float coef);
    // Empties both lists, the model text and aExercicis (the teacher's view).
    void clear();

    // The lists after an exercise screen has closed (Refrescar_Cursos): refilled now or, while
    // the server does not answer, once it answers again, looked at every few seconds (never
    // while a window is modal or a transaction open; a server that stayed silent is tried again
    // only now and then, since every try waits for it). Any other failure is shown. Never throws.
    void refreshAfterExercise();

    // One entry per item of lstTextos, in the same order (entry 0 is the first item).
    const QList<DoneExercise>& aExercicis() const { return aExercicis_; }

    QTreeWidget* lstCursos = nullptr;
    QTreeWidget* lstTextos = nullptr;
    QTextEdit* txtUltimoTexto = nullptr;
    std::array<QLabel*, 2> Label1{};
    std::array<QLabel*, 3> Estado{};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lstCursos_DblClick();
    void lstCursos_Expand(QTreeWidgetItem* node);
    void lstCursos_NodeClick(QTreeWidgetItem* node);
    void lstTextos_Click();
    void lstTextos_MouseUp(Qt::MouseButton button);

    void openNode(QTreeWidgetItem* node);
    void loadLessons(QTreeWidgetItem* courseNode);
    void fillDoneTexts(QTreeWidgetItem* lessonNode);
    void showModelText();
    void repeatExercise();

    void retryRefresh();

    QList<DoneExercise> aExercicis_;
    QTimer* refreshLater_ = nullptr; // runs while a refresh waits for the data to answer
    unsigned returnsAtFailure_ = 0;   // Cliente::ServerComebacks when the refresh failed
    QElapsedTimer failedAt_;
};

// Refills the main window's lists after an exercise screen has closed; only while a student
// is the current user (the teacher's lists stay empty).
void Refrescar_Cursos();
