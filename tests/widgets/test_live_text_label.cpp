// A label drawn from the font's glyphs shows what a plain label shows with kerning off, in
// every alignment, framed or not, and falls back to the plain label's own painting for what it
// does not draw itself; a new text repaints only inside the frame and leaves what a whole
// repaint shows, on a screen scaled by every usual factor too.
#include "widgets/LiveTextLabel.h"

#include <QBackingStore>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QtTest>

namespace {

QFont unkerned(QFont font)
{
    // Without shaping, glyphs are placed by their own advances with no kerning, which is the
    // spacing the live label has to match. The call replaces the whole style strategy of the copy.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// Both labels alike but for their kind.
void dress(QLabel& label, const QString& text, Qt::Alignment alignment, bool framed, int pointSize, bool bold)
{
    QFont font = label.font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label.setFont(unkerned(font));
    label.setAlignment(alignment);
    if (framed)
        label.setFrameStyle(QFrame::Box | QFrame::Plain);
    // The label paints its own pale ground, so pixels left over from an earlier text stand out
    // against it in a comparison.
    label.setAutoFillBackground(true);
    QPalette palette = label.palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 192));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label.setPalette(palette);
    // The size is fixed whatever the text, so alignment has room to matter and a long text is cut
    // at the edge. A caller that wants another place or size has to set it after this.
    label.resize(150, 40);
    label.setText(text);
}

