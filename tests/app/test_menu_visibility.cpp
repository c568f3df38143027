/*
 * Checks that the menu rules give each kind of user the right items, toolbar buttons and teacher
 * access. A row's five flags become a MenuUser, apply carries out the plan for that user on a
 * MainMenu, and stateOf reads the widgets back, one character per column, so that a whole user
 * compares as one string. The toolbar rule is asked directly for each button's key, without
 * touching the button. Teacher access is checked apart, from a user code and a rights flag.
 */
#include "app/MainMenu.h"
#include "app/MenuModel.h"
#include "app/MenuVisibility.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QtTest>

// The matrix of who sees and may use what, checked on the real menu widgets: each row of the
// table is one user; each column one item, "S"/"H" shown/hidden, "1"/"0" on/off.
class TestMenuVisibility : public QObject
{
    Q_OBJECT

private:
    // One column of the matrix: the item's array and index, and which of its two properties is
    // read. With visibility true the character is S or H, otherwise 1 or 0, and the item's other
    // property is not looked at.
    struct Check
    {
        const char* array;
        int index;
        bool visibility;
    };
    // The items the matrix decides, in the order of the expectation strings.
    const QList<Check> columns_ = {
        {"mnuOpcion", 30, true},   {"mnuOpcion", 40, true},   {"mnuOpcion", 50, true},
        {"mnuOpcion", 60, true},   {"mnuOpcion7", -1, false}, {"mnuArchivos", 5, false},
        {"mnuArchivos", 15, false}, {"mnuArchivos", 20, false}, {"mnuArchivos", 25, false},
        {"mnuArchivos", 70, false}, {"mnuHerram", 10, false},  {"mnuHerram", 15, false},
        {"mnuHerram", 17, false},  {"mnuHerram", 18, false},  {"mnuHerram", 35, false},
        {"mnuHerram", 37, false},  {"mnuHerram", 38, false},  {"mnuHerram", 40, false},
        {"mnuSegui", 5, true},     {"mnuSegui", 17, true},    {"mnuSegui", 80, true},
        {"mnuSegui", 90, true},    {"mnuSegui", 100, true},   {"mnuSegui", 107, true},
        {"mnuSegui", 150, true},   {"mnuAyuda", 6, true},     {"mnuAyuda", 7, true},
    };

    // The item has to exist in MainMenu, for the action is used at once; a new column must name an
    // array and index the menu really has.
    static QString stateOf(MainMenu& menu, const Check& check)
    {
        QAction* action = menu.item(QString::fromLatin1(check.array), check.index);
        if (check.visibility)
            return action->isVisible() ? QStringLiteral("S") : QStringLiteral("H");
        return action->isEnabled() ? QStringLiteral("1") : QStringLiteral("0");
    }

    // Each change sets one property of one item, and whatever the plan leaves out keeps its former
    // state. The matrix relies on this to notice an item the plan forgot.
    static void apply(MainMenu& menu, const MenuUser& user)
    {
        for (const MenuStateChange& change : MenuVisibility::plan(user)) {
            QAction* action = menu.item(change.array, change.index);
            QVERIFY2(action, qPrintable(change.array));
            if (change.property == MenuStateChange::Visible)
                action->setVisible(change.value);
            else
                action->setEnabled(change.value);
        }
    }

private slots:
    // The literals of expected join into one string, in the groups of the heading below:
    // 4+1+5+8+7+2 = 27 characters, one for each entry of columns_. toolbar holds either the key of
    // the single button that stays on, or "all".
    void matrix_data()
    {
        QTest::addColumn<bool>("student");
        QTest::addColumn<bool>("rights");
        QTest::addColumn<bool>("disket");
        QTest::addColumn<bool>("mensajeria");
        QTest::addColumn<bool>("alpro");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("toolbar");
        //                                                            op30..60 msg arch5..70 herr10..40 seg5..150 ay6 ay7
        QTest::newRow("teacher") << false << false << false << false << false
                                 << "HHSH" "0" "11110" "11111111" "HHHHSSS" "SS" << "Salir";
        // Read against columns_, 00001 leaves only mnuArchivos 70 on among its five, and 00000001
        // only mnuHerram 40 among its eight.
        QTest::newRow("student") << true << false << false << false << false
                                 << "SSSS" "0" "00001" "00000001" "SSSHHHH" "HH" << "all";
        QTest::newRow("student with teacher rights") << true << true << false << false << false
                                 << "SSSS" "0" "11111" "11111111" "SSSSSSS" "SS" << "all";
        QTest::newRow("teacher, messaging") << false << false << false << true << false
                                 << "HHSH" "1" "11110" "11111111" "HHHHSSS" "SS" << "Salir";
        QTest::newRow("student, messages to the teacher") << true << false << false << false << true
                                 << "SSSS" "1" "00001" "00000001" "SSSHHHH" "HH" << "all";
        // mensajeria and alpro are both on here and mnuOpcion7 is still expected off, whereas in
        // the two rows above one of them is enough to turn it on.
        QTest::newRow("key diskette wins over messaging") << true << false << true << true << true
                                 << "SSSS" "0" "00001" "00000001" "SSSHHHH" "HH" << "all";
        QTest::newRow("teacher, key diskette") << false << false << true << true << false
                                 << "HHSH" "0" "11110" "11111111" "HHHHSSS" "SS" << "Salir";
    }
    void matrix()
    {
        QFETCH(bool, student);
        QFETCH(bool, rights);
        QFETCH(bool, disket);
        QFETCH(bool, mensajeria);
        QFETCH(bool, alpro);
        QFETCH(QString, expected);
        QFETCH(QString, toolbar);
        // Stops a row whose string was not extended along with columns_, before a shifted
        // comparison gives a misleading difference.
        QCOMPARE(expected.size(), columns_.size());

        QMainWindow window;
        auto* bar = new QToolBar(&window);
        MainMenu menu(window.menuBar(), bar);
        // The state before must not matter: start from the opposite user.
        apply(menu, MenuUser{!student, !rights, false, true, true});
        // The flags fill MenuUser by position, so their order must follow the order of its
        // members.
        const MenuUser user{student, rights, disket, mensajeria, alpro};
        apply(menu, user);

        QString actual;
        for (const Check& check : columns_)
            actual += stateOf(menu, check);
        QCOMPARE(actual, expected);

        for (QAction* button : menu.buttons()) {
            if (button->isSeparator())
                continue;
            const QString key = button->data().toString();
            // With "Salir" the rule must be true for that key and false for the others; with "all"
            // it must be true for each button.
            QCOMPARE(MenuVisibility::toolbarButtonEnabled(user, key), toolbar == QLatin1String("all") || key == toolbar);
        }
    }

    // Code 0 and code -1 are allowed without the rights flag; code 3 is allowed only with it.
    void teacherItemsNeedTeacherRights_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<bool>("rights");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("teacher") << 0 << false << true;
        QTest::newRow("nobody yet (first run)") << -1 << false << true;
        QTest::newRow("student") << 3 << false << false;
        QTest::newRow("student with teacher rights") << 3 << true << true;
    }
    void teacherItemsNeedTeacherRights()
    {
        QFETCH(int, user);
        QFETCH(bool, rights);
        QFETCH(bool, allowed);
        QCOMPARE(MenuVisibility::mayUseTeacherItems(user, rights), allowed);
    }
};

QTEST_MAIN(TestMenuVisibility)
#include "test_menu_visibility.moc"
