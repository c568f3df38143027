/*
 * Qt Test cases for choosing exercises that train the letters a student gets wrong. The separate
 * steps are tested on small tables: ticking the worst letters, collecting characters by hand,
 * finger and row, ranking the indexed exercises and grouping them into lessons. Other tests drive
 * the optimizares window and the exercise list it opens, up to the request to start an exercise.
 * Each test runs in a program opened by init and closed by cleanup, with both letter tables
 * emptied first, so it inserts the rows it counts on. Messages and modal screens are recorded for
 * checking.
 */
#include "analysis/ModalPresenter.h"
#include "analysis/TargetedPractice.h"
#include "analysis/optimizares.h"
#include "analysis/TargetedPracticeExerciseList.h"
#include "app/MenuActionsScreens.h"
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "support/ProgramFixture.h"
#include "support/RecordingExerciseOpener.h"
#include "db/Cliente.h"
#include "exercise/Errors_Puls.h"
#include "keyboard/KeyboardLayoutTable.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

using Ranked = QList<QPair<int, int>>;

// Builds the table form of a ranking. NumberTable counts rows and columns from 1, so {{10102, 16}}
// gives t(1, 1) = 10102, the exercise key, and t(1, 2) = 16, its count.
NumberTable table(const Ranked& rows)
{
    NumberTable t(static_cast<int>(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        t(i + 1, 1) = rows.at(i).first;
        t(i + 1, 2) = rows.at(i).second;
    }
    return t;
}

// The inverse of table(), so that a result can be compared with a plain list.
Ranked rowsOf(const NumberTable& t)
{
    Ranked rows;
    for (int i = 1; i <= t.lastRow(); ++i)
        rows.append({t(i, 1), t(i, 2)});
    return rows;
}

// Compared character for character, including the carriage return and the blank at the end.
const QString noNumberText = QStringLiteral(
    "Para poder generar los ejercicios según las letras \rseleccionadas debe entrar el número de ejercicios a generar ");

} // namespace

// The alias is needed here: the comma in QPair<int, int> would split the macro's argument in two.
Q_DECLARE_METATYPE(Ranked)

class TestTargetedPractice : public QObject, protected ProgramFixture
{
    Q_OBJECT

    std::unique_ptr<RecordingModalPresenter> screens_;

    // Adds one index row. The key packs course, lesson and exercise with two digits each for the
    // last two: 10305 is course 1, lesson 3, exercise 5.
    void index(int key, const QString& letter, int count)
    {
        execute(QStringLiteral("INSERT INTO indletras (curlecejer, LETRA, cantidad) VALUES (?, ?, ?)"),
                {key, letter, count});
    }

    // Course, lesson and exercise are fixed at 1, so the rows of a test differ only by student,
    // letter and number of errors.
    void letterErrors(int alumno, const QString& letter, int errors)
    {
        execute(QStringLiteral("INSERT INTO EJER_LETRAS (Alumno, Curso, Leccion, Ejercicio, LETRA, Errores) "
                               "VALUES (?, 1, 1, 1, ?, ?)"),
                {alumno, letter, errors});
    }

private slots:
    void init()
    {
        openProgram();
        // Rows that come with the opened program would add to the totals and rankings the tests
        // expect.
        execute(QStringLiteral("DELETE FROM indletras"));
        execute(QStringLiteral("DELETE FROM EJER_LETRAS"));
        screens_ = std::make_unique<RecordingModalPresenter>();
    }

    void cleanup()
    {
        // Taken down in the reverse order of init, before the program closes.
        screens_.reset();
        closeProgram();
    }

    void startTicks_data()
    {
        QTest::addColumn<QList<int>>("totals");
        QTest::addColumn<QList<bool>>("ticked");
        // Letters are ticked from the worst down until they make up half of all errors: 30 is
        // under half of 100, 30 + 25 = 55 reaches it, so two are ticked.
        QTest::newRow("30 25 20 15 10") << QList<int>{30, 25, 20, 15, 10}
                                        << QList<bool>{true, true, false, false, false};
        QTest::newRow("one above half") << QList<int>{60, 20, 20} << QList<bool>{true, false, false};
        // Reaching half exactly is enough, so the second 50 stays unticked.
        QTest::newRow("exactly half") << QList<int>{50, 50} << QList<bool>{true, false};
        // With a total of 0 there is no half to reach, and nothing may be ticked.
        QTest::newRow("no errors at all") << QList<int>{0} << QList<bool>{false};
    }

