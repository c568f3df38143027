/*
 * Drives ImpInforme, the dialog that sends a report to the preview, a printer or a file, by
 * clicking its options and buttons as a user would. FakeSource stands in for the calling screen
 * and notes its call-backs in order; FakeWord notes the documents it was asked to write.
 * DialogFixture ties source, rows and dialog together, and its base collects the messages shown.
 * The name tests call outputFile and browsedFileName directly, without a dialog. The dialog tests
 * set an option and a file name, click, then compare calls, messages, box texts and files on disk.
 */
#include "ReportsFixture.h"

#include "support/FullDisk.h"
#include "support/ModalWait.h"
#include "support/ReadOnlyFolder.h"

#include "reports/PdfPrinter.h"

#include "reports/Report.h"
#include "reports/ReportSource.h"
#include "reports/WordOutput.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QTimer>
#include <QToolButton>

#include <optional>
#include <stdexcept>

namespace {

// A report screen that records the dialog's call-backs.
class FakeSource : public ReportSource
{
public:
    QStringList calls;
    // Starts at -1 so that a preview that never ran differs from a preview of 0 records.
    int previewedRecords = -1;
    bool failing = false;

    std::shared_ptr<Report> Construir_report() override
    {
        // Noted before the throw, so a failed attempt still appears in the list.
        calls.append(QStringLiteral("Construir_report"));
        if (failing)
            throw std::runtime_error("no layout");
        auto report = Report::load(QStringLiteral("rptClases"));
        report->setControlCaption(QStringLiteral("Pie"), QStringLiteral("txtAcademia"), QStringLiteral("ACADEMIA"));
        return report;
    }
    void Vista_Preliminar(ImpInforme& dialog) override
    {
        calls.append(QStringLiteral("Vista_Preliminar"));
        previewedRecords = dialog.data1().RecordCount();
    }
    void Report_To_Word(clsWord&, Recordset&) override { calls.append(QStringLiteral("Report_To_Word")); }
    QString reportCaption() const override { return QStringLiteral("Listado falso"); }
};

// Writes nothing to disk: it notes the request and reports success. The record count is joined to
// the file name, so one string shows both where the document should go and that the rows arrived.
class FakeWord : public WordOutput
{
public:
    QStringList files;
    bool write(ReportSource&, Recordset& records, const QString& fileName, QString*) override
    {
        files.append(fileName + QLatin1Char(':') + QString::number(records.RecordCount()));
        return true;
    }
};

// Answers the next PDF save dialog with `fileName` (empty: cancels it).
void answerPdfDialog(const QString& fileName)
{
    // The zero timer fires inside the event loop that the modal dialog runs, so this has to be
    // called before the click that opens the dialog. The click returns only after the dialog has
    // been closed from here.
    QTimer::singleShot(0, [fileName] {
        const ModalsEndedOnFailure ending;
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("PdfDialog"));
        if (fileName.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(fileName);
        // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
        // virtual, so the file dialog's own handling still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
}

// Two rows whose texts put each output to the test: a comma and quotes for the spreadsheet, angle
// brackets for HTML, and figures padded with a blank.
Recordset classRows()
{
    Recordset rows(QStringList{QStringLiteral("CLASE"), QStringLiteral("NOM_CLAS"), QStringLiteral("ALUMNOS")});
    const QList<QStringList> values{{QStringLiteral("1"), QStringLiteral("Primero, \"A\""), QStringLiteral(" 2")},
                                    {QStringLiteral("2"), QStringLiteral("Segundo <B>"), QStringLiteral(" 0")}};
    for (const QStringList& row : values) {
        rows.AddNew();
        // Values go in by position, so each list must follow the order of the columns named above
        // and be no longer than they are.
        for (int i = 0; i < row.size(); ++i)
            rows.Fields(i) = row[i];
        rows.Update();
    }
    return rows;
}

// Member order matters. The base is built before the dialog, and source stands before dialog, so
// the object behind oFormulari is destroyed only after the dialog that points to it.
struct DialogFixture
{
    ReportsFixture base;
    FakeSource source;
    Recordset rows = classRows();
    ImpInforme dialog;

    DialogFixture()
    {
        dialog.oFormulari = &source;
        dialog.setCursorTemp(rows);
        // The bare title is "Imprimir"; the screen's caption goes behind it, and the messages are
        // expected to carry the joined title.
        dialog.setWindowTitle(dialog.windowTitle() + QStringLiteral(" Listado falso"));
    }
    QString documents() const { return defaultOutputFolder(); }
};

} // namespace

class TestImpInforme : public QObject
{
    Q_OBJECT

private slots:
    // Where a typed name goes: under the documents folder unless it names an existing absolute
    // folder; never a folder "C:" nor one outside the documents folder.
    void outputFileNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("expected");   // "<docs>/…", an absolute path, or the problem
        const QString docs = QStringLiteral("<docs>/");
        const QString temp = QDir::tempPath();
        QTest::newRow("bare name") << "informe" << 0 << docs + "informe.TXT";
        // The drive goes, the folders stay and backslashes become slashes. The typed .txt counts
        // as the .TXT of box 0, so nothing is added and its case is kept.
        QTest::newRow("drive and folders") << "C:\\listas\\clase.txt" << 0 << docs + "listas/clase.txt";
        QTest::newRow("relative folders") << "listas\\clase" << 0 << docs + "listas/clase.TXT";
        QTest::newRow("drive without a folder") << "D:clase.txt" << 0 << docs + "clase.txt";
        QTest::newRow("rooted without a drive") << "\\listas\\clase.txt" << 0 << docs + "listas/clase.txt";
        QTest::newRow("missing absolute folder") << "/no/such/folder/x.txt" << 0 << "missing folder";
        // Without the C++ escapes this is \\servidor\aula\x.txt; the two leading backslashes make
        // it a network name, unlike the single one of the rooted name above.
        QTest::newRow("network name") << "\\\\servidor\\aula\\x.txt" << 0 << "network";
        QTest::newRow("out of the documents") << "..\\..\\x.txt" << 0 << "outside";
        // An office extension is replaced, not extended, and its case does not matter: lista.doc
        // and lista.DOCX both give lista.odt.
        QTest::newRow("word document") << "lista.doc" << 2 << docs + "lista.odt";
        QTest::newRow("word document, new format") << "lista.DOCX" << 2 << docs + "lista.odt";
        QTest::newRow("spreadsheet") << "hoja.xls" << 3 << docs + "hoja.csv";
        // A .txt already stands inside the name, so no .TXT is added although the name ends in
        // .bak.
        QTest::newRow("extension inside the name") << "resumen.txt.bak" << 0 << docs + "resumen.txt.bak";
        QTest::newRow("html name") << "clase.html" << 1 << docs + "clase.html";
        // A name ending in .HTP is not taken as having the HTML extension, so .HTM goes behind it.
        // The row above shows that .html is accepted as it stands.
        QTest::newRow("browsed htp name") << "clase.HTP" << 1 << docs + "clase.HTP.HTM";
        // The temporary folder exists, so the name stays there instead of moving under the
        // documents, and only the extension is added.
        QTest::newRow("existing absolute folder") << temp + "/notas" << 2 << temp + "/notas.odt";
        QTest::newRow("pdf") << "  notas " << 4 << docs + "notas.pdf";
    }

    void outputFileNames()
    {
        QFETCH(QString, typed);
        QFETCH(int, box);
        QFETCH(QString, expected);
        const OutputFile file = outputFile(typed, outputFileKind(box).extension, QStringLiteral("/docs"));
        // Folds the problem and the path into one text, so a single expected column serves both
        // refused and accepted names.
        const QString got = file.problem == OutputFile::Problem::MissingFolder      ? QStringLiteral("missing folder")
                            : file.problem == OutputFile::Problem::NetworkName      ? QStringLiteral("network")
                            : file.problem == OutputFile::Problem::OutsideDocuments ? QStringLiteral("outside")
                                                                                    : file.path;
        QCOMPARE(got, QString(expected).replace(QStringLiteral("<docs>"), QStringLiteral("/docs")));
        // A folder may be made only for names that land under the documents. Refused names and
        // existing absolute folders must leave makeFolder false.
        QCOMPARE(file.makeFolder, expected.startsWith(QStringLiteral("<docs>")));
        QVERIFY(!got.contains(QStringLiteral("C:")));
    }

    // browsedFileName gets no documents folder: the chosen path keeps its own, and only outer
    // blanks and the extension are settled. It is given browseExtension, which for box 1 yields
    // .HTP where a typed name gets .HTM.
    void browsedNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("expected");
        QTest::newRow("without extension") << "/d/clase" << 0 << "/d/clase.TXT";
        QTest::newRow("extension in another case") << "/d/clase.Txt" << 0 << "/d/clase.Txt";
        QTest::newRow("html proposes htp") << "/d/clase" << 1 << "/d/clase.HTP";
        QTest::newRow("document") << " /d/clase " << 2 << "/d/clase.odt";
        QTest::newRow("old document format") << "/d/lista.doc" << 2 << "/d/lista.odt";
        QTest::newRow("old spreadsheet format") << "/d/hoja.xlsx" << 3 << "/d/hoja.csv";
    }

