// OpenDocument text streams made by libodfgen's text generator from the report writer's
// document.
#include "reports/OdtPackage.h"
#include "reports/OdtWriter.h"
#include "reports/WordDocument.h"

#include <libodfgen/libodfgen.hxx>
#include <librevenge/librevenge.h>

#include <QObject>
#include <QXmlStreamWriter>

#include <vector>

namespace {

using librevenge::RVNGPropertyList;
using librevenge::RVNGPropertyListVector;

// Collects one XML stream of the package.
class XmlStream final : public OdfDocumentHandler
{
public:
    XmlStream() : writer_(&bytes_) {}

    void startDocument() override { writer_.writeStartDocument(); }
    void endDocument() override { writer_.writeEndDocument(); }
    // Names arrive with their prefix in one string, such as "text:p", and go out as they are.
    // Namespace declarations therefore come in as plain attributes, and the writer adds none of
    // its own.
    void startElement(const char* name, const RVNGPropertyList& attributes) override
    {
        writer_.writeStartElement(QString::fromUtf8(name));
        RVNGPropertyList::Iter i(attributes);
        for (i.rewind(); i.next();) {
            // Nested lists and librevenge's private keys carry hints for the generator and have no
            // place in an ODF file; written out, they would put an undeclared prefix in the XML.
            if (i.child() || QByteArray(i.key()).startsWith("librevenge:"))
                continue;
            writer_.writeAttribute(QString::fromUtf8(i.key()), QString::fromUtf8(i()->getStr().cstr()));
        }
    }
    // The name is ignored because the writer closes the element opened last, so the calls must
    // come properly nested.
    void endElement(const char*) override { writer_.writeEndElement(); }
    void characters(const librevenge::RVNGString& text) override
    {
        // writeCharacters escapes markup itself: "a < b" is stored as "a &lt; b". Text escaped
        // beforehand would come out escaped twice.
        writer_.writeCharacters(QString::fromUtf8(text.cstr()));
    }

