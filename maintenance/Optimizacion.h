#pragma once

#include "maintenance/DatabaseJobScreen.h"

// Compaction of the database on request: Aceptar compacts at once and closes.
class Optimizacion : public DatabaseJobScreen
{
    Q_OBJECT

public:
    explicit Optimizacion(QWidget* parent = nullptr);

protected:
    void translateTexts() override;

private:
    void cmdAceptar_Click();
};
