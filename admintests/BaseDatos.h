#pragma once

#include "admintests/DataEntryTest.h"

#include <QList>
#include <QSet>

class QPushButton;

// The database-record test: the student copies the seven fields of a BASEDATOS record, one per
// row; a record typed right is followed by another drawn among those not yet used in the run.
// Results go to ALUM_BD.
class BaseDatos : public DataEntryTest
{
    Q_OBJECT

public:
    explicit BaseDatos(QWidget* parent = nullptr, MonotonicClock* clock = nullptr);

    bool Preparar() override;

    // Codes loaded in the current run.
    const QSet<int>& Codis_Usats() const { return m_used; }

    QPushButton* cmdBaseDatos = nullptr;
    QPushButton* cmdGrafica = nullptr;

protected:
    bool prepareRun() override;
    void firstModel() override;
    bool Camp_Correcte() const override;
    void advance() override;
    QPoint modelCell() const override;
    QPoint entryCell() const override;
    QString capsLockMessage() const override;
    const TextObject* texts() const override;
    QList<QWidget*> idleOnlyButtons() const override;
    void released() override;

private:
    void Preparar_Grid(QTableWidget* grid);
    static void writeBold(QTableWidget* grid, const QString& text, int column, int row);
    // Draws and loads the next record; false when none is left (the run has stopped).
    bool Nou_Registre();
    void Omplir_Registre(int code);

    QList<int> m_codes;   // codes present in BASEDATOS, 0 left out
    QSet<int> m_used;
};
