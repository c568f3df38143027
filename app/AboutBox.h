#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

// The about box: program name and version, the language in use, the product's web address
// (a link that opens the web page as the Help menu does) and the copying warning.
class AcercaDe : public QDialog
{
    Q_OBJECT

public:
    // Loads the box: fills it from the program-wide state and the PULSORIA table, then applies
    // the captions of the current language. `openWeb` runs the Help menu's web-page item.
    explicit AcercaDe(std::function<void()> openWeb = {}, QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Label1;
    QLabel* lbInternet;
    QLabel* Label2;
    QLabel* Label7;
    QLabel* Label6;
    QPushButton* cmdAceptar;

    void lbInternet_Click();

private:
    void Traduccio();
    std::function<void()> openWeb_;
};
