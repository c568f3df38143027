#pragma once

#include "widgets/MaintenanceScreen.h"

// The register of classes: the teacher browses the classes in code order, adds, renames and
// deletes a class no student belongs to, and opens the class listing.
//
//   Clases screen(parent);
//   screen.Activar();                 // modal
class Clases : public MaintenanceScreen
{
    Q_OBJECT

public:
    explicit Clases(QWidget* parent = nullptr);

    void Activar();
    void Traduccio() override;

protected:
    void Mostrar() override;
    void Nuevo() override;
    void ValidarEditar(bool* proceed) override;
    void Editar() override;
    void Actualizar() override;
    void ValidarBorrar(bool* proceed) override;
    Criteria criteriaForKey(const QString& code) const override;

private:
    void openFields();
};
