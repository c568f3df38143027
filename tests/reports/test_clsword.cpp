/*
 * Checks the Word writer by what lands on disk: most tests fill a clsWord, save it as an .odt and
 * read the package back, while a few look straight at word.document(). Reading back is a chain in
 * which readPackage unzips the entries, parse turns an XML stream into a Node tree, stylesOf
 * collects its automatic styles, and tablesOf resolves the style names of tables, columns and
 * cells into plain values to compare. All tests share one temporary folder, one database
 * connection and the global oCliente and oIdioma pointers, which init() sets again before each
 * test. The document opener is replaced there too, so the files a writer opens are only recorded.
 */
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "db/RecordsetHelpers.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"
#include "reports/clsRstCell.h"
#include "reports/clsWord.h"

#include <zip.h>

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <sys/stat.h>

#include <functional>

namespace {

// A parsed XML element, enough to look a document over.
struct Node
{
    QString name;
    // Keyed by qualified name with its prefix, such as "table:style-name", so lookups must spell
    // the prefix as the writer emits it.
    QMap<QString, QString> attributes;
    QList<Node> children;
    QString text; // all character data below this element

    // Depth-first search in document order that also tests this element itself. The pointers lead
    // into this tree, so the root has to outlive the list and must not be modified while the list
    // is in use.
    QList<const Node*> all(const QString& wanted) const
    {
        QList<const Node*> found;
        // A std::function because the lambda calls itself by name, which a plain auto lambda
        // cannot do.
        std::function<void(const Node&)> walk = [&](const Node& node) {
            if (node.name == wanted)
                found.append(&node);
            for (const Node& child : node.children)
                walk(child);
        };
        walk(*this);
        return found;
    }
};

// Builds the tree with a stack of open elements. The returned root is a nameless node whose child
// is the document element, so searches can start from it without a special case. On malformed XML
// the reader reports its end at the error, and what was read up to there is returned.
Node parse(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    Node root;
    // The nameless root stays at the bottom of the stack, so last() has an element to return even
    // after the document element has closed.
    QList<Node*> open{&root};
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            Node node;
            node.name = reader.qualifiedName().toString();
            for (const QXmlStreamAttribute& a : reader.attributes())
                node.attributes.insert(a.qualifiedName().toString(), a.value().toString());
            // The pointer pushed next refers to an element inside the parent's list. It stays
            // valid because the parent receives another child only after this one has closed and
            // left the stack; appending a sibling earlier could move the list and leave the
            // pointer dangling.
            open.last()->children.append(node);
            open.append(&open.last()->children.last());
        } else if (reader.isEndElement()) {
            // A closing element hands its text to its parent, so text ends up holding everything
            // below an element in reading order. For <p>a<span>b</span>c</p> the paragraph
            // collects "a", then "b", then "c".
            Node* closed = open.takeLast();
            open.last()->text += closed->text;
        } else if (reader.isCharacters()) {
            open.last()->text += reader.text().toString();
        }
    }
    return root;
}

// The unzipped document: names keeps the order of the archive, which the map of contents loses by
// sorting its keys.
struct Package
{
    QStringList names;
    // Stays false both when the entry is compressed and when it is absent.
    bool mimetypeStored = false;
    QMap<QString, QByteArray> files;
};

// Reads every entry into memory. An archive that cannot be opened gives an empty Package, which
// shows up in the caller as missing entries rather than as an error of its own.
Package readPackage(const QString& path)
{
    Package package;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return package;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, i, 0, &stat);
        const QString name = QString::fromUtf8(stat.name);
        package.names.append(name);
        // OpenDocument wants this entry uncompressed, so that a program can recognise the file
        // type from its first bytes; hence the compression method is noted as well as the content.
        if (name == QLatin1String("mimetype"))
            package.mimetypeStored = stat.comp_method == ZIP_CM_STORE;
        // stat.size is the uncompressed size, so one zip_fread into a buffer of that length is
        // meant to take the whole entry.
        QByteArray bytes(static_cast<qsizetype>(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, i, 0);
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        package.files.insert(name, bytes);
    }
    zip_close(archive);
    return package;
}

