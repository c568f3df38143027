#pragma once

#include <QDialog>
#include <QStyle>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The Tools menu's screens that explain a job over the whole database and start it on Aceptar:
// the new school year (NuevoCurso) and the compaction (Optimizacion). A framed panel (Frame1)
// with a picture (Image1) and two explanations (Label1, Label2), then Aceptar and Cancelar.
//
// A new one gives its name, Spanish title, picture and explanations; builds its own controls
// after the constructor (under the explanations through explanations(), or below the panel),
// then calls finishLayout, connects cmdAceptar to its job and translates its own texts in
// translateTexts. Cancelar rejects.
class DatabaseJobScreen : public QDialog
{
    Q_OBJECT

public:
    // Shows the screen modally; returns when it has closed.
    void Activar();
    // Captions of the current language (Spanish stays for language 0).
    void Traduccio();

    QFrame* Frame1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* cmdAceptar = nullptr;
    QPushButton* cmdCancelar = nullptr;

protected:
    DatabaseJobScreen(const QString& name, const QString& title, QStyle::StandardPixmap picture,
                      const QString& explanation, const QString& note, QWidget* parent);

    // The column of the explanations, for controls that go under them.
    QVBoxLayout* explanations() const { return m_texts; }
    // Makes Aceptar and Cancelar and lays the screen out: the panel, `belowPanel` (when given),
    // the buttons.
    void finishLayout(QWidget* belowPanel);
    // The screen's title, explanations and own controls in the current language (not Spanish).
    virtual void translateTexts() = 0;

private:
    QVBoxLayout* m_texts = nullptr;
};
