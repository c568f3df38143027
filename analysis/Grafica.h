#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class ChartWidget;
class QPrinter;
class QPushButton;

// The chart window: one chart enlarged, on behalf of whichever screen opens it. The opener
// creates a fresh window, sets the caption, fills `Chart` and calls Mostrar(); the window only
// prints the chart and closes.
class Grafica : public QDialog
{
    Q_OBJECT

public:
    explicit Grafica(QWidget* parent = nullptr);
    ~Grafica() override;

    // Shows the window modally through the installed ModalPresenter.
    void Mostrar();

    // Where cmdImprimir prints: a printer set up for the default printer, or nullptr when
    // there is none. Tests install one that prints to a PDF file; an empty function restores
    // the default printer.
    using PrinterFactory = std::function<std::unique_ptr<QPrinter>()>;
    static void setPrinterFactory(PrinterFactory factory);
    // A printer from the installed factory (or the default printer); nullptr when none.
    static std::unique_ptr<QPrinter> createPrinter();
    // The messages of a chart printout that finds no printer or fails.
    static QString noPrinterMessage();
    static QString printFailedMessage();

    ChartWidget* Chart = nullptr;
    QPushButton* cmdImprimir = nullptr;
    QPushButton* cmdSalir = nullptr;

public slots:
    void cmdImprimir_Click();
    void cmdSalir_Click();

private:
    void Traduccio();
};
