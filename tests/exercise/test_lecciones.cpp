/*
 * Runs the lesson chooser in its own modal loop and checks what it shows, which exercise it asks
 * to open and which messages it gives. A test sets the student's position in the database, then
 * passes runChooser() a function that clicks and types while the chooser is up. Messages and
 * opened exercises land in recorders that the test declares before the chooser runs, and they are
 * read during the run or after it. Tree nodes are found by the tag kept in their user data, not by
 * their text.
 */
#include "db/Cliente.h"
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "support/ProgramFixture.h"
#include "support/RecordingExerciseOpener.h"
#include "exercise/Lecciones.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

// The lesson chooser driven as a user would while it runs modally: student 2 of the fixture on
// the speed course (lessons of 12, 12 and 8 exercises), the dictations (lessons of 2 and 3)
// and the added courses.
class TestLecciones : public QObject, protected ProgramFixture
{
    Q_OBJECT


    void setPosition(int curso, int leccion, int ejercicio)
    {
        // The position has to be written before the chooser runs, since the preselection is worked
        // out from it.
        cliente_->Execute(
            QStringLiteral("UPDATE ALUMNOS SET Curso=?, Leccion=?, Ejercicio=? WHERE CODIGO=2"),
            {curso, leccion, ejercicio});
    }

    // Runs the chooser of `curso`; `user` acts while it is shown. A chooser still open
    // afterwards is cancelled.
    void runChooser(int curso, const std::function<void(Lecciones&)>& user)
    {
        Lecciones chooser;
        chooser.setCurso(curso);
        // Activar() does not return until the chooser closes, so the user's actions are queued
        // first and start once its event loop runs.
        QTimer::singleShot(0, &chooser, [&] {
            user(chooser);
            // A failed check inside `user` leaves just that function. Cancelling here ends the
            // modal loop anyway, so a failure cannot hang the test.
            if (chooser.isVisible())
                chooser.cmdCancelar->click();
        });
        chooser.Activar();
    }

    // Gives null when no top-level node has the tag; click() turns that into a test failure.
    static QTreeWidgetItem* topNode(Lecciones& chooser, const QString& tag)
    {
        for (int i = 0; i < chooser.Arbre->topLevelItemCount(); ++i)
            if (chooser.Arbre->topLevelItem(i)->data(0, Qt::UserRole).toString() == tag)
                return chooser.Arbre->topLevelItem(i);
        return nullptr;
    }

    static QTreeWidgetItem* childNode(QTreeWidgetItem* parent, const QString& tag)
    {
        // Testing parent in the loop condition lets the result of a failed topNode() be passed
        // straight in: a null parent gives null.
        for (int i = 0; parent && i < parent->childCount(); ++i)
            if (parent->child(i)->data(0, Qt::UserRole).toString() == tag)
                return parent->child(i);
        return nullptr;
    }

    static void click(Lecciones& chooser, QTreeWidgetItem* node)
    {
        // On a null node this records the failure and leaves click() alone; the calling test goes
        // on with its next statement.
        QVERIFY(node);
        // The click goes to the centre of the node's rectangle in viewport coordinates, so a node
        // scrolled out of sight has to be brought into view first.
        chooser.Arbre->scrollToItem(node);
        QTest::mouseClick(chooser.Arbre->viewport(), Qt::LeftButton, {},
                          chooser.Arbre->visualItemRect(node).center());
    }

    static QString tagOf(const QTreeWidgetItem* node)
    {
        // A null node gives an empty tag, so comparisons need no null test of their own.
        return node ? node->data(0, Qt::UserRole).toString() : QString();
    }

    static ExerciseRequest request(int type, int curso, int leccion, int ejercicio,
                                   const QString& adicional = QString())
    {
        // Builds the expected request for student 2, the one init() opens the program with. The
        // added course's name stays empty for the regular courses.
        ExerciseRequest r;
        r.courseType = type;
        r.alumno = 2;
        r.curso = curso;
        r.leccion = leccion;
        r.ejercicio = ejercicio;
        r.cursoAdicional = adicional;
        return r;
    }

private slots:
    void init()
    {
        // Message recording is left off in the fixture; tests that expect or exclude boxes declare
        // a RecordingPresenter of their own.
        openProgram({.student = 2,
                     .rowFiles = {QStringLiteral(PULSORIA_SOURCE_DIR
                                                 "/tests/core/test_course_launcher_rows.sql")},
                     .recordMessages = false});
        cTituloVersion = QStringLiteral("Versión 6.0");
    }

    void cleanup()
    {
        closeProgram();
    }

