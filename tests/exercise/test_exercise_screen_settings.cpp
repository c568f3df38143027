/*
 * Holds four rows of expected values, one per settings record, and checks the record each row
 * points to against them field by field. records_data() declares the columns and fills the rows;
 * records() then runs once per row, fetching the columns by the same names and types. A field that
 * changes in a record therefore has to change in its row too. After the fields, the row's record
 * is asked for its screen texts in one language, where the sound caption has to agree with the
 * soundShown flag.
 */
#include "exercise/ExerciseScreenSettings.h"
#include "localisation/CIdioma.h"

#include <QtTest>

// Qt Test carries column values as QVariant, so the pointer type has to be declared to the
// meta-type system before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(const ExerciseScreenSettings*)

// The four exercise screens are one screen with four settings records: the differences a
// teacher sees between the courses are these rows.
class TestExerciseScreenSettings : public QObject
{
    Q_OBJECT

private slots:
    void records_data()
    {
        QTest::addColumn<const ExerciseScreenSettings*>("s");
        QTest::addColumn<int>("courseType");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("courseLabel");
        QTest::addColumn<bool>("captionsAtOpening");
        QTest::addColumn<bool>("upperCaseStudent");
        QTest::addColumn<bool>("convertModelText");
        QTest::addColumn<int>("missingLesson");
        QTest::addColumn<int>("startLock");
        QTest::addColumn<int>("keyboard");
        QTest::addColumn<bool>("minimumSpeed");
        QTest::addColumn<int>("comment");
        QTest::addColumn<int>("analysisLine");
        QTest::addColumn<bool>("soundShown");

        using M = MissingLessonRule;
        using L = StartLockRule;
        using K = OnScreenKeyboardRule;
        using C = CommentForm;
        using A = AnalysisExerciseLine;
        // The row keeps the address of the record and reads it later in records(), so the
        // reference has to outlive this function. Enum values are stored as int to match the int
        // columns, which need no declaration of their own.
        QTest::newRow("learning") << &aprendizajeSettings() << 1 << "Aprendizaje"
            << "Curso de aprendizaje" << "APRENDIZAJE" << true << true << true
            << int(M::RefuseWithMessage) << int(L::CapsLockAfterJudging) << int(K::ColouredAtOpening)
            << false << int(C::Compact) << int(A::NumberThenComment) << false;
        QTest::newRow("alphanumeric") << &alfanumericoSettings() << 2 << "Alfanumerico"
            << "Curso de ejercicios alfanuméricos" << "EJERCICIOS ALFANUMÉRICOS" << false << false
            << false << int(M::RefuseWithMessage) << int(L::NumLockAfterJudging)
            << int(K::KeypadColouredAtStart) << true << int(C::Compact) << int(A::CommentLine) << false;
        // The one row with IdleScreen for a missing lesson; the other three refuse with a message.
        QTest::newRow("speed") << &velocidadSettings() << 3 << "Velocidad" << "Curso de velocidad"
            << "VELOCIDAD" << false << false << false << int(M::IdleScreen) << int(L::CapsLockFirst)
            << int(K::None) << true << int(C::Spaced) << int(A::CommentLine) << true;
        QTest::newRow("dictation") << &dictadosSettings() << 4 << "Dictados"
            << "Curso de dictados mecanográficos" << "DICTADOS MECANOGRÁFICOS" << false << false
            << false << int(M::RefuseWithMessage) << int(L::CapsLockFirst) << int(K::None) << true
            << int(C::Spaced) << int(A::CommentLine) << true;
    }

    void records()
    {
        QFETCH(const ExerciseScreenSettings*, s);
        QFETCH(int, courseType);
        QFETCH(QString, objectName);
        QFETCH(QString, caption);
        QFETCH(QString, courseLabel);
        QFETCH(bool, captionsAtOpening);
        QFETCH(bool, upperCaseStudent);
        QFETCH(bool, convertModelText);
        QFETCH(int, missingLesson);
        QFETCH(int, startLock);
        QFETCH(int, keyboard);
        QFETCH(bool, minimumSpeed);
        QFETCH(int, comment);
        QFETCH(int, analysisLine);
        QFETCH(bool, soundShown);

        QCOMPARE(s->courseType, courseType);
        QCOMPARE(QString::fromLatin1(s->objectName), objectName);
        QCOMPARE(s->caption, caption);
        QCOMPARE(s->courseLabel, courseLabel);
        QCOMPARE(s->captionsAtOpening, captionsAtOpening);
        QCOMPARE(s->upperCaseStudent, upperCaseStudent);
        QCOMPARE(s->convertModelText, convertModelText);
        // Both sides become int because QCOMPARE needs equal types. A failed QCOMPARE leaves the
        // function, so later fields of that row stay unchecked while the other rows still run.
        QCOMPARE(int(s->missingLesson), missingLesson);
        QCOMPARE(int(s->startLock), startLock);
        QCOMPARE(int(s->keyboard), keyboard);
        QCOMPARE(s->minimumSpeed, minimumSpeed);
        QCOMPARE(int(s->comment), comment);
        QCOMPARE(int(s->analysisExerciseLine), analysisLine);
        QCOMPARE(s->soundShown, soundShown);

        // Each screen's captions come from its own text object.
        CIdioma idioma;
        idioma.setIdioma(2);
        const ExerciseScreenTexts t = s->texts(idioma);
        QVERIFY(!t.Caption.isEmpty());
        QVERIFY(!t.Curso.isEmpty());
        QVERIFY(!t.BotonIniciar.isEmpty());
        // The sound caption is filled exactly when the control is shown: the learning and
        // alphanumeric rows expect an empty Sonido, speed and dictation a filled one.
        QCOMPARE(!t.Sonido.isEmpty(), soundShown);
    }
};

QTEST_GUILESS_MAIN(TestExerciseScreenSettings)
#include "test_exercise_screen_settings.moc"
