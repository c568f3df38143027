// Which student each program's user is: another workstation inside as a student is seen by this
// program until his mark goes (the program left, killed, or its user changed), this program's
// own student never counts, and on a server his mark comes back with the program's.
#include "support/BusyMachine.h"
#include "support/FixtureDatabase.h"
#include "support/OtherWorkstationProcess.h"
#include "support/OwnChild.h"
#include "support/ServerSession.h"
#include "db/Cliente.h"
#include "db/Presence.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerPresence.h"
#include "db/Statements.h"
#include "MarkComeback.h"
#include "SilentLink.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const ReadOnlyArgument = "--read-only-description";

// What a program says of a student: the words the other workstation answers with too.
QString said(std::optional<bool> inside)
{
    return !inside ? QStringLiteral("unknown") : *inside ? QStringLiteral("inside") : QStringLiteral("outside");
}

// The child's part: for each line of its input, "mark <code>" marks its user as that student
// ("marked"), "ask <code>" says whether another program is inside as him, until the input ends.
void answerRequests(const std::function<void(int)>& mark, const std::function<std::optional<bool>(int)>& ask)
{
    QTextStream in(stdin);
    QTextStream out(stdout);
    QString line;
    while (in.readLineInto(&line)) {
        const QStringList words = line.split(QLatin1Char(' '));
        const int code = words.value(1).toInt();
        if (words.value(0) == QLatin1String("mark")) {
            mark(code);
            out << "marked" << Qt::endl;
        } else {
            out << said(ask(code)) << Qt::endl;
        }
    }
}

// The child: another workstation's program (PULSORIA_STUDENT_PROGRAM, on PULSORIA_STUDENT_SERVER).
int workstation()
{
    Cliente cliente;
    QTextStream out(stdout);
    if (!OtherWorkstationProcess::enter(cliente, out, "PULSORIA_STUDENT_SERVER", "PULSORIA_STUDENT_PROGRAM"))
        return 1;
    answerRequests([&](int code) { cliente.MarkStudent(code); },
                   [&](int code) { return cliente.StudentInsideElsewhere(code); });
    return 0;
}

// The child: a program of an account that may only read the database file, so that its mark's
// description of it is read-only.
int readOnlyDescription(const QString& path)
{
    QTextStream out(stdout);
    std::shared_ptr<Presence> mark;
    try {
        mark = FilePresence::Enter(path);
    } catch (const DatabaseError& e) {
        out << "error " << e.Number() << Qt::endl;
        return 1;
    }
    out << "inside" << Qt::endl;
    answerRequests([&](int code) { mark->markStudent(code); },
                   [&](int code) { return mark->studentInsideElsewhere(code); });
    return 0;
}

// An account of the lab other than the one that made the database (the tests run as root).
constexpr uid_t PupilAccount = 60001;

} // namespace

