#pragma once

#include "statistics/FollowUpScreen.h"

class CourseLessonSelector;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

// Exercise follow-up: the current user's stored results of one lesson, exercise by exercise,
// with the lesson's totals recomputed from the stored keystrokes, errors and times; from it the
// error screens of the lesson, its evolution chart and the printout.
class SeguiEjer : public FollowUpScreen
{
    Q_OBJECT

public:
    explicit SeguiEjer(QWidget* parent = nullptr);

    // Takes the current user, fills the lists and the grid, then shows the screen modally.
    void Activar();
    // Activar without the showing.
    void Iniciar();
    void Traduccio();

    ListingDocument wordDocument() const override;
    WordHeader wordHeader() const override;

    QGroupBox* Frame1;
    QLabel* Label3;
    QLabel* lbAlumno;
    QLabel* Label8;
    QComboBox* cmbCursos;
    QLabel* Label1;
    QListWidget* lstLecciones;
    QGroupBox* Frame2;
    QTableWidget* grEjercicios;
    QPushButton* cmdDedos;
    QPushButton* cmdFilas;
    QPushButton* cmdLetras;
    QPushButton* cmdGrafica;
    QPushButton* cmdImprimir;
    QPushButton* cmdSalir;

protected:
    void fillReport(Report& report) override;

private:
    void fillGrid(int curso, int leccion);
    // Opens a screen of the lesson with these values, in this order.
    void openScreen(const QString& screen, const QList<QPair<QString, QVariant>>& values,
                    const QStringList& ticked = {});
    QString lessonText() const;

    int m_alumno = 0;
    CourseLessonSelector* m_selector;
};
