/*
 * Drives the course launcher against a fixture database and records which exercise screens open
 * and which message boxes appear. Most slots write settings, restrictions or results through the
 * small SQL helpers, then call the launcher or a progress function and compare the outcome. The
 * recorders must exist before the call, since they stand in for the screen. Every test opens the
 * program in init and closes it in cleanup, so rows written by one do not reach the next.
 */
#include "db/Cliente.h"
#include "core/CourseLauncher.h"
#include "core/ExerciseLauncher.h"
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "support/ProgramFixture.h"
#include "support/RecordingExerciseOpener.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"

#include <QTemporaryDir>
#include <QtTest>

// Exercises done, as "exercise:coef" pairs, in one lesson.
using DoneList = QStringList;

// The launcher and progress rules for student 2 of the fixture (no results of his own) on the
// speed course (lessons of 12, 12 and 8 exercises) and the added courses beside it.
class TestCourseLauncher : public QObject, protected ProgramFixture
{
    Q_OBJECT


    void addResults(int alumno, int curso, int leccion, const DoneList& done)
    {
        // Each pair splits at the colon: "3:4.5" is stored as exercise 3 with coefficient 4.5. All
        // rows carry the same date, so the date cannot tell which result came last.
        for (const QString& pair : done)
            cliente_->Execute(
                QStringLiteral("INSERT INTO EJER_ALUM (fecha, Alumno, Curso, Leccion, "
                               "Ejercicio, Coef) VALUES ('2026-11-05', ?, ?, ?, ?, ?)"),
                {alumno, curso, leccion, pair.section(u':', 0, 0).toInt(),
                 pair.section(u':', 1).toDouble()});
    }

    // Marks the first exercises of a course as done with coefficient 0 by copying their keys from
    // EJERCICIOS. If the course has fewer than count, only the existing ones are inserted; for a
    // course without exercises that means none.
    void addFirstResults(int alumno, int curso, int count)
    {
        // The course's exercises in lesson order.
        cliente_->Execute(QStringLiteral("INSERT INTO EJER_ALUM (fecha, Alumno, Curso, Leccion, "
                                         "Ejercicio, Coef) SELECT '2026-11-05', ?, Curso, Leccion, "
                                         "Ejercicio, 0 FROM EJERCICIOS WHERE Curso=? "
                                         "ORDER BY Leccion, Ejercicio LIMIT ?"),
                          {alumno, curso, count});
    }

    void setCentre(const QString& column, const QVariant& value)
    {
        // A placeholder can stand for a value but not for a column name, so the name is put into
        // the SQL text and must be a literal column of CONFIG.
        cliente_->Execute(QStringLiteral("UPDATE CONFIG SET %1=?").arg(column), {value});
    }

    void setStudent(const QString& column, const QVariant& value, int alumno = 2)
    {
        cliente_->Execute(QStringLiteral("UPDATE ALUMNOS SET %1=? WHERE CODIGO=?").arg(column),
                          {value, alumno});
    }

private slots:
    void init()
    {
        openProgram({.student = 2,
                     .rowFiles = {QStringLiteral(PULSORIA_TEST_DATA
                                                 "/test_course_launcher_rows.sql")},
                     .recordMessages = false});
        // The denial boxes use this text as their title, which refusesARestrictedStudent compares.
        cTituloVersion = QStringLiteral("Versión 6.0");
    }

    void cleanup()
    {
        closeProgram();
    }