class TestStudentMarks : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;

    // Another workstation's program inside the database, once it says so.
    std::unique_ptr<QProcess> startWorkstation(const QStringList& arguments = {},
                                               const std::function<void()>& inChild = {})
    {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSORIA_STUDENT_PROGRAM"), path_);
        environment.insert(QStringLiteral("PULSORIA_STUDENT_SERVER"), Cliente::Servidor());
        child->setProcessEnvironment(environment);
        if (inChild)
            child->setChildProcessModifier(inChild);
        child->start(QCoreApplication::applicationFilePath(), arguments);
        return child;
    }

    static QString tell(QProcess& child, const QString& line)
    {
        child.write((line + QLatin1Char('\n')).toLocal8Bit());
        return OtherWorkstationProcess::nextLine(child);
    }

    static QString ask(Cliente& cliente, int code) { return said(cliente.StudentInsideElsewhere(code)); }

    static void leave(QProcess& child)
    {
        child.closeWriteChannel();
        QVERIFY(child.waitForFinished(30000));
    }

    // The session holding `key` shared in this test's database on the server, as `admin` reads
    // pg_locks: its pid, 0 when none.
    static int holderOf(const ServerSession& admin, const ServerPresence::Key& key)
    {
        const QString sql = QStringLiteral(
            "SELECT l.pid FROM pg_locks l WHERE l.locktype = 'advisory' AND l.granted AND l.mode = 'ShareLock' "
            "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
            "AND l.classid = CAST(CAST(? AS bigint) AS oid) AND l.objid = CAST(CAST(? AS bigint) AS oid) "
            "AND l.objsubid = 2");
        Statements::Query q = Statements::run(admin.db(), sql, {qint64(quint32(key.space)), key.id});
        const int pid = Statements::nextRow(q, admin.db(), sql) ? q.value(0).toInt() : 0;
        q.finish();
        return pid;
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        path_ = FixtureDatabase::createFixtureDatabase(dir_->filePath(QStringLiteral("Pulsoria.MDB")));
    }

    // Another workstation inside as student 7 is seen by this program as long as his mark
    // stands, and no longer once it has gone, however it goes; nobody else is taken for him.
    void anotherWorkstationsStudentIsSeenWhileHisMarkStands_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("the other program leaves") << "leaves";
        QTest::newRow("the other program is killed") << "killed";
        QTest::newRow("its user is nobody any more") << "mark 0";
        QTest::newRow("its user is another student") << "mark 8";
    }
    void anotherWorkstationsStudentIsSeenWhileHisMarkStands()
    {
        QFETCH(QString, then);
        Cliente cliente;
        cliente.ObrirBD(path_);
        std::unique_ptr<QProcess> other = startWorkstation();
        QCOMPARE(OtherWorkstationProcess::nextLine(*other), QStringLiteral("inside"));
        QCOMPARE(ask(cliente, 7), QStringLiteral("outside"));
        QCOMPARE(tell(*other, QStringLiteral("mark 7")), QStringLiteral("marked"));
        QCOMPARE(ask(cliente, 7), QStringLiteral("inside"));
        QCOMPARE(ask(cliente, 8), QStringLiteral("outside"));
        QCOMPARE(ask(cliente, 6), QStringLiteral("outside"));

        if (then == QLatin1String("leaves")) {
            leave(*other);
        } else if (then == QLatin1String("killed")) {
            QVERIFY2(OwnChild::signal(*other, SIGKILL), "the other program ended before it was killed");
            QVERIFY(other->waitForFinished(30000));
        } else {
            QCOMPARE(tell(*other, then), QStringLiteral("marked"));
        }
        // A killed program's session ends on the server a moment after it.
        QTRY_COMPARE_WITH_TIMEOUT(ask(cliente, 7), QStringLiteral("outside"), 10000);
        QCOMPARE(ask(cliente, 8), then == QLatin1String("mark 8") ? QStringLiteral("inside") : QStringLiteral("outside"));
        if (other->state() != QProcess::NotRunning)
            leave(*other);
    }

    // This program's own student never counts, whichever of its connections asks, while another
    // workstation sees him; the next student takes his place, and the database opened anew
    // carries the student on. Once the program has closed the database nobody sees him, even
    // while another connection of the program (a transfer file) keeps the file open.
    void thisProgramsStudentIsSeenOnlyByOthers()
    {
        auto cliente = std::make_unique<Cliente>();
        cliente->ObrirBD(path_);
        cliente->MarkStudent(7);
        Cliente worker;
        worker.ObrirBD(path_);
        QCOMPARE(ask(*cliente, 7), QStringLiteral("outside"));
        QCOMPARE(ask(worker, 7), QStringLiteral("outside"));
        std::unique_ptr<QProcess> other = startWorkstation();
        QCOMPARE(OtherWorkstationProcess::nextLine(*other), QStringLiteral("inside"));
        QCOMPARE(tell(*other, QStringLiteral("ask 7")), QStringLiteral("inside"));
        // Both as the same student: each sees the other.
        QCOMPARE(tell(*other, QStringLiteral("mark 7")), QStringLiteral("marked"));
        QCOMPARE(ask(*cliente, 7), QStringLiteral("inside"));
        QCOMPARE(tell(*other, QStringLiteral("mark 0")), QStringLiteral("marked"));

        cliente->MarkStudent(8);
        QCOMPARE(tell(*other, QStringLiteral("ask 7")), QStringLiteral("outside"));
        QCOMPARE(tell(*other, QStringLiteral("ask 8")), QStringLiteral("inside"));

        // Every connection closed, so the mark is made anew when the database opens again.
        worker.TancarBD();
        cliente->TancarBD();
        QTRY_COMPARE_WITH_TIMEOUT(tell(*other, QStringLiteral("ask 8")), QStringLiteral("outside"), 10000);
        cliente->ObrirBD(path_);
        QCOMPARE(tell(*other, QStringLiteral("ask 8")), QStringLiteral("inside"));

        Cliente transfer;
        transfer.ObrirBD(path_, QStringLiteral("ALUMNOS"));
        cliente.reset();
        QTRY_COMPARE_WITH_TIMEOUT(tell(*other, QStringLiteral("ask 8")), QStringLiteral("outside"), 10000);
        leave(*other);
    }

    // A program whose description of the database file is read-only (an account that may only
    // read it) marks its student and asks about others as well.
    void aReadOnlyDescriptionMarksAndAsks()
    {
        if (!FixtureDatabase::testServer().isEmpty())
            QSKIP("a description of the database file");
        if (::geteuid() != 0)
            QSKIP("programs of other accounts are started only when the tests run as root");
        QVERIFY(::chmod(QFile::encodeName(dir_->path()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(path_).constData(), 0644) == 0);
        Cliente cliente;
        cliente.ObrirBD(path_);
        cliente.MarkStudent(7);
        std::unique_ptr<QProcess> other = startWorkstation({QLatin1String(ReadOnlyArgument), path_}, [] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(PupilAccount) != 0 || ::setuid(PupilAccount) != 0)
                ::_exit(127);
        });
        QCOMPARE(OtherWorkstationProcess::nextLine(*other), QStringLiteral("inside"));
        QCOMPARE(tell(*other, QStringLiteral("ask 7")), QStringLiteral("inside"));
        QCOMPARE(tell(*other, QStringLiteral("ask 9")), QStringLiteral("outside"));
        QCOMPARE(tell(*other, QStringLiteral("mark 9")), QStringLiteral("marked"));
        QCOMPARE(ask(cliente, 9), QStringLiteral("inside"));
        QCOMPARE(tell(*other, QStringLiteral("ask 9")), QStringLiteral("outside"));
        leave(*other);
        QCOMPARE(ask(cliente, 9), QStringLiteral("outside"));
    }

    // The mark's session ended (the server restarted it, an administrator terminated it): the
    // student's mark comes back with the program's, on the same new session.
    void aStudentsMarkComesBackWithTheProgramsMark()
    {
        if (FixtureDatabase::testServer().isEmpty())
            QSKIP("a session on the server");
        const QString schema = ServerConnection::SchemaFor(path_);
        Cliente cliente;
        cliente.ObrirBD(path_);
        cliente.MarkStudent(7);
        const ServerPresence::Key student = ServerPresence::StudentKeyOf(schema, 7);
        const ServerPresence::Key mark = ServerPresence::KeyOf(schema);
        const ServerSession admin(schema);
        const int before = holderOf(admin, student);
        QVERIFY(before != 0);
        QCOMPARE(holderOf(admin, mark), before);
        Statements::Query ended = Statements::run(admin.db(), QStringLiteral("SELECT pg_terminate_backend(?)"), {before});
        QVERIFY(Statements::nextRow(ended, admin.db(), QStringLiteral("pg_terminate_backend")) && ended.value(0).toBool());
        ended.finish();
        QElapsedTimer back;
        back.start();
        QTRY_VERIFY_WITH_TIMEOUT(holderOf(admin, student) != 0 && holderOf(admin, student) != before,
                                 MarkComeback::GivenUpAfterMs);
        qInfo("the student's mark came back after %lld ms", back.elapsed());
        QCOMPARE(holderOf(admin, mark), holderOf(admin, student));
        QCOMPARE(ask(cliente, 7), QStringLiteral("outside"));
    }

    // Asked while the link to the server is silent, the program cannot tell, and says so within
    // the bound of the mark's questions; once the link passes again it can tell again.
    void askingOverASilentLinkIsBounded()
    {
        if (FixtureDatabase::testServer().isEmpty())
            QSKIP("a link to the server");
        SilentLink link(qEnvironmentVariable("PGPORT", QStringLiteral("5432")).toInt());
        QVERIFY(link.port() != 0);
        const QString owner = Cliente::Servidor();
        const auto restore = qScopeGuard([&] { Cliente::setServidor(owner); });
        static const QRegularExpression authority(QStringLiteral("^postgres(?:ql)?://[^/?]*(.*)$"));
        Cliente::setServidor(QStringLiteral("postgresql://127.0.0.1:%1").arg(link.port())
                             + authority.match(owner).captured(1));
        Cliente cliente;
        cliente.ObrirBD(path_);
        QCOMPARE(ask(cliente, 7), QStringLiteral("outside"));
        link.silence(true);
        QElapsedTimer asking;
        asking.start();
        QCOMPARE(ask(cliente, 7), QStringLiteral("unknown"));
        const qint64 askedMs = asking.elapsed();
        qInfo("asked over a silent link, told after %lld ms", askedMs);
        QVERIFY2(askedMs <= ServerConnection::AnswerBoundMs + BusyMachine::MarginMs, qPrintable(QString::number(askedMs)));
        link.silence(false);
        QTRY_COMPARE_WITH_TIMEOUT(ask(cliente, 7), QStringLiteral("outside"), 30000);
    }
};

int main(int argc, char** argv)
{
    if (argc == 1 && qEnvironmentVariableIsSet("PULSORIA_STUDENT_PROGRAM")) {
        QCoreApplication app(argc, argv);
        return workstation();
    }
    if (argc == 3 && qstrcmp(argv[1], ReadOnlyArgument) == 0) {
        QCoreApplication app(argc, argv);
        return readOnlyDescription(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestStudentMarks test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_student_marks.moc"
