#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "localisation/MessageCatalogue.h"
#include "localisation/OwnMessages.h"
#include "localisation/TextClasses.h"

#include <QFile>

#include <QRegularExpression>
#include <QtTest>

// The program's own messages: every one in three languages with the same inserts, put in the
// language of the running program.
class TestOwnMessages : public QObject
{
    Q_OBJECT

private slots:
    void everyMessageHasThreeTextsWithTheSameInserts();
    void keysAreUnique();
    void insertsGoInOnce();
    void followsTheRunningProgram();
    void numberedMessagesHaveCatalanAndEnglish();
    void oneKindOfQuotationMarksAndTheFormalCatalan();
    void oneProductNameAndNoHiAfterOn();
    void catalanCallsAFileAsTheCatalogueDoes();
    void catalanNeedsNoElisionBeforeAnInsert();
    void countingMessagesSayOneApart_data();
    void countingMessagesSayOneApart();
    void screenTextsLackEnglishOnlyOnPurpose();
    void noTwoItemsOfAMenuReadAlike_data();
    void noTwoItemsOfAMenuReadAlike();

private:
    static QList<int> insertsOf(const QString& text);
    static QString rowText(const char* key, int language);
};

// The text of the row `key` in `language`, as the table holds it.
QString TestOwnMessages::rowText(const char* key, int language)
{
    for (const OwnMessage& message : ownMessages())
        if (qstrcmp(message.key, key) == 0)
            return QString::fromUtf8(message.text[language]);
    return QString();
}

QList<int> TestOwnMessages::insertsOf(const QString& text)
{
    static const QRegularExpression insert(QStringLiteral(R"(\{(\d)\})"));
    QList<int> found;
    for (const QRegularExpressionMatch& m : insert.globalMatch(text))
        if (!found.contains(m.captured(1).toInt()))
            found << m.captured(1).toInt();
    std::sort(found.begin(), found.end());
    return found;
}

void TestOwnMessages::everyMessageHasThreeTextsWithTheSameInserts()
{
    QVERIFY(!ownMessages().empty());
    for (const OwnMessage& message : ownMessages()) {
        const QList<int> spanish = insertsOf(QString::fromUtf8(message.text[0]));
        QCOMPARE(spanish.size(), message.inserts);
        for (int language = 0; language < 3; ++language) {
            const QString text = QString::fromUtf8(message.text[language]);
            const QByteArray where = QByteArray(message.key) + " language " + QByteArray::number(language);
            QVERIFY2(!text.trimmed().isEmpty(), where);
            QCOMPARE(insertsOf(text), spanish);
            // A message is never shown with a placeholder of another kind left in it.
            QVERIFY2(!text.contains(QRegularExpression(QStringLiteral(R"(%\d)"))), where);
        }
        // Catalan and English are texts of their own, never a copy of the Spanish.
        QVERIFY2(qstrcmp(message.text[0], message.text[2]) != 0 || QByteArray(message.key).startsWith("Button"),
                 message.key);
    }
}

void TestOwnMessages::keysAreUnique()
{
    QSet<QByteArray> keys;
    for (const OwnMessage& message : ownMessages()) {
        QVERIFY2(!keys.contains(message.key), message.key);
        keys.insert(message.key);
    }
}

void TestOwnMessages::insertsGoInOnce()
{
    // {1} carries its own braces: it is not expanded again.
    QCOMPARE(MsgTextIn(2, Msg::FailureNotFound, QStringLiteral("/media/{1}")),
             QStringLiteral("“/media/{1}” cannot be found: the folder does not exist or the disk has been "
                            "removed. Check the path or connect the disk again."));
    QVERIFY(MsgTextIn(1, Msg::FailureNotFound, QStringLiteral("X")).startsWith(QStringLiteral("No es troba «X»")));
    // Any language without texts of its own is Spanish.
    QCOMPARE(MsgTextIn(7, Msg::ButtonOk), QStringLiteral("Aceptar"));
}

