#pragma once

#include "admintests/DataEntryTest.h"

class QPushButton;

// The numeric-block test: four blocks of eight random numbers with their totals; the student
// copies the numbers down each block, exercise after exercise, as many exercises as asked.
// Results go to ALUM_PNUMER.
class PruebasNumericas : public DataEntryTest
{
    Q_OBJECT

public:
    explicit PruebasNumericas(QWidget* parent = nullptr, MonotonicClock* clock = nullptr);

    bool Preparar() override;

    int Exercicis_Fets() const { return m_done; }

    QLineEdit* txtejercicios = nullptr;
    QPushButton* cmdPruebas = nullptr;
    QPushButton* cmdGrafica = nullptr;

protected:
    bool prepareRun() override;
    void firstModel() override;
    bool Camp_Correcte() const override;
    void advance() override;
    QPoint modelCell() const override;
    QPoint entryCell() const override;
    const TextObject* texts() const override;
    QList<QWidget*> idleOnlyButtons() const override;
    void runStopped() override;
    Qt::Alignment entryAlignment() const override { return Qt::AlignRight | Qt::AlignVCenter; }

private:
    void Generar_Blocs();
    void Preparar_Copia(QTableWidget* grid, const QString& title);
    void Sumar_Bloc();
    int exercisesAsked() const;

    int m_done = 0;
};
