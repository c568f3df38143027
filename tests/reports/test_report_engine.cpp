/*
 * Checks the report engine from layout to finished output: JSON is parsed into a ReportLayout,
 * layout and records become pages of placed bands, and the same report is exported as text, HTML
 * and PDF. The pagination tests use a small made-up layout and a text height worked out from the
 * number of characters, so their positions don't depend on the fonts installed. The tests further
 * down load the program's own layouts by name, fill them through setRecords() or setDataSource()
 * and read the exports back. Positions are in twips, 20 to a point.
 */
#include "reports/Report.h"
#include "reports/ReportLayout.h"
#include "reports/ReportPagination.h"

#include "support/ExportReaders.h"
#include "db/Recordset.h"
#include "reports/ReportContents.h"

#include <QFile>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Report header 1000, page header 300, detail 500 (a growing field above a fixed one), page
// footer 400, report footer of the given height.
ReportLayout sampleLayout(int reportFooterHeight)
{
    // The field f runs from 100 to 350 and g starts at 350, right below it, so whatever f grows by
    // has to move g down and lengthen the section. The %1 near the end takes the height of the
    // report footer.
    const QByteArray json = QStringLiteral(R"({
      "name": "sample", "width": 5000,
      "sections": [
        {"name": "RH", "role": "reportHeader", "height": 1000, "controls": [
          {"name": "title", "kind": "label", "left": 0, "top": 0, "width": 4000, "height": 400, "caption": "T"}]},
        {"name": "PH", "role": "pageHeader", "height": 300, "controls": []},
        {"name": "D", "role": "detail", "height": 500, "controls": [
          {"name": "f", "kind": "field", "field": "F", "left": 0, "top": 100, "width": 1000, "height": 250, "canGrow": true},
          {"name": "g", "kind": "field", "field": "G", "left": 0, "top": 350, "width": 1000, "height": 100}]},
        {"name": "PF", "role": "pageFooter", "height": 400, "controls": []},
        {"name": "RF", "role": "reportFooter", "height": %1, "controls": []}
      ]})").arg(reportFooterHeight).toUtf8();
    ReportLayout layout;
    QString error;
    // Ends the whole run, since no pagination result means anything without this layout. The
    // QVERIFY macros can't be used here: they leave with a bare return, and this function returns
    // a value.
    if (!parseReportLayout(json, layout, &error))
        qFatal("sample layout: %s", qPrintable(error));
    return layout;
}

// Ten characters a line, 250 twips a line.
int fakeTextHeight(const LayoutControl&, const QString& text)
{
    // Adding 9 before the division rounds up to whole lines: 5 characters give 14 / 10 = 1 line,
    // 250 high, and 30 give 39 / 10 = 3 lines, 750 high. An empty text gives 0.
    return int((text.size() + 9) / 10) * 250;
}

// Turns the pages into one string, such as "RH@0 PH@1000 D0@1300 PF@4600": section name, record
// number where the band has one (it is negative otherwise), and top. One comparison then covers
// the order of the bands, their places and the page breaks.
QString describe(const ReportLayout& layout, const QList<PagePlan>& pages)
{
    QStringList described;
    for (const PagePlan& page : pages) {
        QStringList bands;
        for (const PlacedBand& band : page.bands)
            bands.append(layout.sections[band.section].name + (band.record >= 0 ? QString::number(band.record) : QString())
                         + QLatin1Char('@') + QString::number(band.top));
        described.append(bands.join(QLatin1Char(' ')));
    }
    return described.join(QStringLiteral(" | "));
}

// The default of -1 matches no row, so all texts stay short. The row at grownRecord gets 30
// characters, which fakeTextHeight() makes 750 high against the 250 the field f has in the layout.
ReportRecords records(int count, int grownRecord = -1)
{
    ReportRecords result;
    result.fields = {QStringLiteral("F"), QStringLiteral("G")};
    for (int i = 0; i < count; ++i)
        result.rows.append({i == grownRecord ? QString(30, QLatin1Char('x')) : QStringLiteral("short"), QStringLiteral("g")});
    return result;
}

