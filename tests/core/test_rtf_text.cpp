// Rich-text rows of the previous version read as their words.
#include "core/RtfText.h"

#include <QtTest>

class TestRtfText : public QObject
{
    Q_OBJECT

private slots:
    void words_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<QString>("text");
        // The closing blank ends the control word \fs20 and is no part of the text. The outer
        // brace stays open, so a row that starts with head has to bring its own closing one.
        const QString head = QStringLiteral(
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1 Courier New;}}"
            "{\\colortbl ;\\red255\\green0\\blue0;}{\\*\\generator Msftedit 5.41.15.1507;}"
            "\\viewkind4\\uc1\\pard\\f0\\fs20 ");
        // The last \par leaves no line break at the end, and the raw CR LF after a \par adds none
        // of its own.
        QTest::newRow("two paragraphs, \\'f3") << head + "Hola mundo\\par\r\nAdi\\'f3s\\par\r\n}" << "Hola mundo\nAdiós";
        QTest::newRow("style and colour dropped")
            << head + "texto {\\b negrita} y \\cf1 rojo\\cf0\\par}" << "texto negrita y rojo";
        QTest::newRow("tab and line break") << head + "a\\tab b\\line c}" << "a\tb\nc";
        QTest::newRow("Windows-1252 above Latin-1") << head + "\\'80 \\'93x\\'94}" << "€ “x”";
        QTest::newRow("unicode with its stand-in") << head + "\\u8364?\\u-3913\\'3f.}" << QStringLiteral("€\uF0B7.");
        QTest::newRow("two stand-ins") << head + "\\uc2\\u241??a}" << "ña";
        QTest::newRow("escaped braces and backslash") << head + "\\{x\\} \\\\ y}" << "{x} \\ y";
        QTest::newRow("starred group dropped") << head + "a{\\*\\bkmkstart x}b}" << "ab";
        QTest::newRow("tags are words") << "{\\rtf1\\ansi texto <b> viejo}" << "texto <b> viejo";
        QTest::newRow("a field keeps its result")
            << head + "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt web}}}" << "web";
    }

    void words()
    {
        QFETCH(QString, rtf);
        QVERIFY(isRtf(rtf));
        QTEST(rtfPlainText(rtf), "text");
    }

    void otherTextsAreNoRtf()
    {
        QVERIFY(isRtf(QStringLiteral("  {\\rtf1 x}")));
        QVERIFY(!isRtf(QStringLiteral("<p>{\\rtf1</p>")));
        QVERIFY(!isRtf(QStringLiteral("plain {\\rtf")));
    }
};

QTEST_MAIN(TestRtfText)
#include "test_rtf_text.moc"
