/*
 * Finds the printer for a print-out and falls back to a PDF file when the system has none.
 * printerOrPdf asks systemPrinter first, and only on null opens the save dialog and builds a PDF
 * printer on the chosen name. A lookup set through setSystemPrinterLookup is shared by the whole
 * program and replaces the system's until an empty one is set.
 */
#include "reports/PdfPrinter.h"

#include "reports/OutputFiles.h"
#include "localisation/OwnMessages.h"

#include <QDir>
#include <QFileDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

namespace {

// Returned by reference, so the same static is read by systemPrinter and replaced by the setter.
std::function<std::unique_ptr<QPrinter>()>& lookupOverride()
{
    static std::function<std::unique_ptr<QPrinter>()> lookup;
    return lookup;
}

// A document's caption as a file name: the characters no folder accepts left out.
QString fileNameOf(const QString& documentName)
{
    QString name = documentName.trimmed();
    // "Notas 1/2: A" becomes "Notas 12 A"; a caption made only of such characters becomes
    // "documento".
    name.remove(QRegularExpression(QStringLiteral(R"([\\/:*?"<>|])")));
    return name.isEmpty() ? QStringLiteral("documento") : name;
}

} // namespace

std::unique_ptr<QPrinter> systemPrinter()
{
    // A lookup may itself return null, which acts as a computer without printers and leads to the
    // PDF dialog.
    if (lookupOverride())
        return lookupOverride()();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

void setSystemPrinterLookup(std::function<std::unique_ptr<QPrinter>()> lookup)
{
    lookupOverride() = std::move(lookup);
}

std::unique_ptr<QPrinter> pdfPrinter(const QString& fileName)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    // The name must not be empty, as Qt takes an empty one to mean no printing to a file.
    printer->setOutputFileName(fileName);
    return printer;
}

QString askPdfFileName(QWidget* parent, const QString& documentName)
{
    const QString folder = defaultOutputFolder();
    QDir().mkpath(folder);
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("PdfDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowTitle(MsgText(Msg::PdfInsteadOfPrinter));
    dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setDirectory(folder);
    dialog.selectFile(fileNameOf(documentName) + QStringLiteral(".pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    QString name = dialog.selectedFiles().constFirst().trimmed();
    if (name.isEmpty())
        return QString();
    // Qt adds the default suffix only to a name without a dot, so "acta.v2" arrives unchanged and
    // becomes "acta.v2.pdf" here.
    if (!name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        name += QStringLiteral(".pdf");
    return name;
}

std::unique_ptr<QPrinter> printerOrPdf(QWidget* parent, const QString& documentName)
{
    if (std::unique_ptr<QPrinter> printer = systemPrinter())
        return printer;
    const QString fileName = askPdfFileName(parent, documentName);
    return fileName.isEmpty() ? nullptr : pdfPrinter(fileName);
}