// The automatic styles of a stream by name: family properties merged.
QMap<QString, QMap<QString, QString>> stylesOf(const Node& root)
{
    QMap<QString, QMap<QString, QString>> styles;
    for (const Node* style : root.all(QStringLiteral("style:style"))) {
        // operator[] creates the entry even for a style without property elements. Attributes of
        // its paragraph, text, cell and column property children go into one map, and if two
        // children carry the same key the later one wins.
        QMap<QString, QString>& properties = styles[style->attributes.value(QStringLiteral("style:name"))];
        for (const Node& child : style->children)
            for (auto it = child.attributes.cbegin(); it != child.attributes.cend(); ++it)
                properties.insert(it.key(), it.value());
        // Stored under a key without a prefix, which keeps it apart from the qualified attribute
        // names. The parent's own properties are not merged in, so a lookup sees just what the
        // automatic style sets itself.
        if (style->attributes.contains(QStringLiteral("style:parent-style-name")))
            properties.insert(QStringLiteral("parent"), style->attributes.value(QStringLiteral("style:parent-style-name")));
    }
    return styles;
}

// A table of content.xml as the reader sees it.
struct CellView
{
    QString text;
    // True only if the cell has at least one text span and each of its spans is bold.
    bool bold = false;
    bool shaded = false;
    // The raw fo:text-align value of the first paragraph, such as "start" or "end"; empty if the
    // cell has no paragraph or its style sets no alignment.
    QString align;
};

struct TableView
{
    QList<QList<CellView>> rows;
    QList<double> widths; // points
};

double points(const QString& length)
{
    QString l = length;
    if (l.endsWith(QLatin1String("pt")))
        return l.chopped(2).toDouble();
    if (l.endsWith(QLatin1String("in")))
        return l.chopped(2).toDouble() * 72;
    if (l.endsWith(QLatin1String("cm")))
        return l.chopped(2).toDouble() * 72 / 2.54;
    return l.toDouble();
}

// Lists the tables of content.xml in document order. Since all() searches the whole subtree, a
// table nested in a cell would be listed by itself and also add its rows and cells to the outer
// one.
QList<TableView> tablesOf(const QByteArray& content)
{
    const Node root = parse(content);
    const auto styles = stylesOf(root);
    // value() on both levels makes an unknown style or an unset property an empty string, so
    // callers need no existence check.
    auto property = [&](const QString& style, const QString& key) {
        return styles.value(style).value(key);
    };
    QList<TableView> tables;
    for (const Node* table : root.all(QStringLiteral("table:table"))) {
        TableView view;
        // One width per table:table-column element. A repeat count on the element is not expanded,
        // so comparing the number of widths with the number of columns relies on one element for
        // each column.
        for (const Node* column : table->all(QStringLiteral("table:table-column")))
            view.widths.append(points(property(column->attributes.value(QStringLiteral("table:style-name")),
                                               QStringLiteral("style:column-width"))));
        for (const Node* row : table->all(QStringLiteral("table:table-row"))) {
            QList<CellView> cells;
            for (const Node* cell : row->all(QStringLiteral("table:table-cell"))) {
                CellView c;
                c.text = cell->text;
                // Shading is recognised by this exact text, lower case included; another grey, or
                // the same one in capitals, would read as unshaded.
                c.shaded = property(cell->attributes.value(QStringLiteral("table:style-name")),
                                    QStringLiteral("fo:background-color"))
                           == QLatin1String("#d9d9d9");
                const QList<const Node*> paragraphs = cell->all(QStringLiteral("text:p"));
                if (!paragraphs.isEmpty())
                    c.align = property(paragraphs.first()->attributes.value(QStringLiteral("text:style-name")),
                                       QStringLiteral("fo:text-align"));
                const QList<const Node*> spans = cell->all(QStringLiteral("text:span"));
                // Starts from "has spans" so that an empty cell does not pass as bold, and then a
                // single span that is not bold clears the flag.
                c.bold = !spans.isEmpty();
                for (const Node* span : spans)
                    c.bold = c.bold && property(span->attributes.value(QStringLiteral("text:style-name")),
                                                QStringLiteral("fo:font-weight"))
                                           == QLatin1String("bold");
                cells.append(c);
            }
            view.rows.append(cells);
        }
        tables.append(view);
    }
    return tables;
}

