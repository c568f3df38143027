// Who is inside a database: every program with it open counts, this program's own connections
// never do, a program that dies leaves, and a program starting while another has the database
// alone stays out until it is done.
#include "ErrorOf.h"
#include "db/Cliente.h"
#include "data/FixtureDatabase.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

const char* const InsideArgument = "--stay-inside";
const char* const EnterArgument = "--try-to-enter";

// The child: opens the database as the program does, says so, and stays until its input ends.
int stayInside(const QString& path)
{
    Cliente cliente;
    cliente.ObrirBD(path);
    std::printf("inside\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    return 0;
}

// The child: one attempt to open the database; prints the error number, 0 when it entered.
int tryToEnter(const QString& path)
{
    Cliente cliente;
    int number = 0;
    try {
        cliente.ObrirBD(path);
    } catch (const DatabaseError& e) {
        number = e.Number();
    }
    std::printf("%d\n", number);
    return 0;
}

} // namespace

class TestPresence : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;

    std::unique_ptr<QProcess> startInside()
    {
        auto child = std::make_unique<QProcess>();
        child->start(QCoreApplication::applicationFilePath(), {QLatin1String(InsideArgument), path_});
        child->waitForStarted();
        QByteArray out;
        while (!out.contains("inside") && child->waitForReadyRead(30000))
            out += child->readAllStandardOutput();
        return child;
    }

    int enterInAChild()
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(EnterArgument), path_});
        if (!child.waitForFinished(30000))
            return -1;
        return child.readAllStandardOutput().trimmed().toInt();
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        path_ = FixtureDatabase::createFixtureDatabase(dir_->filePath(QStringLiteral("Pulsoria.MDB")));
    }

    // Others inside refuse the job; it runs once they have left, one of them killed.
    void anotherProgramInsideKeepsTheJobOut_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("the other program leaves") << false;
        QTest::newRow("the other program is killed") << true;
    }
    void anotherProgramInsideKeepsTheJobOut()
    {
        QFETCH(bool, killed);
        Cliente cliente;
        cliente.ObrirBD(path_);
        std::unique_ptr<QProcess> other = startInside();
        QCOMPARE(other->state(), QProcess::Running);
        QCOMPARE(errorOf([&] { cliente.UsoExclusiu(); }), DatabaseError::DatabaseInUse);
        if (killed)
            ::kill(pid_t(other->processId()), SIGKILL);
        else
            other->closeWriteChannel();
        QVERIFY(other->waitForFinished(30000));
        QCOMPARE(errorOf([&] { cliente.UsoExclusiu(); }), 0);
        QVERIFY(QFileInfo::exists(path_ + QStringLiteral("-presence")));
    }

    // A program starting during the job is kept out, and enters once the job has ended.
    void aProgramStartingDuringTheJobWaits()
    {
        Cliente cliente;
        cliente.ObrirBD(path_);
        {
            const ExclusiveUse alone = cliente.UsoExclusiu();
            QCOMPARE(enterInAChild(), int(DatabaseError::DatabaseInUse));
            // This program's own connections are not somebody else.
            Cliente worker;
            worker.ObrirBD(path_);
            const ExclusiveUse nested = worker.UsoExclusiu();
            worker.TancarBD();
        }
        QCOMPARE(enterInAChild(), 0);
        // Closed, the program no longer counts.
        std::unique_ptr<QProcess> other = startInside();
        cliente.TancarBD();
        QCOMPARE(errorOf([&] { cliente.UsoExclusiu(); }), int(DatabaseError::ObjectClosed));
        other->closeWriteChannel();
        QVERIFY(other->waitForFinished(30000));
    }

    // Reopening the database keeps the program's place: nobody slips in between.
    void reopeningKeepsTheMark()
    {
        Cliente cliente;
        cliente.ObrirBD(path_);
        const ExclusiveUse alone = cliente.UsoExclusiu();
        cliente.ObrirBD(path_);
        QCOMPARE(enterInAChild(), int(DatabaseError::DatabaseInUse));
    }

    // A mark that cannot be made: the program opens, but no job runs on a guess.
    void aLockFileThatCannotBeMadeStopsTheJob()
    {
        QVERIFY(QDir().mkdir(path_ + QStringLiteral("-presence")));
        Cliente cliente;
        cliente.ObrirBD(path_);
        QVERIFY(cliente.IsOpen());
        QCOMPARE(errorOf([&] { cliente.UsoExclusiu(); }), int(DatabaseError::LockFileUnusable));
    }

    // Files that are not the program's database (a transfer file) get no mark beside them.
    void otherFilesAreNotMarked()
    {
        Cliente cliente;
        cliente.ObrirBD(path_, QStringLiteral("ALUMNOS"));
        QVERIFY(!QFileInfo::exists(path_ + QStringLiteral("-presence")));
        QCOMPARE(errorOf([&] { cliente.UsoExclusiu(); }), int(DatabaseError::ObjectClosed));
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], InsideArgument) == 0) {
        QCoreApplication app(argc, argv);
        return stayInside(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 3 && qstrcmp(argv[1], EnterArgument) == 0) {
        QCoreApplication app(argc, argv);
        return tryToEnter(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestPresence test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_presence.moc"