Recordset studentRows(int count)
{
    Recordset rows(QStringList{QStringLiteral("NOMBRE"), QStringLiteral("DIRECCION"), QStringLiteral("POBLACION"),
                               QStringLiteral("TELEFONO")});
    for (int i = 0; i < count; ++i) {
        // AddNew() opens the row that the assignments fill and Update() stores it, so both calls
        // belong inside the loop, around the fields.
        rows.AddNew();
        rows.Fields(QStringLiteral("NOMBRE")) = QStringLiteral("Alumno %1").arg(i + 1);
        rows.Fields(QStringLiteral("DIRECCION")) = QStringLiteral("Calle %1").arg(i + 1);
        rows.Fields(QStringLiteral("POBLACION")) = QStringLiteral("Lleida");
        rows.Fields(QStringLiteral("TELEFONO")) = QStringLiteral("973000000");
        rows.Update();
    }
    return rows;
}

// Returns -1 for a file that can't be opened or isn't a PDF, a value no real page count can equal,
// so the comparison in the caller fails.
int pdfPageCount(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("%PDF"))
        return -1;
    // The last character class keeps out "/Type /Pages", the node of the page tree, which would
    // add to the count. Latin-1 turns each byte into one character, so binary streams in the file
    // do no harm to the search.
    return int(QString::fromLatin1(bytes).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

} // namespace

class TestReportEngine : public QObject
{
    Q_OBJECT

private slots:
    void pagination_data()
    {
        // Qt Test calls a slot named like a test plus _data before that test and runs the test
        // once per row. Column names and types have to agree with the QFETCH lines in
        // pagination().
        QTest::addColumn<int>("recordCount");
        QTest::addColumn<int>("grownRecord");
        QTest::addColumn<int>("reportFooter");
        QTest::addColumn<QString>("expected");
        // Pages 5000 high: the page footer sits at 4600; page 1 holds six details, the others eight.
        QTest::newRow("no record") << 0 << -1 << 0 << "RH@0 PH@1000 PF@4600";
        QTest::newRow("one record") << 1 << -1 << 0 << "RH@0 PH@1000 D0@1300 PF@4600";
        // Six details from 1300 end at 4300; a seventh would end at 4800, past the page footer at
        // 4600. Page 2 has no report header, so its page header stands at 0 and D6 at 300.
        QTest::newRow("second page") << 7 << -1 << 0
            << "RH@0 PH@1000 D0@1300 D1@1800 D2@2300 D3@2800 D4@3300 D5@3800 PF@4600 | PH@0 D6@300 PF@4600";
        // Record 0 is 1000 high instead of 500, so D1 starts at 1300 + 1000 = 2300.
        QTest::newRow("grown text pushes the next detail") << 2 << 0 << 0 << "RH@0 PH@1000 D0@1300 D1@2300 PF@4600";
        // Record 5 would start at 3800 and, being 1000 high, end at 4800. It is not split at the
        // page footer but moves whole to page 2.
        QTest::newRow("grown detail moves to the next page") << 6 << 5 << 0
            << "RH@0 PH@1000 D0@1300 D1@1800 D2@2300 D3@2800 D4@3300 PF@4600 | PH@0 D5@300 PF@4600";
        // The report footer follows the last detail, at 1800, rather than standing at the bottom
        // of the page. In the rows above its height is 0 and it gets no band at all.
        QTest::newRow("report footer fits") << 1 << -1 << 500 << "RH@0 PH@1000 D0@1300 RF@1800 PF@4600";
        // After six details the footer would run from 4300 to 4800, so it goes to a page of its
        // own, which still gets a page header and a page footer.
        QTest::newRow("report footer spills") << 6 << -1 << 500
            << "RH@0 PH@1000 D0@1300 D1@1800 D2@2300 D3@2800 D4@3300 D5@3800 PF@4600 | PH@0 RF@300 PF@4600";
        QTest::newRow("report footer alone") << 0 << -1 << 500 << "RH@0 PH@1000 RF@1300 PF@4600";
    }

    void pagination()
    {
        QFETCH(int, recordCount);
        QFETCH(int, grownRecord);
        QFETCH(int, reportFooter);
        QFETCH(QString, expected);
        const ReportLayout layout = sampleLayout(reportFooter);
        QCOMPARE(describe(layout, paginateReport(layout, records(recordCount, grownRecord), 5000, fakeTextHeight)),
                 expected);
    }

    void grownTextPushesWhatLiesBelowIt()
    {
        const ReportLayout layout = sampleLayout(0);
        // Record 0 is the grown one: f becomes 750 high instead of 250, and the extra 500 takes g
        // from 350 to 850 and the band from 500 to 1000. The tops of the controls count from the
        // top of their band, not of the page.
        const PlacedBand band = layoutBand(layout, layout.sectionIndex(SectionRole::Detail), records(1, 0), 0, fakeTextHeight);
        QCOMPARE(band.height, 1000);
        QCOMPARE(band.controls[0].top, 100);
        QCOMPARE(band.controls[0].height, 750);
        QCOMPARE(band.controls[1].top, 850);
        QCOMPARE(band.controls[1].height, 100);
    }

