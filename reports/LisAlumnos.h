#pragma once

#include "reports/ListingScreen.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;

// The students of the centre grouped by class, filtered by class and current course.
class LisAlumnos : public ListingScreen
{
    Q_OBJECT

public:
    explicit LisAlumnos(QWidget* parent = nullptr);

    // Fills the two filters and the grid once, then shows the screen modally.
    void Activar();
    // Activar without the showing.
    void Iniciar();
    // Captions of the current language (nothing changes in Spanish).
    void Traduccio();
    // Fills the grid for the selected class and course.
    void Llistat_Alumnos();

    void cmbClases_Click();
    void cmbCursos_Click();

    ListingDocument wordDocument() const override;

    QGroupBox* Frame1;
    QLabel* Label1;
    QComboBox* cmbClases;
    QLabel* Label2;
    QComboBox* cmbCursos;
    QGroupBox* Frame2;
    QTableWidget* grAlumnos;
    QPushButton* cmdImprimir;
    QPushButton* cmdSalir;

protected:
    void fillReport(Report& report) override;

private:
    void addTotalRow(const QString& caption, const QString& translated, qlonglong count);
    // Makes column 1 of the row the current cell and sets it bold.
    void boldCaption(int row);
};

// The attendance listing: the two filters and an empty grid; nothing fills or prints it.
class LisControlAsistencia : public QDialog
{
    Q_OBJECT

public:
    explicit LisControlAsistencia(QWidget* parent = nullptr);

    void Activar();
    // Fills the two filters (Activar without the showing).
    void Iniciar();

    QGroupBox* Frame1;
    QLabel* Label1;
    QComboBox* cmbClases;
    QLabel* Label2;
    QComboBox* cmbCursos;
    QLabel* Label3;
    QLabel* Label4;
    QGroupBox* Frame2;
    QTableWidget* grAlumnos;
    QPushButton* cmdImprimir;
    QPushButton* cmdSalir;
};
