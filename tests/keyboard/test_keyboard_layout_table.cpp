/*
 * Checks KeyboardLayoutTable with tables of rows: names and layout ids by index, finding a
 * keyboard from a name or from the active Windows layout id, the XKB to Windows id translation,
 * and the answers of the mapping operations. The edge-case rows name an operation as text;
 * edgeCases selects the keyboard with setTeclat and passes the row to call, which returns a string
 * whatever the operation's own result type. teclatWindows swaps the shared ActiveLayout instance
 * for a FixedLayout, so it has to put it back before another test asks for the layout.
 */
#include "keyboard/ActiveLayout.h"
#include "keyboard/KeyboardLayoutTable.h"

#include <QTest>

namespace {

// Builds a one-character string from a UTF-16 code, so ch(180) is the acute accent and ch(0x3A9)
// the Greek capital omega. Values above 0xFFFF would be cut to 16 bits.
QString ch(int code)
{
    return QString(QChar(char16_t(code)));
}

// Feeds Teclat_Windows the layout id a test chooses.
class FixedLayout : public ActiveLayout
{
public:
    explicit FixedLayout(QString id) : m_id(std::move(id)) {}
    QString windowsLayoutId() const override { return m_id; }

private:
    QString m_id;
};

// One call of a mapping operation, its result written as text so that one table holds them all.
QString call(const KeyboardLayoutTable& t, const QString& op, const QString& text, int number)
{
    if (op == "Lletra") return QString::number(t.Lletra(text, number));
    if (op == "Fila") return QString::number(t.Fila(text, number));
    if (op == "Ma") return QString::number(t.Ma(text, number));
    if (op == "Dit") return QString::number(t.Dit(text, number));
    // The argument order is the reverse of Lletra, Fila, Ma and Dit: here the number comes first,
    // because it is the key being drawn and not a fallback value.
    if (op == "Dibuix_Tecla") return t.Dibuix_Tecla(number, text);
    if (op == "Substitucio_Lletra") return t.Substitucio_Lletra(text);
    if (op == "Susbtitucio_Accents") return t.Susbtitucio_Accents(text);
    // The two Visible operations use neither text nor number; their rows carry an empty string and
    // 0 as fillers.
    if (op == "Visible_Major") return t.Visible_Major() ? "true" : "false";
    if (op == "Visible_CTRencada") return t.Visible_CTRencada() ? "true" : "false";
    // qFatal ends the program, which is why no return follows. A misspelled operation name in a
    // row therefore stops the whole run instead of failing that one row.
    qFatal("unknown operation %s", qPrintable(op));
}

} // namespace

class TestKeyboardLayoutTable : public QObject
{
    Q_OBJECT

private slots:
    void newObject()
    {
        const KeyboardLayoutTable t;
        // The keyboards are numbered 0 to 47, and a new object starts on 0, the reference
        // keyboard.
        QCOMPARE(t.Num_Teclats(), 48);
        QCOMPARE(t.Teclat(), 0);
    }