    void everyLayoutFileIsSound()
    {
        const QStringList names = reportLayoutNames();
        QVERIFY(names.contains(QStringLiteral("rptAlumnos")));
        for (const QString& name : names) {
            ReportLayout layout;
            QString error;
            // The message carries the name of the layout, as the loop would otherwise not tell
            // which one failed.
            QVERIFY2(loadReportLayout(name, layout, &error), qPrintable(name + QStringLiteral(": ") + error));
            // A layout is loaded by one name and states another inside; the two have to agree.
            QCOMPARE(layout.name, name);
        }
    }

    // Every report of the program, its fields filled with their own names: each HTML row has a
    // cell per heading, each field's text stands under the label printed over it, and the text
    // export keeps every field's text whole.
    void everyLayoutExportsWholeRows()
    {
        // Layouts compiled into static libraries are only found once their resources are
        // registered, and the linker may drop the automatic registration. These calls therefore
        // come before reportLayoutNames(), and the check after it makes sure that layouts such as
        // rptEjer are in the list.
        Q_INIT_RESOURCE(analysis_layouts);
        Q_INIT_RESOURCE(admintests_results);
        Q_INIT_RESOURCE(maintenance_layouts);
        Q_INIT_RESOURCE(statistics_layouts);
        const QStringList names = reportLayoutNames();
        QVERIFY(names.contains(QStringLiteral("rptValoracion")) && names.contains(QStringLiteral("rptEjer")));
        for (const QString& name : names) {
            ReportLayout layout;
            QVERIFY(loadReportLayout(name, layout, nullptr));
            // From here to the end of the loop this variable hides the helper function records().
            ReportRecords records;
            const LayoutSection& detail = layout.sections[layout.sectionIndex(SectionRole::Detail)];
            for (const LayoutControl& c : detail.controls)
                if (c.kind == ControlKind::Field)
                    records.fields.append(c.field);
            // Each value is two blanks, the field name and the row number, such as "  NOMBRE 0".
            // The blanks show up any trimming in the text export, and the number keeps the two
            // rows apart.
            for (int r = 0; r < 2; ++r) {
                QStringList row;
                for (const QString& field : records.fields)
                    row.append(QStringLiteral("  %1 %2").arg(field).arg(r));
                records.rows.append(row);
            }
            Report report(layout);
            report.setRecords(records);
            QString error;
            const QList<ExportReaders::HtmlTable> tables = ExportReaders::htmlTables(report.htmlExport(), &error);
            QVERIFY2(error.isEmpty(), qPrintable(name + QStringLiteral(": ") + error));
            // A table without headings has no number of columns to be measured against and is
            // passed over.
            for (const ExportReaders::HtmlTable& table : tables)
                for (const QStringList& row : table.rows)
                    if (!table.headings.isEmpty())
                        QVERIFY2(row.size() == table.headings.size(), qPrintable(name));
            const QString text = report.textExport();
            for (const QStringList& row : records.rows)
                for (const QString& cell : row)
                    QVERIFY2(text.contains(cell), qPrintable(name + QStringLiteral(": ") + cell));
        }
    }

