#pragma once

#include <QDialog>

class ChartWidget;
class CourseLessonSelector;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

// The base of the two-chart screens of one student's lesson: the choice of course and lesson
// above (`Frame1`), two charts one above the other with the data-table box under them
// (`Frame2`), and the buttons that open the lesson's data, print both charts on one page and
// close. The screen reads the database only; each choice of lesson redraws both charts.
class TwoChartLessonScreen : public QDialog
{
    Q_OBJECT

public:
    QGroupBox* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lbAlumno = nullptr;
    QLabel* Label8 = nullptr;
    QComboBox* cmbCursos = nullptr;
    QListWidget* lstLecciones = nullptr;
    QPushButton* cmdDatos = nullptr;
    QPushButton* cmdImprimir = nullptr;
    QPushButton* cmdSalir = nullptr;
    QGroupBox* Frame2 = nullptr;
    QCheckBox* chPresentar = nullptr;

    // The chosen course and lesson (0 when none).
    int cursoSeleccionado() const;
    int leccionSeleccionada() const;

public slots:
    void cmdImprimir_Click();
    void cmdSalir_Click();

protected:
    struct Captions
    {
        QString caption;
        QString frame;
        QString datosTip;
        QString imprimirTip;
        QString salirTip;
    };
    // Builds the controls; the charts get the given objectNames (upper, then lower).
    TwoChartLessonScreen(QWidget* parent, const QString& objectName, const Captions& captions,
                      const QString& upperName, const QString& lowerName);

    ChartWidget* upperChart() const { return m_upper; }
    ChartWidget* lowerChart() const { return m_lower; }
    CourseLessonSelector* selector() const { return m_selector; }

    // "code - name" of the student, without a leading blank.
    void showStudent(int alumno);
    // The chosen lesson's text as the list shows it.
    QString leccionTexto() const;

    // Draws both charts for the chosen lesson.
    virtual void drawCharts(int curso, int leccion) = 0;
    // Shows or hides both data tables, then names the series.
    virtual void chPresentar_Click();

private:
    ChartWidget* m_upper = nullptr;
    ChartWidget* m_lower = nullptr;
    CourseLessonSelector* m_selector = nullptr;
};