void TestOwnMessages::followsTheRunningProgram()
{
    QCOMPARE(MsgText(Msg::ButtonOk), QStringLiteral("Aceptar"));
    CIdioma idioma;
    idioma.setIdioma(1);
    oIdioma = &idioma;
    QCOMPARE(runningLanguage(), 1);
    QCOMPARE(MsgText(Msg::ButtonOk), QStringLiteral("Acceptar"));
    idioma.setIdioma(2);
    QCOMPARE(MsgText(Msg::ButtonOk), QStringLiteral("OK"));
    oIdioma = nullptr;
    QCOMPARE(runningLanguage(), 0);
}

void TestOwnMessages::numberedMessagesHaveCatalanAndEnglish()
{
    for (const CatalogueMessage& message : messageCatalogue()) {
        const QByteArray code = QByteArray::number(message.code);
        QVERIFY2(!QByteArray(message.catalan).trimmed().isEmpty(), code);
        QVERIFY2(!QByteArray(message.english).trimmed().isEmpty(), code);
    }
}

// « » in Spanish and Catalan, “ ” in English, never the typewriter's; Catalan addresses the
// user as "vostè", as the program's catalogue does, never with the "vós" forms.
void TestOwnMessages::oneKindOfQuotationMarksAndTheFormalCatalan()
{
    static const QRegularExpression vos(
        QStringLiteral(R"(\w(eu|iu)-(lo|la|los|les|ho|hi|ne|li|me|nos)\b|\b(podeu|voleu|heu|feu|sou|teniu|vostre|vostra)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    for (const OwnMessage& message : ownMessages()) {
        for (int language = 0; language < 3; ++language) {
            const QString text = QString::fromUtf8(message.text[language]);
            const QByteArray where = QByteArray(message.key) + " language " + QByteArray::number(language);
            QVERIFY2(!text.contains(QLatin1Char('"')), where);
            const QString others = language == 2 ? QStringLiteral("«»") : QStringLiteral("“”");
            for (QChar mark : others)
                QVERIFY2(!text.contains(mark), where);
            if (language == 1)
                QVERIFY2(!vos.match(text).hasMatch(), where + ": " + vos.match(text).captured(0).toUtf8());
        }
    }
}

// The product is "Pulsoria" or "Pulsoria Pro", never in capitals (its files' names aside). In
// Catalan "on" already says where: "on es pot escriure", never "on s'hi pot escriure".
void TestOwnMessages::oneProductNameAndNoHiAfterOn()
{
    static const QRegularExpression capitals(QStringLiteral(R"(\bPULSORIA\b(?!\.[A-Z])|\bPulsoria PRO\b)"));
    static const QRegularExpression hiAfterOn(QStringLiteral(R"(\bon (s'|n')?hi\b)"),
                                              QRegularExpression::CaseInsensitiveOption);
    for (const OwnMessage& message : ownMessages()) {
        for (int language = 0; language < 3; ++language) {
            const QString text = QString::fromUtf8(message.text[language]);
            const QByteArray where = QByteArray(message.key) + " language " + QByteArray::number(language);
            QVERIFY2(!capitals.match(text).hasMatch(), where);
            if (language == 1)
                QVERIFY2(!hiAfterOn.match(text).hasMatch(), where);
        }
    }
}

// The catalogue's Catalan calls a file "arxiu"; a sentence that said "fitxer" beside "l'arxiu
// de contrasenyes" read as two things.
void TestOwnMessages::catalanCallsAFileAsTheCatalogueDoes()
{
    static const QRegularExpression fitxer(QStringLiteral(R"(\bfitxers?\b)"), QRegularExpression::CaseInsensitiveOption);
    for (const OwnMessage& message : ownMessages()) {
        const QString catalan = QString::fromUtf8(message.text[1]);
        QVERIFY2(!fitxer.match(catalan).hasMatch(), message.key);
    }
}

// What goes into a message at run time (a name, a file, a number) may begin with a vowel, and
// Catalan then elides the word before it ("d'Ana", "l'arxiu"): no insert follows such a word,
// quoted or not; a noun that needs no elision comes between ("les dades de l'alumne {1}", "de
// l'arxiu «{1}»"). "que" never elides in Catalan.
void TestOwnMessages::catalanNeedsNoElisionBeforeAnInsert()
{
    static const QRegularExpression elidingWord(QStringLiteral(R"((?<![\w'])(de|el|la)\s+«?\{\d\})"),
                                                QRegularExpression::CaseInsensitiveOption);
    for (const OwnMessage& message : ownMessages()) {
        const QString catalan = QString::fromUtf8(message.text[1]);
        const QRegularExpressionMatch found = elidingWord.match(catalan);
        QVERIFY2(!found.hasMatch(), QByteArray(message.key) + ": " + found.captured(0).toUtf8());
    }
}

void TestOwnMessages::countingMessagesSayOneApart_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("one");
    for (int language = 0; language < 3; ++language) {
        const QByteArray name = QByteArray::number(language);
        QTest::newRow(name + ", none") << language << 0 << false;
        QTest::newRow(name + ", one") << language << 1 << true;
        QTest::newRow(name + ", two") << language << 2 << false;
        QTest::newRow(name + ", twenty-one") << language << 21 << false;
    }
}

