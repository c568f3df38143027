#pragma once

#include "db/Recordset.h"

#include <QDialog>
#include <QMap>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The messages addressed to the current user: shows one when its entry is clicked or made
// current from the keyboard (the arrows, Return), and marks it read; deletes, and starts a reply.
//
//   ObtMensa screen(parent);
//   screen.Automatic = true;   // from the refresh after a login: only when something is unread
//   screen.Activar();
class ObtMensa : public QDialog
{
    Q_OBJECT

public:
    explicit ObtMensa(QWidget* parent = nullptr);

    bool Automatic = false;
    // Builds the list and shows the screen modally, or (Automatic, nothing unread) closes it
    // without showing it. Returns whether it was shown.
    bool Activar();
    void Afegir_Missatge(const QString& cMissatge, int nCodi, bool lLlegit);

    // What hides the main window's mail icons when the last message is deleted.
    void setHideMailIcons(std::function<void()> hide) { hideMailIcons_ = std::move(hide); }

    QTreeWidget* Mensajes;
    QLabel* lbEmisor;
    QLineEdit* txtEmisor;
    QLabel* Label2;
    QLineEdit* txtFecha;
    QPlainTextEdit* txtMensaje;
    QMap<int, QGroupBox*> Frame2;
    QLabel* Label1;
    QPushButton* cmdResponder;
    QPushButton* cmdBorrar;
    QPushButton* cmdSalir;
    QLabel* Picture1;

private:
    void Traduccio();
    void Mensajes_NodeClick(QTreeWidgetItem* item);
    void cmdBorrar_Click();
    void cmdResponder_Click();
    void setTicked(QTreeWidgetItem* item, bool ticked);

    Recordset rsMensajes_;
    std::function<void()> hideMailIcons_;
    bool userTicked_ = false;
};
