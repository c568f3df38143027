// The tests' one way to signal a process (support/OwnChild.h): only a child of the test's own that
// still runs gets the signal; a child that already ended (seen ended or not yet), or a process
// the test did not start itself, gets none, and neither does the process group the test shares
// with CTest and the tests beside it. Each case runs in a process group of its own (this
// executable started again), so a signal to the group reaches nothing beyond it and is counted.
#include "support/OwnChild.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <unistd.h>

namespace {

constexpr char ProbeArgument[] = "own-child-probe";

volatile std::sig_atomic_t groupSignals = 0;

// Whether `pid` has ended and waits to be waited for.
bool ended(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2).startsWith('Z');
}

// One case, in a process group of its own: prints whether the signal (SIGUSR1) was sent, how many
// reached this process through its group, and whether its target ended by it.
int probe(const QString& target)
{
    std::signal(SIGUSR1, [](int) { groupSignals = groupSignals + 1; });
    QProcess child;
    bool sent = false;
    if (target == QLatin1String("ended, its end seen")) {
        child.start(QStringLiteral("true"), {});
        child.waitForFinished(30000);
        sent = OwnChild::signal(child, SIGUSR1);
    } else if (target == QLatin1String("ended, its end not yet seen")) {
        // No event loop runs meanwhile: the QProcess still takes it for running.
        child.start(QStringLiteral("true"), {});
        child.waitForStarted(30000);
        const pid_t pid = pid_t(child.processId());
        QElapsedTimer waited;
        waited.start();
        while (!ended(pid) && waited.elapsed() < 30000)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (child.state() != QProcess::Running)
            return 2;
        sent = OwnChild::signal(child, SIGUSR1);
    } else if (target == QLatin1String("running")) {
        child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        child.waitForStarted(30000);
        sent = OwnChild::signal(child, SIGUSR1);
    } else if (target == QLatin1String("a child of its child")) {
        // The shell's own child, which the shell ends once its input ends.
        child.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep 30 & echo $!; read x; kill $!")});
        child.waitForReadyRead(30000);
        const pid_t grandchild = pid_t(child.readLine().trimmed().toInt());
        sent = OwnChild::signalChildOf(::getpid(), grandchild, SIGUSR1);
        child.closeWriteChannel();
    } else if (target == QLatin1String("no number")) {
        sent = OwnChild::signalChildOf(::getpid(), 0, SIGUSR1);
    }
    child.closeWriteChannel();
    child.waitForFinished(30000);
    const bool endedBySignal = child.exitStatus() == QProcess::CrashExit && child.exitCode() == SIGUSR1;
    std::printf("sent %d group %d ended by it %d\n", int(sent), int(groupSignals), int(endedBySignal));
    return 0;
}

} // namespace

class TestOwnChild : public QObject
{
    Q_OBJECT

private slots:
    void onlyARunningChildOfItsOwnIsSignalled_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("sent");
        QTest::newRow("a child that ended, its end seen") << "ended, its end seen" << false;
        QTest::newRow("a child that ended, its end not yet seen") << "ended, its end not yet seen" << false;
        QTest::newRow("a child that runs") << "running" << true;
        QTest::newRow("a process its child started") << "a child of its child" << false;
        QTest::newRow("no process number") << "no number" << false;
    }
    void onlyARunningChildOfItsOwnIsSignalled()
    {
        QFETCH(QString, target);
        QFETCH(bool, sent);
        QProcess group;
        group.setChildProcessModifier([] { ::setpgid(0, 0); });
        group.start(QCoreApplication::applicationFilePath(), {QLatin1String(ProbeArgument), target});
        QVERIFY(group.waitForFinished(60000));
        const QByteArray said = group.readAllStandardOutput().trimmed();
        QCOMPARE(group.exitStatus(), QProcess::NormalExit);
        QCOMPARE(group.exitCode(), 0);
        // The group (this case's own) got nothing; the child got the signal only when it was sent.
        QCOMPARE(said, QStringLiteral("sent %1 group 0 ended by it %1").arg(int(sent)).toLatin1());
    }
};

int main(int argc, char* argv[])
{
    if (argc == 3 && qstrcmp(argv[1], ProbeArgument) == 0) {
        QCoreApplication app(argc, argv);
        return probe(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestOwnChild test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_own_child.moc"
