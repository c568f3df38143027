#pragma once

#include "widgets/MaintenanceScreen.h"

#include <array>

class QPushButton;
class QRadioButton;

// Course maintenance: the teacher browses the courses, adds and renames them, sets the type
// of his own courses and deletes his own courses without lessons; opens the lessons of the
// shown course.
//
//   Cursos screen(parent);
//   screen.Activar();                 // modal
class Cursos : public MaintenanceScreen
{
    Q_OBJECT

public:
    explicit Cursos(QWidget* parent = nullptr);

    void Activar();
    void Traduccio() override;

    // Elements 1 to 3: course types 1 to 3 (element 0 unused). "None selected" is a state of
    // its own (a course of type 4), so they are not an exclusive group.
    std::array<QRadioButton*, 4> opgModulo{};
    QPushButton* cmdLecciones;

protected:
    void Mostrar() override;
    void Nuevo() override;
    void ValidarEditar(bool* proceed) override;
    void Editar() override;
    void ValidarActualizar(bool* proceed) override;
    void Actualizar() override;
    void ValidarBorrar(bool* proceed) override;
    void Cancelado() override;
    Criteria criteriaForKey(const QString& code) const override;

private:
    void setOptionsEnabled(bool enabled);
    void selectType(int type);
    int selectedType() const;
    int currentCourse() const;
    void openLessons();
};