    void showsTheCourseAndItsLessons()
    {
        // A position in course 1 leaves nothing to preselect in the speed course, so lesson 2 is
        // still unread when its placeholder is checked.
        setPosition(1, 1, 1);
        runChooser(3, [](Lecciones& chooser) {
            QCOMPARE(chooser.windowTitle(), QStringLiteral("Selección de lecciones de velocidad"));
            QCOMPARE(chooser.lbTitulo->text(), QStringLiteral("Lecciones de Velocidad"));
            QVERIFY(chooser.imgCurso3->isVisible());
            QVERIFY(!chooser.imgCurso1->isVisible());
            QCOMPARE(chooser.Arbre->topLevelItemCount(), 3);
            QCOMPARE(chooser.Arbre->topLevelItem(1)->text(0), QStringLiteral("SEGUNDA"));
            QCOMPARE(tagOf(chooser.Arbre->topLevelItem(1)), QStringLiteral("2"));
            // Unread lessons hold only their placeholder.
            QCOMPARE(chooser.Arbre->topLevelItem(1)->childCount(), 1);
            // Clicking the lesson reads its exercises: the placeholder gives way to 12 nodes.
            // Child 4 is the fifth, labelled with course 3, lesson 2, exercise 5.
            click(chooser, chooser.Arbre->topLevelItem(1));
            QCOMPARE(chooser.Arbre->topLevelItem(1)->childCount(), 12);
            QCOMPARE(chooser.Arbre->topLevelItem(1)->child(4)->text(0),
                     QStringLiteral("Ejercicio 3.2.5"));
        });
    }

    void preselectsAndOpensAtOnce_data()
    {
        QTest::addColumn<int>("curso");
        QTest::addColumn<int>("posLeccion");
        QTest::addColumn<int>("posEjercicio");
        QTest::addColumn<QString>("expandedLesson");
        QTest::addColumn<QString>("selectedExercise");
        QTest::addColumn<int>("leccion");
        QTest::addColumn<int>("ejercicio");
        // The selection is the exercise after the stored one: lesson 2, exercise 5 gives 6. The
        // stored position names the last exercise done, not the next one due.
        QTest::newRow("next exercise of his lesson") << 3 << 2 << 5 << "2"
                                                     << "6" << 2 << 6;
        // The step to the next lesson depends on the length of the lesson: exercise 12 of 12 here
        // and 2 of 2 in the next row both lead to exercise 1 of the following lesson.
        QTest::newRow("after exercise 12: next lesson") << 3 << 2 << 12 << "3"
                                                        << "1" << 3 << 1;
        QTest::newRow("after the last of a short lesson: next lesson") << 4 << 1 << 2 << "2"
                                                                       << "1" << 2 << 1;
        QTest::newRow("inside a short lesson") << 3 << 3 << 5 << "3"
                                               << "6" << 3 << 6;
        // Nothing follows exercise 8 of the last lesson, so no node is expanded or selected, and
        // OK opens the stored exercise again without a message.
        QTest::newRow("course finished: his last exercise again") << 3 << 3 << 8 << ""
                                                                  << "" << 3 << 8;
        QTest::newRow("dictations finished: his last exercise again") << 4 << 2 << 3 << ""
                                                                      << "" << 2 << 3;
    }
    void preselectsAndOpensAtOnce()
    {
        QFETCH(int, curso);
        QFETCH(int, posLeccion);
        QFETCH(int, posEjercicio);
        QFETCH(QString, expandedLesson);
        QFETCH(QString, selectedExercise);
        QFETCH(int, leccion);
        QFETCH(int, ejercicio);
        setPosition(curso, posLeccion, posEjercicio);
        RecordingPresenter boxes;
        RecordingExerciseOpener screens;

        runChooser(curso, [&](Lecciones& chooser) {
            // The tags of the expanded lessons are joined, so a second open lesson would show: 2
            // and 3 together give "23", not "2".
            QString expanded;
            for (int i = 0; i < chooser.Arbre->topLevelItemCount(); ++i)
                if (chooser.Arbre->topLevelItem(i)->isExpanded())
                    expanded += tagOf(chooser.Arbre->topLevelItem(i));
            QCOMPARE(expanded, expandedLesson);
            QTreeWidgetItem* current = chooser.Arbre->currentItem();
            // A current node with a parent is an exercise. A current lesson, or no current node,
            // counts as no selection.
            QCOMPARE(current && current->parent() ? tagOf(current) : QString(), selectedExercise);
            chooser.cmdAceptar->click();
        });

        QVERIFY(boxes.shown.isEmpty());
        // Comparing the whole list also proves that exactly one exercise was opened.
        QCOMPARE(screens.opened, QList<ExerciseRequest>{request(curso, curso, leccion, ejercicio)});
    }

