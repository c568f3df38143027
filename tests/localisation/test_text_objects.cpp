/*
 * Checks the Catalan (1) and English (2) texts at two levels. Some tests look a class up by name,
 * find a property's index in it and read its text for a language, without creating a text object.
 * Others create objects such as the menu bar, set their language and read the texts through their
 * methods. The language has to be set first: until then the texts are empty and the menu bar has
 * no submenus. The other languages tested, Spanish (0) included, give empty texts.
 */
#include "localisation/CIdioma.h"

#include <QSet>
#include <QtTest>

// The per-screen text objects: the tables as data, exact strings, the language rule and the
// two composites of the menu bar.
class TestTextObjects : public QObject
{
    Q_OBJECT

private slots:
    void classesHaveTheirProperties_data();
    void classesHaveTheirProperties();
    void everyPropertyHasBothTexts();
    void exactStrings_data();
    void exactStrings();
    void languagesWithoutTextsGiveEmpty_data();
    void languagesWithoutTextsGiveEmpty();
    void namesMatchWithoutLetterCase_data();
    void namesMatchWithoutLetterCase();
    void menuBarKeepsItsChildren();
    void menuBarRecreatesAnEmptiedChild();
    void freshMenuBarHasNoChildren();
};

void TestTextObjects::classesHaveTheirProperties_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("count");
    // One row for each of the 60 classes the test expects, with its number of properties. A
    // property added to a table fails its row until the count here follows; a new class needs a
    // row of its own and the 60 raised in both tests that check it.
    QTest::newRow("CMenus") << "CMenus" << 8;
    QTest::newRow("CMenuArchivo") << "CMenuArchivo" << 9;
    QTest::newRow("CMenuCursoAprendizaje") << "CMenuCursoAprendizaje" << 4;
    QTest::newRow("CMenuVelocidad") << "CMenuVelocidad" << 6;
    QTest::newRow("Cadministrativas") << "Cadministrativas" << 3;
    QTest::newRow("CLlistats") << "CLlistats" << 17;
    QTest::newRow("CGrafics") << "CGrafics" << 10;
    QTest::newRow("CMensajeria") << "CMensajeria" << 2;
    QTest::newRow("CHerramientas") << "CHerramientas" << 8;
    QTest::newRow("CAyuda") << "CAyuda" << 7;
    QTest::newRow("CPrincipal") << "CPrincipal" << 33;
    QTest::newRow("CTitulo") << "CTitulo" << 1;
    QTest::newRow("CUsuario") << "CUsuario" << 7;
    QTest::newRow("CLeccion") << "CLeccion" << 13;
    QTest::newRow("CAprendizaje") << "CAprendizaje" << 17;
    QTest::newRow("CAlfanumerico") << "CAlfanumerico" << 17;
    QTest::newRow("CVelocidad") << "CVelocidad" << 20;
    QTest::newRow("ClassFinestra_Resultats") << "ClassFinestra_Resultats" << 8;
    QTest::newRow("CDictados") << "CDictados" << 20;
    QTest::newRow("CEditor") << "CEditor" << 26;
    QTest::newRow("CPruebas") << "CPruebas" << 26;
    QTest::newRow("CBaseDades") << "CBaseDades" << 19;
    QTest::newRow("CAlbarans") << "CAlbarans" << 19;
    QTest::newRow("CProvesNumeriques") << "CProvesNumeriques" << 13;
    QTest::newRow("CSeguiEjer") << "CSeguiEjer" << 14;
    QTest::newRow("CSeguiLec") << "CSeguiLec" << 12;
    QTest::newRow("CSeguiCursos") << "CSeguiCursos" << 11;
    QTest::newRow("CErrFilas") << "CErrFilas" << 10;
    QTest::newRow("CErrLetras") << "CErrLetras" << 6;
    QTest::newRow("CErrLec") << "CErrLec" << 13;
    QTest::newRow("CValoracion") << "CValoracion" << 41;
    QTest::newRow("CGrafExer") << "CGrafExer" << 19;
    QTest::newRow("CGrafLec") << "CGrafLec" << 12;
    QTest::newRow("CGrafCursos") << "CGrafCursos" << 6;
    QTest::newRow("CGrafErrFilas") << "CGrafErrFilas" << 7;
    QTest::newRow("CGrafErrLetras") << "CGrafErrLetras" << 6;
    QTest::newRow("CGrafErrLec") << "CGrafErrLec" << 14;
    QTest::newRow("CEnvMensa") << "CEnvMensa" << 7;
    QTest::newRow("CObtMensa") << "CObtMensa" << 6; // with the reply button's caption
    QTest::newRow("CAcercaDe") << "CAcercaDe" << 5;
    QTest::newRow("CConflictos") << "CConflictos" << 3;
    QTest::newRow("CImportar") << "CImportar" << 4;
    QTest::newRow("CExportar") << "CExportar" << 5;
    QTest::newRow("CImpInforme") << "CImpInforme" << 8;
    QTest::newRow("CAlumnos") << "CAlumnos" << 14;
    QTest::newRow("Class_BotonsBD") << "Class_BotonsBD" << 5;
    QTest::newRow("CClases") << "CClases" << 4;
    QTest::newRow("CCursos") << "CCursos" << 9;
    QTest::newRow("CLecciones") << "CLecciones" << 6;
    QTest::newRow("CEjercicios") << "CEjercicios" << 9;
    QTest::newRow("CNuevoCurso") << "CNuevoCurso" << 4;
    QTest::newRow("COptimiza") << "COptimiza" << 3;
    QTest::newRow("CConfig") << "CConfig" << 25;
    QTest::newRow("CErrores") << "CErrores" << 38;
    QTest::newRow("CResumen") << "CResumen" << 22;
    QTest::newRow("CCargarTexto") << "CCargarTexto" << 5;
    QTest::newRow("CSalvarTexto") << "CSalvarTexto" << 3;
    QTest::newRow("CDiscoLlave") << "CDiscoLlave" << 2;
    QTest::newRow("CFondo") << "CFondo" << 3;
    QTest::newRow("CListadoAlumnos") << "CListadoAlumnos" << 16;
}