    void startsTheNextExerciseOrRepeats_data()
    {
        QTest::addColumn<QString>("curso");
        QTest::addColumn<QString>("leccion");
        QTest::addColumn<DoneList>("done");
        QTest::addColumn<double>("coefError");
        // Held as a QVariant so that a row can store NULL, meaning the student has no limit of his
        // own.
        QTest::addColumn<QVariant>("ownLimit");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("exercise");
        QTest::addColumn<QString>("cursoAdicional");

        // The last result is exercise 3 with coefficient 4.5. A threshold of 5 therefore leads to
        // exercise 4, while a threshold of 4 repeats exercise 3.
        const DoneList upTo3 = {"1:0", "2:0", "3:4.5"};
        QTest::newRow("nothing done in the lesson")
            << "3"
            << "2" << DoneList{} << 5.0 << QVariant() << 3 << 1 << "";
        QTest::newRow("coefficient below the threshold moves on")
            << "3"
            << "2" << upTo3 << 5.0 << QVariant() << 3 << 4 << "";
        QTest::newRow("coefficient above the threshold repeats")
            << "3"
            << "2" << upTo3 << 4.0 << QVariant() << 3 << 3 << "";
        QTest::newRow("coefficient equal to the threshold moves on")
            << "3"
            << "2" << DoneList{"1:0", "2:0", "3:5"} << 5.0 << QVariant() << 3 << 4 << "";
        // 80 is far above 0 yet the student moves on, so a threshold of 0 switches the repeat rule
        // off instead of being compared.
        QTest::newRow("threshold 0 never repeats")
            << "3"
            << "2" << DoneList{"1:0", "2:0", "3:80"} << 0.0 << QVariant() << 3 << 4 << "";
        // The coefficient 7 lies between the centre's threshold of 5 and the student's own 10.
        // Using the student's limit would give exercise 4, so the expected 3 shows that the
        // centre's value decides.
        QTest::newRow("the student's own limit plays no part")
            << "3"
            << "2" << DoneList{"1:0", "2:0", "3:7"} << 5.0 << QVariant(10.0) << 3 << 3 << "";
        // Exercise 8 is the last of the lesson, and 9 is above 5, so it is repeated rather than
        // reported as the end of the lesson. Only two results exist, so the position comes from
        // the exercise number: counting rows would lead to exercise 3.
        QTest::newRow("last exercise of a short lesson repeated")
            << "3"
            << "3" << DoneList{"7:0", "8:9"} << 5.0 << QVariant() << 3 << 8 << "";
        // Course 6 opens with the speed type 3, like course 3, but also passes its name; the
        // built-in course passes an empty one.
        QTest::newRow("added speed course carries its name")
            << "6"
            << "1" << DoneList{"1:0"} << 5.0 << QVariant() << 3 << 2 << "Velocidad extra";
        QTest::newRow("added learning course opens the learning screen")
            << "5"
            << "1" << DoneList{} << 5.0 << QVariant() << 1 << 1 << "Curso propio";
    }
    void startsTheNextExerciseOrRepeats()
    {
        QFETCH(QString, curso);
        QFETCH(QString, leccion);
        QFETCH(DoneList, done);
        QFETCH(double, coefError);
        QFETCH(QVariant, ownLimit);
        QFETCH(int, type);
        QFETCH(int, exercise);
        QFETCH(QString, cursoAdicional);
        setCentre(QStringLiteral("COEFERROR"), coefError);
        setStudent(QStringLiteral("err_velo"), ownLimit);
        addResults(2, curso.toInt(), leccion.toInt(), done);
        RecordingPresenter boxes;
        RecordingExerciseOpener screens;

        Iniciar_Curs(curso, leccion);

        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(screens.opened.size(), 1);
        // Compared as a whole below, so each row checks the student, course, lesson, screen type
        // and course name together with the exercise number.
        ExerciseRequest expected;
        expected.courseType = type;
        expected.alumno = 2;
        expected.curso = curso.toInt();
        expected.leccion = leccion.toInt();
        expected.ejercicio = exercise;
        expected.cursoAdicional = cursoAdicional;
        QCOMPARE(screens.opened.first(), expected);
    }

