#pragma once

#include "widgets/MaintenanceScreen.h"

class CmbComboBD;
class QPushButton;

// Lesson maintenance: the teacher browses the lessons of every course, adds lessons to a
// course, renames them and deletes lessons of his own courses that have no exercises; opens the
// exercises of the shown lesson. With `Curso` set, it starts on that course's first lesson.
//
//   Leccion screen(parent);
//   screen.Curso = 7;                 // 0: no preset
//   screen.Activar();                 // modal
class Leccion : public MaintenanceScreen
{
    Q_OBJECT

public:
    explicit Leccion(QWidget* parent = nullptr);

    int Curso = 0;

    void Activar();
    void Traduccio() override;

    CmbComboBD* cmbCursos;
    QPushButton* cmdEjercicios;
    CmdSalir*& cmdSalir1 = cmdSalir;

protected:
    void Mostrar() override;
    void Nuevo() override;
    void ValidarEditar(bool* proceed) override;
    void Editar() override;
    void ValidarActualizar(bool* proceed) override;
    void Actualizar() override;
    void ValidarBorrar(bool* proceed) override;
    Criteria criteriaForKey(const QString& code) const override;
    bool keyAllowed(int code) override;
    void lockKeyForNewEntry() override;

private:
    void startOnCourse();
    void codeFieldEntered();
    void openExercises();
    void printLessons();
    bool refuseLargeNumber(int code);

    Recordset m_cursos;
};
