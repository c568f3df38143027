#pragma once

#include "core/Collections.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

// The second screen of the targeted practice (objectName "optimizares2"): what it adds to the
// selection screen `optimizares` is the list of exercises that selection picked, grouped by
// course type under their lessons, best first, and their start: "Realiz&ar ejercicio" starts the
// selected one and the list stays open behind it.
class TargetedPracticeExerciseList : public QDialog
{
    Q_OBJECT

public:
    explicit TargetedPracticeExerciseList(QWidget* parent = nullptr);
    ~TargetedPracticeExerciseList() override;

    int Num_Exercicis = 0;
    void Copiar_Exercicis(const NumberTable& ranked);
    // Builds the tree and shows the screen modally; a database failure while building is
    // reported and the screen is not shown.
    void Activar();
    // Builds the tree; false (after the report) when the database failed.
    bool Preparar();

    QLabel* Label1 = nullptr;
    QTreeWidget* oTree = nullptr;
    QPushButton* cmdEjercicio = nullptr;
    QPushButton* cmdSalir = nullptr;

public slots:
    void cmdEjercicio_Click();

private:
    void buildTree();

    NumberTable m_ranked;
};