    void refusesPastTheLastExercise_data()
    {
        QTest::addColumn<QString>("leccion");
        QTest::addColumn<int>("doneCount");
        QTest::newRow("lesson of 12 exercises done") << "2" << 12;
        QTest::newRow("lesson of 8 exercises done") << "3" << 8;
        // With no exercises and no results, the launcher must give the same message as for a
        // finished lesson instead of opening exercise 1.
        QTest::newRow("lesson without exercises") << "9" << 0;
    }
    void refusesPastTheLastExercise()
    {
        QFETCH(QString, leccion);
        QFETCH(int, doneCount);
        DoneList done;
        // Coefficient 0 keeps the repeat rule out of the way. After exercise 12 of 12 the next
        // would be 13, which does not exist, so the end message is due.
        for (int i = 1; i <= doneCount; ++i)
            done << QStringLiteral("%1:0").arg(i);
        addResults(2, 3, leccion.toInt(), done);
        RecordingPresenter boxes;
        RecordingExerciseOpener screens;
        QString curso = QStringLiteral("3");

        Iniciar_Curs(curso, leccion);

        QVERIFY(screens.opened.isEmpty());
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().text,
                 QStringLiteral("Se han realizado todos los ejercicios de esta lección\r"
                                "Por favor seleccione otra lección"));
        QCOMPARE(boxes.shown.first().style, vbExclamation);
        QCOMPARE(boxes.shown.first().title, QStringLiteral("Final de lección"));
    }

    void refusesARestrictedStudent_data()
    {
        QTest::addColumn<QString>("curso");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("denial");
        QTest::newRow("learning") << "1"
                                  << "Acc_Apren"
                                  << "Acceso denegado al curso de aprendizaje";
        QTest::newRow("alphanumeric") << "2"
                                      << "Acc_Alfa"
                                      << "Acceso denegado a los ejercicios alfanuméricos";
        QTest::newRow("speed") << "3"
                               << "Acc_Velo"
                               << "Acceso denegado al curso de velocidad";
        QTest::newRow("dictation") << "4"
                                   << "Acc_Dicta"
                                   << "Acceso denegado al curso de dictados";
        // An added course has no restriction column of its own: course 6 is of the speed type, so
        // Acc_Velo closes it.
        QTest::newRow("added course by its type") << "6"
                                                  << "Acc_Velo"
                                                  << "Acceso denegado al curso de velocidad";
    }
    void refusesARestrictedStudent()
    {
        QFETCH(QString, curso);
        QFETCH(QString, column);
        QFETCH(QString, denial);
        setStudent(column, 1);
        // Plain Spanish box whatever the language.
        idioma_->setIdioma(2);
        RecordingPresenter boxes;
        RecordingExerciseOpener screens;
        QString leccion = QStringLiteral("1");

        Iniciar_Curs(curso, leccion);
        // Put back before the checks, because a failing QVERIFY or QCOMPARE returns from the slot
        // at once and would skip it.
        idioma_->setIdioma(0);

        QVERIFY(screens.opened.isEmpty());
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().text, denial);
        QCOMPARE(boxes.shown.first().style, vbCritical);
        QCOMPARE(boxes.shown.first().title, QStringLiteral("Versión 6.0"));
    }

    void otherRestrictionsDoNotStopTheCourse()
    {
        // Learning and dictation are closed here, but course 3 depends on Acc_Velo alone and must
        // still open.
        setStudent(QStringLiteral("Acc_Apren"), 1);
        setStudent(QStringLiteral("Acc_Dicta"), 1);
        RecordingPresenter boxes;
        RecordingExerciseOpener screens;
        QString curso = QStringLiteral("3");
        QString leccion = QStringLiteral("1");
        Iniciar_Curs(curso, leccion);
        QCOMPARE(screens.opened.size(), 1);
    }

    void teacherIsNeverTested()
    {
        // A teacher row restricted from everything, with his own results.
        cliente_->Execute(QStringLiteral("INSERT INTO ALUMNOS (CODIGO, Nombre, Acc_Apren, Acc_Alfa, "
                                         "Acc_Velo, Acc_Dicta) VALUES (0, 'PROFESOR', 1, 1, 1, 1)"));
        // The teacher skips the restriction check but not the progress rule: with exercises 1 and
        // 2 done under code 0, the launcher must open exercise 3.
        addResults(0, 3, 1, {"1:0", "2:0"});
        nAlumnoActual = 0;
        RecordingPresenter boxes;
        RecordingExerciseOpener screens;
        QString curso = QStringLiteral("3");
        QString leccion = QStringLiteral("1");

        Iniciar_Curs(curso, leccion);

        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(screens.opened.size(), 1);
        QCOMPARE(screens.opened.first().alumno, 0);
        QCOMPARE(screens.opened.first().ejercicio, 3);
    }

    void percentageRoundsHalfToEven_data()
    {
        QTest::addColumn<int>("curso");
        QTest::addColumn<int>("done");
        QTest::addColumn<float>("percentage");
        // Course 3 has 32 exercises, course 7 has 8, course 8 none.
        QTest::newRow("1 of 32: 3.125 goes down to the even digit") << 3 << 1 << 3.12F;
        // 5 / 32 is 15.625 percent, halfway between 15.62 and 15.63, and the even digit 2 wins.
        // Binary floating point holds the value exactly, so the tie is real. Rounding halves up
        // would give 15.63 here, while always cutting them down would give 9.37 in the next row.
        QTest::newRow("5 of 32: 15.625 goes down to the even digit") << 3 << 5 << 15.62F;
        QTest::newRow("3 of 32: 9.375 goes up to the even digit") << 3 << 3 << 9.38F;
        QTest::newRow("3 of 8") << 7 << 3 << 37.5F;
        QTest::newRow("all of 8") << 7 << 8 << 100.0F;
        QTest::newRow("nothing done") << 7 << 0 << 0.0F;
        // There is nothing to divide by, so the result has to be 0 and not a division by zero.
        QTest::newRow("course without exercises") << 8 << 0 << 0.0F;
    }
    void percentageRoundsHalfToEven()
    {
        QFETCH(int, curso);
        QFETCH(int, done);
        QFETCH(float, percentage);
        addFirstResults(2, curso, done);
        // Another student's results never count.
        addFirstResults(1, curso, 4);
        // If the other student's four results were counted, the "1 of 32" row would become 5 of 32
        // and give 15.62 instead of 3.12.
        QCOMPARE(Percentatge_Curs(curso), percentage);
    }

    void automaticAccessControl_data()
    {
        QTest::addColumn<QVariant>("own");
        QTest::addColumn<int>("centre");
        QTest::addColumn<bool>("applies");
        // The student's own value decides when it is 1 (off) or 2 (on). With 0 or NULL the
        // centre's setting applies, which is why the rows pair each own value with a centre value
        // that would give the opposite answer, or with both centre values.
        QTest::newRow("own 1 switches it off over the centre") << QVariant(1) << 1 << false;
        QTest::newRow("own 2 switches it on without the centre") << QVariant(2) << 0 << true;
        QTest::newRow("own 0 follows the centre: on") << QVariant(0) << 1 << true;
        QTest::newRow("own 0 follows the centre: off") << QVariant(0) << 0 << false;
        QTest::newRow("no own value follows the centre") << QVariant() << 1 << true;
    }
    void automaticAccessControl()
    {
        QFETCH(QVariant, own);
        QFETCH(int, centre);
        QFETCH(bool, applies);
        setStudent(QStringLiteral("acc_Automat"), own);
        setCentre(QStringLiteral("acc_automat"), centre);
        QCOMPARE(Acces_Automatic(), applies);
    }

    void courseAccessNeedsThePreviousLastLesson_data()
    {
        QTest::addColumn<int>("own");
        QTest::addColumn<int>("curso");
        QTest::addColumn<int>("previousDone");
        QTest::addColumn<bool>("allowed");
        // Course 1's last lesson (2) has 1 exercise; course 3's last lesson (3) has 8.
        QTest::newRow("course 1 is always open") << 2 << 1 << 0 << true;
        QTest::newRow("course 2 with course 1 unfinished") << 2 << 2 << 0 << false;
        QTest::newRow("course 2 with course 1 finished") << 2 << 2 << 1 << true;
        QTest::newRow("course 4 with one exercise of course 3 missing") << 2 << 4 << 7 << false;
        // Only lesson 3 of course 3 gets results in this test, and that is enough: the check looks
        // at the previous course's last lesson, not at the whole course. The row above, with 7 of
        // its 8 exercises, is refused.
        QTest::newRow("course 4 with course 3 finished") << 2 << 4 << 8 << true;
        // Own value 1 turns the control off, so course 2 opens although nothing of course 1 is
        // done.
        QTest::newRow("control off: unfinished course still open") << 1 << 2 << 0 << true;
    }
    void courseAccessNeedsThePreviousLastLesson()
    {
        QFETCH(int, own);
        QFETCH(int, curso);
        QFETCH(int, previousDone);
        QFETCH(bool, allowed);
        setStudent(QStringLiteral("acc_Automat"), own);
        const int previous = curso - 1;
        // For course 4 the previous course is 3, whose last lesson is 3; for course 2 it is course
        // 1 with lesson 2. Course 1 has no predecessor, and its row has no results to insert.
        const int lastLesson = previous == 1 ? 2 : 3;
        DoneList done;
        // The coefficient of 50 is deliberately poor: an exercise counts as done for access
        // however badly it went.
        for (int i = 1; i <= previousDone; ++i)
            done << QStringLiteral("%1:50").arg(i);
        addResults(2, previous, lastLesson, done);
        QCOMPARE(Acces_Curs(curso), allowed);
    }

    void everyRoadChecksTheRestriction()
    {
        setStudent(QStringLiteral("Acc_Velo"), 1);
        RecordingPresenter boxes;
        RecordingExerciseOpener screens;
        ExerciseRequest request;
        request.courseType = 3;
        request.alumno = 2;
        request.curso = 3;
        request.leccion = 1;
        request.ejercicio = 1;
        // Calls the opener directly, without Iniciar_Curs, to show that the restriction is
        // enforced at this level too. A refusal returns false, shows the denial box and opens
        // nothing.
        QVERIFY(!openExerciseScreen(request));
        QVERIFY(screens.opened.isEmpty());
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().text, QStringLiteral("Acceso denegado al curso de velocidad"));

        // The same request succeeds once the restriction is lifted, so the column is read again on
        // each call and the earlier refusal leaves nothing behind.
        setStudent(QStringLiteral("Acc_Velo"), 0);
        QVERIFY(openExerciseScreen(request));
        QCOMPARE(screens.opened.size(), 1);
    }
};

// The guiless main creates no GUI application, so real message boxes or windows could not be
// shown; the recorders take their place.
QTEST_GUILESS_MAIN(TestCourseLauncher)
#include "test_course_launcher.moc"
