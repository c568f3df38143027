// Who is inside a database: every program with it open counts, this program's own connections
// never do, a program that dies leaves, and a program starting while another has the database
// alone stays out until it is done.
#include "ErrorOf.h"
#include "db/Cliente.h"
#include "db/Transaction.h"
#include "support/FixtureDatabase.h"
#include "support/OtherWorkstationProcess.h"
#include "support/OwnChild.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const InsideArgument = "--stay-inside";
const char* const PreviousReleaseArgument = "--stay-inside-as-the-previous-release";
const char* const EnterArgument = "--try-to-enter";
const char* const RestoreArgument = "--restore";

// Saves a class for every "save" line of its input, printing its key once it is saved, until
// the input ends.
void saveOnRequest(Cliente& cliente)
{
    std::printf("inside\n");
    std::fflush(stdout);
    int key = 1000;
    std::string line;
    while (std::getline(std::cin, line)) {
        ++key;
        int number = 0;
        try {
            cliente.Execute(QStringLiteral("INSERT INTO CLASES (Clase, Nombre) VALUES (?, ?)"),
                            {key, QStringLiteral("Aula %1").arg(key)});
        } catch (const DatabaseError& e) {
            number = e.Number();
        }
        if (number == 0)
            std::printf("saved %d\n", key);
        else
            std::printf("refused %d\n", number);
        std::fflush(stdout);
    }
}

// The child: opens the database as the program does, says so, and stays until its input ends.
int stayInside(const QString& path)
{
    Cliente cliente;
    cliente.ObrirBD(path);
    saveOnRequest(cliente);
    return 0;
}

// The child: a program of the previous release, which marked only the file beside the database.
int stayInsideAsThePreviousRelease(const QString& path)
{
    const QByteArray lockFile = QFile::encodeName(path + QStringLiteral("-presence"));
    const int fd = ::open(lockFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    struct flock lock{};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &lock) != 0)
        return 1;
    Cliente cliente;
    cliente.ObrirBD(path, QStringLiteral("ALUMNOS")); // opened without this release's mark
    saveOnRequest(cliente);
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

// The child: a restore of `backup` over the database; prints the error number, 0 when it ran.
int restore(const QString& path, const QString& backup)
{
    Cliente cliente;
    int number = 0;
    try {
        cliente.ObrirBD(path);
        cliente.RestoreDatabase(backup);
    } catch (const DatabaseError& e) {
        number = e.Number();
        std::fprintf(stderr, "%s\n", e.what());
    }
    std::printf("%d\n", number);
    return 0;
}

// Accounts of a lab with one account per user (as root, children run as them).
constexpr uid_t PupilAccount = 60001;
constexpr uid_t TeacherAccount = 60002;
constexpr uid_t FormerAccount = 60003;