    // A heading stands over the field it overlaps most; two over one field join, and one over
    // no field is the table's caption.
    void headingsPairWithTheirFields()
    {
        // Label b, from 1450 to 2950, shares 1500 with f and 250 with g, so it belongs to f, as
        // does a. Label c, from 2950 to 3850, shares 150 with f and 750 with g, so it belongs to g
        // although it begins over f. Label t ends at 900, before either field.
        const QByteArray json = QByteArrayLiteral(R"({"name": "pairs", "width": 6000, "sections": [
            {"name": "PH", "role": "pageHeader", "height": 300, "controls": [
              {"name": "t", "kind": "label", "left": 0, "top": 0, "width": 900, "height": 200, "caption": "LISTA"},
              {"name": "a", "kind": "label", "left": 1000, "top": 40, "width": 400, "height": 200, "caption": "Nº"},
              {"name": "b", "kind": "label", "left": 1450, "top": 40, "width": 1500, "height": 200, "caption": "Nombre"},
              {"name": "c", "kind": "label", "left": 2950, "top": 40, "width": 900, "height": 200, "caption": "Tiempo"}]},
            {"name": "D", "role": "detail", "height": 300, "controls": [
              {"name": "f", "kind": "field", "field": "NOM", "left": 1000, "top": 0, "width": 2100, "height": 200},
              {"name": "g", "kind": "field", "field": "T", "left": 2700, "top": 0, "width": 1000, "height": 200, "alignment": "right"}]}]})");
        ReportLayout layout;
        QVERIFY(parseReportLayout(json, layout, nullptr));
        ReportRecords records;
        records.fields = {QStringLiteral("NOM"), QStringLiteral("T")};
        records.rows = {{QStringLiteral("Calle  Mayor 3"), QStringLiteral("4")}};
        const ReportContents contents = reportContents(layout, records, QString());
        QCOMPARE(contents.items.size(), 1);
        const ContentsTable& table = contents.items[0].table;
        QCOMPARE(table.caption, QStringList{"LISTA"});
        QCOMPARE(table.headings, QStringList({"Nº Nombre", "Tiempo"}));
        QCOMPARE(table.rows, (QList<QStringList>{{"Calle  Mayor 3", "4"}}));
        // The first column is as wide as its longest text, 14 characters, and two blanks part the
        // columns. The second is 6 wide because of "Tiempo" and aligned right like its field, so 2
        // + 5 blanks stand before the 4. The two blanks inside the address stay.
        QCOMPARE(contentsText(contents), QStringLiteral("LISTA\nNº Nombre       Tiempo\nCalle  Mayor 3       4\n"));
    }

    // A class heading in the student listing's address column: it takes the empty town and
    // telephone to its right; where they hold text, a smaller font; the drawn rectangle always
    // holds the text.
    void aWideTextIsNeverCut_data()
    {
        QTest::addColumn<QString>("town");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<bool>("smaller");
        // The first two rows have the same heading and differ only in the town, so the smaller
        // font in the second comes from the lack of room and not from the text.
        QTest::newRow("room to the right") << "" << "CLASE: PRIMERO DE ESO, GRUPO C" << false;
        QTest::newRow("the town beside it") << "Reus" << "CLASE: PRIMERO DE ESO, GRUPO C" << true;
        QTest::newRow("too long for any room") << "Reus" << QString(60, u'W') << true;
    }

    void aWideTextIsNeverCut()
    {
        QFETCH(QString, town);
        QFETCH(QString, heading);
        QFETCH(bool, smaller);
        auto report = Report::load(QStringLiteral("rptAlumnos"));
        ReportRecords records;
        records.fields = {QStringLiteral("NOMBRE"), QStringLiteral("DIRECCION"), QStringLiteral("POBLACION"),
                          QStringLiteral("TELEFONO")};
        // Name and telephone stay empty; the town alone decides whether the heading can spread to
        // the right.
        records.rows = {{QString(), heading, town, QString()}};
        report->setRecords(records);
        const QList<PagePlan> pages = report->pages();
        // Will point into the list of pages, so pages has to live as long as detail is used.
        const PlacedBand* detail = nullptr;
        for (const PlacedBand& band : pages.first().bands)
            if (band.record == 0)
                detail = &band;
        QVERIFY(detail);
        const LayoutSection& section = report->layout().sections[detail->section];
        // Counts within the controls of the band, which is what printedText() is given. Each
        // placed control holds in its member control an index into the controls of the section,
        // and the name is found through that.
        int address = -1;
        for (int i = 0; i < detail->controls.size(); ++i)
            if (section.controls[detail->controls[i].control].name == QLatin1String("Texto1"))
                address = i;
        const PrintedText printed = printedText(report->layout(), *detail, records, address);
        QFont font(printed.font.family);
        // The rectangle is in twips, so the font is measured at 20 pixels a point, which makes one
        // pixel one twip: 8.25 points become 165 pixels.
        font.setPixelSize(int(std::lround(printed.font.size * 20)));
        const QFontMetricsF metrics(font);
        // A wrapped text must fit in height when broken at words within the rectangle, with 1 twip
        // allowed for rounding. A text on one line must fit in width.
        if (printed.wrap)
            QVERIFY(metrics.boundingRect(printed.rect, Qt::TextWordWrap, heading).height() <= printed.rect.height() + 1);
        else
            QVERIFY(metrics.horizontalAdvance(heading) <= printed.rect.width());
        // 8.25 is the size the text keeps when it has room. Below that the font may shrink, but
        // not under 7 points, and the rectangle may widen, but not past the edge of the report.
        QCOMPARE(printed.font.size < 8.25, smaller);
        QVERIFY(printed.font.size >= 7.0);
        QVERIFY(printed.rect.right() <= report->layout().width);
    }

    void faultyLayoutsAreRefused_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("unknown kind") << R"({"name": "a", "kind": "picture", "left": 0, "top": 0, "width": 10, "height": 10})";
        // 900 + 200 reaches 1100 in a report 1000 wide.
        QTest::newRow("wider than the report") << R"({"name": "a", "kind": "label", "left": 900, "top": 0, "width": 200, "height": 10})";
        // 250 + 100 reaches 350 in a section 300 high.
        QTest::newRow("below its section") << R"({"name": "a", "kind": "label", "left": 0, "top": 250, "width": 10, "height": 100})";
        QTest::newRow("field without a field name") << R"({"name": "a", "kind": "field", "left": 0, "top": 0, "width": 10, "height": 10})";
        // The line that the test puts before this control is already called x.
        QTest::newRow("repeated name") << R"({"name": "x", "kind": "label", "left": 0, "top": 0, "width": 10, "height": 10})";
    }

    void faultyLayoutsAreRefused()
    {
        QFETCH(QString, control);
        // The rows of the data slot take the place of %1, after a line named x, so each run
        // differs only in its second control. A refusal also has to come with a text that says
        // why.
        const QByteArray json = (QStringLiteral(R"({"name": "bad", "width": 1000, "sections": [
            {"name": "D", "role": "detail", "height": 300, "controls": [
              {"name": "x", "kind": "hline", "left": 0, "top": 0, "width": 100, "height": 0}, %1]}]})").arg(control)).toUtf8();
        ReportLayout layout;
        QString error;
        QVERIFY(!parseReportLayout(json, layout, &error));
        QVERIFY(!error.isEmpty());
    }

    void studentReportToPdf_data()
    {
        QTest::addColumn<int>("recordCount");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("a hundred and twenty") << 120;
    }

    void studentReportToPdf()
    {
        QFETCH(int, recordCount);
        auto report = Report::load(QStringLiteral("rptAlumnos"));
        QVERIFY(report);
        // The section and the control are found by name, and the result tells whether that worked.
        // Without the check, a renamed control would go unnoticed until the caption is read back
        // further down.
        QVERIFY(report->setControlCaption(QStringLiteral("Pie"), QStringLiteral("txtAcademia"), QStringLiteral("ACADEMIA PULSO")));
        QVERIFY(report->setControlCaption(QStringLiteral("Pie"), QStringLiteral("txtFecha"), QStringLiteral("14/12/26")));
        Recordset rows = studentRows(recordCount);
        report->setDataSource(rows);

        const QList<PagePlan> pages = report->pages();
        const ReportLayout& layout = report->layout();
        const int header = layout.sectionIndex(SectionRole::ReportHeader);
        const int pageHeader = layout.sectionIndex(SectionRole::PageHeader);
        const int footer = layout.sectionIndex(SectionRole::PageFooter);
        int details = 0;
        // Runs on from page to page and isn't reset, so records have to follow one another without
        // a gap or a repeat over the whole report: 0 first, then each one more than the last.
        int lastRecord = -1;
        for (int p = 0; p < pages.size(); ++p) {
            int headers = 0, pageHeaders = 0, footers = 0;
            for (const PlacedBand& band : pages[p].bands) {
                // Each comparison adds 1 when it holds and 0 when it doesn't.
                headers += band.section == header;
                pageHeaders += band.section == pageHeader;
                footers += band.section == footer;
                if (band.record >= 0) {
                    QCOMPARE(band.record, lastRecord + 1);
                    lastRecord = band.record;
                    ++details;
                }
            }
            // The report header belongs to the first page alone, while page header and page footer
            // stand once on every page.
            QCOMPARE(headers, p == 0 ? 1 : 0);
            QCOMPARE(pageHeaders, 1);
            QCOMPARE(footers, 1);
        }
        QCOMPARE(details, recordCount);
        QCOMPARE(report->controlCaption(QStringLiteral("Pie"), QStringLiteral("txtAcademia")), QStringLiteral("ACADEMIA PULSO"));
        if (recordCount == 120)
            QVERIFY(pages.size() > 1);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("alumnos.pdf"));
        QString error;
        QVERIFY2(report->exportPdf(pdf, &error), qPrintable(error));
        // The PDF has to have as many pages as pages() planned, so that drawing and planning can't
        // drift apart.
        QCOMPARE(pdfPageCount(pdf), int(pages.size()));
    }

    void exportsEscapeAndKeepRecordOrder()
    {
        auto report = Report::load(QStringLiteral("rptAlumnos"));
        QVERIFY(report);
        // The caption appears as the title of the HTML. The heading LISTADO DE ALUMNOS is a label
        // of the layout and stays as it is.
        report->setCaption(QStringLiteral("Listado <alumnos>"));
        report->setControlCaption(QStringLiteral("Cabecera"), QStringLiteral("txtClase"), QStringLiteral("TODAS LAS CLASES"));
        report->setControlCaption(QStringLiteral("Cabecera"), QStringLiteral("txtCurso"), QStringLiteral("CURSO & MÁS"));
        report->setControlCaption(QStringLiteral("Pie"), QStringLiteral("txtAcademia"), QStringLiteral("L'ACADÈMIA"));
        report->setControlCaption(QStringLiteral("Pie"), QStringLiteral("txtFecha"), QStringLiteral("14/12/26"));
        Recordset rows(QStringList{QStringLiteral("NOMBRE"), QStringLiteral("DIRECCION"), QStringLiteral("POBLACION"),
                                   QStringLiteral("TELEFONO")});
        const QList<QStringList> values{{QStringLiteral("O'Neill, Íñigo"), QStringLiteral("C/ <Mayor> 3"), QStringLiteral("Peñíscola"), QStringLiteral("964")},
                                        {QStringLiteral("Ana & Eva"), QString(), QStringLiteral("Reus"), QString()}};
        // The fields are filled by position here, so the values must follow the order of the names
        // given to the recordset above.
        for (const QStringList& row : values) {
            rows.AddNew();
            for (int i = 0; i < row.size(); ++i)
                rows.Fields(i) = row[i];
            rows.Update();
        }
        report->setDataSource(rows);

        // In the text nothing is escaped. Columns are as wide as their longest text plus two
        // blanks: "O'Neill, Íñigo" has 14 characters, so the addresses start after 16. Empty cells
        // keep their width between others, but no blanks are left at the end of a row, as after
        // Reus.
        QCOMPARE(report->textExport(),
                 QStringLiteral("LISTADO DE ALUMNOS\n"
                                "   Clase: TODAS LAS CLASES\n"
                                "   Curso: CURSO & MÁS\n"
                                "\n"
                                "Alumno          Dirección     Población  Teléfono\n"
                                "O'Neill, Íñigo  C/ <Mayor> 3  Peñíscola  964\n"
                                "Ana & Eva                     Reus\n"
                                "\n"
                                "L'ACADÈMIA                                                                             14/12/26\n"));
        const QString html = report->htmlExport();
        // In the HTML the markup characters of title, captions and cells are escaped; the table is
        // compared after it has been read back.
        QVERIFY(html.contains(QStringLiteral("<title>Listado &lt;alumnos&gt;</title>")));
        QVERIFY(html.contains(QStringLiteral("<h1>LISTADO DE ALUMNOS</h1>\n<p>Clase: TODAS LAS CLASES</p>\n"
                                             "<p>Curso: CURSO &amp; MÁS</p>\n")));
        QString error;
        const QList<ExportReaders::HtmlTable> tables = ExportReaders::htmlTables(html, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(tables.size(), 1);
        QCOMPARE(tables[0].headings, QStringList({"Alumno", "Dirección", "Población", "Teléfono"}));
        // Empty fields stay as empty cells, so that Reus remains under its heading.
        QCOMPARE(tables[0].rows, (QList<QStringList>{{"O'Neill, Íñigo", "C/ <Mayor> 3", "Peñíscola", "964"},
                                                     {"Ana & Eva", "", "Reus", ""}}));
        // Captions on the same line of the page footer become one paragraph, with a single blank
        // between them.
        QVERIFY(html.contains(QStringLiteral("<p>L'ACADÈMIA 14/12/26</p>")));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("alumnos.htm"));
        QVERIFY(report->ExportReport(Report::ExportFormat::Html, file));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The file is opened without text mode and compared as it stands, so the export to a file
        // must write just what htmlExport() returns, in UTF-8.
        QCOMPARE(QString::fromUtf8(written.readAll()), report->htmlExport());
        // A folder that doesn't exist has to give false, as the caller has nothing else here to
        // learn of the failure from.
        QVERIFY(!report->ExportReport(Report::ExportFormat::Text, dir.filePath(QStringLiteral("no/such/folder/x.TXT"))));
    }
};

QTEST_MAIN(TestReportEngine)
#include "test_report_engine.moc"
