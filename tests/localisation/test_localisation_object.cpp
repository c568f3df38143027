/*
 * Takes a CIdioma object through its states and checks its answers: before a language is set,
 * after one change, after a second one, and with language numbers it does not know. Each test
 * function builds its own CIdioma, so no state passes between tests. A function with a `_data`
 * partner runs once per row of that table, and QFETCH finds the columns by name, so names and
 * types must agree in both. The menu bar, the keyboard and the lists are filled by setIdioma,
 * which therefore comes before any test of their contents.
 */
#include "keyboard/KeyboardLayoutTable.h"
#include "localisation/CIdioma.h"

#include <QtTest>

#include <stdexcept>

// The localisation object: its life across changes of language, its lists and `Traduccio`.
class TestLocalisationObject : public QObject
{
    Q_OBJECT

private slots:
    void beforeAnyLanguage();
    void secondLanguageKeepsTextObjectsAndRenewsKeyboard();
    void languageOutsideTheKnownOnesMeansSpanish_data();
    void languageOutsideTheKnownOnesMeansSpanish();
    void traduccio_data();
    void traduccio();
    void languageAndKeyboardLists();
    void codiIdioma_data();
    void codiIdioma();
    void sharedTexts_data();
    void sharedTexts();
};

// An object without a language reports 0, the number Spanish has too; the null menu bar and
// keyboard are what tell the two apart.
void TestLocalisationObject::beforeAnyLanguage()
{
    CIdioma idioma;
    QCOMPARE(idioma.Idioma(), 0);
    QCOMPARE(idioma.Total_Idiomes(), 0);
    QCOMPARE(idioma.Total_Teclados(), 0);
    QCOMPARE(idioma.Codi_Idioma(QStringLiteral("Español")), 0);
    QVERIFY(!idioma.BarraMenu());
    QVERIFY(!idioma.Teclat());
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, idioma.Nom_Teclat(0));
    // With no keyboard object the setter throws, yet the number has to be kept: TECLADO() must
    // give 3 afterwards.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, idioma.setTECLADO(3));
    QCOMPARE(idioma.TECLADO(), 3);
}

// Pointers taken under Catalan are compared again under English, so a caller that holds a text
// object sees the new texts through it. The keyboard object is the exception and has to be fetched
// again.
void TestLocalisationObject::secondLanguageKeepsTextObjectsAndRenewsKeyboard()
{
    CIdioma idioma;
    idioma.setIdioma(1);
    CMenus* barraMenu = idioma.BarraMenu();
    CMenuArchivo* archivo = barraMenu->Menu_Archivo();
    CVelocidad* velocidad = idioma.frmVelocidad();
    ClassFinestra_Resultats* resultats = idioma.Class_Finestra_Resultats();
    // Two null pointers would compare equal further down, so they are ruled out here.
    QVERIFY(barraMenu && archivo && velocidad && resultats);
    QCOMPARE(velocidad->Caption(), QStringLiteral("Curs de velocitat"));

    idioma.setTECLADO(25);
    const KeyboardLayoutTable* firstKeyboard = idioma.Teclat();
    QCOMPARE(firstKeyboard->Teclat(), 25);

    idioma.setIdioma(2);
    QCOMPARE(idioma.BarraMenu(), barraMenu);
    QCOMPARE(idioma.BarraMenu()->Menu_Archivo(), archivo);
    QCOMPARE(idioma.frmVelocidad(), velocidad);
    QCOMPARE(idioma.Class_Finestra_Resultats(), resultats);
    QCOMPARE(velocidad->Caption(), QStringLiteral("Speed Course"));
    QCOMPARE(archivo->Salir(), QStringLiteral("Exit"));
    QCOMPARE(resultats->Pulsaciones(), QStringLiteral("Keystrokes"));

    // A fresh keyboard object at its initial keyboard; the chosen number is still reported.
    QVERIFY(idioma.Teclat() != firstKeyboard);
    // The number is held in two places: CIdioma still says 25 while the new keyboard object starts
    // at 0. Setting it again after a change of language brings them back together.
    QCOMPARE(idioma.Teclat()->Teclat(), 0);
    QCOMPARE(idioma.TECLADO(), 25);
    idioma.setTECLADO(25);
    QCOMPARE(idioma.Teclat()->Teclat(), 25);
}

void TestLocalisationObject::languageOutsideTheKnownOnesMeansSpanish_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("3") << 3;
    QTest::newRow("-1") << -1;
    QTest::newRow("99") << 99;
}

void TestLocalisationObject::languageOutsideTheKnownOnesMeansSpanish()
{
    QFETCH(int, value);
    CIdioma idioma;
    idioma.setIdioma(value);
    QCOMPARE(idioma.Idioma(), 0);
    // Under language 0 Traduccio returns its first argument, so the caller's own database name
    // comes through.
    QCOMPARE(idioma.Traduccio(QStringLiteral("Pulsoria.MDB"), idioma.Nom_MDB()),
             QStringLiteral("Pulsoria.MDB"));
    QCOMPARE(idioma.frmPrincipal()->CursosRelacionados(), QString());
}

