/*
 * Runs a table of attempts through the two steps that follow a finished exercise: passRule judges
 * speed and error coefficient, then nextStart turns that verdict, and whether another exercise
 * follows, into what to start next. The rows sit on and beside each limit, so a comparison changed
 * from inclusive to strict makes one fail.
 */
#include "exercise/PassRule.h"

#include <QtTest>

// The verdict of a finished speed-course attempt and what the next start does with it.
class TestPassRule : public QObject
{
    Q_OBJECT

private slots:
    void verdict_data()
    {
        QTest::addColumn<double>("gross");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<double>("coefficient");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<bool>("hasNext");
        QTest::addColumn<bool>("speedOk");
        QTest::addColumn<bool>("passed");
        QTest::addColumn<int>("next");

        // The enum values travel as int, to match the int column and the cast in the comparison.
        const int next = int(NextStart::NextExercise);
        const int finished = int(NextStart::LessonFinished);
        const int coefficient = int(NextStart::RepeatCoefficient);
        const int speed = int(NextStart::RepeatSpeed);

        QTest::newRow("coefficient equal to the maximum passes")
            << 150.0 << 0 << 2.5 << 2.5 << true << true << true << next;
        QTest::newRow("coefficient just above the maximum fails")
            << 150.0 << 0 << 2.51 << 2.5 << true << true << false << coefficient;
        // A maximum of 0 switches the check off, so even a coefficient of 80 passes.
        QTest::newRow("maximum 0 is no limit")
            << 150.0 << 0 << 80.0 << 0.0 << true << true << true << next;
        // Only 0 means no limit: with -1 even a faultless run, coefficient 0, is above the
        // maximum.
        QTest::newRow("negative maximum never passes")
            << 150.0 << 0 << 0.0 << -1.0 << true << true << false << coefficient;
        QTest::newRow("speed equal to the minimum passes")
            << 120.0 << 120 << 1.0 << 2.5 << true << true << true << next;
        QTest::newRow("speed below the minimum fails whatever the coefficient")
            << 119.9 << 120 << 0.0 << 2.5 << true << false << false << speed;
        // Coefficient 9 is over 2.5 as well, but the repeat is put down to speed.
        QTest::newRow("both missed: the speed failure comes first")
            << 100.0 << 120 << 9.0 << 2.5 << true << false << false << speed;
        QTest::newRow("no minimum: any speed qualifies")
            << 0.0 << 0 << 0.0 << 0.0 << true << true << true << next;
        // Whether another exercise follows matters only after a pass; the failed row below still
        // repeats.
        QTest::newRow("last exercise passed ends the lesson")
            << 150.0 << 0 << 1.0 << 2.5 << false << true << true << finished;
        QTest::newRow("last exercise failed is repeated")
            << 150.0 << 0 << 3.0 << 2.5 << false << true << false << coefficient;
    }

    void verdict()
    {
        QFETCH(double, gross);
        QFETCH(int, minimum);
        QFETCH(double, coefficient);
        QFETCH(double, maximum);
        QFETCH(bool, hasNext);
        QFETCH(bool, speedOk);
        QFETCH(bool, passed);
        QFETCH(int, next);

        const PassVerdict v = passRule(gross, minimum, coefficient, maximum);
        QCOMPARE(v.lVelocitatOK, speedOk);
        QCOMPARE(v.lSuperat, passed);
        // nextStart receives the verdict just computed, so a wrong verdict can show up here too.
        QCOMPARE(int(nextStart(v, hasNext)), next);
    }
};

QTEST_GUILESS_MAIN(TestPassRule)
#include "test_pass_rule.moc"
