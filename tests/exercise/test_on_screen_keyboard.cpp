/*
 * Checks the on-screen keyboard chiefly at two levels: the free function that turns a character
 * code into a key, and the widget that lights that key, names the finger and draws the caps. A
 * widget test builds its own keyboard, hands it what it needs (a language object, finger colours,
 * a label), then gives it characters and reads back the highlight. One language object and one
 * lock-key double are shared by the whole fixture, so a test that changes the language uses an
 * object of its own, and the lamp test puts the double back. The last two tests compare drawn
 * pixels.
 */
#include "core/LockKeys.h"
#include "support/LockKeysDouble.h"
#include "exercise/OnScreenKeyLookup.h"
#include "exercise/OnScreenKeyboardColours.h"
#include "exercise/OnScreenKeyboard.h"
#include "keyboard/Cp1252.h"
#include "keyboard/KeyboardLayoutTable.h"
#include "localisation/CIdioma.h"

#include <QLabel>
#include <QScreen>
#include <QtTest>

namespace {

// Uses the first character alone, so the string must not be empty.
int code(const QString& c) { return cp1252Code(c.at(0)); }

// Five different colours, so that a colour read back from a key or a highlight tells which finger
// it was given to.
const QColor little(255, 0, 0), ring(0, 255, 0), middle(0, 0, 255), indexFinger(255, 128, 0),
    thumb(128, 0, 128);

} // namespace

// The on-screen keyboard: the key of each character, the finger colours, the hidden keys of
// some layouts and the lock lamps.
class TestOnScreenKeyboard : public QObject
{
    Q_OBJECT

    CIdioma idioma_;
    // Installed as the lock-key source for the whole run; the lamp test switches its fields by
    // hand.
    LockKeysDouble locks_;

    void colourAll(OnScreenKeyboard& k)
    {
        k.setColor_Menique(little);
        k.setColor_Anular(ring);
        k.setColor_Medio(middle);
        k.setColor_Indice(indexFinger);
        k.setColor_Pulgar(thumb);
    }

private slots:
    void initTestCase()
    {
        // Language first, layout second: a change of language replaces the keyboard object, and
        // with it a layout chosen before.
        idioma_.setIdioma(0);
        idioma_.setTECLADO(0);
        LockKeys::setInstance(&locks_);
    }
    // The double is a member of this fixture, so the pointer to it is withdrawn before the fixture
    // goes.
    void cleanupTestCase() { LockKeys::setInstance(nullptr); }

    // Each row gives a code, whether the numeric keypad is in use, and the key, cap text and width
    // expected under the layout set in initTestCase. An ordinary letter shows as its capital,
    // while an accented vowel shares the key of the bare letter and shows as typed: "a" gives 65
    // with "A", "á" gives 65 with "á".
    void keyOfCharacter_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<int>("keyId");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");