    void startTicks()
    {
        QFETCH(QList<int>, totals);
        QFETCH(QList<bool>, ticked);
        QList<WeakCharacter> list;
        // The letter is the same throughout, as only the totals and their order decide the ticks.
        for (int t : totals)
            list.append({QStringLiteral("x"), t});
        shareAndTick(list);
        QList<bool> got;
        for (const WeakCharacter& c : list)
            got << c.ticked;
        QCOMPARE(got, ticked);
    }

    // a and A join to 2 + 2 = 4, while á keeps its own 3. Student 2's z must not appear in student
    // 1's list.
    void weakCharactersJoinLetterCase()
    {
        letterErrors(1, QStringLiteral("a"), 2);
        letterErrors(1, QStringLiteral("A"), 2);
        letterErrors(1, QStringLiteral("á"), 3);
        // The highest total of student 1, yet expected to be left out, as it names a key and not a
        // single character.
        letterErrors(1, QStringLiteral("_ESQ"), 9);
        letterErrors(1, QStringLiteral("b"), 3);
        letterErrors(2, QStringLiteral("z"), 50);
        const QList<WeakCharacter> list = readWeakCharacters(*cliente_, 1);
        QStringList shown;
        for (const WeakCharacter& c : list)
            shown << QStringLiteral("%1:%2:%3").arg(c.shown, c.letra).arg(c.total);
        // Shown in lower case, looked up by the stored character; equal totals in the
        // language's order.
        QCOMPARE(shown, QStringList({"a:A:4", "á:á:3", "b:b:3"}));
    }

    void characterSet()
    {
        Errors_Puls model;
        model.setTeclat(*oIdioma->Teclat());
        // Obtenir_Pos_Lletra returns its results through references; only the row matters for the
        // expected set.
        const auto rowOf = [&](const QString& c) {
            int hand = 0, row = 0, finger = 0;
            model.Obtenir_Pos_Lletra(c, hand, row, finger);
            return row;
        };
        PracticeChoice choice;
        // Index 0 is unused: 1 is the left hand and 2 the right. Fingers count from 1, the little
        // finger, to 4, the index finger.
        choice.hands = {false, true, true};
        choice.fingers[4] = true;
        choice.fingers[1] = true;
        choice.rows[2] = true;
        choice.rows[3] = true;
        // The blanks around 7 must be trimmed. j is already found through its finger and row, so
        // ticking it must not add it twice.
        choice.tickedLetters = QStringList{QStringLiteral(" 7 "), QStringLiteral("j")};
        const QStringList set = practiceCharacters(model, choice);
        // Index before little finger, right hand before left; rows 2 and 3 only; then the
        // ticked characters the set lacks.
        QStringList expected;
        // Rebuilds the expected order from the same keyboard model, so the test follows the layout
        // instead of a fixed list of letters.
        for (int finger : {4, 1})
            for (int hand : {2, 1})
                for (const QString& c : model.Obtenir_lletres_Dit(finger, hand))
                    if ((rowOf(c) == 2 || rowOf(c) == 3) && !expected.contains(c))
                        expected << c;
        expected << QStringLiteral("7");
        QCOMPARE(set, expected);
        QVERIFY(set.contains(QStringLiteral("j")));
        QVERIFY(set.contains(QStringLiteral("a")));
        QVERIFY(!set.contains(QStringLiteral("m")));

        // Characters are collected by finger, so hands and rows without any finger give an empty
        // set.
        PracticeChoice handsAndRows;
        handsAndRows.hands = {false, true, true};
        handsAndRows.rows = {false, true, true, true, true};
        QVERIFY(practiceCharacters(model, handsAndRows).isEmpty());

        // The Enter key counts as character 13, under the right little finger in row 3.
        PracticeChoice enter;
        enter.hands[2] = true;
        enter.fingers[1] = true;
        enter.rows[3] = true;
        QVERIFY(practiceCharacters(model, enter).contains(QString(QChar(13))));
    }

