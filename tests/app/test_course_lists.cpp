/*
 * Fills the course tree and the done-texts list from a fixture database and checks their captions,
 * icons and selection and what clicks on them start. init() gives each test a new database, host
 * window and CourseLists; the test then changes rows by SQL and calls Omplir_Cursos_Fets() or
 * Refrescar_Cursos() to load them. Which student is shown depends on the global nAlumnoActual.
 * Clicks are mouse events sent to the trees' viewports, and the exercises they start are collected
 * by a RecordingExerciseOpener, which has to exist before the click.
 */
#include "db/Cliente.h"
#include "widgets/CourseListIcons.h"
#include "app/CourseLists.h"
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "support/ProgramFixture.h"
#include "support/RecordingExerciseOpener.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"

#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// The main window's course and done-texts lists for student 1 of the fixture (position course
// 1, lesson 1, exercise 1; results for exercises 1 (11.1 %) and 2 (0 %) of course 1's lesson 1)
// and student 2 (no results), shown in a host window as the main window shows them.
class TestCourseLists : public QObject, protected ProgramFixture
{
    Q_OBJECT

    std::unique_ptr<QWidget> host_;
    // Not deleted here: it is made for host_ and is used only between init() and cleanup().
    CourseLists* lists_ = nullptr;

    // Only the key columns, the date and Coef can be chosen; time, speeds and error count are
    // fixed, because no test reads them from an added row. Rows added with the default date tie on
    // it.
    void addResult(int alumno, int curso, int leccion, int ejercicio, double coef,
                   const QString& fecha = QStringLiteral("2026-11-10"))
    {
        cliente_->Execute(
            QStringLiteral("INSERT INTO EJER_ALUM (fecha, Alumno, Curso, Leccion, "
                           "Ejercicio, tiempo, PPM, PPM_BRUTAS, PPM_NETAS, Errores, "
                           "Coef) VALUES (?, ?, ?, ?, ?, '00:01:00', 100, 100, 90, 2, ?)"),
            {fecha, alumno, curso, leccion, ejercicio, coef});
    }

    // Finds a course by the number kept as text in the item's UserRole, so the tests do not depend
    // on the order of the tree. The result is nullptr when the course is not listed.
    QTreeWidgetItem* course(int curso) const
    {
        for (int i = 0; i < lists_->lstCursos->topLevelItemCount(); ++i)
            if (lists_->lstCursos->topLevelItem(i)->data(0, Qt::UserRole).toString() ==
                QString::number(curso))
                return lists_->lstCursos->topLevelItem(i);
        return nullptr;
    }

    void clickAt(QTreeWidget* tree, QTreeWidgetItem* item, Qt::MouseButton button = Qt::LeftButton)
    {
        // Scrolling comes first because visualItemRect() answers in viewport coordinates for the
        // current scroll position; the click has to go to the viewport for the same reason.
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), button, {}, tree->visualItemRect(item).center());
    }

    // A user's double click begins with a plain click, so the handlers of the single click run
    // here too. The point is taken before the first click, so both land on the same spot even if
    // the first one changes the tree.
    void doubleClickAt(QTreeWidget* tree, QTreeWidgetItem* item)
    {
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    }

    static bool sameIcon(const QIcon& a, const QIcon& b)
    {
        // QIcon has no comparison of its own, so both are drawn at 16 pixels and the images
        // compared; two icons that look the same count as the same.
        return a.pixmap(16).toImage() == b.pixmap(16).toImage();
    }

