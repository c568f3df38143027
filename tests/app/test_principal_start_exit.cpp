/*
 * Checks the order of the steps taken at program start and at exit, without a window or a
 * database. StartAndExit reaches the program only through hooks, and here these read the test's
 * fields and write a line to steps_ for each visible action. A test sets the fields, runs handOver
 * or exitSequence and compares the whole list, so a step too many, missing or out of order fails.
 * Since each call builds a new StartAndExit, what must last between calls lives in the fields.
 */
#include "app/StartAndExit.h"

#include <QStringList>
#include <QtTest>

#include <stdexcept>

// The hand-over at load and the exit sequence, with every step recorded.
class TestPrincipalStartExit : public QObject
{
    Q_OBJECT

private:
    // The pretended program: the hooks capture this, so they see a field's value at the moment
    // they run, also when a test changes it after make.
    QStringList steps_;
    int configRows_ = 1;
    int studentRows_ = 0;
    int user_ = -1;
    bool done_ = false;
    bool cancelSettings_ = false;
    bool diskFails_ = false;
    bool onServer_ = false;

    // Hooks that only answer a question or store a value leave no line in steps_; the expected
    // lists hold just the actions.
    StartAndExit make()
    {
        StartAndExitHooks h;
        h.configRows = [this] { return configRows_; };
        h.studentRows = [this] { return studentRows_; };
        h.herram = [this](int index) {
            steps_ << QStringLiteral("Tools %1").arg(index);
            // Cancelling the settings starts the exit from inside the hand-over, through a second
            // StartAndExit while the first is still running. The two share only the fields, done_
            // among them.
            if (index == 10 && cancelSettings_)
                exit(true);
        };
        // Records the code in force at the call, so "refresh user 0" also proves that the code was
        // set before the refresh.
        h.refrescarUsuari = [this] { steps_ << QStringLiteral("refresh user %1").arg(user_); };
        h.alumnoActual = [this] { return user_; };
        h.setAlumnoActual = [this](int code) { user_ = code; };
        h.guardarDisket = [this] {
            steps_ << QStringLiteral("key diskette");
            if (diskFails_)
                throw std::runtime_error("diskette not ready");
        };
        h.backupOfDay = [this] { steps_ << QStringLiteral("backup"); };
        h.onServer = [this] { return onServer_; };
        // Codes 0 and -1 count as having teacher rights, any code from 1 up as a student.
        h.teacherRights = [this] { return user_ < 1; };
        h.tancarBD = [this] { steps_ << QStringLiteral("close database"); };
        h.salidaHecha = [this] { return done_; };
        h.setSalidaHecha = [this](bool done) { done_ = done; };
        h.unload = [this] { steps_ << QStringLiteral("unload"); };
        return StartAndExit(h);
    }

    // Inside the class this name hides the C library's exit, so the tests and the hook call the
    // sequence and do not end the process.
    void exit(bool automatic) { make().exitSequence(automatic); }

private slots:
    // QtTest uses one object for the whole class and calls this before each data row, so without
    // it the steps and done_ of one row would spoil the next.
    void init()
    {
        steps_.clear();
        configRows_ = 1;
        studentRows_ = 0;
        user_ = -1;
        done_ = false;
        cancelSettings_ = false;
        diskFails_ = false;
        onServer_ = false;
    }

    void handOver_data()
    {
        QTest::addColumn<int>("configRows");
        QTest::addColumn<int>("studentRows");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("normal run: login") << 1 << 5 << false << QStringList{"Tools 40"};
        QTest::newRow("first run, no students: teacher") << 0 << 0 << false
                                                         << QStringList{"Tools 10", "refresh user 0"};
        QTest::newRow("first run, students: login") << 0 << 2 << false << QStringList{"Tools 10", "Tools 40"};
        // After "unload" nothing may follow: the outer hand-over resumes when the hook returns and
        // must neither refresh a user nor show the login.
        QTest::newRow("first run, settings cancelled") << 0 << 0 << true
                                                       << QStringList{"Tools 10", "close database", "unload"};
    }
    void handOver()
    {
        QFETCH(int, configRows);
        QFETCH(int, studentRows);
        QFETCH(bool, cancel);
        QFETCH(QStringList, steps);
        configRows_ = configRows;
        studentRows_ = studentRows;
        cancelSettings_ = cancel;
        make().handOver();
        QCOMPARE(steps_, steps);
    }

    // On a server the backup of the day is the school's, made by the teacher's exit alone: a
    // student's exit never waits on a copy of the whole school.
    void exitSequence_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<bool>("onServer");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("teacher") << 0 << false << false << QStringList{"backup", "close database", "unload"};
        QTest::newRow("student") << 3 << false << false
                                 << QStringList{"key diskette", "backup", "close database", "unload"};
        // An automatic exit skips the backup even though code -1 has teacher rights.
        QTest::newRow("leaving from the login") << -1 << true << false << QStringList{"close database", "unload"};
        QTest::newRow("teacher, on a server") << 0 << false << true
                                              << QStringList{"backup", "close database", "unload"};
        QTest::newRow("student, on a server") << 3 << false << true
                                              << QStringList{"key diskette", "close database", "unload"};
    }
    void exitSequence()
    {
        QFETCH(int, user);
        QFETCH(bool, automatic);
        QFETCH(bool, onServer);
        QFETCH(QStringList, steps);
        user_ = user;
        onServer_ = onServer;
        exit(automatic);
        QCOMPARE(steps_, steps);
        QVERIFY(done_);
    }

    void exitRunsOnce()
    {
        // The user is still -1, hence no diskette step. The second and third calls use new
        // objects, so only done_ can tell them that the exit was made.
        exit(false);
        exit(false); // e.g. the close event raised by the unload
        exit(true);
        QCOMPARE(steps_, (QStringList{"backup", "close database", "unload"}));
    }

    void failedDisketteSaveLeavesTheDatabaseOpen()
    {
        user_ = 3;
        diskFails_ = true;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, exit(false));
        // The exception must reach the caller, and the list shows that it stopped the sequence
        // before the backup and the closing of the database.
        QCOMPARE(steps_, QStringList{"key diskette"});
        QVERIFY(!done_);
        // The user may try again.
        diskFails_ = false;
        // The retry gets through only because the failed attempt left done_ false.
        exit(false);
        QCOMPARE(steps_.last(), QStringLiteral("unload"));
    }
};

// No widget is created, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestPrincipalStartExit)
#include "test_principal_start_exit.moc"