    void picking_data()
    {
        QTest::addColumn<QStringList>("set");
        QTest::addColumn<Ranked>("ranked");
        // Counts add up over the letters of the set: 10102 has 9 for a and 7 for s, so its 16
        // passes the 12 of 10101, which has only a.
        QTest::newRow("a, s") << QStringList{"a", "s"} << Ranked{{10102, 16}, {10101, 12}, {10305, 7}};
        // 10102 and 10305 both reach 7 through s; the one met first stays ahead.
        QTest::newRow("s, a: first met wins a tie") << QStringList{"s", "d"} << Ranked{{10102, 7}, {10305, 7}, {20101, 5}};
        // A quote must reach the database as a value, since inside the SQL text it would end the
        // string.
        QTest::newRow("apostrophe") << QStringList{"'"} << Ranked{{30101, 3}};
        QTest::newRow("nothing indexed") << QStringList{"q", "\r"} << Ranked{};
    }

    void picking()
    {
        QFETCH(QStringList, set);
        QFETCH(Ranked, ranked);
        index(10101, "a", 12);
        index(10102, "a", 9);
        index(10102, "s", 7);
        index(10305, "s", 7);
        index(20101, "d", 5);
        index(30101, "'", 3);
        // A marker row: when nothing is found, the function must return false and leave this table
        // as it was.
        NumberTable result = table({{1, 1}});
        int progressed = 0;
        // Progress is counted in characters of the set, and the last call must report all of them,
        // even when no exercise is found.
        const bool found = Obtenir_Exercicis(*cliente_, set, result, [&](int done, int all) {
            progressed = done;
            QCOMPARE(all, static_cast<int>(set.size()));
        });
        QCOMPARE(found, !ranked.isEmpty());
        QCOMPARE(progressed, static_cast<int>(set.size()));
        const Ranked untouched{{1, 1}};
        QCOMPARE(rowsOf(result), ranked.isEmpty() ? untouched : ranked);
    }

    void grouping_data()
    {
        QTest::addColumn<Ranked>("ranked");
        QTest::addColumn<int>("perGroup");
        QTest::addColumn<QList<int>>("counts");   // exercises per group
        Ranked many;
        // Keys 10101 to 10125 with counts falling from 99 to 75, so the ranking is already in
        // order.
        for (int i = 1; i <= 25; ++i)
            many.append({10100 + i, 100 - i});
        many += Ranked{{40101, 5}, {40102, 4}, {40201, 3}};
        // The limit holds for each group: the 25 exercises of course 1 are cut to 10, while the 3
        // of course 4 all stay.
        QTest::newRow("10 per group, 25 + 3") << many << 10 << QList<int>{10, 0, 0, 3};
        QTest::newRow("none per group") << many << 0 << QList<int>{0, 0, 0, 0};
        // 120304 splits into course 12, lesson 3, exercise 4. Taking just the first digit as the
        // course would put it in the wrong group.
        QTest::newRow("a course of two digits") << Ranked{{120304, 9}} << 10 << QList<int>{0, 0, 1, 0};
        QTest::newRow("a course of no known type") << Ranked{{90101, 9}} << 10 << QList<int>{0, 0, 0, 0};
    }