    void table_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("layoutId");
        QTest::newRow("0") << 0 << QString("España") << QString("00000403");
        // A keyboard can have a name and no layout id, so an empty id does not mean that the index
        // is out of range.
        QTest::newRow("1 without id") << 1 << QString("México") << QString();
        QTest::newRow("32") << 32 << QString("Suecia") << QString("0000410D");
        QTest::newRow("47") << 47 << QString("Irlanda") << QString("00001809");
        QTest::newRow("48 empty") << 48 << QString() << QString();
        QTest::newRow("50 empty") << 50 << QString() << QString();
        // Beyond the table nobody can handle a failure: the answer is empty.
        QTest::newRow("51") << 51 << QString() << QString();
        QTest::newRow("-1") << -1 << QString() << QString();
    }
    void table()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(QString, layoutId);
        const KeyboardLayoutTable t;
        QCOMPARE(t.Nom_Teclat(index), name);
        QCOMPARE(t.Index_Windows_Teclat(index), layoutId);
    }

    void codiTeclat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("keyboard");
        // Codi_Teclat changes the string it is given: spaces at both ends go and letters become
        // capitals, whether or not a keyboard is found. "  alemania " ends as "ALEMANIA" and gives
        // 25, while "MEXICO" without its accent matches nothing and gives 0.
        QTest::addColumn<QString>("rewritten");
        QTest::newRow("lower case, blanks") << QString("  alemania ") << 25
                                            << QString("ALEMANIA");
        QTest::newRow("lower case, 26") << QString("alemania suiza") << 26
                                            << QString("ALEMANIA SUIZA");
        // The result 0 means both "not found" and keyboard 0, so leaving entry 0 out of the search
        // makes no difference to the number returned.
        QTest::newRow("España is not searched") << QString("España") << 0 << QString("ESPAÑA");
        QTest::newRow("empty") << QString() << 0 << QString();
        QTest::newRow("spaces only") << QString("   ") << 0 << QString();
        QTest::newRow("Italia Suiza") << QString("Italia Suiza") << 24 << QString("ITALIA SUIZA");
        QTest::newRow("accent missing") << QString("MEXICO") << 0 << QString("MEXICO");
        QTest::newRow("accent kept") << QString("méxico") << 1 << QString("MÉXICO");
        // Only spaces are trimmed. The tab stays in the name, so it no longer equals the name of
        // keyboard 32 and the answer is 0.
        QTest::newRow("tab is no blank") << QString("\tSuecia") << 0 << QString("\tSUECIA");
    }
    void codiTeclat()
    {
        QFETCH(QString, name);
        QFETCH(int, keyboard);
        QFETCH(QString, rewritten);
        const KeyboardLayoutTable t;
        // The call has to come before the check of name, since it rewrites that variable. QFETCH
        // made a local copy, so the row's own data stays as it was.
        QCOMPARE(t.Codi_Teclat(name), keyboard);
        QCOMPARE(name, rewritten);
    }

    void teclatWindows_data()
    {
        QTest::addColumn<QString>("layoutId");
        QTest::addColumn<int>("keyboard");
        // Several keyboards can share a layout id, and the rows marked "first of" expect the
        // earliest one in the table. The way from id to keyboard is therefore not a full inverse
        // of Index_Windows_Teclat.
        QTest::newRow("US, first of ten") << QString("00000409") << 2;
        QTest::newRow("Swiss German") << QString("00000807") << 26;
        QTest::newRow("Italian, first of two") << QString("00000410") << 23;
        QTest::newRow("French, first of two") << QString("0000040C") << 28;
        QTest::newRow("Brazil") << QString("00000416") << 22;
        // Letter case and surrounding blanks do not count when ids are compared: " 00000c0c "
        // still finds keyboard 40.
        QTest::newRow("lower case and blanks") << QString(" 00000c0c ") << 40;
        // The + binds tighter than <<, so both NUL characters become part of the id before the row
        // takes it. They must not hinder the match with keyboard 47.
        QTest::newRow("trailing NULs") << QString("00001809") + QChar(0) + QChar(0) << 47;
        QTest::newRow("Swedish") << QString("0000041D") << 0;
        QTest::newRow("Spanish (Spain)") << QString("0000040A") << 0;
        QTest::newRow("entry 0 is not searched") << QString("00000403") << 0;
        QTest::newRow("no layout") << QString() << 0;
    }
    void teclatWindows()
    {
        QFETCH(QString, layoutId);
        QFETCH(int, keyboard);
        const FixedLayout layout(layoutId);
        // The instance is a pointer to a local object, so it must not outlive this function.
        // QCOMPARE returns at once when it fails; for that reason the result is kept in a variable
        // and the instance is reset before the comparison.
        ActiveLayout::setInstance(&layout);
        const KeyboardLayoutTable t;
        const int detected = t.Teclat_Windows();
        ActiveLayout::setInstance(nullptr);
        QCOMPARE(detected, keyboard);
    }

    void xkbLayouts_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("layoutId");
        QTest::newRow("us") << QString("us") << QString() << QString("00000409");
        // The variant matters as much as the layout: plain us gives 00000409 and us with intl
        // gives 00020409. In the same way ch gives 00000807 and ch with fr gives 0000100C.
        QTest::newRow("us intl") << QString("us") << QString("intl") << QString("00020409");
        QTest::newRow("de nodeadkeys") << QString("de") << QString("nodeadkeys")
                                       << QString("00000407");
        QTest::newRow("ch") << QString("ch") << QString() << QString("00000807");
        QTest::newRow("ch fr") << QString("ch") << QString("fr") << QString("0000100C");
        QTest::newRow("ca fr-legacy") << QString("ca") << QString("fr-legacy")
                                      << QString("00000C0C");
        QTest::newRow("gb") << QString("gb") << QString() << QString("00000809");
        // An unknown layout gives an empty id, which Teclat_Windows answers with 0, as the "no
        // layout" row above shows.
        QTest::newRow("unknown") << QString("xx") << QString() << QString();
    }
    void xkbLayouts()
    {
        QFETCH(QString, layout);
        QFETCH(QString, variant);
        QFETCH(QString, layoutId);
        QCOMPARE(windowsLayoutIdForXkb(layout, variant), layoutId);
    }

    void withoutDisplay()
    {
        // Tests run without an X display: the default source has no layout to give.
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("an X display is present");
        // This needs the default source, so it relies on teclatWindows having set the instance
        // back to null; Qt Test runs the slots in the order they are declared.
        QCOMPARE(KeyboardLayoutTable().Teclat_Windows(), 0);
    }

    // Every edge case the layouts document, as keyboard, operation, argument, number, answer.
    // For Dibuix_Tecla the number is the key id and the text the caller's label; elsewhere the
    // number is the caller's value.
    void edgeCases_data()
    {
        QTest::addColumn<int>("keyboard");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("expected");
        // Lets the rows below be written with plain literals. Qt reads a char literal as UTF-8
        // when it builds a QString, so this source has to stay in UTF-8 for ñ or ß to arrive as
        // one character.
        auto row = [](const char* name, int k, const char* op, const QString& text, int number,
                      const QString& expected) {
            QTest::newRow(name) << k << QString(op) << text << number << expected;
        };

        // Reference keyboard: the caller's values.
        row("0 Lletra", 0, "Lletra", "a", 65, "65");
        // Keyboard 0 hands the label back untouched, "a" as "a". Keyboards 25 and 35, which have
        // rules, turn the same label into "A".
        row("0 label not upper-cased", 0, "Dibuix_Tecla", "a", 65, "a");
        row("0 Fila", 0, "Fila", "a", 3, "3");
        row("0 Visible_Major", 0, "Visible_Major", "", 0, "true");
        row("0 empty Lletra", 0, "Lletra", "", 65, "65");
        // Keyboard numbers outside the table.
        for (int k : {48, -1}) {
            // 48 and -1 lie just outside the two ends of the table. There the numeric operations
            // answer 0 and not the caller's value, the label is empty, substitutions return their
            // text unchanged and both Visible operations answer true.
            const QByteArray n = QByteArray::number(k);
            QTest::newRow(n + " Lletra") << k << QString("Lletra") << QString("a") << 65 << "0";
            QTest::newRow(n + " label") << k << QString("Dibuix_Tecla") << QString("a") << 65
                                        << QString();
            QTest::newRow(n + " Fila") << k << QString("Fila") << QString("a") << 3 << "0";
            QTest::newRow(n + " Ma") << k << QString("Ma") << QString("a") << 1 << "0";
            QTest::newRow(n + " Dit") << k << QString("Dit") << QString("a") << 1 << "0";
            QTest::newRow(n + " subst") << k << QString("Substitucio_Lletra") << QString("ñ")
                                        << 0 << QString("ñ");
            QTest::newRow(n + " accents") << k << QString("Susbtitucio_Accents")
                                          << QString("á") << 0 << QString("á");
            QTest::newRow(n + " Major") << k << QString("Visible_Major") << QString() << 0
                                        << QString("true");
            QTest::newRow(n + " CTRencada") << k << QString("Visible_CTRencada") << QString()
                                            << 0 << QString("true");
        }

        // Latin-American family.
        row("1 @", 1, "Lletra", "@", 0, "81");
        row("1 vertical line", 1, "Lletra", "|", 0, "555");
        row("1 label 555", 1, "Dibuix_Tecla", "º", 555, "|");
        row("1 Fila ^ stays", 1, "Fila", "^", 7, "7");
        row("1 Dit [", 1, "Dit", "[", 4, "1");
        row("1 subst ñ", 1, "Substitucio_Lletra", "ñ", 0, "ñ");
        // Keyboard 1 looks at the first character alone, so "#x" counts as "#". Keyboard 25
        // compares the whole string: "zz" further down matches no rule and keeps the caller's 7.
        row("1 # by first char", 1, "Lletra", "#x", 0, "51");
        row("1 [x as [", 1, "Fila", "[x", 0, "3");
        // Omega has no cp1252 code and is matched as "?", code 63, so it lands on key 564.
        // Keyboard 35 does not do this: the Greek letter in its row keeps the caller's 65.
        row("1 omega as ?", 1, "Lletra", ch(0x3A9), 0, "564");
        // Nobody can handle a failure here: an empty argument keeps the caller's value.
        row("1 empty Lletra", 1, "Lletra", "", 77, "77");
        row("1 empty Dit", 1, "Dit", "", 2, "2");
        row("20 @", 20, "Lletra", "@", 0, "81");

        // Keyboard 2 "Estandar".
        row("2 /", 2, "Lletra", "/", 0, "45");
        row("2 double quote tested last", 2, "Lletra", "\"", 0, "606");
        row("2 subst Ñ", 2, "Substitucio_Lletra", "Ñ", 0, ";");
        row("2 subst ç", 2, "Substitucio_Lletra", "ç", 0, "\\");
        row("2 subst & one pass", 2, "Substitucio_Lletra", "&", 0, "^");
        // Accents are removed only from a string of exactly one listed character: "Ü" becomes "U",
        // but "ÁA" comes back whole. ñ and ã are not in the list, and keyboard 25 has no accent
        // rules, so there "Ü" stays.
        row("2 accents Ü", 2, "Susbtitucio_Accents", "Ü", 0, "U");
        row("2 accents à", 2, "Susbtitucio_Accents", "à", 0, "a");
        row("2 accents ñ kept", 2, "Susbtitucio_Accents", "ñ", 0, "ñ");
        row("2 accents ÁA kept", 2, "Susbtitucio_Accents", "ÁA", 0, "ÁA");
        row("2 accents ã kept", 2, "Susbtitucio_Accents", "ã", 0, "ã");
        // In this set the braces have a key, a row and a hand but no finger, so the caller's 9
        // stands. A missing field is never an error; it means "keep the value".
        row("2 Dit { stays", 2, "Dit", "{", 9, "9");
        row("2 label 607", 2, "Dibuix_Tecla", "ç", 607, "}");
        row("2 Dit , is 1", 2, "Dit", ",", 3, "1");
        row("2 Major hidden", 2, "Visible_Major", "", 0, "false");
        row("2 CTRencada hidden", 2, "Visible_CTRencada", "", 0, "false");
        row("25 accents untouched", 25, "Susbtitucio_Accents", "Ü", 0, "Ü");

        // Keyboard 3 "Danish".
        row("3 ø", 3, "Lletra", "ø", 0, "606");
        // Matching is by exact character here: ø has a rule and Ø has none. The label of key 606
        // is still drawn as Ø, because labels are turned into capitals on the way out.
        row("3 Ø no rule", 3, "Lletra", "Ø", 7, "7");
        row("3 å no rule", 3, "Lletra", "å", 7, "7");
        row("3 label 606 upper", 3, "Dibuix_Tecla", "ç", 606, "Ø");
        row("3 Fila ,", 3, "Fila", ",", 4, "1");
        // The acute accent has only part of its fields filled in: Ma answers 2, while Fila and Dit
        // return the caller's 9. A key rule does not imply the other three.
        row("3 Ma acute", 3, "Ma", ch(180), 1, "2");
        row("3 Fila acute stays", 3, "Fila", ch(180), 9, "9");
        row("3 Dit acute stays", 3, "Dit", ch(180), 9, "9");
        row("3 Major shown", 3, "Visible_Major", "", 0, "true");
        row("3 CTRencada shown", 3, "Visible_CTRencada", "", 0, "true");

        // German.
        row("25 z", 25, "Lletra", "z", 0, "89");
        row("25 Z", 25, "Lletra", "Z", 0, "89");
        row("25 y", 25, "Lletra", "y", 0, "90");
        row("25 Y", 25, "Lletra", "Y", 0, "90");
        row("25 zz", 25, "Lletra", "zz", 7, "7");
        row("25 empty", 25, "Lletra", "", 7, "7");
        row("25 ß", 25, "Lletra", "ß", 0, "564");
        row("25 label 89", 25, "Dibuix_Tecla", "Y", 89, "Z");
        row("25 label 65", 25, "Dibuix_Tecla", "a", 65, "A");
        // The capital of ß would be the two letters "SS", so this label is left as it is.
        row("25 label 564 ß stays", 25, "Dibuix_Tecla", "'", 564, "ß");
        // A key without a label rule shows the caller's label, so "+" comes back for key 580.
        // Upper-casing still applies to it, as the row for key 65 shows.
        row("25 label 580 no rule", 25, "Dibuix_Tecla", "+", 580, "+");
        // Substitucio_Lletra runs the opposite way to Lletra. It takes the reference character of
        // a key and gives what this keyboard has there: y becomes z, and Lletra sends z to 89, the
        // reference Y key.
        row("25 subst y", 25, "Substitucio_Lletra", "y", 0, "z");
        row("25 subst ñ", 25, "Substitucio_Lletra", "ñ", 0, "ö");
        row("25 subst Ç", 25, "Substitucio_Lletra", "Ç", 0, "'");
        row("25 subst a", 25, "Substitucio_Lletra", "a", 0, "a");
        row("25 subst apostrophe", 25, "Substitucio_Lletra", "'", 0, "ß");
        row("25 Dit §", 25, "Dit", "§", 0, "4");
        row("25 Fila z", 25, "Fila", "z", 0, "2");
        row("25 Fila y", 25, "Fila", "y", 0, "4");

        // Portuguese and Italian.
        row("21 ç", 21, "Lletra", "ç", 0, "209");
        row("21 Ç", 21, "Lletra", "Ç", 0, "209");
        row("21 ñ", 21, "Lletra", "ñ", 7, "7");
        row("21 label 209", 21, "Dibuix_Tecla", "ñ", 209, "Ç");
        row("21 label 606", 21, "Dibuix_Tecla", "´", 606, ch(186));
        row("21 subst ñ", 21, "Substitucio_Lletra", "ñ", 0, "ç");
        row("21 subst +", 21, "Substitucio_Lletra", "+", 0, ch(180));
        row("21 subst ^", 21, "Substitucio_Lletra", "^", 0, "*");
        row("21 Dit #", 21, "Dit", "#", 0, "4");
        row("23 è", 23, "Lletra", "è", 0, "579");
        // è and é share key 579, so two characters can lead to one key. The capital È has no key
        // rule and keeps the caller's 7, although it is the label drawn on that key.
        row("23 é", 23, "Lletra", "é", 0, "579");
        row("23 È", 23, "Lletra", "È", 7, "7");
        row("24 label 579", 24, "Dibuix_Tecla", "`", 579, "È");
        row("23 subst ^", 23, "Substitucio_Lletra", "^", 0, "é");
        row("23 Lletra ^", 23, "Lletra", "^", 0, "565");
        row("24 Dit £", 24, "Dit", "£", 0, "4");

        // Canadian QWERTY.
        row("44 /", 44, "Lletra", "/", 0, "555");
        row("44 ?", 44, "Lletra", "?", 0, "54");
        row("44 double quote", 44, "Lletra", "\"", 0, "46");
        row("44 é", 44, "Lletra", "é", 0, "45");
        row("44 ù", 44, "Lletra", "ù", 0, "609");
        row("44 a", 44, "Lletra", "a", 65, "65");
        row("44 label 609", 44, "Dibuix_Tecla", "<", 609, "Ù");
        row("44 label 555", 44, "Dibuix_Tecla", "º", 555, "/");
        // The first 44 is the keyboard and the second the key id; the two numbers are unrelated.
        // Key 44 has no label rule, so the comma is returned.
        row("44 label 44", 44, "Dibuix_Tecla", ",", 44, ",");
        row("44 subst double quote", 44, "Substitucio_Lletra", "\"", 0, "@");
        row("44 subst :", 44, "Substitucio_Lletra", ":", 0, "\"");
        row("44 subst Ñ", 44, "Substitucio_Lletra", "Ñ", 0, ":");
        row("44 subst ñ", 44, "Substitucio_Lletra", "ñ", 0, ";");
        row("44 subst <", 44, "Substitucio_Lletra", "<", 0, "ù");
        row("44 subst _", 44, "Substitucio_Lletra", "_", 0, "É");
        row("44 subst ª", 44, "Substitucio_Lletra", ch(170), 0, "\\");
        row("44 subst ,", 44, "Substitucio_Lletra", ",", 0, ",");
        row("44 Fila ù", 44, "Fila", "ù", 0, "4");
        row("44 Ma ù", 44, "Ma", "ù", 0, "1");
        row("44 Dit ù", 44, "Dit", "ù", 0, "1");
        row("44 Dit @", 44, "Dit", "@", 0, "3");

        // AZERTY.
        row("28 space", 28, "Lletra", " ", 32, "555");
        row("28 Dit space", 28, "Dit", " ", 5, "1");
        row("28 subst ª", 28, "Substitucio_Lletra", ch(170), 0, " ");
        row("39 space", 39, "Lletra", " ", 32, "32");
        row("39 ³", 39, "Lletra", "³", 0, "555");
        row("39 subst ª", 39, "Substitucio_Lletra", ch(170), 0, "³");
        // On these keyboards the digit keys carry another character as well. The reference 1
        // becomes "&", and both share a finger: Dit gives 2 for "&" on keyboard 28 and 2 for "1"
        // on keyboard 39.
        row("28 subst 1", 28, "Substitucio_Lletra", "1", 0, "&");
        row("28 subst 3", 28, "Substitucio_Lletra", "3", 0, "\"");
        row("28 subst 0", 28, "Substitucio_Lletra", "0", 0, "à");
        row("28 Dit &", 28, "Dit", "&", 0, "2");
        row("39 Dit 1", 39, "Dit", "1", 0, "2");
        row("28 Dit é", 28, "Dit", "é", 0, "3");
        row("39 Dit 3", 39, "Dit", "3", 0, "4");
        row("28 subst ñ", 28, "Substitucio_Lletra", "ñ", 0, "m");
        row("28 subst double quote", 28, "Substitucio_Lletra", "\"", 0, "2");
        // a and q replace each other, so the result must not be looked up again: a second pass
        // would turn a into q and back into a.
        row("28 subst a", 28, "Substitucio_Lletra", "a", 0, "q");
        row("28 subst q", 28, "Substitucio_Lletra", "q", 0, "a");
        // m gives "," and "," gives ";" in the next row. Applying the rules until nothing changed
        // would carry m on to ";", so one lookup per call is part of the contract.
        row("28 subst m one pass", 28, "Substitucio_Lletra", "m", 0, ",");
        row("28 subst , one pass", 28, "Substitucio_Lletra", ",", 0, ";");
        row("28 A", 28, "Lletra", "A", 0, "81");
        row("28 subst A", 28, "Substitucio_Lletra", "A", 0, "Q");
        row("28 e", 28, "Lletra", "e", 69, "69");
        row("28 subst e", 28, "Substitucio_Lletra", "e", 0, "e");
        row("39 *", 39, "Lletra", "*", 7, "7");
        row("39 subst *", 39, "Substitucio_Lletra", "*", 0, "*");
        row("39 label 580", 39, "Dibuix_Tecla", "+", 580, "$");
        row("28 label 607", 28, "Dibuix_Tecla", "ç", 607, "*");
        // µ has no capital in the code page the keys are drawn from.
        row("39 label 607", 39, "Dibuix_Tecla", "ç", 607, "µ");
        row("39 -", 39, "Lletra", "-", 0, "565");
        row("39 subst ç", 39, "Substitucio_Lletra", "ç", 0, "µ");

        // Canadian and Swiss AZERTY.
        row("40 a", 40, "Lletra", "a", 65, "65");
        row("42 y", 42, "Lletra", "y", 0, "90");
        row("42 b", 42, "Lletra", "b", 66, "66");
        row("40 /", 40, "Dit", "/", 0, "4");
        // "+" sits on key 49, the key whose label stays "1", and its finger is 2. The digit itself
        // has no rule in this set, so Dit returns the caller's 9 for it.
        row("42 +", 42, "Lletra", "+", 0, "49");
        row("42 Dit +", 42, "Dit", "+", 0, "2");
        row("42 Dit *", 42, "Dit", "*", 0, "4");
        row("42 Dit 1 stays", 42, "Dit", "1", 9, "9");
        row("40 label 51 stays", 40, "Dibuix_Tecla", "3", 51, "3");
        row("42 label 49 stays", 42, "Dibuix_Tecla", "1", 49, "1");
        row("40 subst :", 40, "Substitucio_Lletra", ":", 0, "\"");
        row("40 subst ;", 40, "Substitucio_Lletra", ";", 0, "'");
        row("42 subst ñ", 42, "Substitucio_Lletra", "ñ", 0, "é");
        row("40 subst double quote", 40, "Substitucio_Lletra", "\"", 0, "\"");
        row("40 double quote", 40, "Lletra", "\"", 0, "46");
        // The chain is * to ! to +, and the next row starts from its middle. Each call takes one
        // step, so * must stop at "!".
        row("42 subst * one pass", 42, "Substitucio_Lletra", "*", 0, "!");
        row("42 subst ! one pass", 42, "Substitucio_Lletra", "!", 0, "+");
        row("42 subst y", 42, "Substitucio_Lletra", "y", 0, "z");
        row("40 «", 40, "Lletra", "«", 0, "609");
        row("40 »", 40, "Fila", "»", 0, "4");
        row("40 label 609", 40, "Dibuix_Tecla", "<", 609, "«");
        row("40 grave", 40, "Lletra", "`", 0, "606");

        // Finnish and Swedish.
        row("29 #", 29, "Lletra", "#", 0, "51");
        row("29 ¤", 29, "Dit", "¤", 0, "4");
        row("32 3 stays", 32, "Lletra", "3", 51, "51");
        row("29 label 51 stays", 29, "Dibuix_Tecla", "3", 51, "3");
        row("29 subst $", 29, "Substitucio_Lletra", "$", 0, "¤");
        row("29 subst middle dot", 29, "Substitucio_Lletra", ch(183), 0, "#");
        row("32 subst apostrophe one pass", 32, "Substitucio_Lletra", "'", 0, "+");
        row("29 subst ç", 29, "Substitucio_Lletra", "ç", 0, "'");
        row("29 subst <", 29, "Substitucio_Lletra", "<", 0, "<");

        // Belgian QWERTY: a cycle of four, each step once.
        row("31 subst /", 31, "Substitucio_Lletra", "/", 0, "_");
        row("31 subst _", 31, "Substitucio_Lletra", "_", 0, "=");
        row("31 subst =", 31, "Substitucio_Lletra", "=", 0, "'");
        row("31 subst apostrophe", 31, "Substitucio_Lletra", "'", 0, "/");
        row("31 subst grave", 31, "Substitucio_Lletra", "`", 0, ch(168));
        row("31 subst diaeresis", 31, "Substitucio_Lletra", ch(168), 0, "`");
        row("31 subst ^", 31, "Substitucio_Lletra", "^", 0, "^");
        row("31 _", 31, "Ma", "_", 0, "2");
        row("31 [", 31, "Lletra", "[", 0, "609");
        row("31 label 609", 31, "Dibuix_Tecla", "<", 609, "]");
        row("31 label 606 stays", 31, "Dibuix_Tecla", "´", 606, "´");

        // British and Irish.
        row("46 £", 46, "Dit", "£", 0, "4");
        row("47 3 stays", 47, "Dit", "3", 3, "3");
        // The double quote has neither a key rule nor a substitute here, so the caller's 7 and the
        // character itself come back. Key 606 belongs to "@".
        row("46 double quote", 46, "Lletra", "\"", 7, "7");
        row("46 subst double quote", 46, "Substitucio_Lletra", "\"", 0, "\"");
        row("46 @", 46, "Lletra", "@", 0, "606");
        row("46 label 609", 46, "Dibuix_Tecla", "<", 609, "\\");
        row("47 subst diaeresis", 47, "Substitucio_Lletra", ch(168), 0, "@");
        row("46 subst / one pass", 46, "Substitucio_Lletra", "/", 0, "&");
        row("46 subst & one pass", 46, "Substitucio_Lletra", "&", 0, "^");

        // US family.
        row("45 backslash", 45, "Lletra", "\\", 0, "607");
        row("45 vertical line Fila", 45, "Fila", "|", 0, "3");
        // Key 609 is labelled with a backslash although Lletra sends that character to key 607.
        // The label and the key rule are separate data, and the rule sets test lists this as an
        // exception.
        row("45 label 609", 45, "Dibuix_Tecla", "<", 609, "\\");
        row("30 @", 30, "Dit", "@", 0, "3");
        row("45 #", 45, "Dit", "#", 0, "4");
        row("33 2 stays", 33, "Fila", "2", 9, "9");
        row("22 subst diaeresis", 22, "Substitucio_Lletra", ch(168), 0, "\"");
        row("22 subst double quote", 22, "Substitucio_Lletra", "\"", 0, "@");
        row("43 subst / once", 43, "Substitucio_Lletra", "/", 0, "&");
        row("43 subst < ", 43, "Substitucio_Lletra", "<", 0, "\\");
        row("35 Greek", 35, "Lletra", ch(0x3B1), 65, "65");
        row("35 label 209", 35, "Dibuix_Tecla", "ñ", 209, ";");
        row("35 caller label upper-cased", 35, "Dibuix_Tecla", "a", 65, "A");
    }
    void edgeCases()
    {
        QFETCH(int, keyboard);
        QFETCH(QString, op);
        QFETCH(QString, text);
        QFETCH(int, number);
        QFETCH(QString, expected);
        KeyboardLayoutTable t;
        t.setTeclat(keyboard);
        // setTeclat stores any number as given, 48 and -1 included. Range checking happens only
        // when an operation is called, and that is what the rows for those numbers exercise.
        QCOMPARE(t.Teclat(), keyboard);
        QCOMPARE(call(t, op, text, number), expected);
    }
};

// The test class with Q_OBJECT is declared in this source file, so the moc file has to be included
// after it for the build to link. The guiless main needs no display.
QTEST_GUILESS_MAIN(TestKeyboardLayoutTable)
#include "test_keyboard_layout_table.moc"