QImage picture(QWidget& widget)
{
    // Grabbing makes the widget paint itself whole, even when it is not shown. Both pictures go to
    // one format because images of different formats don't compare equal.
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// The tests compare at three levels: hidden labels painted whole, the screen's pixels after a
// change of text, and the window's backing store in device pixels. The last test runs the first
// and third of these again at other scales.
class TestLiveTextLabel : public QObject
{
    Q_OBJECT

private slots:
    void looksLikeAPlainLabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Qt::Alignment>("alignment");
        QTest::addColumn<bool>("framed");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<bool>("bold");
        // The column holds Qt::Alignment, while a bare Qt::AlignCenter has the enum type
        // Qt::AlignmentFlag, which a data row refuses. The typed constant makes the two agree.
        const Qt::Alignment centre = Qt::AlignCenter;
        const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
        QTest::newRow("a count, centred in a frame") << "1.234" << centre << true << 10 << false;
        QTest::newRow("a rate") << "245,37" << centre << true << 12 << true;
        QTest::newRow("a time") << "00:01:59" << centre << true << 10 << false;
        QTest::newRow("a finger, left in a frame") << "Mano izquierda: Índice" << left << true << 9 << false;
        QTest::newRow("a finger, unframed") << "Meñique derecho" << left << false << 9 << false;
        QTest::newRow("right, a blank at the end") << "12 " << (Qt::AlignRight | Qt::AlignVCenter) << true << 10 << false;
        QTest::newRow("centred, a blank at the end") << "12 " << centre << true << 10 << false;
        QTest::newRow("right and bottom") << "Ñ" << (Qt::AlignRight | Qt::AlignBottom) << true << 18 << true;
        QTest::newRow("top left") << "ç" << (Qt::AlignLeft | Qt::AlignTop) << false << 18 << true;
        QTest::newRow("the last key, big") << "W" << centre << false << 18 << true;
        QTest::newRow("wider than the label") << "Mano derecha: Meñique, Mano derecha: Anular" << centre << true << 10 << false;
        QTest::newRow("a mnemonic, painted as a label does") << "&Salir" << left << false << 10 << false;
        QTest::newRow("two lines") << "Mano izquierda \n Dedo Meñique" << centre << true << 9 << false;
        QTest::newRow("two lines, left, top") << "Mano derecha \n Dedo Índice" << (Qt::AlignLeft | Qt::AlignTop) << false << 9 << false;
        QTest::newRow("two lines, right, bottom") << "uno\ndos tres " << (Qt::AlignRight | Qt::AlignBottom) << true << 12 << true;
        QTest::newRow("two lines, right, a blank before the break") << "dos tres \nuno" << (Qt::AlignRight | Qt::AlignVCenter) << false << 10 << false;
        QTest::newRow("three lines, centred") << "Mano\nizquierda \n" << centre << true << 8 << false;
        QTest::newRow("a tab, painted as a label does") << "uno\tdos" << centre << true << 8 << false;
        QTest::newRow("rich text, painted as a label does") << "<b>12</b>" << centre << true << 10 << false;
        QTest::newRow("empty") << "" << centre << true << 10 << false;
    }
    void looksLikeAPlainLabel()
    {
        QFETCH(QString, text);
        QFETCH(Qt::Alignment, alignment);
        QFETCH(bool, framed);
        QFETCH(int, pointSize);
        QFETCH(bool, bold);
        QLabel plain;
        LiveTextLabel live;
        dress(plain, text, alignment, framed, pointSize, bold);
        dress(live, text, alignment, framed, pointSize, bold);
        // Both labels were dressed alike, so a difference in a single pixel comes from the
        // painting.
        QCOMPARE(picture(live), picture(plain));
    }

    void aNewTextRepaintsInsideTheFrameAsAWholeRepaint()
    {
        LiveTextLabel live;
        dress(live, QStringLiteral("0"), Qt::AlignCenter, true, 10, false);
        live.move(100, 100);
        live.show();
        // The label has to be on the screen first, since the loop checks what partial repaints
        // leave there.
        QVERIFY(QTest::qWaitForWindowExposed(&live));
        // Texts that come again are copied from pictures: they too look as a plain label.
        for (const char* figure : {"1", "12", "123,5", "9", "1.000", "", "12", "9", "12", "9", "12", "Ñ"}) {
            live.setText(QString::fromLatin1(figure));
            // A repaint may wait in the event queue, so the queue is run before the pixels are
            // read.
            QApplication::processEvents();
            QLabel plain;
            dress(plain, live.text(), Qt::AlignCenter, true, 10, false);
            // This reads what the screen already holds. Calling picture(live) instead would paint
            // the label afresh and hide anything a partial repaint had left behind.
            QCOMPARE(live.screen()->grabWindow(live.winId()).toImage().convertToFormat(QImage::Format_RGB32), picture(plain));
        }
    }

    void aNewTextLeavesWhatANewLabelShows_data()
    {
        QTest::addColumn<bool>("framed");
        QTest::addColumn<Qt::Alignment>("alignment");
        QTest::addColumn<QRect>("place");
        // Odd positions fall between device pixels on a scaled screen: at 1.25, x = 7 lands on
        // 8.75 and y = 9 on 11.25. At 2 they are whole again.
        QTest::newRow("framed, centred") << true << Qt::Alignment(Qt::AlignCenter) << QRect(7, 9, 151, 41);
        QTest::newRow("framed, right") << true << (Qt::AlignRight | Qt::AlignVCenter) << QRect(5, 6, 150, 40);
        QTest::newRow("unframed, left") << false << (Qt::AlignLeft | Qt::AlignVCenter) << QRect(3, 3, 153, 43);
    }
    void aNewTextLeavesWhatANewLabelShows()
    {
        QFETCH(bool, framed);
        QFETCH(Qt::Alignment, alignment);
        QFETCH(QRect, place);
        // A window of another colour, the label at a place that a scaled screen puts between
        // device pixels, shown with a text.
        struct Window
        {
            Window(const QString& text, bool framed, Qt::Alignment alignment, const QRect& place)
            {
                // The window's green differs from the label's yellow, so a repaint that spills
                // over the label's edge, or stops short of it, changes the picture.
                window.setAutoFillBackground(true);
                QPalette palette = window.palette();
                palette.setColor(QPalette::Window, QColor(160, 200, 160));
                window.setPalette(palette);
                window.resize(170, 60);
                label = new LiveTextLabel(&window);
                dress(*label, text, alignment, framed, 10, false);
                // The place is set after dress(), which resizes the label to 150 by 40 and would
                // undo it.
                label->setGeometry(place);
                window.show();
            }
            // Every device pixel the window shows.
            QImage shown()
            {
                QPaintDevice* device = window.backingStore()->paintDevice();
                // The cast to QImage holds only for a raster backing store, so the device type is
                // asked first.
                return device->devType() == QInternal::Image
                           ? static_cast<QImage*>(device)->convertToFormat(QImage::Format_RGB32)
                           : QImage();
            }
            QWidget window;
            // The window owns the label as its child; this pointer just reaches it.
            LiveTextLabel* label = nullptr;
        };
        // This window lives through the whole loop and has its text changed in place, while a
        // fresh one is built for each text to compare with.
        Window typed(QStringLiteral("0"), framed, alignment, place);
        QVERIFY(QTest::qWaitForWindowExposed(&typed.window));
        // Texts that come again are copied from pictures.
        for (const char* text : {"1", "12", "Mano izquierda \n Dedo Meñique", "123,5", "12", "", "12", "9", "12", "W"}) {
            typed.label->setText(QString::fromUtf8(text));
            QApplication::processEvents();
            Window fresh(QString::fromUtf8(text), framed, alignment, place);
            QVERIFY(QTest::qWaitForWindowExposed(&fresh.window));
            // Going from "12" to the empty text shows the point: the old digits must be gone, as
            // in a window that never had them. The text serves as the failure message.
            QVERIFY2(typed.shown() == fresh.shown(), text);
        }
    }

    // Each scale in a process of its own: the scale of a program is set when it starts.
    void atEveryScale_data()
    {
        QTest::addColumn<QString>("scale");
        for (const char* scale : {"1", "1.25", "1.5", "2"})
            QTest::newRow(scale) << QString::fromLatin1(scale);
    }
    void atEveryScale()
    {
        QFETCH(QString, scale);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Qt reads this variable as the application starts, so it goes into the child's
        // environment and leaves this process at its own scale.
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
        child.setProcessEnvironment(environment);
        // Errors and normal output come in one stream, so the message of a failed check holds
        // both.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The program starts itself with the names of two tests. This test must stay out of that
        // list, or each child would start children of its own without end.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("looksLikeAPlainLabel"), QStringLiteral("aNewTextLeavesWhatANewLabelShows")});
        // A child that hangs is killed after a minute. The second wait lets it end, so that its
        // output and exit status are settled before they are read.
        if (!child.waitForFinished(60000)) {
            child.kill();
            child.waitForFinished(5000);
        }
        const QByteArray output = child.readAll();
        // Qt Test returns the number of failed tests, so 0 means none failed. An exit code has
        // meaning only after a normal exit, hence both conditions.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    }
};

// The main function made here hands the command line to Qt Test, which is how a child runs just
// the tests it is given.
QTEST_MAIN(TestLiveTextLabel)
#include "test_live_text_label.moc"
