#pragma once

#include <QDialog>
#include <QMap>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// Composes one message and writes it to every chosen recipient. Loaded and shown modally
// (exec); after a successful send it closes itself.
class EnvMensa : public QDialog
{
    Q_OBJECT

public:
    explicit EnvMensa(QWidget* parent = nullptr);

    // The recipient's code of a list entry (-1: the teacher).
    static int code(const QListWidget* list, int row);

    QListWidget* lstDisponibles;
    QListWidget* lstEnviar;
    QPlainTextEdit* txtMensaje;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QMap<int, QPushButton*> cmdBotons;
    QPushButton* cmdEnviar;
    QPushButton* cmdNuevo;
    QPushButton* cmdSalir;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Traduccio();
    void fill();
    void cmdBotons_Click(int index);
    void moveSelected(QListWidget* from, QListWidget* to);
    void cmdEnviar_Click();
};