    void grouping()
    {
        QFETCH(Ranked, ranked);
        QFETCH(int, perGroup);
        QFETCH(QList<int>, counts);
        // Maps a course to a type from 1 to 4, whose group has index type - 1; 0 means no group,
        // so an exercise of course 9 is dropped.
        const auto typeOf = [](int course) { return course == 12 ? 3 : course <= 4 ? course : 0; };
        const auto groups = groupPickedExercises(table(ranked), perGroup, typeOf);
        QList<int> got;
        for (const PickedGroup& g : groups) {
            int n = 0;
            // Exercises sit inside lessons, so a group's count is the sum over its lessons.
            for (const PickedLesson& l : g.lessons)
                n += static_cast<int>(l.exercises.size());
            got << n;
        }
        QCOMPARE(got, counts);
        if (ranked.first().first == 120304) {
            QCOMPARE(groups[2].lessons.first().course, 12);
            QCOMPARE(groups[2].lessons.first().lesson, 3);
            QCOMPARE(groups[2].lessons.first().exercises, QList<int>{120304});
        }
    }

    // Lessons stand in the order of their best-ranked exercise. 10203 leads, so lesson 2 comes
    // first, and 10201 joins it there although it ranks last.
    void aLessonStandsAtItsBestExercise()
    {
        // With the course itself as its type, course 1 falls into group 0.
        const auto groups = groupPickedExercises(
            table({{10203, 9}, {10101, 8}, {10301, 7}, {10102, 6}, {10201, 5}}), 10, [](int c) { return c; });
        QCOMPARE(groups[0].lessons.size(), 3);
        QCOMPARE(groups[0].lessons.at(0).lesson, 2);
        const QList<int> secondLesson{10203, 10201};
        QCOMPARE(groups[0].lessons.at(0).exercises, secondLesson);
        const QList<int> firstLesson{10101, 10102};
        QCOMPARE(groups[0].lessons.at(1).exercises, firstLesson);
    }

    void tickCascadesByClicks()
    {
        optimizares screen;
        screen.Preparar();
        screen.show();
        QTest::mouseClick(screen.chdedos[1], Qt::LeftButton);
        QVERIFY(screen.chdedos[1]->isChecked());
        // One click on a finger also ticks both hands and all four rows, as a finger alone selects
        // no characters.
        QVERIFY(screen.chmanos[1]->isChecked() && screen.chmanos[2]->isChecked());
        for (int row = 1; row <= 4; ++row)
            QVERIFY(screen.chFilas[row]->isChecked());
        // The rows are ticked by now, so each click unticks one. With no row left the finger loses
        // its tick, but the hands keep theirs.
        for (int row = 1; row <= 4; ++row)
            QTest::mouseClick(screen.chFilas[row], Qt::LeftButton);
        QVERIFY(!screen.chdedos[1]->isChecked());
        QVERIFY(screen.chmanos[1]->isChecked());
    }

    void startListTicksTheWorstInRed()
    {
        // The same 30, 25, 20, 15, 10 as in startTicks: the first two letters reach half of the
        // errors and start ticked.
        letterErrors(1, "a", 30);
        letterErrors(1, "b", 25);
        letterErrors(1, "c", 20);
        letterErrors(1, "d", 15);
        letterErrors(1, "e", 10);
        optimizares screen;
        screen.Preparar();
        QCOMPARE(screen.lbAlumno->text(), QStringLiteral(" 1 - Ana Puig"));
        QCOMPARE(screen.lstLletres->topLevelItemCount(), 5);
        QTreeWidgetItem* first = screen.lstLletres->topLevelItem(0);
        QTreeWidgetItem* third = screen.lstLletres->topLevelItem(2);
        QCOMPARE(first->checkState(0), Qt::Checked);
        QCOMPARE(screen.lstLletres->topLevelItem(1)->checkState(0), Qt::Checked);
        QCOMPARE(third->checkState(0), Qt::Unchecked);
        QCOMPARE(first->foreground(2).color(), QColor(255, 0, 0));
        QVERIFY(third->foreground(0).color() != QColor(255, 0, 0));
        // The first click on this box ticks every letter, the second unticks them all.
        screen.chSel->click();
        QCOMPARE(third->checkState(0), Qt::Checked);
        screen.chSel->click();
        QCOMPARE(first->checkState(0), Qt::Unchecked);
        // Red marks the letters that were worst at the start and doesn't follow the tick.
        QCOMPARE(first->foreground(0).color(), QColor(255, 0, 0));
    }