void TestTextObjects::classesHaveTheirProperties()
{
    QFETCH(QString, className);
    QFETCH(int, count);
    const TextClass* textClass = findScreenTextClass(className);
    QVERIFY(textClass);
    QCOMPARE(int(textClass->properties.size()), count);
    // The rows look up names they already know, so a class without a row would go unnoticed
    // without this total.
    QCOMPARE(int(screenTextClasses().size()), 60);
}

// Walks the tables themselves rather than a list of names, so a new class or property is covered
// without a new row. It does not judge the wording, only that both texts are there and that the
// names are distinct.
void TestTextObjects::everyPropertyHasBothTexts()
{
    QSet<QString> classNames;
    for (const TextClass* textClass : screenTextClasses()) {
        QVERIFY2(!classNames.contains(textClass->name), textClass->name);
        classNames.insert(textClass->name);
        QSet<QString> names;
        for (const TextProperty& property : textClass->properties) {
            const QString where = QStringLiteral("%1.%2").arg(textClass->name, property.name);
            // Looks at the first byte: an empty text fails, and the pointer itself must not be
            // null.
            QVERIFY2(*property.catalan != '\0', qPrintable(where));
            QVERIFY2(*property.english != '\0', qPrintable(where));
            // Names are folded to lower case because the lookup ignores case: Clave and CLAVE
            // would be the same name to it, and one of the two could not be reached.
            QVERIFY2(!names.contains(QString::fromLatin1(property.name).toLower()),
                     qPrintable(where));
            names.insert(QString::fromLatin1(property.name).toLower());
        }
    }
    QCOMPARE(classNames.size(), 60);
}