    void studentOfAnotherCourseGetsMessage13ThenHisRow()
    {
        // His row belongs to course 1 while the speed course is shown, so no exercise is
        // preselected. The first OK gives the message and keeps the chooser open; the second uses
        // the lesson and exercise numbers of his row, 2 and 1, in course 3.
        setPosition(1, 2, 1);
        RecordingPresenter boxes;
        RecordingExerciseOpener screens;
        runChooser(3, [&](Lecciones& chooser) {
            chooser.cmdAceptar->click();
            QVERIFY(chooser.isVisible());
            QCOMPARE(boxes.shown.size(), 1);
            QCOMPARE(boxes.shown.first().text,
                     QStringLiteral("No se ha seleccionado el ejercicio"));
            QCOMPARE(boxes.shown.first().style, vbExclamation);
            QCOMPARE(boxes.shown.first().title,
                     QStringLiteral("Selección de lecciones de velocidad"));
            chooser.cmdAceptar->click();
        });
        QCOMPARE(screens.opened, QList<ExerciseRequest>{request(3, 3, 2, 1)});
    }

    void userWithoutPositionGetsMessage13()
    {
        nAlumnoActual = 0; // the teacher has no student row
        RecordingPresenter boxes;
        RecordingExerciseOpener screens;
        runChooser(3, [&](Lecciones& chooser) {
            // Either no node is current or the current one is a lesson; no exercise may be
            // preselected.
            QVERIFY(!chooser.Arbre->currentItem() || !chooser.Arbre->currentItem()->parent());
            chooser.cmdAceptar->click();
        });
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(screens.opened.isEmpty());
    }

