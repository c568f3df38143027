/*
 * Checks the rounding and the conversions between times written as text and numbers of seconds.
 * Two readers are held to different rules: Hora_Segons takes its pieces from fixed places and
 * gives a number for whatever it gets, while durationSeconds refuses a text that is not a proper
 * duration. Segons_Hora writes what Hora_Segons reads, and a round trip ties the two together. The
 * last test reads ISO dates under a Madrid time zone, where local time would change or reject the
 * written hour.
 */
#include "core/Rounding.h"
#include "core/TimeHelpers.h"
#include "support/LocalTimeZone.h"

#include <QtTest>

class TestTimeHelpers : public QObject
{
    Q_OBJECT

private slots:
    // A value exactly halfway goes to the even neighbour, so 58.5 gives 58 but 59.5 gives 60. The
    // rows 2.4999 and 2.5001 show that only an exact half is treated so, and the negative ones
    // that the sign makes no difference: -2.5 gives -2.
    void roundsHalvesToEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("rounded");
        QTest::newRow("0.5") << 0.5 << qint64(0);
        QTest::newRow("1.5") << 1.5 << qint64(2);
        QTest::newRow("2.5") << 2.5 << qint64(2);
        QTest::newRow("58.5") << 58.5 << qint64(58);
        QTest::newRow("59.5") << 59.5 << qint64(60);
        QTest::newRow("2.4999") << 2.4999 << qint64(2);
        QTest::newRow("2.5001") << 2.5001 << qint64(3);
        QTest::newRow("-0.5") << -0.5 << qint64(0);
        QTest::newRow("-1.5") << -1.5 << qint64(-2);
        QTest::newRow("-2.5") << -2.5 << qint64(-2);
        QTest::newRow("-2.6") << -2.6 << qint64(-3);
    }
    void roundsHalvesToEven()
    {
        QFETCH(double, value);
        QFETCH(qint64, rounded);
        QCOMPARE(roundHalfEvenToInt(value), rounded);
    }

    void readsSecondsAtFixedPlaces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seconds");
        QTest::newRow("01:02:03") << "01:02:03" << 3723;
        QTest::newRow("00:15:00") << "00:15:00" << 900;
        QTest::newRow("empty") << "" << 0;
        // The text is one character short, so the place of the minutes holds "5:" instead of "15":
        // 5 minutes, 300 seconds. The tens digit is lost by rule, not reported.
        QTest::newRow("one-digit hour reads minutes from '5:'") << "0:15:00" << 300;
        QTest::newRow("99:59:59") << "99:59:59" << 99 * 3600 + 59 * 60 + 59;
        QTest::newRow("separators never tested") << "01x02y03" << 3723;
        QTest::newRow("blank-led pieces") << " 1: 2: 3" << 3723;
        QTest::newRow("no number counts 0") << "ab:cd:ef" << 0;
        QTest::newRow("three-digit hour") << "100:00:00" << 360000;
        // 546 hours and 8 minutes are 32768 minutes, one more than a signed 16-bit number holds.
        // The 487 is 8 * 60 + 7.
        QTest::newRow("hours past the old 16-bit minute limit") << "546:08:07" << 546 * 3600 + 487;
        // The single digit counts both as the hours and as the seconds, with no minutes: 25200 + 7
        // = 25207.
        QTest::newRow("shorter than a piece") << "7" << 7 * 3600 + 7;
    }
    void readsSecondsAtFixedPlaces()
    {
        QFETCH(QString, text);
        QFETCH(int, seconds);
        QCOMPARE(Hora_Segons(text), seconds);
    }

    void writesHoursMinutesSeconds_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("3723") << 3723.0 << "01:02:03";
        QTest::newRow("0") << 0.0 << "00:00:00";
        QTest::newRow("900") << 900.0 << "00:15:00";
        // The rounding has to come before the split into hours, minutes and seconds; done after
        // it, this would read 00:00:60.
        QTest::newRow("59.5 rounds to even 60") << 59.5 << "00:01:00";
        QTest::newRow("58.5 rounds to even 58") << 58.5 << "00:00:58";
        QTest::newRow("hours past 24 kept") << 90000.0 << "25:00:00";
        QTest::newRow("100 hours") << 360000.0 << "100:00:00";
        // 32768 minutes again, now written: 546 * 60 = 32760 leaves 8 minutes.
        QTest::newRow("past the old 16-bit minute limit") << 32768.0 * 60 << "546:08:00";
    }
    void writesHoursMinutesSeconds()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(Segons_Hora(seconds), text);
    }

    // The values sit on both sides of the places where a digit group carries: 59 and 60, 3599 and
    // 3600, the end of a day. From 100 hours on the text is longer than eight characters, so the
    // reader has to allow for the shift of the minutes.
    void roundTripsAnyHours()
    {
        for (int seconds : {0, 1, 59, 60, 3599, 3600, 86399, 86400, 99 * 3600 + 3599, 100 * 3600,
                            1000 * 3600 + 61, 32768 * 60})
            QCOMPARE(Hora_Segons(Segons_Hora(seconds)), seconds);
    }

    // Limits are durations: minutes and seconds up to 59, any number of hour digits.
    void readsDurations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds");  // -1: not a duration
        QTest::newRow("00:00:00") << "00:00:00" << qint64(0);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("75 minutes") << "00:75:00" << qint64(-1);
        QTest::newRow("60 seconds") << "00:00:60" << qint64(-1);
        QTest::newRow("one hour digit") << "1:02:03" << qint64(3723);
        QTest::newRow("100 hours") << "100:00:00" << qint64(360000);
        // Two groups are hours and minutes, not minutes and seconds: 5 * 3600 = 18000.
        QTest::newRow("hours and minutes") << "5:00" << qint64(18000);
        QTest::newRow("blanks around") << " 00:05:00 " << qint64(300);
        QTest::newRow("blank inside") << "0 :05:00" << qint64(-1);
        QTest::newRow("not a time") << "abc" << qint64(-1);
        QTest::newRow("masked, incomplete") << "12:3:" << qint64(-1);
        QTest::newRow("no separators") << "123456789" << qint64(-1);
    }
    void readsDurations()
    {
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        // An empty result becomes -1, which keeps "no duration" apart from 00:00:00, a valid
        // duration of 0 seconds.
        QCOMPARE(durationSeconds(text).value_or(-1), seconds);
    }

    // The centre's limit holds unless it is no limit or no duration: then the exercise's time.
    void choosesTheRunsLimit_data()
    {
        QTest::addColumn<QString>("centre");
        QTest::addColumn<QString>("limit");
        QTest::newRow("centre limit") << "00:05:00" << "00:05:00";
        // A duration of zero means that the centre sets no limit, so the exercise's 00:02:00 is
        // used. The next row shows that the value decides this, not the spelling.
        QTest::newRow("no centre limit") << "00:00:00" << "00:02:00";
        QTest::newRow("no centre limit, short") << "0:00:00" << "00:02:00";
        QTest::newRow("empty") << "" << "00:02:00";
        QTest::newRow("75 minutes") << "00:75:00" << "00:02:00";
        // A valid centre limit comes back as it was written, without a leading zero added to the
        // hour.
        QTest::newRow("one hour digit") << "1:02:03" << "1:02:03";
        QTest::newRow("100 hours") << "100:00:00" << "100:00:00";
    }
    void choosesTheRunsLimit()
    {
        QFETCH(QString, centre);
        QTEST(runTimeLimit(centre, QStringLiteral("00:02:00")), "limit");
    }

    // The number is read from the front and ends at the first character that cannot belong to it:
    // " 1.5x" gives 1.5. When no number starts the text, as in ":3" or a lone sign, the result is
    // 0.
    void readsLeadingNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::newRow("5:") << "5:" << 5.0;
        QTest::newRow(":3") << ":3" << 0.0;
        QTest::newRow(" 1.5x") << " 1.5x" << 1.5;
        QTest::newRow(".5") << ".5" << 0.5;
        QTest::newRow("5.") << "5." << 5.0;
        QTest::newRow("-2") << "-2" << -2.0;
        QTest::newRow("sign only") << "-" << 0.0;
    }
    void readsLeadingNumbers()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        QCOMPARE(leadingNumber(text), number);
    }

    // A date, or date and time, as written: the hours stay what the text says in Madrid too, on
    // the day the clocks skip an hour and on the day they live one twice.
    void isoDateTimesAsWritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("read"); // invalid: no date
        QTest::newRow("a date") << "2004-05-06" << QDateTime(QDate(2004, 5, 6), QTime(0, 0), Qt::UTC);
        QTest::newRow("a blank before the time") << "2004-05-06 07:08:09"
                                                 << QDateTime(QDate(2004, 5, 6), QTime(7, 8, 9), Qt::UTC);
        // In Madrid the clocks went from 02:00 to 03:00 that night, so 02:30 does not exist as
        // local time. It still has to come back as 02:30, and the blanks around the text are
        // ignored.
        QTest::newRow("the hour skipped") << " 2005-03-27T02:30:00 " << QDateTime(QDate(2005, 3, 27), QTime(2, 30), Qt::UTC);
        QTest::newRow("the hour lived twice") << "2005-10-30T02:30:00"
                                              << QDateTime(QDate(2005, 10, 30), QTime(2, 30), Qt::UTC);
        // An offset in the text is obeyed: 02:30 at +01:00 is 01:30 in UTC.
        QTest::newRow("an offset of its own") << "2005-03-27T02:30:00+01:00"
                                              << QDateTime(QDate(2005, 3, 27), QTime(1, 30), Qt::UTC);
        QTest::newRow("no such day") << "2005-02-30" << QDateTime();
        QTest::newRow("no date") << "garbage" << QDateTime();
    }
    void isoDateTimesAsWritten()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, read);
        const LocalTimeZone madrid("Europe/Madrid");
        const QDateTime got = isoDateTimeAsWritten(text);
        QCOMPARE(got.isValid(), read.isValid());
        // For a text without a date the equal validity above is the whole test. Otherwise both
        // sides are compared in UTC, so the result may carry an offset of its own.
        if (read.isValid())
            QCOMPARE(got.toUTC(), read);
    }
};

QTEST_GUILESS_MAIN(TestTimeHelpers)
#include "test_time_helpers.moc"