private slots:
    void init()
    {
        // Messages are not recorded by the fixture, as repeatOfADoneExercise() sets up its own
        // RecordingPresenter.
        openProgram({.rowFiles = {QStringLiteral(PULSORIA_SOURCE_DIR
                                                 "/tests/core/test_course_launcher_rows.sql")},
                     .recordMessages = false});
        cTituloVersion = QStringLiteral("Versión 6.0");
        // The expected texts are written with decimal commas, such as "66,67%" and "18,00", so the
        // default locale must not depend on the machine. cleanup() sets the C locale again.
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));

        host_ = std::make_unique<QWidget>();
        // The question about repeating an exercise is expected to carry this same title.
        host_->setWindowTitle(QStringLiteral("Pulsoria - Ana Puig"));
        lists_ = new CourseLists(host_.get());
        auto* layout = new QVBoxLayout(host_.get());
        layout->addWidget(lists_->Label1[0]);
        layout->addWidget(lists_->lstCursos);
        layout->addWidget(lists_->Label1[1]);
        layout->addWidget(lists_->lstTextos);
        layout->addWidget(lists_->txtUltimoTexto);
        for (QLabel* estado : lists_->Estado)
            layout->addWidget(estado);
        host_->resize(900, 800);
        // The window has to be shown at a real size, or the items would have no useful rectangles
        // to click at.
        host_->show();
    }

    void cleanup()
    {
        // The widgets go while the program is still open, the reverse of the order in init().
        host_.reset();
        closeProgram();
        QLocale::setDefault(QLocale::c());
    }

    void fillsTheStudentsCoursesAndCurrentLesson()
    {
        // The added row gives course 7 a result, so the missing percentage in its caption comes
        // from the kind of course and not from a lack of results.
        addResult(1, 7, 1, 1, 0); // an added course never shows a share

        lists_->Omplir_Cursos_Fets();

        QCOMPARE(lists_->lstCursos->topLevelItemCount(), 8);
        // Course 1 has 3 exercises, 2 of them done.
        QCOMPARE(course(1)->text(0), QStringLiteral("APRENDIZAJE (66,67%)"));
        QCOMPARE(course(3)->text(0), QStringLiteral("VELOCIDAD"));
        QCOMPARE(course(7)->text(0), QStringLiteral("MECANOGRAFÍA RÁPIDA"));
        QVERIFY(sameIcon(course(7)->icon(0), courseListIcon(QStringLiteral("Adicional"))));
        QVERIFY(sameIcon(course(3)->icon(0), courseListIcon(QStringLiteral("Velocidad"))));
        // The current course is open on the lessons with results; the others wait to be opened.
        QVERIFY(course(1)->isExpanded());
        QCOMPARE(course(1)->childCount(), 1);
        QCOMPARE(course(1)->child(0)->text(0), QStringLiteral("Fila dominante"));
        // The single child with an empty caption is a placeholder: it lets the closed course be
        // opened before its lessons are loaded. openedCourseWithoutLessonsStartsLesson1() shows it
        // going away.
        QCOMPARE(course(3)->childCount(), 1);
        QCOMPARE(course(3)->child(0)->text(0), QString());

        QCOMPARE(lists_->Estado[0]->text(), QStringLiteral(" CURSO ACTUAL: Aprendizaje"));
        QCOMPARE(lists_->Estado[1]->text(), QStringLiteral(" LECCIÓN ACTUAL: Fila dominante"));
        QCOMPARE(lists_->Estado[2]->text(), QStringLiteral(" EJERCICIO ACTUAL: 1"));
        QCOMPARE(lists_->Label1[1]->text(),
                 QStringLiteral("TEXTOS REALIZADOS DE LA LECCIÓN Fila dominante"));

        QCOMPARE(lists_->lstTextos->topLevelItemCount(), 2);
        QStringList row;
        for (int i = 0; i < 8; ++i)
            row << lists_->lstTextos->topLevelItem(0)->text(i);
        QCOMPARE(row, (QStringList{"asdf", "02/11/26", "00:00:30", "9", "1", "18,00", "16,00",
                                   "11,10"}));
        // aExercicis() runs parallel to the rows of lstTextos: index 1 is the second row, exercise
        // 2.
        QCOMPARE(lists_->aExercicis().size(), 2);
        QCOMPARE(lists_->aExercicis().at(1).ejercicio, 2);
        // The latest done exercise is selected and its model text shown.
        QCOMPARE(lists_->lstTextos->currentItem(), lists_->lstTextos->topLevelItem(1));
        QCOMPARE(lists_->txtUltimoTexto->toPlainText(), QStringLiteral("asdf jklñ asdf"));
    }

    void sameDateSelectsTheLowestExercise()
    {
        // With both results on one date, the date no longer decides and exercise 1, the first row,
        // is selected. Clicking the other row must still bring up its own model text.
        cliente_->Execute(QStringLiteral("UPDATE EJER_ALUM SET fecha='2026-11-04' WHERE Alumno=1"));
        lists_->Omplir_Cursos_Fets();
        QCOMPARE(lists_->lstTextos->currentItem(), lists_->lstTextos->topLevelItem(0));
        QCOMPARE(lists_->txtUltimoTexto->toPlainText(), QStringLiteral("asdf ñlkj"));
        clickAt(lists_->lstTextos, lists_->lstTextos->topLevelItem(1));
        QCOMPARE(lists_->txtUltimoTexto->toPlainText(), QStringLiteral("asdf jklñ asdf"));
    }

    void passedOrFailedByTheStudentsLimit_data()
    {
        // An empty QVariant leaves the student without a maximum of his own, so the centre's
        // counts; 0 for the centre means no maximum. The limit itself still passes: 11.1 against
        // 11.1 is passed, against 11.0 or the centre's 5.0 it is failed.
        QTest::addColumn<QVariant>("ownLimit");
        QTest::addColumn<double>("centre");
        QTest::addColumn<bool>("passed");
        // Exercise 1 of the fixture has Coef 11.1.
        QTest::newRow("equal to his maximum") << QVariant(11.1) << 0.0 << true;
        QTest::newRow("above his maximum") << QVariant(11.0) << 0.0 << false;
        QTest::newRow("no maximum at all") << QVariant() << 0.0 << true;
        QTest::newRow("above the centre's maximum") << QVariant() << 5.0 << false;
    }
    void passedOrFailedByTheStudentsLimit()
    {
        QFETCH(QVariant, ownLimit);
        QFETCH(double, centre);
        QFETCH(bool, passed);
        cliente_->Execute(QStringLiteral("UPDATE ALUMNOS SET err_apren=? WHERE CODIGO=1"),
                          {ownLimit});
        cliente_->Execute(QStringLiteral("UPDATE CONFIG SET COEFERROR=?"), {centre});
        lists_->Omplir_Cursos_Fets();
        QTreeWidgetItem* item = lists_->lstTextos->topLevelItem(0);
        // doneTextIcon() takes 1 for passed and 2 for failed; the text colour has to say the same
        // in all eight columns.
        QVERIFY(sameIcon(item->icon(0), doneTextIcon(passed ? 1 : 2)));
        const QColor colour = passed ? QColor(0, 0, 0) : QColor(255, 0, 0);
        for (int column = 0; column < 8; ++column)
            QCOMPARE(item->foreground(column).color(), colour);
    }

    void studentWithoutResultsStartsLesson1()
    {
        nAlumnoActual = 2;
        RecordingExerciseOpener screens;
        lists_->Omplir_Cursos_Fets();
        // Without any result there is not even a placeholder to open, so the double click on the
        // course itself has to start exercise 1 of lesson 1.
        for (int i = 0; i < lists_->lstCursos->topLevelItemCount(); ++i) {
            QCOMPARE(lists_->lstCursos->topLevelItem(i)->childCount(), 0);
            QVERIFY(!lists_->lstCursos->topLevelItem(i)->text(0).contains(u'%'));
        }
        doubleClickAt(lists_->lstCursos, course(3));
        QCOMPARE(screens.opened.size(), 1);
        QCOMPARE(screens.opened.first().curso, 3);
        QCOMPARE(screens.opened.first().leccion, 1);
        QCOMPARE(screens.opened.first().ejercicio, 1);
    }

    void openedCourseWithoutLessonsStartsLesson1()
    {
        RecordingExerciseOpener screens;
        lists_->Omplir_Cursos_Fets();
        // Opening the course loads its lessons; as none has results, the placeholder goes and
        // nothing replaces it. Opening alone must not start an exercise, only the double click
        // after it.
        course(3)->setExpanded(true);
        QCOMPARE(course(3)->childCount(), 0);
        QVERIFY(screens.opened.isEmpty());
        doubleClickAt(lists_->lstCursos, course(3));
        QCOMPARE(screens.opened.size(), 1);
        QCOMPARE(screens.opened.first().leccion, 1);
    }

    void doubleClickedLessonStartsItsNextExercise()
    {
        // Exercises 1 and 2 of lesson 2 are done, so the double click is expected to ask for
        // exercise 3. Lesson 2 is the first child because only lessons with results are listed.
        addResult(1, 3, 2, 1, 0);
        addResult(1, 3, 2, 2, 0);
        RecordingExerciseOpener screens;
        lists_->Omplir_Cursos_Fets();
        course(3)->setExpanded(true);
        QTreeWidgetItem* lesson = course(3)->child(0);
        QCOMPARE(lesson->text(0), QStringLiteral("Segunda"));
        // Opening the lesson shows its done texts.
        clickAt(lists_->lstCursos, lesson);
        QCOMPARE(lists_->lstTextos->topLevelItemCount(), 2);
        doubleClickAt(lists_->lstCursos, lesson);
        QCOMPARE(screens.opened.size(), 1);
        const ExerciseRequest& r = screens.opened.first();
        QCOMPARE(QList<int>({r.courseType, r.alumno, r.curso, r.leccion, r.ejercicio}),
                 QList<int>({3, 1, 3, 2, 3}));
    }

    void repeatOfADoneExercise_data()
    {
        QTest::addColumn<int>("curso");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("restricted");
        QTest::addColumn<bool>("opens");
        QTest::newRow("yes opens the exercise") << 1 << vbYes << false << true;
        QTest::newRow("no leaves everything") << 1 << vbNo << false << false;
        QTest::newRow("added course opens nothing") << 5 << vbYes << false << false;
        QTest::newRow("restricted student is refused") << 1 << vbYes << true << false;
    }
    void repeatOfADoneExercise()
    {
        QFETCH(int, curso);
        QFETCH(int, answer);
        QFETCH(bool, restricted);
        QFETCH(bool, opens);
        // This row is in the database for every case, but the list still opens on course 1, the
        // student's current one. The added course's text is reached only by opening course 5 and
        // clicking its lesson.
        addResult(1, 5, 1, 1, 0);
        cliente_->Execute(QStringLiteral("UPDATE ALUMNOS SET Acc_Apren=? WHERE CODIGO=1"),
                          {restricted});
        lists_->Omplir_Cursos_Fets();
        if (curso == 5) {
            course(5)->setExpanded(true);
            clickAt(lists_->lstCursos, course(5)->child(0));
        }
        RecordingPresenter boxes;
        boxes.answers = {answer};
        RecordingExerciseOpener screens;

        clickAt(lists_->lstTextos, lists_->lstTextos->topLevelItem(0), Qt::RightButton);

        QVERIFY(!boxes.shown.isEmpty());
        const QString title = curso == 5 ? QStringLiteral("REPASO 1") : QStringLiteral("ASDF");
        QCOMPARE(boxes.shown.first().text,
                 QStringLiteral("¿ Desea repetir el ejercicio '%1' ?").arg(title));
        QCOMPARE(boxes.shown.first().style, vbYesNo + vbInformation);
        QCOMPARE(boxes.shown.first().title, QStringLiteral("Pulsoria - Ana Puig"));
        // The refusal comes as a second box, after the question was answered with yes, so a
        // restricted student sees both.
        if (restricted) {
            QCOMPARE(boxes.shown.size(), 2);
            QCOMPARE(boxes.shown.at(1).text,
                     QStringLiteral("Acceso denegado al curso de aprendizaje"));
        }
        QCOMPARE(screens.opened.size(), opens ? 1 : 0);
        if (opens) {
            const ExerciseRequest& r = screens.opened.first();
            QCOMPARE(QList<int>({r.courseType, r.curso, r.leccion, r.ejercicio}),
                     QList<int>({1, 1, 1, 1}));
            QCOMPARE(r.cursoAdicional, QString());
        }
    }

    void refreshOnlyForAStudent()
    {
        // With 0 no student is chosen and the refresh must leave the tree as empty as init() left
        // it. The same call fills all 8 courses once a student is set.
        nAlumnoActual = 0;
        Refrescar_Cursos();
        QCOMPARE(lists_->lstCursos->topLevelItemCount(), 0);
        nAlumnoActual = 1;
        Refrescar_Cursos();
        QCOMPARE(lists_->lstCursos->topLevelItemCount(), 8);
    }
};

QTEST_MAIN(TestCourseLists)
#include "test_course_lists.moc"