    void theCountOfExercises_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("perGroup");
        QTest::newRow("empty") << "" << true << 0;
        QTest::newRow("0") << "0" << true << 0;
        QTest::newRow("-1") << "-1" << true << 0;
        // Rounds to the even neighbour, 0, and is refused like a typed 0.
        QTest::newRow(".5") << ".5" << true << 0;
        QTest::newRow("no number") << "ab" << true << 0;
        QTest::newRow("2") << "2" << false << 2;
        // 2.5 lies halfway between 2 and 3 and goes to the even one, 2.
        QTest::newRow("2.5 to even") << "2.5" << false << 2;
        // Reading skips leading blanks and stops at the first character that can't belong to the
        // number, so this gives 7.
        QTest::newRow("leading blanks") << " 7x" << false << 7;
    }

    void theCountOfExercises()
    {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        QFETCH(int, perGroup);
        index(10101, "a", 3);
        letterErrors(1, "a", 4);
        optimizares screen;
        screen.Preparar();
        // setText cuts its text to the field's maximum length, so the limit is raised to let every
        // case in whole.
        screen.txtejercicios->setMaxLength(10);
        screen.txtejercicios->setText(text);
        // Stays at -1 if the exercise list is never presented, which no accepted count could give.
        int shownPerGroup = -1;
        // The list is examined while it is being presented, from inside the click on cmdAceptar.
        screens_->onShow = [&](QDialog& dialog) {
            auto& list = static_cast<TargetedPracticeExerciseList&>(dialog);
            shownPerGroup = list.Num_Exercicis;
            QCOMPARE(list.oTree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Fila dominante"));
            QCOMPARE(list.oTree->topLevelItem(0)->child(0)->child(0)->text(0), QStringLiteral("asdf"));
            QVERIFY(list.oTree->topLevelItem(0)->isExpanded());
        };
        screen.cmdAceptar->click();
        if (refused) {
            QCOMPARE(messages_->shown.size(), 1);
            QCOMPARE(messages_->shown[0].text, noNumberText);
            QCOMPARE(messages_->shown[0].style, 16);
            QCOMPARE(messages_->shown[0].title, QStringLiteral("Optimización de resultados"));
            // A refused entry is replaced by 10, so the next press has a usable number.
            QCOMPARE(screen.txtejercicios->text(), QStringLiteral("10"));
            QVERIFY(screens_->shown.isEmpty());
        } else {
            QVERIFY(messages_->shown.isEmpty());
            QCOMPARE(shownPerGroup, perGroup);
        }
        // Both outcomes must bring the button back and hide the progress bar. isVisibleTo asks
        // about the widget relative to its window, which works although this window is never
        // shown.
        QVERIFY(screen.cmdAceptar->isVisibleTo(&screen));
        QVERIFY(!screen.oGauge->isVisibleTo(&screen));
    }

    void untickedCourseTypesAreLeftOut()
    {
        index(10101, "a", 3);
        optimizares screen;
        screen.Preparar();
        // The list is filled by hand with one ticked letter, so the outcome depends on the course
        // types alone.
        screen.lstLletres->clear();
        auto* item = new QTreeWidgetItem(screen.lstLletres, {"a", "1", "100"});
        item->setCheckState(0, Qt::Checked);
        // 10101 is the only indexed exercise and belongs to the type of box 0. Without that type
        // nothing is left, so a message appears and no list opens.
        screen.chCursos[0]->setChecked(false);
        screen.cmdAceptar->click();
        QCOMPARE(messages_->shown.size(), 1);
        QCOMPARE(messages_->shown[0].text, QStringLiteral("No hay ejercicios que cumplen las especificaciones entrada"));
        QVERIFY(screens_->shown.isEmpty());
    }

    void startingAnExercise()
    {
        RecordingExerciseOpener opener;
        // Sets the access flag of student 2, which leads to the refusal at the end; student 1
        // keeps access.
        execute(QStringLiteral("UPDATE ALUMNOS SET Acc_Apren=1 WHERE CODIGO=2"));
        TargetedPracticeExerciseList list;
        list.Num_Exercicis = 10;
        list.Copiar_Exercicis(table({{50101, 5}, {10101, 4}}));
        QVERIFY(list.Preparar());
        QTreeWidgetItem* group = list.oTree->topLevelItem(0);
        QCOMPARE(group->childCount(), 2);   // course 5 is a learning course
        QCOMPARE(group->child(0)->foreground(0).color(), QColor(0, 0, 255));

        // A lesson is selected, not an exercise, so the press gives a message and opens nothing.
        list.oTree->setCurrentItem(group->child(0));
        list.cmdEjercicio->click();
        QCOMPARE(messages_->shown.size(), 1);
        QCOMPARE(messages_->shown[0].text, QStringLiteral("Debe seleccionar un ejercicio para poder\rrealizar el ejercicio"));
        QCOMPARE(messages_->shown[0].style, 48);

        list.oTree->setCurrentItem(group->child(0)->child(0));
        list.cmdEjercicio->click();
        QCOMPARE(opener.opened.size(), 1);
        // The key 50101 is split again for the request: course 5, lesson 1, exercise 1.
        QCOMPARE(opener.opened[0].courseType, 1);
        QCOMPARE(opener.opened[0].curso, 5);
        QCOMPARE(opener.opened[0].leccion, 1);
        QCOMPARE(opener.opened[0].ejercicio, 1);
        QCOMPARE(opener.opened[0].alumno, 1);
        QCOMPARE(opener.opened[0].cursoAdicional, QStringLiteral("Curso propio"));

        // Only the current student changes, not the selection, so access must be checked on each
        // press. The count of opened exercises stays at 1.
        nAlumnoActual = 2;
        list.cmdEjercicio->click();
        QCOMPARE(opener.opened.size(), 1);
        QCOMPARE(messages_->shown.size(), 2);
        QCOMPARE(messages_->shown[1].text, QStringLiteral("Acceso denegado al curso de aprendizaje"));
    }

    void theMenuOpensItInSpanishWhateverTheLanguage()
    {
        // Language 2 is English, yet the caption is expected in Spanish.
        idioma_->setIdioma(2);
        letterErrors(1, "q", 2);
        ProgramScreens screens(nullptr, [] {});
        QVERIFY(screens.exists(QStringLiteral("optimizares")));
        QString caption;
        // Starts at -1 so that a screen that was never presented differs from one with an empty
        // list.
        int entries = -1;
        screens_->onShow = [&](QDialog& dialog) {
            caption = dialog.windowTitle();
            entries = static_cast<optimizares&>(dialog).lstLletres->topLevelItemCount();
        };
        ScreenRequest request;
        request.screen = QStringLiteral("optimizares");
        screens.open(request);
        QCOMPARE(screens_->shown, QStringList{"optimizares"});
        QCOMPARE(caption, QStringLiteral("Optimización de resultados"));
        // The one letter inserted is listed, so the menu path has prepared the screen before
        // presenting it.
        QCOMPARE(entries, 1);
    }

    // A NULL name must give an empty text without a message, and the lesson's exercises must still
    // be listed below it. 10199 likewise stays in the tree with an empty name.
    void aNullLessonNameShowsEmpty()
    {
        execute(QStringLiteral("UPDATE LECCIONES SET Nombre=NULL WHERE Curso=1 AND codigo=1"));
        TargetedPracticeExerciseList list;
        list.Num_Exercicis = 10;
        list.Copiar_Exercicis(table({{10101, 5}, {10199, 2}}));
        QVERIFY(list.Preparar());
        QTreeWidgetItem* lesson = list.oTree->topLevelItem(0)->child(0);
        QCOMPARE(lesson->text(0), QString());
        QCOMPARE(lesson->child(0)->text(0), QStringLiteral("asdf"));
        QCOMPARE(lesson->child(1)->text(0), QString());
        QVERIFY(messages_->shown.isEmpty());
    }
};

QTEST_MAIN(TestTargetedPractice)
#include "test_targeted_practice.moc"
