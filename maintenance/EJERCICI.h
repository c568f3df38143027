#pragma once

#include "reports/ReportSource.h"
#include "widgets/MaintenanceScreen.h"

#include <memory>

class CmbComboBD;
class QPlainTextEdit;

// Exercise maintenance: the teacher browses the exercises by course, lesson and number, adds
// exercises to any lesson, changes an exercise's comment, time, speed and model text (its letter
// index is rebuilt with it) and deletes exercises of his own courses. With `Leccion` set, it
// starts on that lesson's first exercise. Its print button sends the exercise shown, saved or
// not, to the output dialog.
//
//   EJERCICI screen(parent);
//   screen.Curso = 5;
//   screen.Leccion = 3;               // 0: no preset
//   screen.Activar();                 // modal
class EJERCICI : public MaintenanceScreen, public ReportSource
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

    // The output dialog's call-backs: the report "IMPRESIÓN DE EJERCICIOS" (Spanish in every
    // language), its preview, and the word-processor document.
    std::shared_ptr<Report> Construir_report() override;
    void Vista_Preliminar(ImpInforme& oImpInforme) override;
    void Report_To_Word(clsWord& oToWord, Recordset& rstTemp) override;
    QString reportCaption() const override;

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
    void print();

    Recordset m_cursos;
    Recordset m_lecciones;
    std::shared_ptr<Report> m_report;
};