void TestTextObjects::exactStrings_data()
{
    // The comparison is exact, down to blanks and accents, so correcting a text in the tables also
    // means changing its row here.
    QTest::addColumn<QString>("path"); // Class.Property
    QTest::addColumn<QString>("catalan");
    QTest::addColumn<QString>("english");

    // Middle dot, trailing blanks, typos and the texts that differ by a detail.
    QTest::newRow("middle dot") << "Class_BotonsBD.Cancelar" << "&Cancel·lar" << "&Cancel";
    QTest::newRow("Col·loqui") << "CLeccion.ColoqueCorrec"
        << "Col·loqui correctament els dits. Cada dit ha de pitjar la tecla que li pertoca. "
           "Són els dits els que es mouen, no les mans. No miri el teclat i memoritzi la "
           "posició de les tecles."
        << "Place your fingers correctly. Each finger must press its own keys. It is the "
           "fingers that move, not the hands. Do not look at the keyboard and memorise the "
           "position of the keys.";
    QTest::newRow("Sonido trailing blank") << "CVelocidad.Sonido" << "So missatge d'error "
                                           << "Error message sound ";
    QTest::newRow("semicolon without blank") << "CVelocidad.NoSePreocupe"
        << "No es preocupi per la velocitat; va augmentant sola"
        << "Do not worry about speed;It will increase gradually";
    // The same property name in two classes has two Catalan texts, without and with the accent,
    // and one English text; the class part of the path decides.
    QTest::newRow("UltimaTecla without accent") << "CVelocidad.UltimaTecla"
                                                << "Ultima tecla pitjada" << "Last key pressed";
    QTest::newRow("UltimaTecla with accent") << "CAprendizaje.UltimaTecla"
                                             << "Última tecla pitjada" << "Last key pressed";
    QTest::newRow("typo Learnig") << "CMenuCursoAprendizaje.CursoAprendizaje"
                                  << "Curs d'Aprenentatge ..." << "Learnig course ...";
    QTest::newRow("same text both") << "CPrincipal.lstTextosErrores" << "Errors" << "Errors";
    QTest::newRow("Word") << "CImpInforme.Word" << "Microsoft &Word" << "Microsoft &Word";
    // Clases of the file menu has the ampersand of a menu shortcut, Clases of the listings has
    // none, so the two are not interchangeable.
    QTest::newRow("Clases of the file menu") << "CMenuArchivo.Clases"
                                             << "&Classes ..." << "&Classes ...";
    QTest::newRow("Clases of the listings") << "CLlistats.Clases"
                                            << "Classes ..." << "Classes ...";
    QTest::newRow("submenu") << "Cadministrativas.BaseDeDatos"
                             << "Base de dades ..." << "Database ...";
    QTest::newRow("CaptionAlfa") << "CLeccion.CaptionAlfa"
                                 << "Selecció de lliçons alfanumèriques"
                                 << "Alphanumeric lesson selection";
    QTest::newRow("Profesor") << "CEnvMensa.Profesor" << "PROFESSOR" << "TEACHER";
    QTest::newRow("TOTAL CLASSES") << "CListadoAlumnos.TotalClases" << "TOTAL CLASSES"
                                   << "TOTAL CLASSES";
    QTest::newRow("Titulo") << "CClases.Titulo" << "CLASSES" << "CLASSES";
    QTest::newRow("Texto") << "CEjercicios.Texto" << "Text:" << "Text:";
    QTest::newRow("Clave") << "CAlumnos.Clave" << "Clau:" << "Password:";
    QTest::newRow("trailing quote") << "CGrafLec.PPMNetas_Por_Ejercicios"
                                    << "PPM NETES PER EXERCICIS DEL CURS '"
                                    << "NET KPM PER EXERCISE OF THE COURSE '";
    QTest::newRow("results panel") << "ClassFinestra_Resultats.CofError" << "Coef. Error(%)"
                                   << "Error Rate(%)";
    QTest::newRow("settings") << "CConfig.Mensajeria" << "Missatgeria entre alumnes"
                              << "Messaging between students";
}

namespace {

// The text of "Class.Property" in a language, through the tables every text object reads.
QString tableText(const QString& path, int language)
{
    // The path needs a dot: without one there is no second part, and at(1) would be out of range.
    // For CMenuArchivo.Clases the class is found first, then the index of Clases within it.
    const QStringList parts = path.split(QLatin1Char('.'));
    const TextClass* textClass = findScreenTextClass(parts.at(0));
    const int index = textClass ? textClass->indexOf(parts.at(1)) : -1;
    // A class or property that is not found gives a marker instead of an empty string, because
    // empty is a valid answer for a language without texts and would hide a mistyped path.
    return index < 0 ? QStringLiteral("<unknown>")
                     : textForLanguage(textClass->properties[index], language);
}

} // namespace

void TestTextObjects::exactStrings()
{
    QFETCH(QString, path);
    QFETCH(QString, catalan);
    QFETCH(QString, english);
    QCOMPARE(tableText(path, 1), catalan);
    QCOMPARE(tableText(path, 2), english);
    // Spanish has no text in these tables, even where Catalan and English do. QCOMPARE takes a
    // null and an empty QString as equal.
    QCOMPARE(tableText(path, 0), QString());
}

void TestTextObjects::languagesWithoutTextsGiveEmpty_data()
{
    QTest::addColumn<int>("language");
    // -100 is a mark for this test: it never reaches setIdioma, so the row sees the objects as
    // constructed.
    QTest::newRow("never set") << -100;
    QTest::newRow("Spanish") << 0;
    QTest::newRow("3") << 3;
    QTest::newRow("-1") << -1;
}

void TestTextObjects::languagesWithoutTextsGiveEmpty()
{
    QFETCH(int, language);
    CMenus menus;
    CConfig config;
    CVelocidad velocidad;
    if (language != -100) {
        menus.setIdioma(language);
        config.setIdioma(language);
        velocidad.setIdioma(language);
        // The submenus are created even for a language without texts, down to the one inside
        // Menu_Velocidad. Without a setIdioma call they would be null, which is why these checks
        // sit inside the condition.
        QVERIFY(menus.Menu_Velocidad()->Menu_Administrativas());
        QCOMPARE(menus.Menu_Velocidad()->Menu_Administrativas()->BaseDeDatos(), QString());
        QCOMPARE(menus.Menu_Ayuda()->AcercaDePulsoria(), QString());
    }
    QCOMPARE(menus.MenuArchivo(), QString());
    QCOMPARE(config.TECLADO(), QString());
    // Goes through the object's own table by name, so each of its 20 properties is checked, not a
    // few chosen accessors.
    for (int i = 0; i < int(velocidad.textClass().properties.size()); ++i)
        QCOMPARE(velocidad.byName(QString::fromLatin1(velocidad.textClass().properties[i].name)),
                 QString());
}

