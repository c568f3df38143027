// What the exercise screen stores as a model text and which entries it refuses.
#include "maintenance/ExerciseRules.h"

#include <QtTest>

using namespace ExerciseRules;

// Lets Refusal be used as a column type in the data tables. The macro has to stand outside any
// namespace and before the first use of the type, hence the full name.
Q_DECLARE_METATYPE(ExerciseRules::Refusal)

class TestExerciseRules : public QObject
{
    Q_OBJECT

private slots:
    void cleaning_data();
    void cleaning();
    void refusals_data();
    void refusals();
    void storedSpeeds();
    void everyRefusalSaysWhyInEveryLanguage();
};

// Only blanks are removed at the start, but blanks and line breaks at the end. "a\r\nb\r\n\r\n  "
// loses its CRs and then its tail, leaving "a\nb".
void TestExerciseRules::cleaning_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("CR LF, trailing breaks and blanks") << "a\r\nb\r\n\r\n  " << "a\nb";
    // A CR without LF is dropped and not turned into a line break, so the two parts run together.
    QTest::newRow("lone CR joins the parts") << "ab\rcd" << "abcd";
    QTest::newRow("blanks around") << "  el gato  " << "el gato";
    QTest::newRow("trailing LFs") << "x\n\n\n" << "x";
    QTest::newRow("inner empty line kept") << "a\n\nb" << "a\n\nb";
    // QString::trimmed would remove this break along with the blanks, so it cannot replace the
    // cleaning.
    QTest::newRow("leading line break kept") << "\nx" << "\nx";
}

void TestExerciseRules::cleaning()
{
    QFETCH(QString, typed);
    QTEST(cleanModelText(typed), "stored");
}

void TestExerciseRules::refusals_data()
{
    QTest::addColumn<int>("course");
    QTest::addColumn<int>("lesson");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<Refusal>("refusal");

    // A valid entry that the rows below vary, mostly in one value at a time, so that the expected
    // refusal has a single cause.
    QTest::newRow("sound") << 5 << 1 << 3 << true << "el gato" << "00:01:30" << "120" << Refusal::None;
    QTest::newRow("decimal speed") << 5 << 1 << 3 << true << "x" << "00:01:30" << "1.5" << Refusal::None;
    QTest::newRow("no course") << 0 << 1 << 3 << true << "x" << "00:01:30" << "0" << Refusal::NoCourse;
    QTest::newRow("no lesson") << 5 << 0 << 3 << true << "x" << "00:01:30" << "0" << Refusal::NoLesson;
    QTest::newRow("number 0") << 5 << 1 << 0 << true << "x" << "00:01:30" << "0" << Refusal::NoNumber;
    QTest::newRow("new number 100") << 5 << 1 << 100 << true << "x" << "00:01:30" << "0"
                                    << Refusal::NumberTooLarge;
    // The upper limit of 99 applies only while adding. An exercise that already has number 100 can
    // still be edited and saved.
    QTest::newRow("existing number 100 kept") << 5 << 1 << 100 << false << "x" << "00:01:30" << "0"
                                              << Refusal::None;
    // The text is judged after cleaning, which leaves nothing of blanks and breaks.
    QTest::newRow("blanks and breaks only") << 5 << 1 << 3 << true << "  \r\n \n  " << "00:01:30" << "0"
                                            << Refusal::EmptyText;
    QTest::newRow("time without hours") << 5 << 1 << 3 << true << "x" << "01:30" << "0" << Refusal::BadTime;
    // Minutes stop at 59, whereas hours have no such limit: 100:00:00 is accepted further down.
    QTest::newRow("time of 60 minutes") << 5 << 1 << 3 << true << "x" << "00:60:00" << "0" << Refusal::BadTime;
    QTest::newRow("time as words") << 5 << 1 << 3 << true << "x" << "abc" << "0" << Refusal::BadTime;
    QTest::newRow("empty time: no limit") << 5 << 1 << 3 << true << "x" << "" << "0" << Refusal::None;
    QTest::newRow("one hour digit") << 5 << 1 << 3 << true << "x" << "1:00:00" << "0" << Refusal::None;
    QTest::newRow("100 hours") << 5 << 1 << 3 << true << "x" << "100:00:00" << "0" << Refusal::None;
    QTest::newRow("speed as words") << 5 << 1 << 3 << true << "x" << "00:01:00" << "rapido" << Refusal::BadSpeed;
    QTest::newRow("negative speed") << 5 << 1 << 3 << true << "x" << "00:01:00" << "-2" << Refusal::BadSpeed;
    QTest::newRow("speed with a comma") << 5 << 1 << 3 << true << "x" << "00:01:00" << "1,5" << Refusal::None;
    QTest::newRow("empty speed: no pacing") << 5 << 1 << 3 << true << "x" << "00:01:00" << "" << Refusal::None;
}

void TestExerciseRules::refusals()
{
    QFETCH(int, course);
    QFETCH(int, lesson);
    QFETCH(int, number);
    QFETCH(bool, adding);
    QFETCH(QString, text);
    QFETCH(QString, time);
    QFETCH(QString, speed);
    // The braces fill the members by position. Course, lesson and number are all int, so swapping
    // two of them would compile and test the wrong value.
    QTEST(check({course, lesson, number, adding, text, time, speed}), "refusal");
}

// Covers the conversion of an accepted speed: a comma counts as the decimal point, blanks around
// the number are ignored, and a blank entry becomes null, which keeps it apart from a stored 0.
void TestExerciseRules::storedSpeeds()
{
    QCOMPARE(storedSpeed(QStringLiteral("1,5")), QVariant(1.5));
    QCOMPARE(storedSpeed(QStringLiteral(" 120 ")), QVariant(120.0));
    QVERIFY(storedSpeed(QStringLiteral("  ")).isNull());
}

void TestExerciseRules::everyRefusalSaysWhyInEveryLanguage()
{
    // The refusals are listed by hand, so a new one has to be added here to be covered.
    for (Refusal r : {Refusal::NoCourse, Refusal::NoLesson, Refusal::NoNumber, Refusal::NumberTooLarge,
                      Refusal::EmptyText, Refusal::BadTime, Refusal::BadSpeed}) {
        QSet<QString> texts;
        for (int language = 0; language <= 2; ++language) {
            QVERIFY(!refusalText(r, language).isEmpty());
            texts.insert(refusalText(r, language));
        }
        // A set drops duplicates, so three entries prove that the languages 0, 1 and 2 each have a
        // text of their own. A text left untranslated would give two.
        QCOMPARE(texts.size(), 3);
    }
    // No refusal means no message, so the text can be shown without a check for None only where an
    // empty one is acceptable.
    QVERIFY(refusalText(Refusal::None, 1).isEmpty());
}

QTEST_MAIN(TestExerciseRules)
#include "test_exercise_rules.moc"
