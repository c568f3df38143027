#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// Several students' transfer files on one volume (a class sharing a stick): the list shows each
// file's student by his name, as the file holds it (a file that cannot be read shows its file
// name). At the key-diskette login the student picks his own and types his password, since a
// shared stick is nobody's key; the File menu's import lets the teacher pick whom to import.
//
//   TransferFileChoice choice(root, files, TransferFileChoice::Login, parent);
//   if (choice.exec() == QDialog::Accepted) { importar.Archivo = choice.chosenFile(); ... choice.password() }
class TransferFileChoice : public QDialog
{
    Q_OBJECT

public:
    enum Purpose { Login, Import };

    TransferFileChoice(const QString& root, const QStringList& files, Purpose purpose, QWidget* parent = nullptr);

    // The chosen file's name in the volume's root; empty after Cancelar.
    QString chosenFile() const;
    // The password typed (Login only).
    QString password() const;

    QLabel* Label1;
    QListWidget* lstAlumnos;
    QLabel* Label2;      // Login only
    QLineEdit* txtClave; // Login only
    QPushButton* cmdAceptar;
    QPushButton* cmdCancelar;
};