void TestTextObjects::namesMatchWithoutLetterCase_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("spelling");
    QTest::addColumn<QString>("catalan");
    QTest::newRow("EJERCICIOS") << "CMenuArchivo" << "EJERCICIOS" << "Exercicis ...";
    QTest::newRow("GrafFilas") << "CErrores" << "GrafFilas" << "Gràfica d'errors per files";
    QTest::newRow("ALumnosCurso") << "CListadoAlumnos" << "ALumnosCurso" << "Alumnes del curs:";
    QTest::newRow("Teclado") << "CConfig" << "Teclado" << "Tipus de teclat:";
    QTest::newRow("unknown name") << "CConfig" << "Teclat" << "";
}

void TestTextObjects::namesMatchWithoutLetterCase()
{
    QFETCH(QString, className);
    QFETCH(QString, spelling);
    QFETCH(QString, catalan);
    // The class name is looked up in capitals, CMENUARCHIVO for CMenuArchivo, while the property
    // keeps the row's spelling; both lookups must ignore case.
    const TextClass* textClass = findScreenTextClass(className.toUpper());
    QVERIFY(textClass);
    const int index = textClass->indexOf(spelling);
    const QString text = index < 0 ? QString() : textForLanguage(textClass->properties[index], 1);
    QCOMPARE(text, catalan);
}

void TestTextObjects::menuBarKeepsItsChildren()
{
    CMenus menus;
    menus.setIdioma(1);
    CMenuArchivo* archivo = menus.Menu_Archivo();
    CMenuVelocidad* velocidad = menus.Menu_Velocidad();
    Cadministrativas* administrativas = velocidad->Menu_Administrativas();
    CAyuda* ayuda = menus.Menu_Ayuda();
    QCOMPARE(menus.MenuArchivo(), QStringLiteral("&Arxius"));
    QCOMPARE(archivo->Salir(), QStringLiteral("Sortir"));

    // Must update the children in place: if it created new ones, `archivo` and the others would
    // point to objects no longer in use.
    menus.setIdioma(2);
    QCOMPARE(menus.Menu_Archivo(), archivo);
    QCOMPARE(menus.Menu_Velocidad(), velocidad);
    QCOMPARE(velocidad->Menu_Administrativas(), administrativas);
    QCOMPARE(menus.Menu_Ayuda(), ayuda);
    QCOMPARE(menus.MenuArchivo(), QStringLiteral("&Files"));
    QCOMPARE(archivo->Salir(), QStringLiteral("Exit"));
    // Two levels down: the language passes from the menu bar through Menu_Velocidad to its own
    // submenu.
    QCOMPARE(administrativas->BaseDeDatos(), QStringLiteral("Database ..."));
}

void TestTextObjects::menuBarRecreatesAnEmptiedChild()
{
    CMenus menus;
    menus.setIdioma(1);
    CMenuArchivo* archivo = menus.Menu_Archivo();
    // Empties one child. The getter then gives null and does not create it again; that is left to
    // the next setIdioma, which also hands the new child its language.
    menus.setMenu_Ayuda(nullptr);
    QVERIFY(!menus.Menu_Ayuda());
    menus.setIdioma(2);
    QVERIFY(menus.Menu_Ayuda());
    QCOMPARE(menus.Menu_Ayuda()->TutorialGrafico(), QStringLiteral("Graphical tutorial ..."));
    QCOMPARE(menus.Menu_Archivo(), archivo);
}

void TestTextObjects::freshMenuBarHasNoChildren()
{
    CMenus menus;
    // The getters do not create a child on first use, so code must set a language before it goes
    // through one.
    QVERIFY(!menus.Menu_Archivo());
    QVERIFY(!menus.Menu_Velocidad());
    QCOMPARE(menus.MenuAyuda(), QString());
    // A CMenuVelocidad created by itself follows the same rule as one inside the menu bar.
    CMenuVelocidad velocidad;
    QVERIFY(!velocidad.Menu_Administrativas());
}

// No QApplication is created, so these tests run without a display; a test using widgets here
// would need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestTextObjects)
#include "test_text_objects.moc"
