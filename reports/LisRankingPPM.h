#pragma once

#include "reports/ListingScreen.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

// The students ranked by the net or gross speed of the result at their current position.
class LisRankingPPM : public ListingScreen
{
    Q_OBJECT

public:
    explicit LisRankingPPM(QWidget* parent = nullptr);

    void Activar();
    // Activar without the showing.
    void Iniciar();
    // Reads the choices and fills the grid.
    void Llistat_Ranking();
    void opgOrdenado_Click(int index);

    ListingDocument wordDocument() const override;

    QGroupBox* Frame1;
    QComboBox* cmbClases;
    QComboBox* cmbCursos;
    QList<QRadioButton*> opgOrdenado;
    QCheckBox* chAgruparCursos;
    QLabel* Label5;
    QGroupBox* frListado;
    QTableWidget* grAlumnos;
    QPushButton* cmdImprimir;
    QPushButton* cmdSalir;

protected:
    void fillReport(Report& report) override;

private:
    enum class Order { Net, Gross };
    void Ranking_Alumnos(int clase, int curso, Order order);
    void Ranking_Cursos(int clase, int curso, Order order);
    // The students of the filters with their result, in ranking order.
    Recordset rankedStudents(int clase, int curso, Order order);
    void addStudentRow(Recordset& row, const QString& indent);
};