void TestLocalisationObject::traduccio_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("original");
    QTest::addColumn<QString>("translated");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Spanish keeps the original") << 0 << "Salir" << "Sortir" << "Salir";
    QTest::newRow("Catalan takes the translation") << 1 << "Salir" << "Sortir" << "Sortir";
    QTest::newRow("English takes the translation") << 2 << "Salir" << "Exit" << "Exit";
    // Only the language decides: an empty translation does not fall back to the original.
    QTest::newRow("an empty translation stays empty") << 2 << "Salir" << "" << "";
    QTest::newRow("Spanish ignores an empty translation") << 0 << "Salir" << "" << "Salir";
}

void TestLocalisationObject::traduccio()
{
    QFETCH(int, language);
    QFETCH(QString, original);
    QFETCH(QString, translated);
    QFETCH(QString, expected);
    CIdioma idioma;
    idioma.setIdioma(language);
    QCOMPARE(idioma.Traduccio(original, translated), expected);
}

void TestLocalisationObject::languageAndKeyboardLists()
{
    CIdioma idioma;
    idioma.setIdioma(1);
    QCOMPARE(idioma.Total_Idiomes(), 3);
    QCOMPARE(idioma.Nom_Idioma(1), QStringLiteral("Español"));
    QCOMPARE(idioma.Nom_Idioma(2), QStringLiteral("Català"));
    QCOMPARE(idioma.Nom_Idioma(3), QStringLiteral("English"));
    // Three names are filled in but the list accepts 1 to 30: 4 and 30 give an empty name, while 0
    // and 31 throw.
    QCOMPARE(idioma.Nom_Idioma(4), QString());
    QCOMPARE(idioma.Nom_Idioma(30), QString());
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, idioma.Nom_Idioma(0));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, idioma.Nom_Idioma(31));

    QCOMPARE(idioma.Total_Teclados(), 48);
    // Keyboards are numbered from 0, languages from 1. With a total of 48, index 48 is still
    // accepted and gives an empty name; 49 throws.
    QCOMPARE(idioma.Nom_Teclat(0), KeyboardLayoutTable().Nom_Teclat(0));
    QCOMPARE(idioma.Nom_Teclat(48), QString());
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, idioma.Nom_Teclat(49));
}

void TestLocalisationObject::codiIdioma_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    // The code is the position in Nom_Idioma, one more than the number setIdioma takes: "català"
    // gives 2, but Catalan is set with 1.
    QTest::newRow("lower case with blanks") << "  català  " << 2;
    QTest::newRow("Español") << "Español" << 1;
    QTest::newRow("ENGLISH") << "ENGLISH" << 3;
    // Case and outer blanks are ignored, accents are not. 0 means that no language has that name.
    QTest::newRow("without accent") << "catala" << 0;
}

void TestLocalisationObject::codiIdioma()
{
    QFETCH(QString, name);
    QFETCH(int, code);
    CIdioma idioma;
    idioma.setIdioma(0);
    QCOMPARE(idioma.Codi_Idioma(name), code);
}

void TestLocalisationObject::sharedTexts_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("catalan");
    QTest::addColumn<QString>("english");
    QTest::newRow("Version") << "Version" << "Versió" << "Version";
    QTest::newRow("Caption") << "Caption" << "per a Windows" << "for Windows";
    QTest::newRow("Cancelar") << "Cancelar" << "&Cancel·lar" << "&Cancel";
    QTest::newRow("Nom_MDB") << "Nom_MDB" << "CATALA.MDB" << "ENGLISH.MDB";
    QTest::newRow("Nom_Llengua") << "Nom_Llengua" << "CATALÀ" << "ENGLISH";
    QTest::newRow("Adaptacio only in Catalan") << "Adaptacio"
        << "Adaptació al català a càrrec de l'equip de Pulsoria" << "";
}

void TestLocalisationObject::sharedTexts()
{
    QFETCH(QString, property);
    QFETCH(QString, catalan);
    QFETCH(QString, english);
    CIdioma idioma;
    idioma.setIdioma(1);
    QCOMPARE(idioma.byName(property), catalan);
    idioma.setIdioma(2);
    QCOMPARE(idioma.byName(property), english);
    // Spanish comes after the other two because it must empty the texts they filled in, not leave
    // the English ones standing.
    idioma.setIdioma(0);
    QCOMPARE(idioma.byName(property), QString());
    QCOMPARE(idioma.Version(), QString());
}

QTEST_GUILESS_MAIN(TestLocalisationObject)
#include "test_localisation_object.moc"
