/*
 * Builds a fixed-size dialog around one ChartWidget and prints that chart on a landscape page. The
 * constructor creates the chart and both buttons, connects the clicks and applies the language.
 * Printing asks createPrinter for a device, which comes from a factory shared by the whole program
 * when one is installed, and paints the same chart object onto it, so the page shows what the
 * opener put in the window.
 */
#include "analysis/Grafica.h"

#include "analysis/ChartWidget.h"
#include "analysis/ModalPresenter.h"
#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "localisation/OwnMessages.h"

#include "reports/PdfPrinter.h"
#include "widgets/NamedControls.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The function-local static is built on first use, so the factory can be set or read at any point
// of start-up; the reference lets setPrinterFactory replace it in place.
Grafica::PrinterFactory& printerFactory()
{
    static Grafica::PrinterFactory factory;
    return factory;
}

} // namespace

Grafica::Grafica(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Grafica"));
    setWindowTitle(QStringLiteral("Gráfica de errores en los dedos"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // Closing only hides the window: whoever created it still owns it and may keep it on the
    // stack.
    setAttribute(Qt::WA_DeleteOnClose, false);

    Chart = new ChartWidget(this);
    Chart->setObjectName(QStringLiteral("Chart"));
    cmdImprimir = namedButton(QStringLiteral("cmdImprimir"), QStringLiteral("&Imprimir"), this);
    cmdSalir = namedButton(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdImprimir);
    buttons->addWidget(cmdSalir);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Chart, 1);
    layout->addLayout(buttons);
    resize(760, 520);
    setFixedSize(size());

    connect(cmdImprimir, &QPushButton::clicked, this, &Grafica::cmdImprimir_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &Grafica::cmdSalir_Click);
    Traduccio();
}

Grafica::~Grafica() = default;

void Grafica::Mostrar()
{
    showModal(*this);
}

void Grafica::setPrinterFactory(PrinterFactory factory)
{
    printerFactory() = std::move(factory);
}

std::unique_ptr<QPrinter> Grafica::createPrinter(const QString& documentName)
{
    if (printerFactory())
        return printerFactory()();
    return printerOrPdf(QApplication::activeWindow(), documentName);
}

QString Grafica::printFailedMessage()
{
    return MsgText(Msg::ChartNotPrinted);
}

void Grafica::Traduccio()
{
    // Without a language object, or with an index of 0 or less, the button texts given in the
    // constructor stay.
    if (!oIdioma || oIdioma->Idioma() <= 0)
        return;
    cmdImprimir->setText(oIdioma->Imprimir());
    cmdSalir->setText(oIdioma->Salir());
}

void Grafica::cmdImprimir_Click()
{
    // No printer and no PDF named: the user cancelled.
    std::unique_ptr<QPrinter> printer = createPrinter(windowTitle());
    if (!printer)
        return;
    // Set before painting begins, so that the paint rectangle read below is already that of the
    // landscape page.
    printer->setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(printer.get())) {
        MsgBox(printFailedMessage(), vbExclamation, windowTitle());
        return;
    }
    // The chart fills the printable area of the page.
    const QSize page = printer->pageLayout().paintRectPixels(printer->resolution()).size();
    Chart->paint(&painter, QRectF(QPointF(0, 0), QSizeF(page)));
    painter.end();
}

void Grafica::cmdSalir_Click()
{
    reject();
}
