#pragma once

#include "analysis/LessonValuation.h"
#include "db/Recordset.h"
#include "reports/ReportSource.h"

#include <QDialog>

#include <memory>

class ImpInforme;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;

// The valuation of one lesson for one student: his exercises of the lesson, the errors per
// finger, per character and per keyboard row, and the lesson totals. Reads EJER_ALUM,
// EJERCICIOS, EJER_LETRAS, ALUMNOS, CURSOS and LECCIONES; writes nothing.
//
// Opening: setCurso, setLeccion (after setCurso), setAlumno (a code below 1 for course or
// lesson is a free choice), then Activar(), which returns once the screen is closed.
class Valoracion : public QDialog, public ReportSource
{
    Q_OBJECT

public:
    explicit Valoracion(QWidget* parent = nullptr);
    ~Valoracion() override;

    void setCurso(int code);
    void setLeccion(int code);
    void setAlumno(int code);
    int Curso() const { return m_curso; }
    int Leccion() const { return m_leccion; }
    int Alumno() const { return m_alumno; }

    // Loads the valuation and shows the screen modally (through the ModalPresenter).
    void Activar();
    void Traduccio();

    // True while the opener has fixed the course; the course list's handler then does nothing.
    bool lCursFixat = false;

    // The last load, with the numbers behind the cells (the print-out reads it).
    const LessonValuation& valuation() const { return m_valuation; }

    // The output dialog's call-backs.
    std::shared_ptr<Report> Construir_report() override;
    void Vista_Preliminar(ImpInforme& oImpInforme) override;
    void Report_To_Word(clsWord& oToWord, Recordset& rstTemp) override;
    QString reportCaption() const override { return windowTitle(); }
    // The grids as the screen shows them: exercises, fingers, rows, letters, totals.
    QList<const QTableWidget*> spreadsheetGrids() const override;

    // The exercises of the print-out: grid rows 1 to 12 up to the first blank name.
    Recordset printRecordset() const;

    QLabel* lbAlumno = nullptr;
    QComboBox* cmbCursos = nullptr;
    QComboBox* cmbLecciones = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QGroupBox* Frame6 = nullptr;
    QTableWidget* grEjercicios = nullptr;
    QTableWidget* grIZQUIERDA = nullptr;
    QTableWidget* grDERECHA = nullptr;
    QTableWidget* grLetras = nullptr;
    QTableWidget* grFilas = nullptr;
    QTableWidget* grResumen = nullptr;
    QPushButton* cmdGraficas = nullptr;
    QPushButton* cmdDedos = nullptr;
    QPushButton* cmdLetras = nullptr;
    QPushButton* cmdFilas = nullptr;
    QPushButton* cmdImprimir = nullptr;
    QPushButton* cmdSalir = nullptr;
    QLabel* Image1 = nullptr;

public slots:
    void cmbCursos_Click();
    void cmbLecciones_Click();
    void cmdImprimir_Click();
    void cmdSalir_Click();
    void cmdDedos_Click();

private:
    void buildControls();
    // A chart screen of the progress tracking, for this screen's student, course and lesson.
    void openChart(const QString& screen);
    void selectCourse(int index);
    void selectLesson(int index);
    void Omplir_Valoracio();
    void Amplades_Columnes();
    // Every column wide enough for its texts (after a fill, the widths, a translation).
    void fitGrids();

    int m_curso = 0;
    int m_leccion = 0;
    int m_alumno = 0;
    LessonValuation m_valuation;
    std::shared_ptr<Report> m_report;
};
