/*
 * Dialog that sends one report to the preview, a printer or a file. The caller supplies the report
 * source in oFormulari and the records through setCursorTemp; cmdImprimir_Click then acts on the
 * checked option. File outputs first settle a path with settleFileName, and both outcomes are told
 * to the user here, by showSaved or outputFailed. Options and file boxes are matched by index
 * throughout: option i uses box i - 2, as options 0 and 1 have no file. m_report holds the report
 * only while an output is running.
 */
#include "reports/ImpInforme.h"

#include "core/LanguageLocale.h"
#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "localisation/OwnMessages.h"
#include "reports/GridCsv.h"
#include "reports/OutputFiles.h"
#include "reports/PdfPrinter.h"
#include "reports/Report.h"
#include "reports/ReportSource.h"
#include "reports/WordOutput.h"
#include "widgets/TxtBoxDB.h"
#include "core/FailureClass.h"
#include "localisation/OwnMessages.h"
#include "widgets/NamedControls.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

const QColor paleYellow(255, 255, 185);

template <typename T>
T* named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// Gives the controls of an array distinct object names, such as "Option1_4" for index 4.
QString indexed(const char* name, int index)
{
    return QString::fromLatin1(name) + QLatin1Char('_') + QString::number(index);
}

} // namespace

ImpInforme::ImpInforme(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImpInforme"));
    setWindowTitle(QStringLiteral("Imprimir"));
    setModal(true);

    Frame1 = named(new QGroupBox(this), QStringLiteral("Frame1"));
    Frame2 = named(new QGroupBox(this), QStringLiteral("Frame2"));
    Image1 = named(new QLabel(this), QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(48, 48));
    const QStringList labels{
        QStringLiteral("Por favor elija el formato en el que desea visualizar el documento seleccionado."),
        QStringLiteral("Recuerde que la exportación del documento en formato ASCII y en formato de página WEB no "
                       "incluye los gráficos y otros elementos de dibujo del documento.")};
    for (int i = 0; i < labels.size(); ++i) {
        auto* label = named(new QLabel(labels[i], this), indexed("Label1", i));
        label->setWordWrap(true);
        Label1.append(label);
    }
    // The positions here are the option numbers tested throughout the class, so inserting or
    // reordering an entry changes what each number means.
    const QStringList options{QStringLiteral("&Vista preliminar"), QStringLiteral("Im&presión"),
                              QStringLiteral("Formato &ASCII"),    QStringLiteral("Página W&EB"),
                              QStringLiteral("Microsoft &Word"),   QStringLiteral("Microsoft &Excel"),
                              QStringLiteral("P&DF")};
    auto* optionGrid = new QGridLayout(Frame1);
    for (int i = 0; i < options.size(); ++i) {
        auto* option = named(new QRadioButton(options[i], Frame1), indexed("Option1", i));
        Option1.append(option);
        optionGrid->addWidget(option, i, 0);
        connect(option, &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
        if (i >= 2) {
            // Preview and print have no file, so boxes count from the third option: Word, option
            // 4, has box 2. outputFileKind is asked with the same box number.
            const int box = i - 2;
            auto* file = named(new TxtBoxDB(Frame1), indexed("txtFile", box));
            file->setEnabled(false);
            file->setBackColor(paleYellow);
            file->setForeColor(Qt::black);
            txtFile.append(file);
            auto* browse = named(new QToolButton(Frame1), indexed("cmdFile", box));
            browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
            browse->setToolTip(QStringLiteral("Buscar archivo"));
            // The browse buttons are not disabled along with their boxes; cmdFile_Click refuses
            // the ones that do not belong to the checked option.
            cmdFile.append(browse);
            optionGrid->addWidget(file, i, 1);
            optionGrid->addWidget(browse, i, 2);
            connect(browse, &QToolButton::clicked, this, [this, box] { cmdFile_Click(box); });
        }
    }
    optionGrid->setColumnStretch(1, 1);
    // Checking a button in code sends no clicked signal, so Option1_Click does not run; the file
    // boxes were already made disabled above.
    Option1[0]->setChecked(true);
    // Without an installed writer there is no word-processor output to offer.
    Option1[4]->setEnabled(WordOutput::current() != nullptr);
    // Box 2 belongs to the Word option, so its browse button follows the same condition.
    cmdFile[2]->setEnabled(WordOutput::current() != nullptr);

    // Where the last file output went.
    lbGuardado = named(new QLabel(this), QStringLiteral("lbGuardado"));
    lbGuardado->setWordWrap(true);
    // The file's name as typed, never read as markup.
    lbGuardado->setTextFormat(Qt::PlainText);
    lbGuardado->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbGuardado->hide();

    // Made in the order they show, which Tab follows.
    cmdSeleccion = namedButton(QStringLiteral("cmdSeleccion"), QStringLiteral("&Selección impresora"), Frame2);
    cmdImprimir = namedButton(QStringLiteral("cmdImprimir"), QStringLiteral("&Imprimir"), Frame2);
    cmdCancelar = namedButton(QStringLiteral("cmdCancelar"), QStringLiteral("&Salir"), Frame2);
    auto* buttons = new QHBoxLayout(Frame2);
    buttons->addWidget(cmdSeleccion);
    buttons->addStretch(1);
    buttons->addWidget(cmdImprimir);
    buttons->addWidget(cmdCancelar);
    cmdImprimir->setDefault(true);
    connect(cmdImprimir, &QPushButton::clicked, this, &ImpInforme::cmdImprimir_Click);
    connect(cmdSeleccion, &QPushButton::clicked, this, &ImpInforme::cmdSeleccion_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &ImpInforme::cmdCancelar_Click);

    // One file dialog serves all the formats; cmdFile_Click sets its title, filter and folder anew
    // each time.
    Dialeg = named(new QFileDialog(this), QStringLiteral("Dialeg"));
    Dialeg->setOption(QFileDialog::DontUseNativeDialog);

    auto* top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addWidget(Label1[0], 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Frame1);
    layout->addWidget(Label1[1]);
    layout->addWidget(lbGuardado);
    // Spare height goes below the saved file's line, never between the format rows.
    layout->addStretch(1);
    layout->addWidget(Frame2);
    // The zero height is only a starting point, which fitHeight raises to what the wrapped labels
    // need at this width.
    resize(520, 0);
    fitHeight();

    // Comes last because it writes into controls that must all exist by now.
    Traduccio();
}

// Defined here, where QPrinter is a complete type, as deleting it through m_printer requires.
ImpInforme::~ImpInforme() = default;

void ImpInforme::setCursorTemp(const Recordset& rstCursor)
{
    // Printing, the file exports and the word-processor output take their records from here; the
    // spreadsheet does so only when the source offers no grids.
    m_data1 = rstCursor;
}

void ImpInforme::Traduccio()
{
    // With no language object, or with language 0, the texts set in the constructor stay. The
    // spreadsheet and PDF options keep those captions in every language.
    if (!oIdioma || oIdioma->Idioma() == 0)
        return;
    const auto* texts = oIdioma->frmImpInforme();
    Label1[0]->setText(texts->PorFavorElija());
    Label1[1]->setText(texts->RecuerdeQue());
    cmdSeleccion->setText(texts->BotonSeleccion());
    cmdImprimir->setText(oIdioma->Imprimir());
    cmdCancelar->setText(oIdioma->Salir());
    Option1[0]->setText(texts->VistaPreliminar());
    Option1[1]->setText(texts->Impresion());
    Option1[2]->setText(texts->FormatoASCII());
    Option1[3]->setText(texts->Web());
    Option1[4]->setText(texts->Word());
}

int ImpInforme::selectedOption() const
{
    for (int i = 0; i < Option1.size(); ++i)
        if (Option1[i]->isChecked())
            return i;
    // With nothing checked the answer is the preview, which writes no file and prints nothing.
    return 0;
}

// Runs on every click, even on the option already checked, and empties all the file boxes, so a
// typed name does not outlast it.
void ImpInforme::Option1_Click(int index)
{
    // The saved file's line speaks of the previous output and would mislead beside a new choice.
    lbGuardado->clear();
    lbGuardado->hide();
    for (TxtBoxDB* box : txtFile) {
        box->setEnabled(false);
        box->setBackColor(paleYellow);
        box->setForeColor(Qt::black);
        box->setText(QString());
    }
    if (index > 1) {
        // Only the chosen format's box opens for typing.
        txtFile[index - 2]->setEnabled(Option1[index]->isChecked());
        txtFile[index - 2]->Text1->setFocus();
    }
}

void ImpInforme::cmdFile_Click(int index)
{
    const int option = selectedOption();
    // The button must belong to the checked option: button 2 works only with option 4. With
    // preview or print checked, no button does.
    if (option <= 1 || option != index + 2) {
        oIdioma->MessageBox(QStringLiteral("Debe tener activa la casilla para buscar un archivo"), vbInformation,
                            windowTitle(), 55);
        return;
    }
    const OutputFileKind& kind = outputFileKind(index);
    Dialeg->setAcceptMode(QFileDialog::AcceptSave);
    Dialeg->setFileMode(QFileDialog::AnyFile);
    Dialeg->setWindowTitle(QStringLiteral("Guardar como ") + kind.kind);
    Dialeg->setNameFilter(qtNameFilter(kind.filter));
    Dialeg->setDirectory(defaultOutputFolder());
    // Clears the name left from an earlier use, perhaps for another format.
    Dialeg->selectFile(QString());
    if (Dialeg->exec() == QDialog::Accepted && !Dialeg->selectedFiles().isEmpty()) {
        const QString chosen = Dialeg->selectedFiles().constFirst().trimmed();
        if (!chosen.isEmpty()) {
            // Keeps the name as chosen, before browsedFileName adapts it to the format's extension
            // for the box.
            m_lastChosenName = chosen;
            txtFile[index]->setText(browsedFileName(chosen, kind.browseExtension));
        }
    }
    // Reached after a cancelled dialog too, so typing can go on in the box.
    txtFile[index]->Text1->setFocus();
}

// Turns the box's text into a full path, or returns an empty string once the user has been told
// why not. The caller therefore only has to stop on an empty result, without a message of its own.
QString ImpInforme::settleFileName(int box)
{
    const QString text = txtFile[box]->Text();
    if (text.isEmpty()) {
        oIdioma->MessageBox(QStringLiteral("No se ha entrado el nombre del archivo"), vbExclamation, windowTitle(), 57);
        txtFile[box]->Text1->setFocus();
        return QString();
    }
    // The typed text may lack a folder or an extension; the default folder and the format's
    // extension are passed along to complete it.
    const OutputFile file = outputFile(text, outputFileKind(box).extension, defaultOutputFolder());
    if (file.problem != OutputFile::Problem::None) {
        // The last branch serves any problem other than the two tested, so a new kind would be
        // reported as outside the documents folder until it gets its own case.
        const QString message =
            file.problem == OutputFile::Problem::NetworkName
                ? MsgText(Msg::OutputNetworkName, text.trimmed())
            : file.problem == OutputFile::Problem::MissingFolder
                ? MsgText(Msg::OutputFolderMissing, QDir::toNativeSeparators(file.folder))
                : MsgText(Msg::OutputOutsideDocuments, text.trimmed());
        MsgBox(message, vbExclamation, windowTitle());
        txtFile[box]->Text1->setFocus();
        return QString();
    }
    // The folder is created only after the name has passed the checks, so a refused name leaves
    // nothing on disk.
    if (file.makeFolder && !QDir().mkpath(file.folder)) {
        outputFailed(MsgText(Msg::ReportFileNotWritten, QDir::toNativeSeparators(file.path)), QString(), file.path);
        return QString();
    }
    // The box then shows the path really used, not the short name that was typed.
    txtFile[box]->setText(file.path);
    return file.path;
}

void ImpInforme::showSaved(const QString& fileName)
{
    lbGuardado->setText(MsgText(Msg::OutputSavedIn, QDir::toNativeSeparators(fileName)));
    lbGuardado->show();
    // The line has just appeared and may wrap, so the window must be measured again.
    fitHeight();
}

void ImpInforme::fitHeight()
{
    // The window's least height leaves out the lines that wrap, which then took their height from
    // the format rows: they packed tighter while the saved file's line showed and spread again
    // once it went, so a click aimed at one format landed on another.
    layout()->activate();
    // Wrapped text needs more height the narrower the window, so the height is asked for the
    // present width. The window only grows: at a height of 390 with 420 needed it becomes 420, and
    // at 450 it stays.
    const int needed = layout()->totalHeightForWidth(width());
    if (height() < needed)
        resize(width(), needed);
}

// Prefers the grids as the screen shows them and falls back on the raw records when the source has
// none. oFormulari must be set, which cmdImprimir_Click checks first.
QString ImpInforme::spreadsheet()
{
    QList<CsvGrid> grids;
    for (const QTableWidget* grid : oFormulari->spreadsheetGrids())
        grids.append(csvGrid(*grid, oFormulari->sourceScreen()));
    if (grids.isEmpty())
        return recordsetCsv(m_data1, programLocale());
    // The cells were written in the program's language and the file is meant for it too, so the
    // same locale serves for reading and writing figures.
    return gridsCsv(grids, programLocale(), programLocale());
}

// Splits a failure in two: the technical detail goes to the log, while the user reads what failed
// and, when a file is involved, a sentence on why. With no file, the log entry goes under the
// dialog's own name.
void ImpInforme::outputFailed(const QString& what, const QString& detail, const QString& file)
{
    if (!detail.isEmpty())
        LogFailureDetail(file.isEmpty() ? objectName() : file, detail);
    const QString why = file.isEmpty() ? QString() : QStringLiteral("\r\r") + FailureSentence(ClassOf(Failure::at(file)), file);
    MsgBox(what + why, vbCritical, windowTitle());
}

// An exception and a null report end the same way: the user is told once and null is returned.
// Callers just stop, with no message of their own.
std::shared_ptr<Report> ImpInforme::buildReport()
{
    std::shared_ptr<Report> report;
    QString detail;
    try {
        report = oFormulari->Construir_report();
    } catch (const std::exception& e) {
        detail = QString::fromLocal8Bit(e.what());
    }
    if (!report)
        outputFailed(MsgText(Msg::ReportNotPrepared), detail);
    return report;
}

// Each branch builds a fresh report and drops it when done, so none is carried from one output to
// the next.
void ImpInforme::cmdImprimir_Click()
{
    if (!oFormulari)
        return;
    const int option = selectedOption();
    // A source limited to printing still allows the PDF, which holds the same pages; the text,
    // web, word-processor and spreadsheet options are refused.
    if (SoloImprimir && option > 1 && option != PdfOption) {
        oIdioma->MessageBox(QStringLiteral("Este informe sólo puede ser impreso o hacer una vista preliminar\r"
                                           "Opción no disponible"),
                            vbInformation, windowTitle(), 56);
        return;
    }
    if (option == 0) {
        // Kept in the member rather than a local because the preview is handed this dialog, not
        // the report.
        m_report = buildReport();
        if (m_report) {
            try {
                oFormulari->Vista_Preliminar(*this);
            } catch (const std::exception& e) {
                outputFailed(MsgText(Msg::ReportPreviewFailed), QString::fromLocal8Bit(e.what()));
            }
        }
        // Also reached after a failed preview, since the exception is caught above.
        m_report.reset();
        return;
    }
    if (option == 1) {
        // Without a printer the print-out becomes a PDF the user names; cancelling prints nothing.
        QPrinter* printer = selectedPrinter();
        std::unique_ptr<QPrinter> pdf;
        // The raw pointer only borrows: the printer belongs either to m_printer or to the local
        // pdf, which must live until PrintReport returns.
        if (!printer) {
            const QString fileName = askPdfFileName(this, oFormulari->reportCaption());
            if (fileName.isEmpty())
                return;
            pdf = pdfPrinter(fileName);
            printer = pdf.get();
        }
        m_report = buildReport();
        if (!m_report)
            return;
        // Records and caption must be in place before the report is printed.
        m_report->setDataSource(m_data1);
        m_report->setCaption(oFormulari->reportCaption());
        QString error;
        // The message depends on the target: a PDF that failed is reported as a file not written,
        // a real printer as a report not printed.
        if (!m_report->PrintReport(printer, &error)) {
            if (pdf)
                outputFailed(MsgText(Msg::ReportFileNotWritten, QDir::toNativeSeparators(pdf->outputFileName())), error,
                             pdf->outputFileName());
            else
                outputFailed(MsgText(Msg::ReportNotPrinted), error);
        } else if (pdf) {
            // Only the PDF leaves a file to point to; a successful print on paper shows nothing
            // here.
            showSaved(pdf->outputFileName());
        }
        m_report.reset();
        return;
    }

    const int box = option - 2;
    // Settled before the report is built, so a bad name costs no work.
    const QString fileName = settleFileName(box);
    if (fileName.isEmpty())
        return;
    QString error;
    bool written = false;
    if (option == 2 || option == 3 || option == PdfOption) {
        m_report = buildReport();
        if (!m_report)
            return;
        m_report->setDataSource(m_data1);
        m_report->setCaption(oFormulari->reportCaption());
        if (option == PdfOption)
            written = m_report->exportPdf(fileName, &error);
        else
            written = m_report->ExportReport(option == 2 ? Report::ExportFormat::Text : Report::ExportFormat::Html,
                                             fileName, &error);
        m_report.reset();
    } else if (option == 4) {
        // Asked again here rather than relying on the option having been enabled when the dialog
        // was made.
        WordOutput* word = WordOutput::current();
        if (!word) {
            // This wording reaches only the log; the user gets the message for a file not written.
            error = QStringLiteral("no word-processor writer");
        } else {
            try {
                // The source writes the document itself, so no Report is built. Exceptions are
                // turned into an error text so that they end in the same message as an ordinary
                // failure.
                written = word->write(*oFormulari, m_data1, fileName, &error);
            } catch (const std::exception& e) {
                error = QString::fromLocal8Bit(e.what());
            }
        }
    } else {
        // What remains is the spreadsheet option, written as CSV text.
        written = writeTextFile(fileName, spreadsheet(), &error);
    }
    // The common end of all the file outputs: each branch has only set written and error.
    if (written)
        showSaved(fileName);
    else
        outputFailed(MsgText(Msg::ReportFileNotWritten, QDir::toNativeSeparators(fileName)), error, fileName);
}

QPrinter* ImpInforme::selectedPrinter()
{
    // Looked up on first use and kept. If the system has no printer the member stays null, so the
    // next call asks again and can find one added since.
    if (!m_printer)
        m_printer = systemPrinter();
    return m_printer.get();
}

// Takes ownership and destroys the printer held before, so a pointer got earlier from
// selectedPrinter must no longer be used. Passing null returns to the system's default at the next
// print.
void ImpInforme::setPrinter(std::unique_ptr<QPrinter> printer)
{
    m_printer = std::move(printer);
}

void ImpInforme::cmdSeleccion_Click()
{
    // A cancelled choice keeps the printer used so far (none: the system's default).
    const bool hadPrinter = m_printer != nullptr;
    // The print dialog needs a printer to work on, so one is made for it when none is held yet.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(m_printer.get(), this);
    dialog.setWindowTitle(QStringLiteral("Selección de la impresora"));
    // Only a printer made just for this dialog is dropped on cancelling; one that was already held
    // stays.
    if (dialog.exec() != QDialog::Accepted && !hadPrinter)
        m_printer.reset();
}

void ImpInforme::cmdCancelar_Click()
{
    m_report.reset();
    // The source is forgotten, not deleted. Until the caller sets one again, cmdImprimir_Click
    // returns at once.
    oFormulari = nullptr;
    reject();
}
