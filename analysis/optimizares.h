#pragma once

#include <QDialog>

#include <map>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

// Targeted practice: the current user's weak characters, the worst of them ticked, and choices
// of hands, fingers, keyboard rows and course types; "Seleccion&ar ejercicios" ranks the
// exercises that hold the chosen characters most often and lists them in the second screen,
// TargetedPracticeExerciseList (objectName "optimizares2").
// Spanish in every language.
class optimizares : public QDialog
{
    Q_OBJECT

public:
    explicit optimizares(QWidget* parent = nullptr);
    ~optimizares() override;

    // Fills the screen for the current user and shows it modally.
    void Activar();
    // Everything Activar does before showing the screen.
    void Preparar();

    QLabel* lbOptimizacion = nullptr;
    QLabel* lbAlumno = nullptr;
    QTreeWidget* lstLletres = nullptr;
    QCheckBox* chSel = nullptr;
    std::map<int, QCheckBox*> chmanos;   // 1 left, 2 right
    std::map<int, QCheckBox*> chdedos;   // 1 little finger … 4 index
    std::map<int, QCheckBox*> chFilas;   // 1 number row … 4 bottom row
    std::map<int, QCheckBox*> chCursos;  // 0 learning, 1 alphanumeric, 2 speed, 3 dictations
    QLineEdit* txtejercicios = nullptr;
    QProgressBar* oGauge = nullptr;
    QPushButton* cmdAceptar = nullptr;
    QPushButton* cmdCancelar = nullptr;

public slots:
    void cmdAceptar_Click();
    void cmdCancelar_Click();

private:
    void buildControls();
    void chdedos_Click();
    void chFilas_Click();
    void chSel_Click();
};
