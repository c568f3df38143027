#pragma once

#include <QDialog>

class QFileDialog;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

// The backup screen: a compressed backup of the database into a file the teacher chooses
// (today's automatic backup by default). Spanish in every language; it says nothing itself:
// the backup routine reports a failure, and the screen then stays open.
//
//   CopiaSeg screen(parent);
//   screen.Activar();                 // modal
class CopiaSeg : public QDialog
{
    Q_OBJECT

public:
    explicit CopiaSeg(QWidget* parent = nullptr);

    void Activar();

    QLineEdit* txtCopia;
    QLineEdit* txtFichero;
    QToolButton* cmdFile;
    QProgressBar* oGauge;
    QPushButton* cmdAceptar;
    QPushButton* cmdCancelar;
    QFileDialog* Dialeg;

private:
    void chooseFile();
    void makeBackup();
};
