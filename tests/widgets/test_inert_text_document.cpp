// A document of a stored text loads nothing the text names: a plain document beside it shows
// that the same text would read the image and the style sheet.
#include "widgets/InertTextDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

class TestInertTextDocument : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString html_;

private slots:
    void initTestCase()
    {
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(dir_.filePath(QStringLiteral("foto.png"))));
        QFile css(dir_.filePath(QStringLiteral("estil.css")));
        QVERIFY(css.open(QIODevice::WriteOnly));
        css.write("p { color: #00ff00; }");
        css.close();
        html_ = QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"></head><body>"
                               "<p>uno <img src=\"%2\"> dos</p></body></html>")
                    .arg(QUrl::fromLocalFile(css.fileName()).toString(), dir_.filePath(QStringLiteral("foto.png")));
    }

    void namesInTheTextAreNotLoaded()
    {
        QTextDocument plain;
        plain.setHtml(html_);
        InertTextDocument inert;
        inert.setHtml(html_);
        // The plain document reads both files: the test can see a load.
        QVERIFY(plain.documentLayout()->documentSize().height() >= 300);
        QCOMPARE(plain.begin().begin().fragment().charFormat().foreground().color(), QColor(0, 255, 0));

        QVERIFY(inert.documentLayout()->documentSize().height() < 100);
        QVERIFY(inert.begin().begin().fragment().charFormat().foreground().color() != QColor(0, 255, 0));
        QCOMPARE(inert.toPlainText().left(4), QStringLiteral("uno "));
    }

    // A device named as an image neither hangs the printout nor ends the program.
    void aDeviceNamedAsAnImagePrints()
    {
        InertTextDocument inert;
        inert.setHtml(QStringLiteral("<p>a <img src=\"/dev/zero\" width=\"40\" height=\"40\"> "
                                     "<img src=\"file:///dev/zero\"> b</p>"));
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir_.filePath(QStringLiteral("zero.pdf")));
        inert.print(&printer);
        QVERIFY(QFileInfo(printer.outputFileName()).size() > 0);
    }
};

QTEST_MAIN(TestInertTextDocument)
#include "test_inert_text_document.moc"