// A recordset in memory with count rows: for 3 they are "Alumno 1"/"100", "Alumno 2"/"200" and
// "Alumno 3"/"300". With 0 the two fields still exist but there is no record, which is the empty
// case of recordsetTables.
Recordset makeRecords(int count)
{
    Recordset rs;
    Crear_Recordset(rs, {QStringLiteral("NOMBRE"), QStringLiteral("PPM")});
    for (int i = 1; i <= count; ++i) {
        rs.AddNew();
        rs.Fields(QStringLiteral("NOMBRE")) = QStringLiteral("Alumno %1").arg(i);
        rs.Fields(QStringLiteral("PPM")) = QString::number(100 * i);
        rs.Update();
    }
    return rs;
}

} // namespace

// Each slot builds its own clsWord, so documents do not mix between tests, while the folder and
// the recorded openings belong to the test object.
class TestClsWord : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    Cliente cliente_;
    CIdioma idioma_;
    QStringList opened_;

    // Saves under one fixed name, so each call replaces the file of the call before. A failed save
    // returns an empty list, and a caller that wants to report this has to compare the size before
    // taking first().
    QList<TableView> saveAndRead(clsWord& word, Package* package = nullptr)
    {
        const QString path = dir_.filePath(QStringLiteral("informe.odt"));
        if (!word.Salvar(path))
            return {};
        const Package read = readPackage(path);
        if (package)
            *package = read;
        return tablesOf(read.files.value(QStringLiteral("content.xml")));
    }

