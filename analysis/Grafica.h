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

    // Where every chart print-out goes: the system's default printer, or, without one, a PDF
    // file the user names (reports/PdfPrinter.h). Tests install a factory that prints to a PDF
    // file; an empty function restores the system's printer.
    using PrinterFactory = std::function<std::unique_ptr<QPrinter>()>;
    static void setPrinterFactory(PrinterFactory factory);
    // A printer from the installed factory, else the system's printer or a PDF named after
    // `documentName`; nullptr when the user cancels the PDF's save dialog.
    static std::unique_ptr<QPrinter> createPrinter(const QString& documentName = QString());
    // The message of a chart print-out that fails.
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