// Runs the child as `account` (0: as this program) with the usual umask of such accounts.
void runAs(QProcess& child, uid_t account)
{
    if (account == 0)
        return;
    child.setChildProcessModifier([account] {
        ::umask(022);
        if (::setgroups(0, nullptr) != 0 || ::setgid(account) != 0 || ::setuid(account) != 0)
            ::_exit(127);
    });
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

    // A child program of `arguments`, run as `account`, once it says it is inside.
    std::unique_ptr<QProcess> startChild(const QStringList& arguments, uid_t account)
    {
        auto child = std::make_unique<QProcess>();
        runAs(*child, account);
        child->start(QCoreApplication::applicationFilePath(), arguments);
        child->waitForStarted();
        return child;
    }

    static QString answerOf(QProcess& child) { return OtherWorkstationProcess::nextLine(child, 30000); }

    // Has the child inside save `count` classes; the keys it reported saved.
    static QStringList save(QProcess& child, int count)
    {
        QStringList keys;
        for (int i = 0; i < count; ++i) {
            child.write("save\n");
            const QString answer = answerOf(child);
            if (answer.startsWith(QStringLiteral("saved ")))
                keys << answer.mid(6);
        }
        return keys;
    }

    int restoreInAChild(const QString& backup, uid_t account)
    {
        QProcess child;
        runAs(child, account);
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(RestoreArgument), path_, backup});
        if (!child.waitForFinished(60000))
            return -1;
        const int number = child.readAllStandardOutput().trimmed().toInt();
        if (number != 0)
            qInfo().noquote() << child.readAllStandardError();
        return number;
    }

    // How many of `keys` the database holds.
    int savedClasses(const QStringList& keys)
    {
        Cliente cliente;
        cliente.ObrirBD(path_);
        int found = 0;
        for (const QString& key : keys)
            found += cliente.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM CLASES WHERE Clase = ?"), {key.toInt()})
                         .Fields(0)
                         .toInt();
        return found;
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
        QCOMPARE(errorOf([&] { cliente.TakeExclusiveUse(); }), DatabaseError::DatabaseInUse);
        if (killed)
            QVERIFY2(OwnChild::signal(*other, SIGKILL), "the other program ended before it was killed");
        else
            other->closeWriteChannel();
        QVERIFY(other->waitForFinished(30000));
        QCOMPARE(errorOf([&] { cliente.TakeExclusiveUse(); }), 0);
        QVERIFY(QFileInfo::exists(path_ + QStringLiteral("-presence")));
    }

    // However the program inside reached the database, whoever's account it runs in, and
    // whatever became of the previous release's file beside it: a restore is refused while it
    // is inside, not one of the saves it reported is lost, and the restore runs once it has left.
    void theJobWaitsForWhoeverIsInside_data()
    {
        QTest::addColumn<QString>("inside");  // this release, or the previous one
        QTest::addColumn<QString>("name");    // how the program inside names the database
        QTest::addColumn<QString>("oldFile"); // what becomes of "<database>-presence"
        QTest::addColumn<bool>("twoAccounts");
        QTest::newRow("the old lock file deleted") << "this" << "database" << "deleted" << false;
        QTest::newRow("opened through a symbolic link") << "this" << "symbolic link" << "kept" << false;
        QTest::newRow("opened through a hard link") << "this" << "hard link" << "kept" << false;
        QTest::newRow("the old lock file replaced by a folder") << "this" << "database" << "folder" << false;
        QTest::newRow("the old lock file a link to nothing") << "this" << "database" << "dangling link" << false;
        QTest::newRow("another account inside, umask 022") << "this" << "database" << "kept" << true;
        QTest::newRow("another account inside, the old lock file closed to the teacher")
            << "this" << "database" << "read-only" << true;
        QTest::newRow("a program of the previous release") << "previous" << "database" << "kept" << false;
    }
    void theJobWaitsForWhoeverIsInside()
    {
        QFETCH(QString, inside);
        QFETCH(QString, name);
        QFETCH(QString, oldFile);
        QFETCH(bool, twoAccounts);
        if (twoAccounts && ::geteuid() != 0)
            QSKIP("programs of other accounts are started only when the tests run as root");
        const QString lockFile = FilePresence::LockFile(path_);
        const uid_t pupil = twoAccounts ? PupilAccount : 0;
        const uid_t teacher = twoAccounts ? TeacherAccount : 0;
        if (twoAccounts) {
            // A shared data folder every account may write.
            QVERIFY(::chmod(QFile::encodeName(dir_->path()).constData(), 0777) == 0);
            const QStringList files = QDir(dir_->path()).entryList(QDir::Files);
            for (const QString& file : files)
                QVERIFY(::chmod(QFile::encodeName(dir_->filePath(file)).constData(), 0666) == 0);
        }
        if (oldFile == "read-only") {
            // Made by the previous release for a user who has left, with that user's umask.
            QFile made(lockFile);
            QVERIFY(made.open(QIODevice::WriteOnly));
            made.close();
            QVERIFY(::chown(QFile::encodeName(lockFile).constData(), FormerAccount, FormerAccount) == 0);
            QVERIFY(::chmod(QFile::encodeName(lockFile).constData(), 0644) == 0);
        }
        const QString backup = dir_->filePath(QStringLiteral("backup.mdb"));
        {
            Cliente cliente;
            cliente.ObrirBD(path_);
            cliente.CompactarBD(backup);
        }
        QVERIFY(::chmod(QFile::encodeName(backup).constData(), 0666) == 0); // the teacher's own
        QString childPath = path_;
        if (name == "symbolic link") {
            QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("link")));
            childPath = dir_->filePath(QStringLiteral("link/Pulsoria.MDB"));
            QVERIFY(QFile::link(path_, childPath));
        } else if (name == "hard link") {
            QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("other")));
            childPath = dir_->filePath(QStringLiteral("other/Pulsoria.MDB"));
            QVERIFY(::link(QFile::encodeName(path_).constData(), QFile::encodeName(childPath).constData()) == 0);
        }
        const QString nowhere = dir_->filePath(QStringLiteral("nowhere"));
        if (oldFile == "dangling link") {
            QVERIFY(QFile::remove(lockFile));
            QVERIFY(QFile::link(nowhere, lockFile));
        }

        std::unique_ptr<QProcess> other = startChild(
            {QLatin1String(inside == "this" ? InsideArgument : PreviousReleaseArgument), childPath}, pupil);
        QCOMPARE(answerOf(*other), QStringLiteral("inside"));
        QStringList keys = save(*other, 3);
        if (oldFile == "deleted" || oldFile == "folder")
            QVERIFY(QFile::remove(lockFile));
        if (oldFile == "folder")
            QVERIFY(QDir().mkdir(lockFile));

        QCOMPARE(restoreInAChild(backup, teacher), int(DatabaseError::DatabaseInUse));
        keys += save(*other, 3);
        QCOMPARE(keys.size(), 6);
        if (inside == "this" && name == "database" && (oldFile == "kept" || oldFile == "deleted")) {
            // A job of the previous release is refused too: the file deleted was made again and
            // marked before the next save.
            const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CLOEXEC);
            QVERIFY(fd >= 0);
            struct flock alone{};
            alone.l_type = F_WRLCK;
            alone.l_whence = SEEK_SET;
            const bool refused = ::fcntl(fd, F_OFD_SETLK, &alone) != 0;
            ::close(fd);
            QVERIFY(refused);
        }
        other->closeWriteChannel();
        QVERIFY(other->waitForFinished(30000));
        QCOMPARE(savedClasses(keys), 6);

        if (oldFile == "folder" || oldFile == "dangling link") {
            // No program of the previous release can mark itself there: no job runs on a guess,
            // and none is made through the link; once it is gone the job runs.
            QCOMPARE(restoreInAChild(backup, teacher), int(DatabaseError::LockFileUnusable));
            QVERIFY(!QFileInfo::exists(nowhere));
            QVERIFY(oldFile == "folder" ? QDir().rmdir(lockFile) : QFile::remove(lockFile));
        }
        QCOMPARE(restoreInAChild(backup, teacher), 0);
        QCOMPARE(savedClasses(keys), 0);
    }

    // The refusal names who is inside: a program of this release still inside the file that
    // had the database's name before a new file replaced it is not one of the previous release.
    void theRefusalNamesWhoIsInside_data()
    {
        QTest::addColumn<QString>("inside");
        QTest::addColumn<QString>("named");
        QTest::newRow("a program of this release, the database replaced since")
            << "this" << "Another program is inside the database.";
        QTest::newRow("a program of the previous release")
            << "previous" << "A program of the previous release is inside the database.";
    }
    void theRefusalNamesWhoIsInside()
    {
        QFETCH(QString, inside);
        QFETCH(QString, named);
        std::unique_ptr<QProcess> other =
            startChild({QLatin1String(inside == "this" ? InsideArgument : PreviousReleaseArgument), path_}, 0);
        QCOMPARE(answerOf(*other), QStringLiteral("inside"));
        if (inside == "this") {
            const QString copy = dir_->filePath(QStringLiteral("copy.MDB"));
            QVERIFY(QFile::copy(path_, copy));
            QVERIFY(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path_).constData()) == 0);
        }
        Cliente cliente;
        cliente.ObrirBD(path_);
        QString refusal;
        try {
            cliente.TakeExclusiveUse();
        } catch (const DatabaseError& e) {
            refusal = QStringLiteral("%1 %2").arg(e.Number()).arg(e.Description());
        }
        QCOMPARE(refusal, QStringLiteral("%1 %2").arg(DatabaseError::DatabaseInUse).arg(named));
        other->closeWriteChannel();
        QVERIFY(other->waitForFinished(30000));
    }

    // A program starting during the job is kept out, and enters once the job has ended.
    void aProgramStartingDuringTheJobWaits()
    {
        Cliente cliente;
        cliente.ObrirBD(path_);
        {
            const ExclusiveUse alone = cliente.TakeExclusiveUse();
            QCOMPARE(enterInAChild(), int(DatabaseError::DatabaseInUse));
            // This program's own connections are not somebody else.
            Cliente worker;
            worker.ObrirBD(path_);
            const ExclusiveUse nested = worker.TakeExclusiveUse();
            worker.TancarBD();
        }
        QCOMPARE(enterInAChild(), 0);
        // Closed, the program no longer counts.
        std::unique_ptr<QProcess> other = startInside();
        cliente.TancarBD();
        QCOMPARE(errorOf([&] { cliente.TakeExclusiveUse(); }), int(DatabaseError::ObjectClosed));
        other->closeWriteChannel();
        QVERIFY(other->waitForFinished(30000));
    }

    // Reopening the database keeps the program's place: nobody slips in between.
    void reopeningKeepsTheMark()
    {
        Cliente cliente;
        cliente.ObrirBD(path_);
        const ExclusiveUse alone = cliente.TakeExclusiveUse();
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
        QCOMPARE(errorOf([&] { cliente.TakeExclusiveUse(); }), int(DatabaseError::LockFileUnusable));
    }

    // Closing a descriptor drops every record lock the program holds on the file: the mark's
    // descriptor of the database is closed only once the engine holds none, so another
    // connection of the program in the middle of a save keeps its locks when the mark goes.
    void theMarkGoingLeavesTheEnginesLocks()
    {
        Cliente cliente;
        cliente.ObrirBD(path_);
        Cliente transfer; // the same file opened as another kind: unmarked
        transfer.ObrirBD(path_, QStringLiteral("ALUMNOS"));
        auto saving = std::make_unique<Transaction>(transfer);
        cliente.TancarBD();
        // Asked through a description of its own, which sees this program's record locks; not
        // closed while they are held.
        const int probe = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(probe >= 0);
        struct flock engineLocks{};
        engineLocks.l_type = F_WRLCK;
        engineLocks.l_whence = SEEK_SET;
        engineLocks.l_start = 0x40000000;
        engineLocks.l_len = 512;
        const bool asked = ::fcntl(probe, F_OFD_GETLK, &engineLocks) == 0;
        saving.reset();
        transfer.TancarBD();
        ::close(probe);
        QVERIFY(asked);
        QCOMPARE(engineLocks.l_type, short(F_WRLCK));
        QCOMPARE(engineLocks.l_pid, ::getpid());
    }

    // Files that are not the program's database (a transfer file) get no mark beside them.
    void otherFilesAreNotMarked()
    {
        Cliente cliente;
        cliente.ObrirBD(path_, QStringLiteral("ALUMNOS"));
        QVERIFY(!QFileInfo::exists(path_ + QStringLiteral("-presence")));
        QCOMPARE(errorOf([&] { cliente.TakeExclusiveUse(); }), int(DatabaseError::ObjectClosed));
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], InsideArgument) == 0) {
        QCoreApplication app(argc, argv);
        return stayInside(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 3 && qstrcmp(argv[1], PreviousReleaseArgument) == 0) {
        QCoreApplication app(argc, argv);
        return stayInsideAsThePreviousRelease(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 4 && qstrcmp(argv[1], RestoreArgument) == 0) {
        QCoreApplication app(argc, argv);
        return restore(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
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
