#pragma once

#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

// Where a print-out goes: the system's default printer; without one, a PDF file the user names
// in a save dialog (the documents folder, the document's name proposed), printed by Qt's PDF
// printer. Every print button of the program takes its printer from here.

// The system's default printer, nullptr when there is none.
std::unique_ptr<QPrinter> systemPrinter();
// Tests stand in for the system's printers (an empty function restores them).
void setSystemPrinterLookup(std::function<std::unique_ptr<QPrinter>()> lookup);

// The system's printer, or a PDF printer on a file chosen in the save dialog; nullptr when the
// user cancels that dialog.
std::unique_ptr<QPrinter> printerOrPdf(QWidget* parent, const QString& documentName);

// The save dialog that names the PDF: empty when cancelled; the name ends in ".pdf".
QString askPdfFileName(QWidget* parent, const QString& documentName);

// A high-resolution printer writing a PDF file.
std::unique_ptr<QPrinter> pdfPrinter(const QString& fileName);
