#pragma once

#include "core/ExerciseLauncher.h"
#include "db/Recordset.h"

#include <QDialog>
#include <QString>

#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The lesson chooser: the current user picks a lesson and an exercise of a built-in course,
// or a lesson of an added course, in a tree, and OK opens the exercise screen of the course's
// type on it. The caller sets Curso, then runs Activar; when Activar returns the chooser has
// been closed (the caller deletes it).
class Lecciones : public QDialog
{
    Q_OBJECT

public:
    explicit Lecciones(QWidget* parent = nullptr);
    ~Lecciones() override;

    // 1 to 4: the lessons of that built-in course; 100: the added courses of type 1 or 2;
    // 200: the added courses of type 3. Any other value changes nothing.
    int Curso() const { return curso_; }
    void setCurso(int curso);

    // Fills the tree, pre-selects the exercise after the student's position, shows the
    // chooser modally and, when OK was pressed, opens the chosen exercise screen once the
    // chooser is hidden; returns when that screen has closed.
    void Activar();

    // Controls
    QTreeWidget* Arbre = nullptr;
    QPushButton* cmdAceptar = nullptr;
    QPushButton* cmdCancelar = nullptr;
    QLabel* lbTitulo = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QFrame* Frame1 = nullptr;
    QFrame* Frame2 = nullptr;
    QLabel* imgCurso1 = nullptr;
    QLabel* imgCurso2 = nullptr;
    QLabel* imgCurso3 = nullptr;
    QLabel* imgDictados = nullptr;
    QLabel* imgAdi = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Traduccio();
    void Arbre_Expand(QTreeWidgetItem* node);
    void Arbre_NodeClick(QTreeWidgetItem* node);
    void Arbre_KeyUp();
    // True when the key press was taken by the tree's own handling (every typed key is).
    bool Arbre_KeyPress(int key);
    void cmdAceptar_Click();
    void cmdCancelar_Click();

    void nodeRoutine(QTreeWidgetItem* node);
    void openAdditionalCourse(QTreeWidgetItem* node);
    void openCourseLesson(QTreeWidgetItem* node);
    void addTopNode(const QString& text, const QString& tag, int image, int selectedImage);
    void readStudentPosition();
    std::optional<ExerciseRequest> courseChoice();
    std::optional<ExerciseRequest> additionalChoice();

    int curso_ = 0;
    bool interaction_ = false;
    Recordset lessons_;
    QString chosenLesson_;
    QString chosenExercise_;
    QString courseText_;
    bool additional_ = false;
    QString typeFilter_;
    int studentCourse_ = 0;
    int studentLesson_ = 0;
    int studentNextExercise_ = 0;
    // What OK chose; opened by Activar once the chooser is hidden.
    std::optional<ExerciseRequest> choice_;
};