private slots:
    // Qt Test runs this before every test function and again for every data row. The program state
    // is reset first because the global pointers are assigned afterwards.
    void init()
    {
        ResetProgramState();
        cliente_.Iniciar(0);
        cliente_.ObrirBD(FixtureDatabase::createFixtureDatabase(dir_.filePath("Pulsoria.MDB")));
        oCliente = &cliente_;
        idioma_.setIdioma(0);
        oIdioma = &idioma_;
        opened_.clear();
        // The opener belongs to the class, not to one writer, so installing it here also undoes
        // the failing opener that visibleWriterOpensWhatItSaves leaves behind. Returning true
        // tells the writer that the document was opened.
        clsWord::setDocumentOpener([this](const QString& file) {
            opened_.append(file);
            return true;
        });
    }
    void cleanup()
    {
        // The connection is closed before the next init() creates the database again under the
        // same path.
        cliente_.TancarBD();
        ResetProgramState();
    }

    // The two lists hold one flag per table row, heading included, so they are one longer than the
    // number of records and also give the expected row count.
    void recordsetTables_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("lastBold");
        QTest::addColumn<bool>("lastShaded");
        QTest::addColumn<QList<bool>>("bold");
        QTest::addColumn<QList<bool>>("shaded");
        QTest::newRow("empty: the heading row only, also hit by the last-row flags")
            << 0 << true << true << QList<bool>{true} << QList<bool>{true};
        QTest::newRow("three records, both flags") << 3 << true << true
                                                   << QList<bool>{true, false, false, true}
                                                   << QList<bool>{true, false, false, true};
        QTest::newRow("three records, no flags") << 3 << false << false
                                                 << QList<bool>{true, false, false, false}
                                                 << QList<bool>{true, false, false, false};
    }
    // Heading and last-row formatting of Grid_Recordset, read back from the saved file.
    void recordsetTables()
    {
        QFETCH(int, records);
        QFETCH(bool, lastBold);
        QFETCH(bool, lastShaded);
        QFETCH(QList<bool>, bold);
        QFETCH(QList<bool>, shaded);
        clsWord word;
        Recordset rs = makeRecords(records);
        clsRstCell cells;
        cells.cTitulos = QStringLiteral("NOMBRE,PPM");
        cells.cLens = QStringLiteral("120,50");
        cells.cMargenes = QStringLiteral("L,R");
        cells.lUltima_Fila_Negreta = lastBold;
        cells.lUltima_Fila_Sombra = lastShaded;
        word.Grid_Recordset(rs, cells);
        // Writing the table walks the recordset to its end, so a caller that wants the rows again
        // has to move back first. The empty recordset is exempt from the check.
        QVERIFY(rs.Eof() || records == 0);

        const QList<TableView> tables = saveAndRead(word);
        QCOMPARE(tables.size(), 1);
        const TableView& table = tables.first();
        // QCOMPARE leaves the function when it fails, so a wrong row count stops here and the loop
        // below does not index past the end.
        QCOMPARE(table.rows.size(), bold.size());
        QCOMPARE(table.rows[0][0].text, QStringLiteral("NOMBRE"));
        for (int r = 0; r < bold.size(); ++r) {
            QCOMPARE(table.rows[r][0].shaded, shaded[r]);
            if (r > 0)
                QCOMPARE(table.rows[r][0].text, QStringLiteral("Alumno %1").arg(r));
            QCOMPARE(table.rows[r][0].bold, bold[r]);
        }
    }

    // Shows how the comma-separated lists of clsRstCell are matched to the columns by position,
    // including entries that are not plain numbers or a plain "R".
    void columnWidthsAndAlignment()
    {
        clsWord word;
        Recordset rs;
        Crear_Recordset(rs, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                             QStringLiteral("D")});
        rs.AddNew();
        for (const char* f : {"A", "B", "C", "D"})
            rs.Fields(QString::fromLatin1(f)) = QStringLiteral("x");
        rs.Update();
        clsRstCell cells;
        cells.cTitulos = QStringLiteral("A,B,C,D");
        // Four entries for four columns, as the trailing comma leaves the last one empty.
        cells.cLens = QStringLiteral("50,60pt,70,");
        cells.cMargenes = QStringLiteral("R,r, R,L");
        word.Grid_Recordset(rs, cells);
        const TableView table = saveAndRead(word).first();
        QCOMPARE(table.widths.size(), 4);
        QCOMPARE(qRound(table.widths[0]), 50);
        QCOMPARE(qRound(table.widths[1]), 60); // the leading number of "60pt"
        QCOMPARE(qRound(table.widths[2]), 70);
        // Only a lower bound is tested, because the width depends on the space the other three
        // columns leave.
        QVERIFY(table.widths[3] > 18); // an empty entry shares what is left
        // Row 0 is the heading, so alignment is looked up in row 1, the single record.
        QCOMPARE(table.rows[1][0].align, QStringLiteral("end"));
        QCOMPARE(table.rows[1][1].align, QStringLiteral("start")); // "r" stays left
        QCOMPARE(table.rows[1][2].align, QStringLiteral("start")); // " R" stays left
    }

    // The comment label is the same in both languages because the test passes it in itself; the
    // other four come from the writer and follow the language.
    void headingLines_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("Spanish") << 0
                                 << QStringList{"ALUMNO:", "CURSO:", "COMENTARIO:", "LECCION:",
                                                "EJERCICIO:"};
        QTest::newRow("Catalan") << 1
                                 << QStringList{"ALUMNE:", "CURS:", "COMENTARIO:", "LLIÇÓ:",
                                                "EXERCICI:"};
    }
    void headingLines()
    {
        QFETCH(int, language);
        QFETCH(QStringList, labels);
        // The language is changed on the object that oIdioma already points to, before the writer
        // receives it and produces any label.
        idioma_.setIdioma(language);
        clsWord word;
        word.setTraduccio(&idioma_);
        word.Alumno(2);
        word.Curso(1);
        word.Comentario(QStringLiteral("COMENTARIO:"), QStringLiteral("nota"));
        word.Leccion(1, 2);
        // The last argument is the code that is printed: exercise 2 of course 1, lesson 1 reads "2
        // - asdf jklñ", just as Leccion(1, 2) reads "2 - Fila superior".
        word.Ejercicio(1, 1, 2);
        const QList<TableView> tables = saveAndRead(word);
        // The five calls follow one another without other text, so each adds a row to the same
        // table instead of starting a new one.
        QCOMPARE(tables.size(), 1); // one borderless heading table
        const TableView& heading = tables.first();
        const QStringList values{"2 - Joan d'Arc", "1 - Aprendizaje", "nota",
                                 "2 - Fila superior", "2 - asdf jklñ"};
        QCOMPARE(heading.rows.size(), labels.size());
        for (int r = 0; r < labels.size(); ++r) {
            QCOMPARE(heading.rows[r][0].text, labels[r]);
            QCOMPARE(heading.rows[r][0].align, QStringLiteral("end"));
            QCOMPARE(heading.rows[r][1].text, values[r]);
        }
        QCOMPARE(qRound(heading.widths.first()), 75);
    }

    // A code without a matching row still gives a line: the name stays empty and the separator
    // remains, as in "9 - " for a lesson that course 1 does not have.
    void teacherAndMissingRowsReadTheCodeAlone()
    {
        clsWord word;
        word.Alumno(0);
        word.Leccion(1, 9); // without a course line before it: a table of its own
        const QList<TableView> tables = saveAndRead(word);
        QCOMPARE(tables.size(), 2);
        QCOMPARE(tables[0].rows[0][1].text, QStringLiteral("0 - "));
        QCOMPARE(tables[1].rows.size(), 1);
        QCOMPARE(tables[1].rows[0][1].text, QStringLiteral("9 - "));
    }

    // Grid returns the number of the table it has just added, counted from 1 whatever its
    // dimensions, and that number is what Baixa_Linea takes.
    void tableNumbersCountTheTables()
    {
        clsWord word;
        QCOMPARE(word.Grid(1, 1), 1);
        word.Baixa_Linea(1);
        QCOMPARE(word.Grid(2, 2), 2);
        word.Baixa_Linea(2);
        QCOMPARE(word.Grid(3, 2), 3);
    }

    // Both calls switch to bold or to another size for their own text and have to put the current
    // format back; otherwise whatever is written next would inherit it.
    void boldTextRestoresTheSize()
    {
        clsWord word;
        word.Titol(QStringLiteral("LISTADO"));
        QCOMPARE(word.document().currentFormat().size, 10.0);
        word.Escriure_Bold(14, QStringLiteral("negrita"));
        QCOMPARE(word.document().currentFormat().size, 10.0);
        QVERIFY(!word.document().currentFormat().bold);
        QCOMPARE(word.document().currentFormat().font, QStringLiteral("Arial"));
    }

    void packageFooterAndOrientation_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::newRow("portrait") << false;
        QTest::newRow("landscape") << true;
    }
    // Follows one document through the whole package: entry order, manifest, title, footer and
    // page layout. The footer and the layout are in styles.xml, so that stream is parsed
    // separately from the tables.
    void packageFooterAndOrientation()
    {
        QFETCH(bool, landscape);
        clsWord word;
        word.setPag_Horitzontal(landscape);
        word.Titol(QStringLiteral("LISTADO DE ALUMNOS"));
        word.Escriure(QStringLiteral("texto"));
        Package package;
        const QList<TableView> tables = saveAndRead(word, &package);
        // The type entry has to come first as well as uncompressed, since readers look for it at
        // the start of the file.
        QCOMPARE(package.names.first(), QStringLiteral("mimetype"));
        QVERIFY(package.mimetypeStored);
        QCOMPARE(package.files.value("mimetype"),
                 QByteArrayLiteral("application/vnd.oasis.opendocument.text"));
        const Node manifest = parse(package.files.value("META-INF/manifest.xml"));
        QStringList parts;
        for (const Node* entry : manifest.all(QStringLiteral("manifest:file-entry")))
            parts.append(entry->attributes.value(QStringLiteral("manifest:full-path")));
        for (const char* part : {"content.xml", "styles.xml", "meta.xml"})
            QVERIFY2(parts.contains(QString::fromLatin1(part)), part);

        // Titol puts the title into a table cell, which is why it is looked up as the first table
        // and not as a paragraph.
        QCOMPARE(tables.first().rows[0][0].text, QStringLiteral("LISTADO DE ALUMNOS"));
        const Node styles = parse(package.files.value("styles.xml"));
        // The document's own master page carries the footer, on every page.
        const Node* master = nullptr;
        // The master page is recognised by having a footer, not by its name, so renaming it does
        // not break the test. Its page-layout-name then leads to the layout that holds the page
        // size.
        for (const Node* m : styles.all(QStringLiteral("style:master-page")))
            if (!m->all(QStringLiteral("style:footer")).isEmpty())
                master = m;
        QVERIFY(master);
        QVERIFY(master->text.contains(QStringLiteral("ACADEMIA SOL")));
        const Node* layout = nullptr;
        for (const Node* l : styles.all(QStringLiteral("style:page-layout")))
            if (l->attributes.value(QStringLiteral("style:name"))
                == master->attributes.value(QStringLiteral("style:page-layout-name")))
                layout = l;
        QVERIFY(layout);
        const QList<const Node*> layouts = layout->all(QStringLiteral("style:page-layout-properties"));
        QVERIFY(!layouts.isEmpty());
        const auto& page = layouts.first()->attributes;
        const double width = points(page.value(QStringLiteral("fo:page-width")));
        const double height = points(page.value(QStringLiteral("fo:page-height")));
        // Size and orientation are separate attributes and both must agree: a page marked
        // landscape whose width and height were not swapped fails here.
        QCOMPARE(width > height, landscape);
        QCOMPARE(page.value(QStringLiteral("style:print-orientation")),
                 landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    }

    // The file has an .rtf name but HTML inside, and the paragraphs, alignment and bold runs must
    // still come through, so the content counts and not the extension.
    void insertsAnHtmlFileWithItsFormatting()
    {
        const QString file = dir_.filePath(QStringLiteral("tmpPuls.rtf"));
        QFile html(file);
        QVERIFY(html.open(QIODevice::WriteOnly));
        html.write("<html><body><p align=\"center\"><b>Centrado</b> normal</p><p>Segunda</p></body></html>");
        // Closing flushes the text to disk before the writer opens the file by name.
        html.close();
        clsWord word;
        QVERIFY(word.Copiar_Fitxer(file));
        const word::Document& document = word.document();
        QCOMPARE(document.body.size(), 2);
        // The first paragraph splits where the formatting changes: run 0 is the bold "Centrado"
        // and run 1 the normal text after it.
        const word::Paragraph& first = *document.body[0].paragraph;
        QCOMPARE(first.alignment, word::Alignment::Center);
        QCOMPARE(first.runs[0].text, QStringLiteral("Centrado"));
        QVERIFY(first.runs[0].format.bold);
        QVERIFY(!first.runs[1].format.bold);
        QCOMPARE(document.body[1].paragraph->text(), QStringLiteral("Segunda"));
        // A file that does not exist is reported through the return value.
        QVERIFY(!word.Copiar_Fitxer(dir_.filePath(QStringLiteral("missing.rtf"))));
    }

    // Row 0 holds the headings and row 1 the figures, whose first cell stays empty, so the time
    // begins in column 1.
    void resultsTable()
    {
        clsWord word;
        word.Resultados(ResultFigures{QStringLiteral("00:01:30"), 1234, 493.6, 481.25, 5, 0.405});
        const TableView table = saveAndRead(word).first();
        QCOMPARE(table.rows.size(), 2);
        QCOMPARE(table.rows[0][6].text, QStringLiteral("COEF. ERROR(%)"));
        QCOMPARE(table.rows[1][0].text, QString());
        QCOMPARE(table.rows[1][1].text, QStringLiteral("00:01:30"));
        const QLocale locale(QLocale::Spanish, QLocale::Spain); // the program's language
        // The expected text is produced with QLocale rather than typed in, so digit grouping and
        // the decimal comma match whatever data Qt carries. These figures have two decimals, while
        // the count in column 5 has none.
        QCOMPARE(table.rows[1][2].text, locale.toString(1234.0, 'f', 2));
        QCOMPARE(table.rows[1][5].text, QStringLiteral("5"));
        QCOMPARE(table.rows[1][6].text, locale.toString(0.405, 'f', 2));
        QCOMPARE(qRound(table.widths[0]), 92);
    }

    // Two saves that cannot succeed: one into a folder that does not exist and one onto a name
    // taken by a directory.
    void failedSaveLeavesTheTargetAlone()
    {
        RecordingPresenter presenter;
        clsWord word;
        word.Escriure(QStringLiteral("texto"));
        QVERIFY(!word.Salvar(dir_.filePath(QStringLiteral("no/such/folder/doc.odt"))));
        // One failure gives exactly one message, and it names the file so the user can tell which
        // document was not written.
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY(presenter.shown.first().text.contains(QStringLiteral("doc.odt")));
        // A target that cannot be replaced (a folder) stays, and nothing is left beside it.
        const QString target = dir_.filePath(QStringLiteral("busy.odt"));
        // A directory under the target name makes the final replacement fail even though the
        // folder around it can be written to.
        QVERIFY(QDir().mkpath(target));
        QVERIFY(!word.Salvar(target));
        QVERIFY(QFileInfo(target).isDir());
        // The pattern matches leftover files named after the target with a leading dot.
        // QDir::Hidden is needed because entryList otherwise skips such names on Unix.
        const QStringList left = QDir(dir_.path()).entryList({QStringLiteral(".busy.odt*")},
                                                             QDir::Files | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(',')));
        QVERIFY(opened_.isEmpty());
    }

    // A document gets the user's usual mode, as every other file the program writes.
    void theDocumentFollowsTheUsersUmask_data()
    {
        // Octal values, written with the leading zero C++ requires.
        QTest::addColumn<int>("mask");
        QTest::newRow("022") << 022;
        QTest::newRow("002") << 002;
        QTest::newRow("077") << 077;
    }

    void theDocumentFollowsTheUsersUmask()
    {
        QFETCH(int, mask);
        // The umask belongs to the whole process. It is restored straight after the save and
        // before the first QVERIFY, because a failing check returns at once and would leave the
        // mask in force for later tests.
        const mode_t previous = ::umask(mode_t(mask));
        clsWord word;
        word.Escriure(QStringLiteral("texto"));
        const QString path = dir_.filePath(QStringLiteral("modo.odt"));
        const bool saved = word.Salvar(path);
        ::umask(previous);
        QVERIFY(saved);
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // A new file starts from 0666 less the masked bits: 022 gives 0644, 002 gives 0664 and 077
        // gives 0600.
        QCOMPARE(int(info.st_mode & 0777), 0666 & ~mask);
        // The folder outlives the data row, so the file is removed to let the next mask act on a
        // newly created one.
        QFile::remove(path);
    }

    // The inner blocks matter: the writer is destroyed at the end of each, and the checks come
    // after that, when a visible writer has handed its document to the opener.
    void visibleWriterOpensWhatItSaves()
    {
        const QString path = dir_.filePath(QStringLiteral("visible.odt"));
        {
            clsWord word;
            word.setVisible(true);
            QVERIFY(word.Salvar(path));
        }
        // Exactly one opening, with the absolute path: saving and then destroying the writer must
        // not open the document twice.
        QCOMPARE(opened_, QStringList{QFileInfo(path).absoluteFilePath()});
        opened_.clear();
        {
            // A visible writer that was not saved still shows its text, so by the time it is gone
            // a real .odt file must exist for the opener.
            clsWord word;
            word.setVisible(true);
            word.Escriure(QStringLiteral("sin guardar"));
        }
        QCOMPARE(opened_.size(), 1);
        QVERIFY(QFile::exists(opened_.first()));
        QVERIFY(opened_.first().endsWith(QLatin1String(".odt")));

        RecordingPresenter presenter;
        // An opener that returns false stands for a desktop that cannot show the file. The save
        // itself still succeeds, and the user gets one message naming the document.
        clsWord::setDocumentOpener([](const QString&) { return false; });
        {
            clsWord word;
            word.setVisible(true);
            QVERIFY(word.Salvar(path));
        }
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY(presenter.shown.first().text.contains(QStringLiteral("visible.odt")));
    }
};

// The class is declared in a .cpp file, so its moc code has to be included below, after the full
// declaration.
QTEST_MAIN(TestClsWord)
#include "test_clsword.moc"