// A message that counts takes its "WhenOne" row for one and its own for every other count,
// with the count as {1} and the other inserts after it.
void TestOwnMessages::countingMessagesSayOneApart()
{
    QFETCH(int, language);
    QFETCH(int, count);
    QFETCH(bool, one);
    const QString row = rowText(one ? "ServerTableLineWhenOne" : "ServerTableLine", language);
    QVERIFY(!row.isEmpty());
    QCOMPARE(MsgCountIn(language, Msg::ServerTableLine, count, QStringLiteral("ALUMNOS")),
             QString(row).replace(QStringLiteral("{1}"), QString::number(count)).replace(QStringLiteral("{2}"),
                                                                                         QStringLiteral("ALUMNOS")));
    QCOMPARE(MsgCountIn(language, Msg::SchoolYearDeletedStudents, count),
             rowText(one ? "SchoolYearDeletedStudentsWhenOne" : "SchoolYearDeletedStudents", language)
                 .replace(QStringLiteral("{1}"), QString::number(count)));
}

// The data file itself: an empty English text is there on purpose (origin "none") or not at all.
void TestOwnMessages::screenTextsLackEnglishOnlyOnPurpose()
{
    QFile file(QStringLiteral(PULSORIA_TEST_DATA "/../../localisation/texts.tsv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), QStringLiteral("class\tproperty\tcatalan\tenglish\tenglish_origin"));
    for (const QString& line : lines.mid(1)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        QCOMPARE(f.size(), 5);
        QVERIFY2(f[2].size() > 0, qPrintable(line));
        QVERIFY2(f[3].isEmpty() == (f[4] == QLatin1String("none")), qPrintable(line));
    }
}

void TestOwnMessages::noTwoItemsOfAMenuReadAlike_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("Catalan") << 1;
    QTest::newRow("English") << 2;
}

// A menu whose two items read the same (letter case, access keys and the dots aside) leaves
// the user guessing which is which.
void TestOwnMessages::noTwoItemsOfAMenuReadAlike()
{
    QFETCH(int, language);
    CIdioma idioma;
    idioma.setIdioma(language);
    CMenus* bar = idioma.BarraMenu();
    const QList<const TextObject*> menus{bar,
                                         bar->Menu_Archivo(),
                                         bar->Menu_Aprendizaje(),
                                         bar->Menu_Velocidad(),
                                         bar->Menu_Velocidad()->Menu_Administrativas(),
                                         bar->Menu_Listados(),
                                         bar->Menu_Graficos(),
                                         bar->Menu_Mensajeria(),
                                         bar->Menu_Herram(),
                                         bar->Menu_Ayuda()};
    for (const TextObject* menu : menus) {
        QHash<QString, QString> seen;
        for (const TextProperty& property : menu->textClass().properties) {
            QString text = menu->byName(QString::fromLatin1(property.name));
            text.remove(QLatin1Char('&'));
            text = text.remove(QStringLiteral("...")).simplified().toCaseFolded();
            if (text.isEmpty())
                continue;
            const QString where = QStringLiteral("%1.%2").arg(menu->textClass().name, property.name);
            QVERIFY2(!seen.contains(text), qPrintable(where + QStringLiteral(" reads as ") + seen.value(text)));
            seen.insert(text, where);
        }
    }
}

QTEST_MAIN(TestOwnMessages)
#include "test_own_messages.moc"
