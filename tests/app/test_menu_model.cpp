/*
 * Builds the real main menu and toolbar in a window that is not shown and checks their structure,
 * captions and signals. Items are looked up by array and index, buttons by key, and the same pairs
 * come back in the signals when an action is triggered. Each test creates its own Window, so a
 * translation made in one does not reach another.
 */
#include "app/MainMenu.h"
#include "app/MenuModel.h"
#include "localisation/CIdioma.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QtTest>

class TestMenuModel : public QObject
{
    Q_OBJECT

private:
    // Members are built in declaration order, and MainMenu takes the menu bar of window and the
    // toolbar, so both must be declared before menu. The toolbar has window as parent and is
    // deleted with it.
    struct Window
    {
        QMainWindow window;
        QToolBar* toolbar = new QToolBar(&window);
        MainMenu* menu = new MainMenu(window.menuBar(), toolbar, &window);
        Window() { window.addToolBar(toolbar); }
    };

private slots:
    // Index -1 addresses a control that belongs to no array, as "mnuOpcion8" does; the other rows
    // give the index inside the array.
    void itemsAreAddressableByArrayAndIndex_data()
    {
        QTest::addColumn<QString>("array");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::newRow("exit") << "mnuArchivos" << 100 << "Salir";
        QTest::newRow("change of student") << "mnuHerram" << 40 << "Cambiar de alumno ...";
        QTest::newRow("submenu item") << "mnuPruebasAd" << 30 << "Pruebas numéricas ...";
        QTest::newRow("charts submenu") << "mnuGrafSeguiAdmin" << 20 << "Albaranes de ventas ...";
        QTest::newRow("top-level") << "mnuOpcion" << 50 << "&Listados";
        QTest::newRow("single control") << "mnuOpcion8" << -1 << "&Herramientas";
        QTest::newRow("ranking") << "mnuSegui" << 107 << "Ranking por PPM ...";
    }
    void itemsAreAddressableByArrayAndIndex()
    {
        QFETCH(QString, array);
        QFETCH(int, index);
        QFETCH(QString, caption);
        Window w;
        QAction* action = w.menu->item(array, index);
        QVERIFY(action);
        QCOMPARE(action->text(), caption);
        // The object name made from array and index must find the very same action from the
        // window, not just one with an equal caption.
        QCOMPARE(w.window.findChild<QAction*>(MenuModel::objectName(array, index)), action);
    }

    void separatorsSubmenusAndShortcut()
    {
        Window w;
        QVERIFY(w.menu->item("mnuSegui", 90)->isSeparator());
        QVERIFY(w.menu->item("mnuAyuda", 7)->isSeparator());
        QVERIFY(w.menu->submenu("mnuVelocidad", 40));
        QVERIFY(w.menu->submenu("mnuSegui", 17));
        // An ordinary item has no submenu, and asking for one yields null.
        QVERIFY(!w.menu->submenu("mnuSegui", 40));
        QCOMPARE(w.menu->item("mnuArchivos", 100)->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
        // The bar holds the eight menus in order.
        QStringList titles;
        for (QAction* a : w.window.menuBar()->actions())
            titles << a->text();
        QCOMPARE(titles, (QStringList{"&Archivo", "Curso de A&prendizaje", "Curso de &Velocidad", "&Listados",
                                      "&Gráficos", "&Mensajería", "&Herramientas", "Ay&uda"}));
    }

    void clicksReportTheirIndex()
    {
        Window w;
        // trigger() stands in for a click. The signal must arrive once with the array name first
        // and the index second; a toolbar button reports its key instead.
        QSignalSpy spy(w.menu, &MainMenu::triggered);
        w.menu->item("mnuAyuda", 70)->trigger();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toString(), QStringLiteral("mnuAyuda"));
        QCOMPARE(spy[0][1].toInt(), 70);
        QSignalSpy buttons(w.menu, &MainMenu::buttonClicked);
        w.menu->button("Salir")->trigger();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons[0][0].toString(), QStringLiteral("Salir"));
    }

    // Reads the keys from the data of the actions, so the order is checked apart from the
    // captions. Separators carry keys too and can be looked up like buttons.
    void toolbarOrder()
    {
        Window w;
        QStringList keys;
        for (QAction* a : w.menu->buttons())
            keys << a->data().toString();
        QCOMPARE(keys, (QStringList{"Aprendizaje", "Alfanumerico", "Separ_1", "Velocidad", "Dictados", "Editor",
                                    "Control", "Separ_2", "Valoracion", "Graficas", "Separ_3", "Ayuda", "Salir"}));
        QVERIFY(w.menu->button("Separ_2")->isSeparator());
        QCOMPARE(w.menu->button("Control")->text(), QStringLiteral("P. Control"));
        QCOMPARE(w.menu->button("Salir")->toolTip(), QStringLiteral("Salir del Pulsoria Pro"));
    }

    // The optimisation caption is the same Spanish text in all three rows, so translating must
    // leave it alone. tools40 is filled for Spanish only; the other languages take their expected
    // text from CIdioma.
    void captionsInEachLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("tools40");
        QTest::addColumn<QString>("optimisation");
        QTest::addColumn<QString>("helpButton");
        QTest::newRow("Spanish") << 0 << "&Archivo" << "Cambiar de alumno ..." << "Optimización de resultados ..." << "Ayuda";
        QTest::newRow("Catalan") << 1 << "&Arxius" << "" << "Optimización de resultados ..." << "Ajuda";
        QTest::newRow("English") << 2 << "&Files" << "" << "Optimización de resultados ..." << "Help";
    }
    void captionsInEachLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, file);
        QFETCH(QString, tools40);
        QFETCH(QString, optimisation);
        QFETCH(QString, helpButton);
        CIdioma idioma;
        idioma.setIdioma(language);
        Window w;
        w.menu->Traduccio(idioma);
        QCOMPARE(w.menu->submenu("mnuOpcion", 10)->title(), file);
        // For language 0 the literal from the row is expected; for 1 and 2 the menu must show what
        // the language object returns for that entry.
        const QString expectedTools = language == 0 ? tools40 : idioma.BarraMenu()->Menu_Herram()->CambiarDeAlumno();
        QCOMPARE(w.menu->item("mnuHerram", 40)->text(), expectedTools);
        QCOMPARE(w.menu->item("mnuVelocidad", 80)->text(), optimisation);
        QCOMPARE(w.menu->button("Ayuda")->text(), helpButton);
        // Catalan also checks an item inside a nested submenu, to show that the translation
        // reaches below the first level.
        if (language == 1)
            QCOMPARE(w.menu->item("mnuPruebasAd", 10)->text(),
                     idioma.BarraMenu()->Menu_Velocidad()->Menu_Administrativas()->BaseDeDatos());
    }
};

// The menus and toolbars are widgets and need a QApplication, which QTEST_MAIN creates before
// running the tests.
QTEST_MAIN(TestMenuModel)
#include "test_menu_model.moc"