    void pickedExerciseOpens_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("click, then OK") << false;
        QTest::newRow("Enter on the exercise") << true;
    }
    void pickedExerciseOpens()
    {
        QFETCH(bool, byEnter);
        // This position preselects exercise 6 of lesson 2, so a request for lesson 1, exercise 4
        // can come only from the pick itself.
        setPosition(3, 2, 5);
        RecordingExerciseOpener screens;
        runChooser(3, [&](Lecciones& chooser) {
            QTreeWidgetItem* lesson1 = topNode(chooser, QStringLiteral("1"));
            click(chooser, lesson1);
            // Opening another lesson selects none of its exercises.
            QCOMPARE(chooser.Arbre->currentItem(), lesson1);
            // Looked up after the click, because the lesson's exercises are read when it is
            // opened; before that it holds just the placeholder.
            QTreeWidgetItem* exercise = childNode(lesson1, QStringLiteral("4"));
            if (byEnter) {
                chooser.Arbre->setCurrentItem(exercise);
                // Enter opens the exercise by itself; OK is not clicked in this branch.
                QTest::keyClick(chooser.Arbre, Qt::Key_Return);
            } else {
                click(chooser, exercise);
                chooser.cmdAceptar->click();
            }
        });
        QCOMPARE(screens.opened, QList<ExerciseRequest>{request(3, 3, 1, 4)});
    }

    void selectedLessonPassesExercise0()
    {
        setPosition(3, 2, 5);
        RecordingExerciseOpener screens;
        runChooser(3, [&](Lecciones& chooser) {
            click(chooser, topNode(chooser, QStringLiteral("1")));
            chooser.cmdAceptar->click();
        });
        // With a lesson selected but none of its exercises, the request carries exercise 0 and OK
        // gives no refusal.
        QCOMPARE(screens.opened, QList<ExerciseRequest>{request(3, 3, 1, 0)});
    }

    void typingDoesNotMoveTheSelection()
    {
        setPosition(3, 2, 5);
        runChooser(3, [&](Lecciones& chooser) {
            QTreeWidgetItem* before = chooser.Arbre->currentItem();
            QVERIFY(before);
            // Qt's item views by default search for typed text and make the matching node current,
            // which would silently change the exercise that OK opens.
            QTest::keyClicks(chooser.Arbre, QStringLiteral("pts e"));
            QCOMPARE(chooser.Arbre->currentItem(), before);
        });
    }

    void courseWithoutLessonsDisablesOk()
    {
        cliente_->Execute(QStringLiteral("DELETE FROM LECCIONES WHERE Curso=4"));
        runChooser(4, [](Lecciones& chooser) {
            // With its lessons deleted, the course leaves an empty tree, and OK is disabled, not
            // answered with a message.
            QCOMPARE(chooser.Arbre->topLevelItemCount(), 0);
            QVERIFY(!chooser.cmdAceptar->isEnabled());
        });
    }

    void additionalCoursesOfTheWantedTypes_data()
    {
        QTest::addColumn<int>("curso");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("tags");
        // 100 and 200 ask for the added courses by group. A tag is the course number and its type:
        // "5:1" is course 5 of type 1, "8:2" course 8 of type 2.
        QTest::newRow("learning and alphanumeric")
            << 100 << QStringList{"CURSO PROPIO", "TECLADO NUMÉRICO"} << QStringList{"5:1", "8:2"};
        QTest::newRow("speed") << 200 << QStringList{"VELOCIDAD EXTRA", "MECANOGRAFÍA RÁPIDA"}
                               << QStringList{"6:3", "7:3"};
    }
    void additionalCoursesOfTheWantedTypes()
    {
        QFETCH(int, curso);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, tags);
        runChooser(curso, [&](Lecciones& chooser) {
            QVERIFY(chooser.imgAdi->isVisible());
            QCOMPARE(chooser.windowTitle(), QStringLiteral("Selección de lecciones adicionales"));
            QStringList gotTexts;
            QStringList gotTags;
            for (int i = 0; i < chooser.Arbre->topLevelItemCount(); ++i) {
                gotTexts << chooser.Arbre->topLevelItem(i)->text(0);
                gotTags << tagOf(chooser.Arbre->topLevelItem(i));
            }
            // Whole lists are compared, so an added course of another type, or a different order,
            // fails the test.
            QCOMPARE(gotTexts, texts);
            QCOMPARE(gotTags, tags);
        });
    }

    void additionalCourseNeedsACourseOpened()
    {
        RecordingPresenter boxes;
        RecordingExerciseOpener screens;
        runChooser(200, [&](Lecciones& chooser) {
            // With no selection an added course has nothing to fall back on: OK gives a critical
            // message and the chooser stays open for a pick.
            chooser.cmdAceptar->click();
            QCOMPARE(boxes.shown.size(), 1);
            QCOMPARE(boxes.shown.first().text,
                     QStringLiteral("Para poder realizar un ejercicio adicional \r"
                                    "debe seleccionar antes un ejercicio"));
            QCOMPARE(boxes.shown.first().style, vbCritical);
            QCOMPARE(boxes.shown.first().title,
                     QStringLiteral("Selección de lecciones adicionales"));
            QTreeWidgetItem* course7 = topNode(chooser, QStringLiteral("7:3"));
            click(chooser, course7);
            QCOMPARE(course7->child(1)->text(0), QStringLiteral("LECCION Final siete"));
            // Under an added course the children are lessons, not exercises. The second one
            // therefore opens as lesson 2 with exercise 1.
            click(chooser, course7->child(1));
            chooser.cmdAceptar->click();
        });
        // The type and course come from tag "7:3", type 3 and course 7. The course name is passed
        // in its own spelling, while the tree shows it in capitals.
        QCOMPARE(screens.opened, QList<ExerciseRequest>{
                                     request(3, 7, 2, 1, QStringLiteral("Mecanografía rápida"))});
    }

    void restrictedStudentIsRefused_data()
    {
        QTest::addColumn<int>("curso");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("tag");
        QTest::newRow("speed course") << 3 << "Acc_Velo"
                                      << "1";
        QTest::newRow("added learning course") << 100 << "Acc_Apren"
                                               << "5:1";
    }
    void restrictedStudentIsRefused()
    {
        QFETCH(int, curso);
        QFETCH(QString, column);
        QFETCH(QString, tag);
        // A column name cannot be bound as a query parameter, so it is put into the statement as
        // text; the value comes from this test's own rows.
        cliente_->Execute(QStringLiteral("UPDATE ALUMNOS SET %1=1 WHERE CODIGO=2").arg(column));
        RecordingPresenter boxes;
        RecordingExerciseOpener screens;
        runChooser(curso, [&](Lecciones& chooser) {
            QTreeWidgetItem* node = topNode(chooser, tag);
            click(chooser, node);
            // Expanding a course of one lesson reads it again: take the child afterwards.
            node->setExpanded(true);
            // The first child is an exercise in the speed row and a lesson in the added-course
            // row; the refusal has to come for both.
            click(chooser, node->child(0));
            chooser.cmdAceptar->click();
        });
        // The restriction does not keep the chooser from listing lessons. It shows at OK: one
        // message and no exercise opened.
        QVERIFY(screens.opened.isEmpty());
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(boxes.shown.first().text.startsWith(QStringLiteral("Acceso denegado")));
    }
};

// The chooser is a widget, so the test needs the main function that creates a QApplication.
QTEST_MAIN(TestLecciones)
#include "test_lecciones.moc"
