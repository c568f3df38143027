#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

// Asks on which removable volume the key diskette is. Callers show it modally (exec) and read
// the answer: `cUnitatDisc` (the chosen entry's text, empty after Cancelar) and the chosen
// volume's mount root. Loading preselects the first volume; with none mounted it asks to insert
// one (Yes looks again, No opens on the empty list).
class DiscoLlave : public QDialog
{
    Q_OBJECT

public:
    explicit DiscoLlave(QWidget* parent = nullptr);

    void Traduccio();
    // The mount root of the volume chosen in `Unitat` (empty when none).
    QString chosenRoot() const;

    QString cUnitatDisc;

    QGroupBox* Frame1;
    QLabel* Image1;
    QLabel* Label1;
    QComboBox* Unitat;
    QPushButton* cmdAceptar;
    QPushButton* cmdCancelar;

protected:
    void reject() override;

private:
    void readVolumes();
};
