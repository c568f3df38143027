#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class TxtBoxDB;

// Stores a typed text of the current user under a comment: the editor's whole text as one row
// (type 1), or the control test's text line by line (type 2).
//
//   SalvarTexto dialog(this);
//   dialog.Tipus_Pantalla = 2;
//   dialog.Comentari = title;       // proposed; shown as its first 50 characters upper-cased
//   dialog.colLineas = lines;       // type 2; type 1 sets Texte instead
//   dialog.setWindowTitle(...);     // optional, replaces the translated caption
//   dialog.Activar();               // modal; returns when the dialog has closed
class SalvarTexto : public QDialog
{
    Q_OBJECT

public:
    explicit SalvarTexto(QWidget* parent = nullptr);

    // 1 text editor (EDITORTEXTE), 2 control test (PCONTROL).
    int Tipus_Pantalla = 1;
    // Type 1: the text to store (the editor's whole content as HTML).
    QString Texte;
    // The proposed comment.
    QString Comentari;
    // Type 2: the lines to store, first line first.
    QStringList colLineas;

    // Prefills the comment field and shows the dialog modally.
    void Activar();

    // True once the text has been stored (the caller need not look).
    bool Guardado() const { return m_guardado; }

    QLabel* Label1;
    TxtBoxDB* txtComentari;
    QPushButton* cmdSalvar;
    QPushButton* cmdCancelar;

private:
    void Traduccio();
    void cmdSalvar_Click();

    bool m_guardado = false;
};