    // A reference into this stream, to be read once the document has ended and while the stream
    // still exists.
    const QByteArray& bytes() const { return bytes_; }

private:
    // Must stay declared before writer_, since members are built in that order and the writer is
    // given this array's address at construction.
    QByteArray bytes_;
    QXmlStreamWriter writer_;
};

librevenge::RVNGString utf8(const QString& text)
{
    // The temporary UTF-8 array lives until the end of this statement, long enough for RVNGString
    // to copy it. The text passes as a zero-terminated string, so it would end at an embedded null
    // character.
    return librevenge::RVNGString(text.toUtf8().constData());
}

const char* alignmentName(word::Alignment alignment)
{
    switch (alignment) {
    case word::Alignment::Center: return "center";
    case word::Alignment::Right: return "end";
    case word::Alignment::Justify: return "justify";
    // Left leaves the switch and shares the fallback, so a value outside the enumeration is also
    // aligned to the start.
    case word::Alignment::Left: break;
    }
    return "start";
}

const char* rule(bool on)
{
    return on ? "0.5pt solid #000000" : "none";
}

// Needs a page span, footer or table cell open in the generator. A paragraph without runs still
// opens and closes, which keeps it as an empty line.
void emitParagraph(librevenge::RVNGTextInterface& out, const word::Paragraph& paragraph)
{
    RVNGPropertyList properties;
    properties.insert("fo:text-align", alignmentName(paragraph.alignment));
    properties.insert("fo:margin-top", paragraph.spaceBefore, librevenge::RVNG_POINT);
    if (paragraph.ruleAbove)
        properties.insert("fo:border-top", rule(true));
    out.openParagraph(properties);
    // Each run becomes a span with its complete character format, so nothing carries over from the
    // run before it.
    for (const word::Run& run : paragraph.runs) {
        RVNGPropertyList span;
        span.insert("style:font-name", utf8(run.format.font));
        span.insert("fo:font-size", run.format.size, librevenge::RVNG_POINT);
        span.insert("fo:font-weight", run.format.bold ? "bold" : "normal");
        span.insert("fo:font-style", run.format.italic ? "italic" : "normal");
        // Underline and strike are left out altogether when off, unlike weight and style, which
        // are always stated.
        if (run.format.underline) {
            span.insert("style:text-underline-type", "single");
            span.insert("style:text-underline-style", "solid");
        }
        if (run.format.strike) {
            span.insert("style:text-line-through-type", "single");
            span.insert("style:text-line-through-style", "solid");
        }
        out.openSpan(span);
        out.insertText(utf8(run.text));
        out.closeSpan();
    }
    out.closeParagraph();
}

// Column widths in points: the given ones, the missing (0) ones sharing what is left of the
// text width.
std::vector<double> columnWidths(const word::Table& table, double textWidth)
{
    // With a text width of 450 and widths 100, 0, 0, given is 100 and open is 2, so each missing
    // column gets (450 - 100) / 2 = 175.
    const int columns = table.columnCount();
    std::vector<double> widths(columns, 0);
    double given = 0;
    int open = 0;
    for (int c = 0; c < columns; ++c) {
        // The list of widths may be shorter than the number of columns; the columns beyond its end
        // count as missing.
        widths[c] = c < table.columnWidths.size() ? table.columnWidths[c] : 0;
        if (widths[c] > 0)
            given += widths[c];
        else
            ++open;
    }
    // The test on open avoids a division by zero. The floor of 18 points keeps a column usable
    // when the given widths fill the line: 440 given of 450 with two open would leave 5 each, so
    // both get 18 and the table ends up 476 wide.
    const double share = open > 0 ? std::max(18.0, (textWidth - given) / open) : 0;
    for (double& width : widths)
        if (width <= 0)
            width = share;
    return widths;
}

void emitTable(librevenge::RVNGTextInterface& out, const word::Table& table, double textWidth)
{
    // Widths are settled before the table opens, because the generator takes the column list as a
    // property of openTable.
    const std::vector<double> widths = columnWidths(table, textWidth);
    RVNGPropertyListVector columns;
    double total = 0;
    for (double width : widths) {
        RVNGPropertyList column;
        column.insert("style:column-width", width, librevenge::RVNG_POINT);
        columns.append(column);
        // The table's width is the sum of the columns' widths, so the two agree even when the
        // table is wider than the text.
        total += width;
    }
    RVNGPropertyList properties;
    properties.insert("librevenge:table-columns", columns);
    properties.insert("style:width", total, librevenge::RVNG_POINT);
    properties.insert("table:align", "left");
    out.openTable(properties);
    const auto& b = table.borders;
    for (int r = 0; r < table.rows.size(); ++r) {
        const word::Row& row = table.rows[r];
        out.openTableRow(RVNGPropertyList());
        for (int c = 0; c < row.cells.size(); ++c) {
            RVNGPropertyList cell;
            // The model shades whole rows, but here the colour goes on each cell.
            if (row.shaded)
                cell.insert("fo:background-color", "#d9d9d9");
            // An inner line is drawn once, as the top or left border of the cell after it. In a
            // table of two rows, row 0 has the outer top and no bottom, while row 1 has the inside
            // line on top and the outer bottom. Setting it on both neighbours would draw it twice.
            cell.insert("fo:border-top", rule(r == 0 ? b[word::Top] : b[word::InsideHorizontal]));
            cell.insert("fo:border-bottom", rule(r + 1 == table.rows.size() && b[word::Bottom]));
            cell.insert("fo:border-left", rule(c == 0 ? b[word::Left] : b[word::InsideVertical]));
            // The last cell is judged by its own row's length, so a row with fewer cells than the
            // others still gets its right border.
            cell.insert("fo:border-right", rule(c + 1 == row.cells.size() && b[word::Right]));
            cell.insert("fo:padding", 0.04, librevenge::RVNG_INCH);
            out.openTableCell(cell);
            for (const word::Paragraph& paragraph : row.cells[c].paragraphs)
                emitParagraph(out, paragraph);
            out.closeTableCell();
        }
        out.closeTableRow();
    }
    out.closeTable();
}

// The order is fixed: document, page span, footer, body, then the closings in reverse. The footer
// belongs to the page span and so must come after it opens.
void emitDocument(OdtGenerator& out, const word::Document& document)
{
    out.startDocument(RVNGPropertyList());
    double width = OdtPackage::pageWidthPoints;
    double height = OdtPackage::pageHeightPoints;
    // Only the page's sides are exchanged; the margins stay with the left, right, top and bottom
    // of the turned page.
    if (document.landscape)
        std::swap(width, height);
    RVNGPropertyList page;
    page.insert("fo:page-width", width, librevenge::RVNG_POINT);
    page.insert("fo:page-height", height, librevenge::RVNG_POINT);
    page.insert("fo:margin-left", OdtPackage::sideMarginPoints, librevenge::RVNG_POINT);
    page.insert("fo:margin-right", OdtPackage::sideMarginPoints, librevenge::RVNG_POINT);
    page.insert("fo:margin-top", OdtPackage::topBottomMarginPoints, librevenge::RVNG_POINT);
    page.insert("fo:margin-bottom", OdtPackage::topBottomMarginPoints, librevenge::RVNG_POINT);
    page.insert("style:print-orientation", document.landscape ? "landscape" : "portrait");
    out.openPageSpan(page);
    if (document.footer) {
        RVNGPropertyList footer;
        footer.insert("librevenge:occurrence", "all");
        out.openFooter(footer);
        emitParagraph(out, *document.footer);
        out.closeFooter();
    }
    // Taken after the exchange of sides, so tables on a landscape page can use its greater width.
    const double textWidth = width - 2 * OdtPackage::sideMarginPoints;
    // A block without a table must hold a paragraph, since the other branch dereferences it
    // unchecked.
    for (const word::Block& block : document.body) {
        if (block.table)
            emitTable(out, *block.table, textWidth);
        else
            emitParagraph(out, *block.paragraph);
    }
    out.closePageSpan();
    out.endDocument();
}

class LibodfgenWriter final : public QObject, public OdtWriter
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID OdtWriter_iid)
    Q_INTERFACES(OdtWriter)

public:
    Streams streams(const word::Document& document) override
    {
        // The streams are declared outside the inner block because the generator keeps pointers to
        // them and must be gone first. Its end also comes before their bytes are read.
        XmlStream content, styles, meta, manifest;
        {
            OdtGenerator generator;
            // One pass over the document feeds all four handlers, so the style names used in the
            // content match those defined beside it.
            generator.addDocumentHandler(&content, ODF_CONTENT_XML);
            generator.addDocumentHandler(&styles, ODF_STYLES_XML);
            generator.addDocumentHandler(&meta, ODF_META_XML);
            generator.addDocumentHandler(&manifest, ODF_MANIFEST_XML);
            emitDocument(generator, document);
        }
        // The arrays go in by position, so their order must follow that of Streams.
        return {content.bytes(), styles.bytes(), meta.bytes(), manifest.bytes()};
    }
};

} // namespace

#include "OdtWriter.moc"
