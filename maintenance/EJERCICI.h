#pragma once

#include "widgets/MaintenanceScreen.h"

class CmbComboBD;
class QPlainTextEdit;

// Exercise maintenance: the teacher browses the exercises by course, lesson and number, adds
// exercises to any lesson, changes an exercise's comment, time, speed and model text (its letter
// index is rebuilt with it) and deletes exercises of his own courses. With `Leccion` set, it
// starts on that lesson's first exercise.
//
//   EJERCICI screen(parent);
//   screen.Curso = 5;
//   screen.Leccion = 3;               // 0: no preset
//   screen.Activar();                 // modal
class EJERCICI : public MaintenanceScreen
{
    Q_OBJECT

public:
    explicit EJERCICI(QWidget* parent = nullptr);

    int Curso = 0;
    int Leccion = 0;

    void Activar();
    void Traduccio() override;

    // The exercise as the screen shows it, saved or not, as the printout's one-row table:
    // CURSO, LECCION (names, upper-cased), EJERCICIO, COMENTARIO, TIEMPO, VELOCIDAD, TEXTO.
    Recordset printRecord() const;

    CmbComboBD* cmbCursos;
    CmbComboBD* cmbLecciones;
    QPlainTextEdit* txtMemo;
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
    bool keyAllowed(int number) override;
    void lockKeyForNewEntry() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startOnLesson();
    void courseSelected(int course);
    void showRow();
    void setMemoWritable(bool writable);
    void setEntryFieldsEnabled(bool enabled, int first);
    void fieldEntered();
    void deleteLetterIndex();
    void refuse(int refusal);

    Recordset m_cursos;
    Recordset m_lecciones;
};