    void browsedNames()
    {
        QFETCH(QString, chosen);
        QFETCH(int, box);
        QFETCH(QString, expected);
        QCOMPARE(browsedFileName(chosen, outputFileKind(box).browseExtension), expected);
    }

    void opensOnThePreviewWithEmptyDisabledBoxes()
    {
        DialogFixture f;
        QVERIFY(f.dialog.Option1[0]->isChecked());
        for (TxtBoxDB* box : f.dialog.txtFile) {
            QVERIFY(!box->Enabled());
            QVERIFY(box->Text().isEmpty());
        }
        QCOMPARE(f.dialog.cmdFile[0]->toolTip(), QStringLiteral("Buscar archivo"));
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Imprimir Listado falso"));
        // The members of each control array carry their index in the object name, so they can also
        // be found by name.
        QVERIFY(f.dialog.findChild<QRadioButton*>(QStringLiteral("Option1_5")));
        QVERIFY(f.dialog.findChild<TxtBoxDB*>(QStringLiteral("txtFile_3")));
    }

    void captionsOfTheLanguage()
    {
        // Language 2 is English, as the message below shows. The fixture comes first so that the
        // language is set when the dialog is built.
        ReportsFixture f(2);
        ImpInforme dialog;
        QCOMPARE(dialog.Option1[0]->text(), f.idioma.frmImpInforme()->VistaPreliminar());
        QCOMPARE(dialog.cmdCancelar->text(), f.idioma.Salir());
        QCOMPARE(dialog.Option1[5]->text(), QStringLiteral("Microsoft &Excel"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Imprimir"));
        dialog.cmdFile[0]->click();
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.messages.shown[0].text, QStringLiteral("You must tick the box to look for a file"));
    }

    void printingAtOnceGivesThePreview()
    {
        DialogFixture f;
        f.dialog.cmdImprimir->click();
        // No option was clicked, so the preview chosen at the start applies. The report is built
        // first and then shown.
        QCOMPARE(f.source.calls, QStringList({"Construir_report", "Vista_Preliminar"}));
        // Two is the row count of classRows, so the rows handed over with setCursorTemp are the
        // ones the preview sees.
        QCOMPARE(f.source.previewedRecords, 2);
        QVERIFY(f.base.messages.shown.isEmpty());
    }

    void anOptionClickEmptiesEveryBox()
    {
        DialogFixture f;
        // File boxes lag the options by two: Option1[2] opens txtFile[0] and Option1[3] opens
        // txtFile[1]. Options 0 and 1, preview and printer, have no box.
        f.dialog.Option1[2]->click();
        QVERIFY(f.dialog.txtFile[0]->Enabled());
        f.dialog.txtFile[0]->setText(QStringLiteral("informe"));
        f.dialog.Option1[3]->click();
        QVERIFY(!f.dialog.txtFile[0]->Enabled());
        QVERIFY(f.dialog.txtFile[0]->Text().isEmpty());
        QVERIFY(f.dialog.txtFile[1]->Enabled());
        f.dialog.Option1[1]->click();
        for (TxtBoxDB* box : f.dialog.txtFile)
            QVERIFY(!box->Enabled());
    }

    void browsingNeedsItsOwnOption()
    {
        DialogFixture f;
        f.dialog.cmdFile[0]->click();
        f.dialog.Option1[2]->click();
        // Option1[2] opens only the first box, so browsing for the second is still refused. With
        // the click made under the preview option that gives two messages.
        f.dialog.cmdFile[1]->click();
        QCOMPARE(f.base.messages.shown.size(), 2);
        for (const auto& shown : f.base.messages.shown) {
            QCOMPARE(shown.text, QStringLiteral("Debe tener activa la casilla para buscar un archivo"));
            QCOMPARE(shown.style, 64);
            QCOMPARE(shown.title, QStringLiteral("Imprimir Listado falso"));
        }
    }

    void aBrowsedNameGetsItsExtension()
    {
        DialogFixture f;
        f.dialog.Option1[2]->click();
        const QString chosen = QDir(f.base.dir.path()).filePath(QStringLiteral("clase"));
        QString title;
        // Queued before the click because the click blocks while the file dialog is open. The
        // title is read here, while the dialog is on screen, and the captured locals are still
        // alive since the click has not returned.
        QTimer::singleShot(0, &f.dialog, [&] {
            title = f.dialog.Dialeg->windowTitle();
            f.dialog.Dialeg->selectFile(chosen);
            static_cast<QDialog*>(f.dialog.Dialeg)->accept();
        });
        f.dialog.cmdFile[0]->click();
        QCOMPARE(title, QStringLiteral("Guardar como documento ASCII"));
        // The name chosen had no extension, so the box shows it with .TXT. Browsing only fills the
        // box; printing is a separate step.
        QCOMPARE(f.dialog.txtFile[0]->Text(), chosen + QStringLiteral(".TXT"));
    }

    void anEmptyNameIsRefused()
    {
        DialogFixture f;
        f.dialog.Option1[3]->click();
        f.dialog.cmdImprimir->click();
        QCOMPARE(f.base.messages.shown.size(), 1);
        QCOMPARE(f.base.messages.shown[0].text, QStringLiteral("No se ha entrado el nombre del archivo"));
        QCOMPARE(f.base.messages.shown[0].style, 48);
        // The name is checked before the report is built, so the source is not called at all.
        QVERIFY(f.source.calls.isEmpty());
    }

    void onlyPrintingWhenAsked()
    {
        DialogFixture f;
        // With this set, a file option is refused before the source is called, while the preview
        // goes on working as usual.
        f.dialog.SoloImprimir = true;
        f.dialog.Option1[2]->click();
        f.dialog.txtFile[0]->setText(QStringLiteral("informe"));
        f.dialog.cmdImprimir->click();
        QCOMPARE(f.base.messages.shown.size(), 1);
        QVERIFY(f.base.messages.shown[0].text.startsWith(QStringLiteral("Este informe sólo puede ser impreso")));
        QVERIFY(f.source.calls.isEmpty());
        f.dialog.Option1[0]->click();
        f.dialog.cmdImprimir->click();
        QCOMPARE(f.source.calls, QStringList({"Construir_report", "Vista_Preliminar"}));
    }

    void twoExportsCallBackTwice()
    {
        DialogFixture f;
        f.dialog.Option1[2]->click();
        f.dialog.txtFile[0]->setText(QStringLiteral("informe"));
        f.dialog.cmdImprimir->click();
        // The first export put the full path in the box, so this one starts from an absolute name
        // in an existing folder. It must reach the same file and not nest a second path under the
        // documents.
        f.dialog.cmdImprimir->click();
        QCOMPARE(f.source.calls, QStringList({"Construir_report", "Construir_report"}));
        const QString expected = QDir(f.documents()).filePath(QStringLiteral("informe.TXT"));
        QCOMPARE(f.dialog.txtFile[0]->Text(), expected);
        const QString text = readText(expected);
        QVERIFY(text.contains(QStringLiteral("Primero, \"A\"")));
        QVERIFY(text.contains(QStringLiteral("Segundo <B>")));
        QVERIFY(f.base.messages.shown.isEmpty());
        QFile::remove(expected);
    }

    void htmlAndSpreadsheetFiles()
    {
        DialogFixture f;
        const QString html = QDir(f.base.dir.path()).filePath(QStringLiteral("clase.html"));
        f.dialog.Option1[3]->click();
        f.dialog.txtFile[1]->setText(html);
        f.dialog.cmdImprimir->click();
        // The angle brackets of the text must be escaped, or <B> would be read as a tag.
        QVERIFY(readText(html).contains(QStringLiteral("<td>Segundo &lt;B&gt;</td>")));

        const QString csv = QDir(f.base.dir.path()).filePath(QStringLiteral("clases"));
        f.dialog.Option1[5]->click();
        f.dialog.txtFile[3]->setText(csv);
        f.dialog.cmdImprimir->click();
        // A screen without grids: the report's rows, as a Spanish spreadsheet reads them.
        QFile file(csv + QStringLiteral(".csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared as bytes, so the leading byte order mark and the CR LF line ends count too.
        // Quotes inside a quoted cell are doubled, and the padded figure " 2" comes out as 2.
        QCOMPARE(file.readAll(),
                 QStringLiteral("\uFEFFCLASE;NOM_CLAS;ALUMNOS\r\n1;\"Primero, \"\"A\"\"\";2\r\n2;Segundo <B>;0\r\n").toUtf8());
        QVERIFY(f.base.messages.shown.isEmpty());
    }

    // A Windows name lands under the documents folder, its folders made there; the dialog then
    // shows where the file went. A network name or a missing folder writes nothing.
    void namesLandInTheDocumentsFolder()
    {
        DialogFixture f;
        f.dialog.Option1[2]->click();
        f.dialog.txtFile[0]->setText(QStringLiteral("C:\\listas\\clase.txt"));
        f.dialog.cmdImprimir->click();
        const QString written = QDir(f.documents()).filePath(QStringLiteral("listas/clase.txt"));
        QVERIFY(readText(written).contains(QStringLiteral("Segundo <B>")));
        // A relative check: no folder called "C:" may have appeared in the working directory.
        QVERIFY(!QFileInfo::exists(QStringLiteral("C:")));
        QCOMPARE(f.dialog.txtFile[0]->Text(), written);
        QCOMPARE(f.dialog.lbGuardado->text(), QStringLiteral("Guardado en «") + QDir::toNativeSeparators(written) + QStringLiteral("»"));
        QVERIFY(f.base.messages.shown.isEmpty());
        // Takes away the folder that the export made under the documents.
        QDir(QDir(f.documents()).filePath(QStringLiteral("listas"))).removeRecursively();

        f.dialog.Option1[3]->click();
        // Choosing another option clears the note about the last saved file, so it cannot be taken
        // for the result of the next output.
        QVERIFY(f.dialog.lbGuardado->text().isEmpty());
        // The export above left one call. Emptying the list lets the check below prove that both
        // refusals came before any report was built.
        f.source.calls.clear();
        f.dialog.txtFile[1]->setText(QStringLiteral("\\\\servidor\\aula\\x.htm"));
        f.dialog.cmdImprimir->click();
        const QString missing = QDir(f.base.dir.path()).filePath(QStringLiteral("no/such/x.htm"));
        f.dialog.txtFile[1]->setText(missing);
        f.dialog.cmdImprimir->click();
        QCOMPARE(f.base.messages.shown.size(), 2);
        QVERIFY(f.base.messages.shown[0].text.startsWith(QStringLiteral("No se puede guardar en «\\\\servidor\\aula\\x.htm»")));
        QVERIFY(f.base.messages.shown[1].text.startsWith(QStringLiteral("No existe la carpeta «")
                                                          + QDir(f.base.dir.path()).filePath(QStringLiteral("no/such"))));
        QVERIFY(f.source.calls.isEmpty());
        // Not even the first missing level may have been made: an absolute folder has to exist
        // already, unlike one under the documents.
        QVERIFY(!QFileInfo::exists(QDir(f.base.dir.path()).filePath(QStringLiteral("no"))));
        QVERIFY(f.dialog.lbGuardado->text().isEmpty());
    }

    // Without a printer "Impresión" asks where to save a PDF; cancelling prints nothing and says
    // nothing. The PDF option writes one too.
    void withoutAPrinterThePrintOutIsAPdf()
    {
        DialogFixture f;
        // A lookup that gives a null pointer stands for a system without a printer, whatever the
        // machine running the test has.
        setSystemPrinterLookup([] { return std::unique_ptr<QPrinter>(); });
        const QString pdf = QDir(f.base.dir.path()).filePath(QStringLiteral("impreso"));
        f.dialog.Option1[1]->click();
        // Cancels the first save dialog; the answer has to be queued before the click, as the
        // dialog blocks it.
        answerPdfDialog(QString());
        f.dialog.cmdImprimir->click();
        // The place is asked for before the report is built, so cancelling leaves the source
        // untouched.
        QVERIFY(f.source.calls.isEmpty());
        QVERIFY(f.base.messages.shown.isEmpty());
        answerPdfDialog(pdf);
        f.dialog.cmdImprimir->click();
        QVERIFY(readText(pdf + QStringLiteral(".pdf")).startsWith(QStringLiteral("%PDF-")));
        QCOMPARE(f.dialog.lbGuardado->text(), QStringLiteral("Guardado en «") + QDir::toNativeSeparators(pdf + QStringLiteral(".pdf")) + QStringLiteral("»"));

        f.dialog.Option1[ImpInforme::PdfOption]->click();
        f.dialog.txtFile[4]->setText(QDir(f.base.dir.path()).filePath(QStringLiteral("fichero")));
        f.dialog.cmdImprimir->click();
        QVERIFY(readText(QDir(f.base.dir.path()).filePath(QStringLiteral("fichero.pdf"))).startsWith(QStringLiteral("%PDF-")));
        // One call for each PDF written, the one saved through the dialog and the one named in the
        // box; the cancelled attempt adds none.
        QCOMPARE(f.source.calls, QStringList({"Construir_report", "Construir_report"}));
        QVERIFY(f.base.messages.shown.isEmpty());
        // The lookup is shared by the whole test program, so the one set above is not left in
        // place for later tests.
        setSystemPrinterLookup({});
    }

    void aFailureLeavesNoFileAndTheDialogOpen()
    {
        DialogFixture f;
        f.dialog.show();
        // The source now throws while the report is being built. The dialog must catch it, tell
        // the user, make no file and stay open for another try.
        f.source.failing = true;
        const QString file = QDir(f.base.dir.path()).filePath(QStringLiteral("roto.TXT"));
        f.dialog.Option1[2]->click();
        f.dialog.txtFile[0]->setText(file);
        f.dialog.cmdImprimir->click();
        QCOMPARE(f.base.messages.shown.size(), 1);
        QVERIFY(f.base.messages.shown[0].text.startsWith(QStringLiteral("No se ha podido preparar el informe")));
        QVERIFY(!QFile::exists(file));
        QVERIFY(f.dialog.isVisible());

        f.source.failing = false;
        // A folder of that name stands where the file would go.
        const QString unwritable = QDir(f.base.dir.path()).filePath(QStringLiteral("x.TXT"));
        // Makes a folder called x.TXT, so opening that path as a file fails whatever rights the
        // user has. The source works again by now, so the failure comes from writing and brings a
        // different message.
        QDir().mkpath(unwritable);
        f.dialog.txtFile[0]->setText(unwritable);
        f.dialog.cmdImprimir->click();
        QCOMPARE(f.base.messages.shown.size(), 2);
        QVERIFY(f.base.messages.shown[1].text.startsWith(QStringLiteral("No se ha podido escribir el archivo")));
        QVERIFY(f.dialog.isVisible());
    }

    // A file that cannot be written is told by its place, in the user's language, never with
    // the toolkit's words ("Unknown error"), and nothing is left behind.
    void outputFailuresAreToldByTheirPlace_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("why");
        // Found before anything is written: the folder is named, not the file.
        QTest::newRow("parent is a file, Catalan") << 1 << "parent-file" << "No existeix la carpeta «"
                                                  << "Escrigui una carpeta que existeixi";
        QTest::newRow("read-only folder, English") << 2 << "read-only" << "The file “" << "cannot be written";
        QTest::newRow("full disk, Spanish") << 0 << "full" << "No se ha podido escribir el archivo «"
                                            << "No queda espacio en el disco";
    }

    void outputFailuresAreToldByTheirPlace()
    {
        QFETCH(int, language);
        QFETCH(QString, place);
        QFETCH(QString, heading);
        QFETCH(QString, why);
        DialogFixture f;
        // The language changes after the dialog was built, so the messages must use the one in
        // force when they are shown.
        f.base.idioma.setIdioma(language);
        const QDir dir(f.base.dir.path());
        QString file = dir.filePath(QStringLiteral("lista.html"));
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (place == QLatin1String("parent-file")) {
            // Leaves an empty file called notas; the temporary QFile closes it at the end of the
            // statement. A path below notas then has a file where its folder should be.
            QFile(dir.filePath(QStringLiteral("notas"))).open(QIODevice::WriteOnly);
            file = dir.filePath(QStringLiteral("notas/lista.html"));
        } else if (place == QLatin1String("read-only")) {
            dir.mkdir(QStringLiteral("cerrada"));
            file = dir.filePath(QStringLiteral("cerrada/lista.html"));
            // Kept in a pointer outside this branch so that the folder stays read-only through the
            // click. It is declared after the fixture and so is destroyed before it.
            readOnly = std::make_unique<ReadOnlyFolder>(dir.filePath(QStringLiteral("cerrada")));
            // Some accounts may write regardless of the folder's permissions; the failure cannot
            // be provoked there, so the row is skipped.
            if (!readOnly->effective())
                QSKIP("this system lets the test write into a read-only folder");
        }
        f.dialog.Option1[3]->click();
        f.dialog.txtFile[1]->setText(file);
        {
            // The disk fills up while the file is written.
            std::optional<FullDisk> full;
            // Only this row fills the disk. The optional ends with the block, so the shortage
            // covers the click and is over before the checks run.
            if (place == QLatin1String("full"))
                full.emplace();
            f.dialog.cmdImprimir->click();
        }
        QCOMPARE(f.base.messages.shown.size(), 1);
        const QString text = f.base.messages.shown[0].text;
        QVERIFY2(text.startsWith(heading), qPrintable(text));
        QVERIFY2(text.contains(why), qPrintable(text));
        // For the parent row the message names notas, the part of the path that is wrong; the
        // other rows name the file itself.
        const QString named = place == QLatin1String("parent-file") ? dir.filePath(QStringLiteral("notas")) : file;
        QVERIFY2(text.contains(QDir::toNativeSeparators(named)), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("Unknown error")) && !text.contains(QStringLiteral("denied")),
                 qPrintable(text));
        // Holds for every row: a file refused beforehand was not begun, and one cut short by the
        // full disk must have been removed.
        QVERIFY(!QFile::exists(file));
    }

    void printingGoesToTheChosenPrinter()
    {
        DialogFixture f;
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        const QString pdf = QDir(f.base.dir.path()).filePath(QStringLiteral("impreso.pdf"));
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        // The dialog takes ownership of the printer. Its PDF output gives a file to look at, and
        // no save dialog is answered here, so none may open.
        f.dialog.setPrinter(std::move(printer));
        f.dialog.Option1[1]->click();
        f.dialog.cmdImprimir->click();
        QCOMPARE(f.source.calls, QStringList({"Construir_report"}));
        QVERIFY(readText(pdf).startsWith(QStringLiteral("%PDF")));
    }

    // The fixture is built anew in each block, first with no writer installed and then with one,
    // to compare the option as each dialog opens.
    void wordOutputOnlyWithAWriter()
    {
        {
            DialogFixture f;
            QVERIFY(!f.dialog.Option1[4]->isEnabled());
        }
        FakeWord word;
        WordOutput::install(&word);
        {
            DialogFixture f;
            QVERIFY(f.dialog.Option1[4]->isEnabled());
            f.dialog.Option1[4]->click();
            f.dialog.txtFile[2]->setText(QStringLiteral("/tmp/listado"));
            f.dialog.cmdImprimir->click();
            // The name gains .odt and the 2 after the colon is the number of rows, so the writer
            // received all of classRows.
            QCOMPARE(word.files, QStringList({"/tmp/listado.odt:2"}));
            // This route hands the source to the writer and builds no report itself.
            QVERIFY(f.source.calls.isEmpty());
        }
        // The writer is a local object, so the installed pointer must be withdrawn before it goes
        // out of scope.
        WordOutput::install(nullptr);
    }

    void leavingReleasesTheCaller()
    {
        DialogFixture f;
        f.dialog.show();
        f.dialog.cmdCancelar->click();
        QVERIFY(!f.dialog.isVisible());
        // The dialog object lives on after closing, so it must drop its pointer to the screen,
        // which might be gone before it is next used.
        QVERIFY(!f.dialog.oFormulari);
    }
};

QTEST_MAIN(TestImpInforme)
#include "test_impinforme.moc"