        QTest::newRow("a") << code("a") << false << 65 << "A" << 468;
        QTest::newRow("á keeps its accent") << code("á") << false << 65 << "á" << 468;
        QTest::newRow("É") << code("É") << false << 69 << "É" << 468;
        QTest::newRow("middle dot") << code("·") << false << 51 << "·" << 468;
        QTest::newRow("ñ") << code("ñ") << false << 209 << "Ñ" << 468;
        QTest::newRow("!") << code("!") << false << 49 << "!" << 468;
        QTest::newRow("double quote") << 34 << false << 50 << "\"" << 468;
        QTest::newRow("at sign") << code("@") << false << 50 << "@" << 468;
        QTest::newRow("¿") << code("¿") << false << 565 << "¿" << 468;
        QTest::newRow("}") << code("}") << false << 607 << "}" << 468;
        QTest::newRow(">") << code(">") << false << 609 << ">" << 468;
        QTest::newRow("* main block") << code("*") << false << 580 << "*" << 468;
        QTest::newRow("/ main block") << code("/") << false << 55 << "/" << 468;
        // Carriage return and line feed must both light the same wide key.
        QTest::newRow("Enter") << 13 << false << 500 << "Return" << 1600;
        QTest::newRow("line feed") << 10 << false << 500 << "Return" << 1600;
        QTest::newRow("space") << 32 << false << 32 << "Espacio" << 1600;
        QTest::newRow("numeric 5") << code("5") << true << 353 << "5" << 468;
        QTest::newRow("numeric 0") << code("0") << true << 348 << "0" << 468;
        QTest::newRow("numeric *") << code("*") << true << 342 << "*" << 468;
        QTest::newRow("numeric /") << code("/") << true << 347 << "/" << 468;
        QTest::newRow("numeric .") << code(".") << true << 346 << "." << 468;
        QTest::newRow("numeric -") << code("-") << true << 345 << "-" << 468;
        QTest::newRow("numeric +") << code("+") << true << 343 << "+" << 468;
        // On the keypad Enter and space share one key, 249, unlike on the main block, where they
        // are 500 and 32.
        QTest::newRow("numeric Enter") << 13 << true << 249 << "Ret" << 700;
        QTest::newRow("numeric space") << 32 << true << 249 << "Ret" << 700;
        // The numeric flag moves only characters that the keypad has; a letter is still found on
        // the main block.
        QTest::newRow("numeric letter stays on the main block") << code("a") << true << 65 << "A" << 468;
    }

    void keyOfCharacter()
    {
        QFETCH(int, code);
        QFETCH(bool, numeric);
        QFETCH(int, keyId);
        QFETCH(QString, text);
        QFETCH(int, width);

        // The layout table is fetched from the language object at the call, and the caption of the
        // space bar is passed in, which is why the "space" row expects that very word.
        const KeyHighlight h = locateKey(code, numeric, idioma_.Teclat(), QStringLiteral("Espacio"));
        QCOMPARE(h.keyId, keyId);
        QCOMPARE(h.text, text);
        QCOMPARE(h.width, width);
        // The shadow is 12 units narrower than the key at each size: 468 gives 456, 700 gives 688
        // and 1600 gives 1588.
        QCOMPARE(h.shadowWidth, width - 12);
    }

    // The label text is compared whole, so the blanks around the line break count. Where no hand
    // is named, the text still begins with the blank before "Dedo".
    void highlightNamesHandAndFinger_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<int>("keyId");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("colour");

        QTest::newRow("a: left little finger") << code("a") << false << 65
                                               << "Mano izquierda \n Dedo Meñique" << little;
        QTest::newRow("k: right middle finger") << code("k") << false << 75
                                                << "Mano derecha \n Dedo Medio" << middle;
        QTest::newRow("space: thumb, no hand") << 32 << false << 32 << " Dedo Pulgar" << thumb;
        QTest::newRow("Enter: little finger, no hand") << 13 << false << 500 << " Dedo Meñique" << little;
        QTest::newRow("numeric 5: little finger") << code("5") << true << 353 << " Dedo Meñique" << little;
        // The same key, 580, that the lookup table above gives for "*": two characters of one cap
        // light one key.
        QTest::newRow("+ shows on its own key") << code("+") << false << 580
                                                << "Mano derecha \n Dedo Meñique" << little;
    }

    // Drives the whole path through the widget: one character set must place the highlight, write
    // the finger's name into the label handed in, and choose the finger's colour.
    void highlightNamesHandAndFinger()
    {
        QFETCH(int, code);
        QFETCH(bool, numeric);
        QFETCH(int, keyId);
        QFETCH(QString, label);
        QFETCH(QColor, colour);

        OnScreenKeyboard k;
        QLabel host;
        colourAll(k);
        k.setLabel_ProximDit(&host);
        k.setTraduccio(&idioma_);
        // Colours, label, language and keypad mode are all in place before the character, because
        // the checks follow directly on setProxima_lletra.
        k.setTeclat_Numeric(numeric);
        k.setLletra_Visible(true);
        k.setProxima_lletra(code);

        QVERIFY(k.highlightShown());
        QCOMPARE(k.highlight().keyId, keyId);
        QCOMPARE(host.text(), label);
        QCOMPARE(k.highlightColour(), colour);
    }

    void zeroAndHiddenHighlight()
    {
        OnScreenKeyboard k;
        QLabel host;
        k.setLabel_ProximDit(&host);
        k.setTraduccio(&idioma_);
        k.setLletra_Visible(true);
        k.setProxima_lletra(code("a"));
        // Code 0 is not taken as a character: the "a" set just before stays current and its key
        // stays lit.
        k.setProxima_lletra(0);
        QCOMPARE(k.Proxima_lletra(), code("a"));
        QCOMPARE(k.highlight().keyId, 65);

        k.setLletra_Visible(false);
        QVERIFY(!k.highlightShown());
        // While the highlight is hidden a new character is still recorded, but it must not bring
        // the highlight back.
        k.setProxima_lletra(code("k"));
        QCOMPARE(k.Proxima_lletra(), code("k"));
        QVERIFY(!k.highlightShown());
    }

    void keysTakeTheirFingersColour()
    {
        OnScreenKeyboard k;
        QCOMPARE(k.keyColour(65), QColor(255, 255, 0));  // not built yet
        // The colours are given before setTraduccio, which builds the keys; until then the
        // keyboard answered yellow for a key.
        k.setColor_Menique(little);
        k.setColor_Anular(ring);
        k.setColor_Medio(middle);
        k.setColor_Indice(indexFinger);  // the thumb stays unset: black
        k.setTraduccio(&idioma_);
        QCOMPARE(k.keyColour(65), little);
        QCOMPARE(k.keyColour(83), ring);
        QCOMPARE(k.keyColour(70), indexFinger);
        QCOMPARE(k.keyColour(32), QColor(Qt::black));
        // An invalid QColor is how keyColour says that a cap has no finger colour.
        QVERIFY(!k.keyColour(608).isValid());  // SHIFT is never coloured
    }

    // With one colour for all the fingers the caps carry none, yet the highlight must still use
    // it.
    void equalColoursLeaveTheCapsPlain()
    {
        OnScreenKeyboard k;
        // The five setters have one signature, so their member pointers form a list that a single
        // loop can call.
        for (auto set : {&OnScreenKeyboard::setColor_Menique, &OnScreenKeyboard::setColor_Anular,
                         &OnScreenKeyboard::setColor_Medio, &OnScreenKeyboard::setColor_Indice,
                         &OnScreenKeyboard::setColor_Pulgar})
            (k.*set)(ring);
        QLabel host;
        k.setLabel_ProximDit(&host);
        k.setTraduccio(&idioma_);
        QVERIFY(!k.keyColour(65).isValid());
        k.setLletra_Visible(true);
        k.setProxima_lletra(code("j"));
        QCOMPARE(k.highlightColour(), ring);
    }

    void layoutWithoutTheExtraKeysHidesThem()
    {
        OnScreenKeyboard spanish;
        spanish.setTraduccio(&idioma_);
        // Keys 609 and 607 carry ">" and "}" in the lookup table above; they are the two that
        // layout 2 does without.
        QVERIFY(spanish.keyVisible(609));
        QVERIFY(spanish.keyVisible(607));

        CIdioma other;
        other.setIdioma(0);
        other.setTECLADO(2);
        OnScreenKeyboard k;
        k.setTraduccio(&other);
        QVERIFY(!k.keyVisible(609));
        QVERIFY(!k.keyVisible(607));
        // An ordinary letter key must stay, or hiding the whole keyboard would pass too.
        QVERIFY(k.keyVisible(65));
    }

    // The language object replaces its keyboard object at each change of language: the
    // on-screen keyboard keeps none of it and places fingers by the keyboard now in force.
    void changeOfLanguageAndLayout()
    {
        // A language object of its own, since the other tests rely on the shared one keeping its
        // language and layout.
        CIdioma language;
        language.setIdioma(0);
        language.setTECLADO(0);
        OnScreenKeyboard k;
        QLabel host;
        colourAll(k);
        k.setLabel_ProximDit(&host);
        k.setTraduccio(&language);
        k.setLletra_Visible(true);
        k.setProxima_lletra(code("&"));
        // Under the first layout "&" must not belong to the ring finger; otherwise the ring colour
        // expected after the change would prove nothing.
        QVERIFY(k.highlightColour() != ring);

        language.setIdioma(2);
        // The language object has just swapped its keyboard object and setTraduccio has not been
        // called again, so a pointer kept from the first call would now be stale.
        k.setProxima_lletra(code("a"));  // before the keyboard is rebuilt
        QVERIFY(k.highlightShown());
        QCOMPARE(k.highlight().keyId, 65);

        language.setTECLADO(28);  // AZERTY: "&" on the "1" key, left ring finger
        // Called again so that the caps are coloured by the new layout; the last check reads a
        // cap, not the highlight.
        k.setTraduccio(&language);
        k.setProxima_lletra(code("&"));
        QCOMPARE(k.highlight().keyId, 49);
        QCOMPARE(k.highlightColour(), ring);
        QCOMPARE(k.keyColour(49), ring);
    }

    void catalanCaptions()
    {
        CIdioma catalan;
        catalan.setIdioma(1);
        OnScreenKeyboard k;
        k.setTraduccio(&catalan);
        // The expected words come from the language object itself, so this checks which caption
        // goes to which key, not the wording.
        QCOMPARE(k.keyCaption(32), catalan.Espacio());
        QCOMPARE(k.keyCaption(590), catalan.Mayus());
    }

    void lampsFollowTheLockKeys()
    {
        OnScreenKeyboard k;
        locks_.caps = true;
        // The timer's handler is called directly, so the lamps are read at once without waiting
        // for a tick.
        k.Tecles_Timer();
        QVERIFY(k.BLOQ_MAY());
        QVERIFY(!k.BLOQ_NUM());
        locks_.caps = false;
        locks_.num = true;
        locks_.scroll = true;
        k.Tecles_Timer();
        QVERIFY(!k.BLOQ_MAY());
        QVERIFY(k.BLOQ_NUM());
        QVERIFY(k.BLOQ_DESP());
        // The double is shared by the fixture, so the locks left on are switched off; caps is off
        // already.
        locks_.num = locks_.scroll = false;
    }

    void coloursAsTheSettingsStoreThem()
    {
        // Red sits in the lowest byte and blue in the third: 0x0000FF is pure red, and 185 * 65536
        // + 255 * 256 + 255 gives blue 185, green 255, red 255. A value that was never stored
        // reads as black.
        QCOMPARE(colourFromStored(QVariant(0x0000FF)), QColor(255, 0, 0));
        QCOMPARE(colourFromStored(QVariant(185 * 65536 + 255 * 256 + 255)), QColor(255, 255, 185));
        QCOMPARE(colourFromStored(QVariant()), QColor(Qt::black));
    }

    // Shown, the keyboard repaints only where the highlight was and is, from pictures drawn
    // once: after each key, and after a new background colour, what it leaves on the screen is
    // what a new keyboard shows.
    void aMovingHighlightLeavesWhatANewKeyboardShows()
    {
        OnScreenKeyboard k;
        // Both keyboards are set up by the same steps, so they can differ only in what was
        // highlighted earlier. The palette is not part of it and is copied to the new keyboard
        // separately.
        const auto dress = [this](OnScreenKeyboard& keyboard) {
            keyboard.setTraduccio(&idioma_);
            colourAll(keyboard);
            keyboard.setLletra_Visible(true);
            keyboard.resize(590, 160);
        };
        dress(k);
        k.show();
        // The comparison reads the window's pixels from the screen, so the window has to be there
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&k));
        // Letters, a capital (its shift too), Enter, a space, figures and punctuation.
        const QList<int> typed{code("a"), code("s"), code("Ñ"), code(" "), code("A"), 13, code("1"), code("ç"),
                               code("."), code("L"), code("a"), code("s")};
        for (int i = 0; i < typed.size(); ++i) {
            // With twelve characters the background changes at index 6, just before "1", so
            // pictures made for the old background have already been used.
            if (i == typed.size() / 2) {
                QPalette palette = k.palette();
                palette.setColor(QPalette::Window, QColor(200, 220, 240));
                k.setPalette(palette);
            }
            k.setProxima_lletra(typed.at(i));
            // Lets the pending repaint happen before the screen is read.
            QApplication::processEvents();
            OnScreenKeyboard fresh;
            dress(fresh);
            fresh.setPalette(k.palette());
            fresh.setProxima_lletra(typed.at(i));
            QVERIFY2(k.screen()->grabWindow(k.winId()).toImage() == fresh.grab().toImage(),
                     qPrintable(QStringLiteral("after %1").arg(i)));
        }
    }

    void scalesWithItsSize()
    {
        OnScreenKeyboard k;
        k.setTraduccio(&idioma_);
        // The shape is fixed at 1180 by 320, so half the width needs half the height, 590 by 160.
        QCOMPARE(k.heightForWidth(1180), 320);
        k.resize(1180, 320);
        QImage big(k.size(), QImage::Format_ARGB32);
        k.render(&big);
        k.resize(590, 160);
        QImage small(k.size(), QImage::Format_ARGB32);
        k.render(&small);
        // The "A" key lies at the same relative place at both sizes.
        QCOMPARE(big.pixelColor(142, 164).rgb(), small.pixelColor(71, 82).rgb());
        // The two sizes could also agree on a wrong spot, so the colour of the cap itself is
        // checked too; (142, 164) halves exactly to (71, 82).
        QCOMPARE(big.pixelColor(142, 164), QColor(236, 236, 232));
    }
};

QTEST_MAIN(TestOnScreenKeyboard)
#include "test_on_screen_keyboard.moc"
