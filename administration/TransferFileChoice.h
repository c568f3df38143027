#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

// Several students' transfer files on one volume (a class sharing a stick): the student picks
// his own by his name, as each file holds it; a file that cannot be read shows its file name.
//
//   TransferFileChoice choice(root, files, parent);
//   if (choice.exec() == QDialog::Accepted) importar.Archivo = choice.chosenFile();
class TransferFileChoice : public QDialog
{
    Q_OBJECT

public:
    TransferFileChoice(const QString& root, const QStringList& files, QWidget* parent = nullptr);

    // The chosen file's name in the volume's root; empty after Cancelar.
    QString chosenFile() const;

    QLabel* Label1;
    QListWidget* lstAlumnos;
    QPushButton* cmdAceptar;
    QPushButton* cmdCancelar;
};
