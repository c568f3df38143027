#pragma once

#include <QFrame>

class QLabel;

// The splash window: product title, the centre's name and address, the copying warning.
// Start-up loads it, fills lbAcademia and shows it; the main window's load unloads it.
class titulo : public QFrame
{
    Q_OBJECT

public:
    // Loads the splash: applies the client/server mark (oCliente) and the captions of the
    // current language (oIdioma). It becomes the program's one splash (instance()).
    explicit titulo(QWidget* parent = nullptr);
    ~titulo() override;

    // The loaded splash, or nullptr.
    static titulo* instance();
    // Closes and deletes the loaded splash; nothing happens when there is none.
    static void Unload();

    // The copying warning in Spanish (the about box shows the same one).
    static QString AdvertenciaEspanol();

    QLabel* Picture1;
    QLabel* Label1;
    QLabel* Label7;
    QLabel* Label2;
    QLabel* Label8;
    QLabel* lbAcademia;
    QLabel* Label9;

private:
    void Traduccio();
};
