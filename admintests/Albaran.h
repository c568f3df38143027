#pragma once

#include "admintests/DataEntryTest.h"

#include <QList>

// The delivery-note test: the model shows one line of a delivery note (an ARTICULOS row with
// random units and discounts and its amount); the student types six fields per line, the
// screen writes the amount and draws the next article. Results go to ALUM_ALB.
class Albaran : public DataEntryTest
{
    Q_OBJECT

public:
    explicit Albaran(QWidget* parent = nullptr, MonotonicClock* clock = nullptr);

    bool Preparar() override;

    int Linia_Actual() const { return m_line; }
    int Camp_Actual() const { return m_field; }

protected:
    bool prepareRun() override;
    void firstModel() override;
    bool Camp_Correcte() const override;
    void advance() override;
    QPoint modelCell() const override;
    QPoint entryCell() const override;
    QString capsLockMessage() const override;
    const TextObject* texts() const override;
    bool readRunOptions(double& penalty, QString& limit) override;

private:
    void Preparar_Model();
    void Preparar_Copia();
    void Nova_Linia();
    void Omplir_Article(int code);

    QList<int> m_codes;   // codes present in ARTICULOS
    int m_line = 1;
    int m_field = 0;
};

// The amount of a delivery-note line: price × units × (1 − d1/100) × (1 − d2/100), the two
// discount factors in single precision.
double importeLinia(double precio, float unidades, float dto1, float dto2);
