// The data server restarts, hangs or goes away while the program works. Runs in the server pass
// (pg_virtualenv), stopping, starting and freezing (SIGSTOP) the throw-away server itself, with
// no other test running:
// - a save that meets the stopped server says the connection was lost (never to restore a
//   backup); once the server is back, Reintentar stores the kept result, the program inside
//   again (a program that finds another's job holding the data alone when it comes back writes
//   nothing: tests/db/test_server_presence.cpp);
// - an idle program (another process, reading nothing, writing nothing) is inside again soon
//   after a restart, or after one of the server's processes was killed (its recovery long, the
//   idle program's workstation stopped across it, too): a restore from another workstation is
//   refused right after the restart and throughout, whether a student is inside elsewhere cannot
//   be told until the programs have had their time to come back, and the idle program's result
//   lands once, in the school's data;
// - a server whose processes hang during a save: the lost-connection box comes within seconds,
//   and Reintentar once the server goes on stores the result once; a COMMIT that got no answer
//   is asked about, never done again blindly;
// - a server gone for good: Salir leaves the exercise screen, the main window's lists are
//   refreshed once it answers again, and the program closes;
// - the program closed with the server hung or stopped for good: it ends within seconds, saying
//   once what its exit could not do, and nothing of it stays inside the data;
// - a row read back after a write meets the server stopped: the box within the bound, Retry
//   stores once; a job's statement on a stopped server is given up on and, once the server goes
//   on, stopped there rather than finished behind the user's back;
// - a process of the server killed: no job runs until the programs inside are back;
// - a teacher leaves a moment after the server came back from a long freeze, stop or recovery, or
//   leaves a healthy server: the program's process ends with its window, within the exit's bound.
#include "app/CourseLists.h"
#include "app/MenuActions.h"
#include "app/Principal.h"
#include "core/Backup.h"
#include "core/ProgramState.h"
#include "support/BusyMachine.h"
#include "support/Classroom.h"
#include "support/FixtureDatabase.h"
#include "support/OtherWorkstationProcess.h"
#include "support/OwnChild.h"
#include "support/PaintingWindow.h"
#include "support/PassCluster.h"
#include "support/ProgramFixture.h"
#include "support/ServerSession.h"
#include "db/Cliente.h"
#include "db/DatabaseError.h"
#include "db/ErrorOf.h"
#include "db/Recordset.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerPresence.h"
#include "db/Statements.h"
#include "db/Transaction.h"
#include "exercise/Alfanumerico.h"
#include "exercise/ResultSaveRetry.h"
#include "exercise/ResultSaving.h"
#include "FakeClock.h"
#include "localisation/OwnMessages.h"
#include "localisation/RecordingPresenter.h"
#include "maintenance/AdministrativeTestPurge.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>
#include <QTreeWidget>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace {

ExerciseResult attempt(int exercise)
{
    return Classroom::typedAttempt(1, exercise);
}

// Every process of the cluster stopped by a StoppedServer and not yet let go on: cleanup() lets
// them go on whatever a test did.
QList<pid_t>& stoppedProcesses()
{
    static QList<pid_t> all;
    return all;
}

void letStoppedGoOn(const PassCluster& cluster)
{
    for (const pid_t pid : std::as_const(stoppedProcesses()))
        cluster.signal(pid, SIGCONT);
    stoppedProcesses().clear();
}

// The server as a hung machine leaves it while this lives (or until goOn()): the postmaster and
// every process it started stopped (SIGSTOP), their sockets open, nothing answering.
class StoppedServer
{
public:
    explicit StoppedServer(const PassCluster& cluster)
        : cluster_(cluster)
    {
        // The postmaster first, so that it starts nothing more.
        const pid_t postmaster = cluster.postmaster();
        if (!cluster.signal(postmaster, SIGSTOP))
            return;
        stoppedProcesses() << postmaster;
        for (const auto& [pid, title] : cluster.children()) {
            if (cluster.signal(pid, SIGSTOP))
                stoppedProcesses() << pid;
        }
        stopped_ = true;
    }
    ~StoppedServer() { goOn(); }
    StoppedServer(const StoppedServer&) = delete;
    StoppedServer& operator=(const StoppedServer&) = delete;

    bool stopped() const { return stopped_; }
    void goOn() { letStoppedGoOn(cluster_); }

private:
    const PassCluster& cluster_;
    bool stopped_ = false;
};

// Whether another program would find somebody inside `schema`: its try of the exclusive lock,
// on a session of its own, is refused.
bool somebodyInside(const QString& schema)
{
    const ServerPresence::Key key = ServerPresence::KeyOf(schema);
    const ServerSession other(QStringLiteral("public"));
    Statements::Query q = Statements::run(other.db(), QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"),
                                          {key.space, key.id});
    const bool refused = Statements::nextRow(q, other.db(), QStringLiteral("pg_try_advisory_lock")) && !q.value(0).toBool();
    q.finish();
    return refused;
}

int stored(Cliente& cliente, int exercise = 0)
{
    return cliente
        .ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM EJER_ALUM WHERE Curso=? AND Alumno=? AND (?=0 OR Ejercicio=?)"),
                        {3, 1, exercise, exercise})
        .Fields(0)
        .toInt();
}

// Seconds since the server (re)started, a restart after a crash included, as the server tells.
double serverAge(const QString& path)
{
    return FixtureDatabase::queryRow(path, QStringLiteral("SELECT EXTRACT(EPOCH FROM now() - %1)")
                                               .arg(QLatin1String(ServerPresence::LastStartSql)))
        .value(0)
        .toDouble();
}

// One process of the server killed as the system's out-of-memory killer does (SIGKILL): the
// server ends every session and restarts them all, without a new start of its own. With
// `holdRecoveryMs`, its recovery lasts that long, as on a slow disk: the checkpoint that ends it
// held (its checkpointer stopped before it begins; the recovery's start, and the statistics'
// reset, are the recovery's first steps). Returns once it accepts connections again.
bool killAServerProcess(const PassCluster& cluster, int holdRecoveryMs = 0)
{
    const auto checkpointer = [&] {
        for (const auto& [pid, title] : cluster.children())
            if (title.contains("checkpointer"))
                return pid;
        return pid_t(0);
    };
    const pid_t checkpointerBefore = checkpointer();
    constexpr int acceptsConnections = 0; // libpq's PQPING_OK
    // Killed while its session is open: a process already ending on its own would crash nothing.
    const ServerSession session(QStringLiteral("public"));
    pid_t victim = 0;
    {
        Statements::Query q = Statements::run(session.db(), QStringLiteral("SELECT pg_backend_pid()"));
        victim = Statements::nextRow(q, session.db(), QStringLiteral("pg_backend_pid")) ? pid_t(q.value(0).toInt()) : 0;
        q.finish();
    }
    // The number the server gives is signalled only as a process of the pass's own cluster here.
    if (!cluster.signal(victim, SIGKILL))
        return false;
    if (holdRecoveryMs > 0) {
        // The recovery's checkpointer, started with it, stopped as soon as it is there.
        QElapsedTimer looking;
        looking.start();
        pid_t held = 0;
        while (!held && looking.elapsed() < 10000) {
            if (const pid_t pid = checkpointer(); pid && pid != checkpointerBefore && cluster.signal(pid, SIGSTOP))
                held = pid;
        }
        if (!held)
            return false;
        stoppedProcesses() << held;
        if (ServerConnection(Cliente::Servidor()).Ping(2) == acceptsConnections)
            return false; // the recovery ended before its checkpointer could be held
        QTest::qWait(holdRecoveryMs);
        letStoppedGoOn(cluster);
    }
    // The server notices at once, then ends everything and recovers.
    QTest::qWait(200);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000) {
        if (ServerConnection(Cliente::Servidor()).Ping(2) == acceptsConnections)
            return true;
        QTest::qWait(100);
    }
    return false;
}

// The idle program of anIdleProgramIsInsideAgainBeforeAJobRuns: this executable started again
// with PULSORIA_IDLE_PROGRAM (the database file's path) and PULSORIA_IDLE_SERVER. It opens the
// data as student 1, says "inside", and then does nothing but what its standard input asks, a
// line each:
// "save N" stores attempt N and answers "saved" or "error <number>". It ends with its input.
int idleProgram()
{
    Cliente cliente;
    QTextStream out(stdout);
    cliente.MarkStudent(1);
    if (!OtherWorkstationProcess::enter(cliente, out, "PULSORIA_IDLE_SERVER", "PULSORIA_IDLE_PROGRAM"))
        return 1;
    QTextStream in(stdin);
    QString line;
    while (in.readLineInto(&line)) {
        if (!line.startsWith(QLatin1String("save ")))
            continue;
        try {
            saveExerciseResult(cliente, attempt(line.mid(5).toInt()), 1);
            out << "saved" << Qt::endl;
        } catch (const DatabaseError& e) {
            out << "error " << e.Number() << Qt::endl;
        }
    }
    return 0;
}

// The program that has an exercise screen open, for salirLeavesWithTheServerGone.
class OpenProgram : public ProgramFixture
{
public:
    using ProgramFixture::closeProgram;
    using ProgramFixture::execute;
    using ProgramFixture::openProgram;
    using ProgramFixture::messages_;
    using ProgramFixture::dir_;
    using ProgramFixture::path_;
};

// The main window's screens, none opened (the received-messages screen would open itself).
class NoScreens : public ScreenOpener
{
public:
    bool exists(const QString&) const override { return false; }
    void open(const ScreenRequest&) override {}
};

// The leaving program's bounds on its mark's silent session (ServerPresence::setSilenceBoundsMs):
// asked after a second without a word, given up two seconds later, so that it meets a long
// freeze within seconds rather than the program's twenty.
constexpr int LeavingSilenceAskedAfterMs = 1000;
constexpr int LeavingSilenceBoundMs = 2000;

// The program a teacher leaves, for theProcessEndsWithItsWindow: this executable started again
// with PULSORIA_LEAVING_PROGRAM (the database file's path), PULSORIA_LEAVING_SERVER and
// PULSORIA_LEAVING_BACKUPS (the backup folder), its mark's silence bounds shortened. It opens the
// data as the teacher, shows the main window and says "shown". A line on its standard input closes the window as its close box does;
// it says "box <text>" for each box the exit shows and "gone" as the window goes, and then ends
// as the program does: the event loop returns, and the window, the connection, the application
// and the statics go.
int leavingProgram(QApplication& app)
{
    QTextStream out(stdout);
    ServerPresence::setSilenceBoundsMs(LeavingSilenceAskedAfterMs, LeavingSilenceBoundMs);
    RecordingPresenter boxes;
    boxes.whileShown = [&out](const RecordingPresenter::Shown& box) {
        out << "box " << QString(box.text).replace(QLatin1Char('\n'), QLatin1Char(' ')) << Qt::endl;
    };
    auto cliente = std::make_unique<Cliente>();
    if (!OtherWorkstationProcess::enter(*cliente, out, "PULSORIA_LEAVING_SERVER", "PULSORIA_LEAVING_PROGRAM"))
        return 1;
    CIdioma idioma;
    idioma.setIdioma(0);
    idioma.setTECLADO(0);
    LockKeysDouble locks;
    LockKeys::setInstance(&locks);
    oIdioma = &idioma;
    oCliente = cliente.get();
    nAlumnoActual = 0;
    lWin2000 = true;
    nWinXP = 0;
    cRutaBD = qEnvironmentVariable("PULSORIA_LEAVING_PROGRAM");
    cCarpetaCopia = qEnvironmentVariable("PULSORIA_LEAVING_BACKUPS");
    NoScreens screens;
    auto window = std::make_unique<Principal>();
    window->setScreenOpener(&screens);
    // As the program's own: hidden, and the event loop ends when it next runs.
    window->setUnloadHandler([&] {
        window->hide();
        out << "gone" << Qt::endl;
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    window->Refrescar_usuari();
    window->show();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[64];
        if (::read(STDIN_FILENO, line, sizeof line) <= 0)
            return;
        input.setEnabled(false);
        window->close();
    });
    out << "shown" << Qt::endl;
    const int code = app.exec();
    window.reset();
    LockKeys::setInstance(nullptr);
    oCliente = nullptr;
    cliente.reset();
    oIdioma = nullptr;
    return code;
}

} // namespace

class TestServerRestart : public QObject
{
    Q_OBJECT

    // The program's time for coming back after a restart, as short as the marks' pauses while the
    // server starts allow (ServerPresence::setComebackSeconds).
    static constexpr int ComebackSeconds = ServerPresence::StartingRetryMostMs * 2 / 1000 + 4;

    QTemporaryDir dir_;
    PassCluster cluster_;

    // The next line the idle program writes.
    static QString answerOf(QProcess& program) { return OtherWorkstationProcess::nextLine(program); }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("PULSORIA_TEST_SERVER"))
            QSKIP("no test server (scripts/test runs this inside one)");
        // It stops, kills and freezes its server: never one pg_virtualenv did not make for it
        // (the machine's own cluster on 5432 among them), nor does it use one before it knows.
        cluster_ = PassCluster::find();
        QVERIFY2(cluster_.found(), qPrintable(cluster_.why()));
        // The time programs have to come back after a restart, shortened for this test's own
        // questions and waits (its fixtures' loads wait it out after every restart).
        ServerPresence::setComebackSeconds(ComebackSeconds);
    }

    void cleanupTestCase() { ServerPresence::setComebackSeconds(0); }

    void cleanup()
    {
        // Whatever a test did, the server goes on and runs.
        letStoppedGoOn(cluster_);
        if (cluster_.postmaster() == 0)
            cluster_.does(QStringLiteral("start"));
    }

    // The server stops while a student types; her save meets it stopped: the box says the
    // connection was lost (never to restore a backup), and Reintentar once the server is back
    // stores the kept result, the program inside again.
    void resultSavedOnceTheServerIsBack()
    {
        const QString path = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("reinicio.MDB")));
        const QString schema = ServerConnection::SchemaFor(path);
        Cliente cliente;
        cliente.ObrirBD(path);
        saveExerciseResult(cliente, attempt(1), 1);
        QCOMPARE(stored(cliente), 1);

        QVERIFY(cluster_.does(QStringLiteral("stop")));
        RecordingPresenter presenter;
        presenter.answers = {vbRetry};
        presenter.fallbackAnswer = vbCancel;
        bool started = false;
        presenter.whileShown = [&](const RecordingPresenter::Shown&) {
            if (presenter.shown.size() == 1)
                started = cluster_.does(QStringLiteral("start"));
        };
        const bool saved = saveExerciseResultWithRetry(cliente, attempt(2), 1, QStringLiteral("Velocidad"));
        QVERIFY(started);
        QVERIFY(saved);

        // One box, for the lost connection, with no advice to restore a backup.
        QCOMPARE(presenter.shown.size(), 1);
        const QString text = presenter.shown.first().text;
        QVERIFY2(text.contains(MsgText(Msg::ResultNotSaved)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("(error %1)").arg(DatabaseError::ConnectionLost)), qPrintable(text));
        for (int idioma = 0; idioma < 3; ++idioma)
            QVERIFY2(!text.contains(MsgTextIn(idioma, Msg::DatabaseOther, QString::number(DatabaseError::ConnectionLost))
                                        .section(QChar(13), 1)),
                     qPrintable(text));
        QVERIFY(!text.contains(QLatin1String("copia de seguridad")) && !text.contains(QLatin1String("backup")));

        // The row is on the server, for every connection, and the program is inside again.
        QCOMPARE(stored(cliente), 2);
        QCOMPARE(FixtureDatabase::queryRow(path, QStringLiteral("SELECT COUNT(*) FROM EJER_ALUM WHERE Curso=3 AND Ejercicio=2"))
                     .value(0)
                     .toInt(),
                 1);
        QVERIFY(somebodyInside(schema));
        cliente.TancarBD();
        QVERIFY(!somebodyInside(schema));
    }

    // A student's program sits idle (she types: nothing read, nothing written) when the server
    // restarts, or restarts its sessions after one of its processes was killed, its recovery
    // maybe long (a slow disk) while her workstation does not run (stopped across it). A restore
    // from the teacher's workstation is refused right after the restart as the server starting,
    // while the programs that were inside come back, and after that because she is inside
    // again; meanwhile the teacher's program cannot tell whether a student is inside elsewhere
    // (so her exit there would keep her rows, and deleting her would ask), and after it can,
    // rightly. Her result lands once, in the school's data. Once she has left, the job runs.
    void anIdleProgramIsInsideAgainBeforeAJobRuns_data()
    {
        QTest::addColumn<bool>("crash");
        QTest::addColumn<int>("recoveryMs");
        QTest::newRow("the server restarted") << false << 0;
        QTest::newRow("a server process killed") << true << 0;
        // Longer than the time the programs have to come back, which counts from its end.
        QTest::newRow("a server process killed, a long recovery, the workstation stopped across it")
            << true << (ComebackSeconds + 5) * 1000;
    }
    void anIdleProgramIsInsideAgainBeforeAJobRuns()
    {
        QFETCH(bool, crash);
        QFETCH(int, recoveryMs);
        const QString path = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("inactivo.MDB")));
        Cliente teacher;
        teacher.ObrirBD(path);
        const QString backup = dir_.filePath(QStringLiteral("copia.mdb"));
        QFile::remove(backup);
        teacher.CompactarBD(backup);
        const int before = stored(teacher);

        QProcess student;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSORIA_IDLE_PROGRAM"), path);
        environment.insert(QStringLiteral("PULSORIA_IDLE_SERVER"), Cliente::Servidor());
        student.setProcessEnvironment(environment);
        student.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(student.waitForStarted());
        QCOMPARE(answerOf(student), QStringLiteral("inside"));

        auto studentGoesOn = qScopeGuard([&] { OwnChild::signal(student, SIGCONT); });
        if (recoveryMs > 0) {
            // Enough to replay that the recovery's checkpointer is there before it ends.
            const ServerSession writer(QStringLiteral("public"));
            Statements::execute(writer.db(), QStringLiteral("CREATE TABLE relleno AS SELECT g, repeat('x', 200) AS t "
                                                            "FROM generate_series(1, 300000) AS g"));
            QVERIFY(OwnChild::signal(student, SIGSTOP));
        }
        if (crash) {
            QVERIFY(killAServerProcess(cluster_, recoveryMs));
        } else {
            QVERIFY(cluster_.does(QStringLiteral("stop")));
            QVERIFY(cluster_.does(QStringLiteral("start")));
        }
        // Right after the restart, before the student's program can have noticed anything.
        QCOMPARE(errorOf([&] { teacher.RestoreDatabase(backup); }), DatabaseError::ServerStarting);
        studentGoesOn.dismiss();
        QVERIFY(OwnChild::signal(student, SIGCONT));
        // Throughout the time the programs have to come back (said as the server starting),
        // and after it (she is inside).
        int tries = 0;
        for (double age = serverAge(path); age < ComebackSeconds + 4; age = serverAge(path)) {
            const int refused = errorOf([&] { const ExclusiveUse alone = teacher.TakeExclusiveUse(); });
            const std::optional<bool> herInside = teacher.StudentInsideElsewhere(1);
            const std::optional<bool> nobodysInside = teacher.StudentInsideElsewhere(2);
            if (age < ComebackSeconds - 1) {
                QCOMPARE(refused, DatabaseError::ServerStarting);
                QVERIFY(herInside.value_or(true));
                QVERIFY(!nobodysInside.has_value());
            } else if (age > ComebackSeconds + 1) {
                QCOMPARE(refused, DatabaseError::DatabaseInUse);
                QCOMPARE(herInside, std::optional<bool>(true));
                QCOMPARE(nobodysInside, std::optional<bool>(false));
            } else {
                QVERIFY(refused == DatabaseError::ServerStarting || refused == DatabaseError::DatabaseInUse);
            }
            ++tries;
            QTest::qWait(2000);
        }
        QVERIFY(tries > 1);
        QCOMPARE(errorOf([&] { teacher.RestoreDatabase(backup); }), DatabaseError::DatabaseInUse);

        student.write("save 2\n");
        QCOMPARE(answerOf(student), QStringLiteral("saved"));
        QCOMPARE(stored(teacher, 2), 1);
        QCOMPARE(stored(teacher), before + 1);

        student.closeWriteChannel();
        QVERIFY(student.waitForFinished(60000));
        QTRY_COMPARE_WITH_TIMEOUT(errorOf([&] { const ExclusiveUse alone = teacher.TakeExclusiveUse(); }), 0, 30000);
    }

    // The server's processes stop answering in the middle of a save (a hung machine: its
    // sockets stay open, so no keepalive fires): the lost-connection box comes within the
    // README's bound on an answer (no connection is tried again before it), the window keeps
    // repainting meanwhile, and Reintentar once the server goes on stores the result once.
    void aHungServerDuringASaveIsGivenUpOnWithinSeconds()
    {
        const QString path = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("parado.MDB")));
        Cliente cliente;
        cliente.ObrirBD(path);
        saveExerciseResult(cliente, attempt(1), 1);
        PaintingWindow window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        RecordingPresenter presenter;
        presenter.answers = {vbRetry};
        presenter.fallbackAnswer = vbCancel;
        QElapsedTimer waited;
        qint64 boxAfterMs = -1;
        int paintsBeforeBox = 0;
        StoppedServer stopped(cluster_);
        QVERIFY(stopped.stopped());
        presenter.whileShown = [&](const RecordingPresenter::Shown&) {
            if (presenter.shown.size() == 1) {
                boxAfterMs = waited.elapsed();
                paintsBeforeBox = window.paints;
                stopped.goOn();
            }
        };
        window.paints = 0;
        waited.start();
        const bool saved = saveExerciseResultWithRetry(cliente, attempt(2), 1, QStringLiteral("Velocidad"));
        QVERIFY(saved);
        QCOMPARE(presenter.shown.size(), 1);
        // The README's bound on an answer, with room for a loaded machine.
        QVERIFY2(boxAfterMs >= 0 && boxAfterMs < ServerConnection::AnswerBoundMs + BusyMachine::MarginMs,
                 qPrintable(QString::number(boxAfterMs)));
        QVERIFY2(paintsBeforeBox > 20, qPrintable(QString::number(paintsBeforeBox)));
        const QString text = presenter.shown.first().text;
        QVERIFY2(text.contains(MsgText(Msg::ResultNotSaved)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("(error %1)").arg(DatabaseError::ConnectionLost)), qPrintable(text));
        QCOMPARE(stored(cliente, 2), 1);
        QCOMPARE(stored(cliente), 2);
    }

    // A row is read back from the server after its write (the save's own values replaced by
    // the table's) as the server stops: the lost-connection box within the bound, the unsaved
    // transaction gone with its session; Reintentar once the server goes on stores it once.
    void aRowReadBackOnAStoppedServerIsToldWithinTheBound()
    {
        const QString path = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("releida.MDB")));
        Cliente cliente;
        cliente.ObrirBD(path);
        RecordingPresenter presenter;
        presenter.answers = {vbRetry};
        presenter.fallbackAnswer = vbCancel;
        std::optional<StoppedServer> stopped;
        QElapsedTimer waited;
        qint64 boxAfterMs = -1;
        presenter.whileShown = [&](const RecordingPresenter::Shown&) {
            if (presenter.shown.size() == 1) {
                boxAfterMs = waited.elapsed();
                stopped->goOn();
            }
        };
        QString readBack;
        const bool saved = saveWithRetry(
            [&] {
                Transaction save(cliente);
                Recordset classes = cliente.ObrirRecordset(QStringLiteral("SELECT * FROM CLASES WHERE Clase=?"), {78});
                classes.AddNew();
                classes.Fields(QStringLiteral("Clase")).setValue(78);
                classes.Fields(QStringLiteral("Nombre")).setValue(QStringLiteral("Releída"));
                classes.Update();
                if (!stopped) {
                    stopped.emplace(cluster_);
                    waited.start();
                }
                classes.MoveLast();
                readBack = classes.Fields(QStringLiteral("Nombre")).Value().toString();
                save.Commit();
            },
            QStringLiteral("Clases"));
        QVERIFY(stopped && stopped->stopped());
        QVERIFY(saved);
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY2(boxAfterMs >= 0 && boxAfterMs < ServerConnection::AnswerBoundMs + BusyMachine::MarginMs,
                 qPrintable(QString::number(boxAfterMs)));
        QVERIFY2(presenter.shown.first().text.contains(QStringLiteral("(error %1)").arg(DatabaseError::ConnectionLost)),
                 qPrintable(presenter.shown.first().text));
        QCOMPARE(readBack, QStringLiteral("Releída"));
        QCOMPARE(FixtureDatabase::queryRow(path, QStringLiteral("SELECT COUNT(*) FROM CLASES WHERE Clase=78")).value(0).toInt(), 1);
    }

    // The server stops (a hung machine) while the purge's statement waits on it: the program
    // asks, on a session of its own, whether the server still works on it; a server that does
    // not answer is given up on within the bound and the time to connect, and once it goes on
    // the statement is stopped there, not left to run on behind the teacher's back.
    void aLongJobOnAStoppedServerIsStoppedThere()
    {
        const QString path = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("purga.MDB")));
        Cliente cliente;
        cliente.setAnswerBound(2000);
        cliente.setBusyTimeout(300000);
        cliente.ObrirBD(path);
        cliente.Execute(QStringLiteral("INSERT INTO ALUM_BD (Alumno) VALUES (1)"));
        const ServerSession holder(ServerConnection::SchemaFor(path));
        Statements::execute(holder.db(), QStringLiteral("BEGIN"));
        Statements::execute(holder.db(), QStringLiteral("LOCK TABLE ALUM_ALB IN SHARE MODE"));

        std::optional<StoppedServer> stopped;
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            stopped.emplace(cluster_);
        });
        QElapsedTimer waited;
        waited.start();
        const int failure = errorOf([&] { PurgeAdministrativeTests(cliente); });
        const qint64 tookMs = waited.elapsed();
        stopper.join();
        QVERIFY(stopped->stopped());
        stopped->goOn();
        QCOMPARE(failure, DatabaseError::ConnectionLost);
        // The bound, then a ping of the server (its connect_timeout); the job's hold on the data
        // is then given back within the mark's own bound. With room for a loaded machine.
        QVERIFY2(tookMs < 2000 + 2000 + ServerConnection::AnswerBoundMs + 10000, qPrintable(QString::number(tookMs)));
        // The holder reads inside its open transaction, where the server keeps the first look
        // at its sessions for the whole transaction: each look is taken afresh.
        const auto purgeWaiting = [&] {
            Statements::execute(holder.db(), QStringLiteral("SELECT pg_stat_clear_snapshot()"));
            Statements::Query waiting = Statements::run(
                holder.db(), QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE state = 'active' "
                                            "AND query ILIKE 'DELETE FROM ALUM_ALB%'"));
            return Statements::nextRow(waiting, holder.db(), QStringLiteral("pg_stat_activity")) ? waiting.value(0).toInt() : -1;
        };
        QTRY_COMPARE_WITH_TIMEOUT(purgeWaiting(), 0, 20000);
        Statements::execute(holder.db(), QStringLiteral("ROLLBACK"));
        QCOMPARE(FixtureDatabase::queryRow(path, QStringLiteral("SELECT COUNT(*) FROM ALUM_BD")).value(0).toInt(), 1);
    }

    // A read while the server recovers after one of its processes was killed (its recovery
    // held, as on a slow disk): every try of the program meets the server refusing connections
    // while it recovers, and the read is told as the server starting up, however the last try
    // ended (one cut short by the end of the tries' time included), never as a server that
    // cannot be reached.
    void aServerInRecoveryIsToldAsStarting()
    {
        const QString path = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("recobro.MDB")));
        {
            // Enough to replay that the recovery's checkpointer is there before it ends.
            const ServerSession writer(QStringLiteral("public"));
            Statements::execute(writer.db(), QStringLiteral("CREATE TABLE relleno_recobro AS SELECT g, repeat('x', 200) AS t "
                                                            "FROM generate_series(1, 300000) AS g"));
        }
        const auto dropFilling = qScopeGuard([] {
            const ServerSession writer(QStringLiteral("public"));
            Statements::execute(writer.db(), QStringLiteral("DROP TABLE relleno_recobro"));
        });
        constexpr int refusesConnections = 1; // libpq's PQPING_REJECT: starting up or shutting down
        std::atomic<int> told{-1};
        std::atomic<bool> opened{false};
        std::thread reader([&] {
            Cliente cliente;
            const int refused = errorOf([&] { cliente.ObrirBD(path); });
            opened = true;
            if (refused != 0) {
                told = refused;
                return;
            }
            // Read once the server refuses connections, within the time its recovery is held.
            QElapsedTimer looking;
            looking.start();
            while (ServerConnection(Cliente::Servidor()).Ping(2) != refusesConnections && looking.elapsed() < 60000)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            told = errorOf([&] { cliente.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM ALUMNOS")).Fields(0); });
            cliente.TancarBD();
        });
        QTRY_VERIFY_WITH_TIMEOUT(opened.load(), 30000);
        const bool killed = killAServerProcess(cluster_, 8000);
        reader.join();
        QVERIFY(killed);
        QCOMPARE(told.load(), DatabaseError::ServerNotReady);
    }

    // The server stops answering after the COMMIT has gone: whether the changes were kept is
    // asked of the server once it answers (they were: it did the COMMIT when it went on), and
    // meanwhile nothing more is written, so the work is never done twice.
    void aCommitWithoutAnswerIsAskedAboutNotDoneAgain()
    {
        const QString path = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("commit.MDB")));
        Cliente cliente;
        cliente.ObrirBD(path);
        const QString inserted = QStringLiteral("SELECT COUNT(*) FROM CLASES WHERE Clase=77");
        {
            Transaction save(cliente);
            cliente.Execute(QStringLiteral("INSERT INTO CLASES (Clase, Nombre) VALUES (77, 'Sin respuesta')"));
            StoppedServer stopped(cluster_);
            QVERIFY(stopped.stopped());
            QCOMPARE(errorOf([&] { save.Commit(); }), DatabaseError::ConnectionLost);
            // While nobody can tell, no other transaction begins.
            QCOMPARE(errorOf([&] { Transaction other(cliente); }), DatabaseError::ConnectionLost);
            stopped.goOn();
        }
        // Asked until the server tells (it may still be ending the transaction at first).
        std::optional<Cliente::CommitOutcome> outcome;
        QElapsedTimer asking;
        asking.start();
        while (!outcome && asking.elapsed() < 30000) {
            try {
                outcome = cliente.LastCommitOutcome();
            } catch (const DatabaseError& e) {
                QCOMPARE(e.Number(), DatabaseError::ConnectionLost);
                QTest::qWait(500);
            }
        }
        QVERIFY(outcome.has_value());
        QCOMPARE(*outcome, Cliente::CommitOutcome::Kept);
        QCOMPARE(cliente.ObrirRecordset(inserted).Fields(0).toInt(), 1);
        // Told once: the next transaction begins as any other.
        QCOMPARE(cliente.LastCommitOutcome(), Cliente::CommitOutcome::NotKept);
        Transaction next(cliente);
        next.Commit();
    }

    // The server is gone for good: Salir leaves the exercise screen at once, without a box, and
    // the main window's lists are refreshed once the server answers again; with the server gone
    // again, the program closes.
    void salirLeavesWithTheServerGone()
    {
        OpenProgram program;
        program.openProgram();
        program.execute(QStringLiteral("INSERT INTO LECCIONES (Curso, codigo, Nombre) VALUES (2, 1, 'Cifras')"));
        program.execute(QStringLiteral("INSERT INTO EJERCICIOS (Curso, Leccion, Ejercicio, Comentario, Texto, tiempo, "
                                       "Velocidad, PPM) VALUES (2, 1, 1, 'Cifras', '12 34', '00:02:00', 0, 0)"));
        QWidget window;
        // The main window's lists, which the exercise screens refresh when they close.
        auto* lists = new CourseLists(&window);
        lists->clear();
        FakeClock clock;
        {
            Alfanumerico screen(nullptr, &clock);
            screen.Alumno = 1;
            screen.Curso = 2;
            screen.Leccion = 1;
            screen.Ejercicio = 1;
            QVERIFY(screen.Preparar());
            screen.show();
            QVERIFY(cluster_.does(QStringLiteral("stop")));
            QElapsedTimer waited;
            waited.start();
            screen.cmdSalir->click();
            QVERIFY(!screen.isVisible());
            QCOMPARE(screen.result(), int(QDialog::Accepted));
            QVERIFY(waited.elapsed() < 30000);
        }
        QCOMPARE(lists->lstCursos->topLevelItemCount(), 0);
        QVERIFY(cluster_.does(QStringLiteral("start")));
        QTRY_VERIFY_WITH_TIMEOUT(lists->lstCursos->topLevelItemCount() > 0, 30000);
        QVERIFY2(program.messages_->shown.isEmpty(), qPrintable(program.messages_->shown.value(0).text));

        QVERIFY(cluster_.does(QStringLiteral("stop")));
        program.closeProgram();
        QVERIFY(!oCliente);
        QVERIFY(cluster_.does(QStringLiteral("start")));
    }

    // The program is closed (the main window's close box, which runs the exit item) while the
    // server hangs or has stopped for good: it ends within seconds, not after each statement of
    // the exit has waited for an answer that never comes; one box says what the exit could not
    // do, and once the server goes on nothing of the program is left inside.
    void closingWithTheServerGoneEndsWithinSeconds_data()
    {
        QTest::addColumn<int>("student");
        QTest::addColumn<bool>("hung");
        QTest::newRow("the teacher, the server hung") << 0 << true;
        QTest::newRow("a student, the server hung") << 1 << true;
        QTest::newRow("a student, the server stopped") << 1 << false;
    }
    void closingWithTheServerGoneEndsWithinSeconds()
    {
        QFETCH(int, student);
        QFETCH(bool, hung);
        OpenProgram program;
        program.openProgram({student});
        // Whatever happens below, the next row meets a program-wide state as new.
        const auto closeAtEnd = qScopeGuard([&] { program.closeProgram(); });
        const QString schema = ServerConnection::SchemaFor(program.path_);
        cRutaBD = program.path_;
        cCarpetaCopia = program.dir_.filePath(QStringLiteral("CopiaSeg"));
        NoScreens screens;
        int unloads = 0;
        {
            Principal window;
            window.setScreenOpener(&screens);
            window.setUnloadHandler([&] { ++unloads; });
            // The window reads its lists: the program's connection holds its statements, as it
            // does when a user leaves.
            window.Refrescar_usuari();
            window.show();
            QVERIFY(somebodyInside(schema));

            std::optional<StoppedServer> stopped;
            if (hung) {
                stopped.emplace(cluster_);
                QVERIFY(stopped->stopped());
            } else {
                QVERIFY(cluster_.does(QStringLiteral("stop")));
            }
            QElapsedTimer waited;
            waited.start();
            QVERIFY(window.close());
            const qint64 tookMs = waited.elapsed();
            QCOMPARE(unloads, 1);
            QVERIFY(!oCliente->IsOpen());
            // The README's time for leaving a server gone, with room for a loaded machine: far
            // from the more than half a minute the exit took when each of its steps waited on the
            // server for itself.
            QVERIFY2(tookMs < 3500 + BusyMachine::MarginMs, qPrintable(QString::number(tookMs)));
            // One box, which says that the program closes without the server and what its exit
            // could not do (the backup of the day only where the exit makes it, the teacher's);
            // never that it will connect again by itself.
            QStringList shown;
            for (const RecordingPresenter::Shown& box : std::as_const(program.messages_->shown))
                shown << box.text;
            QCOMPARE(shown, QStringList{MsgText(student < 1 ? Msg::ExitWithoutServer : Msg::ExitWithoutServerNoBackup)});
            if (stopped)
                stopped->goOn();
            else
                QVERIFY(cluster_.does(QStringLiteral("start")));
        }
        // The server ends the sessions the program left: nobody of it is inside.
        QTRY_VERIFY_WITH_TIMEOUT(!somebodyInside(schema), 30000);
    }

    // The teacher leaves a moment after a long recovery of the server has ended (one of its
    // processes killed, the recovery's end held), while the mark's thread, which the server told
    // it was starting, pauses before its next try: the exit asks the server within its bound,
    // finds it there, and does its part: the backup of the day is made, and no box says that
    // the server does not answer.
    void anExitRightAfterARecoveryDoesItsPart()
    {
        OpenProgram program;
        program.openProgram({0});
        const auto closeAtEnd = qScopeGuard([&] { program.closeProgram(); });
        cRutaBD = program.path_;
        cCarpetaCopia = program.dir_.filePath(QStringLiteral("CopiaSeg"));
        NoScreens screens;
        {
            Principal window;
            window.setScreenOpener(&screens);
            window.Refrescar_usuari();
            window.show();
            {
                // Enough to replay that the recovery's checkpointer is there before it ends.
                const ServerSession writer(QStringLiteral("public"));
                Statements::execute(writer.db(),
                                    QStringLiteral("CREATE TABLE relleno_salida AS SELECT g, repeat('x', 200) AS t "
                                                   "FROM generate_series(1, 300000) AS g"));
            }
            QVERIFY(killAServerProcess(cluster_, 8000));
            // The mark's thread has met the server starting, and waits before its next try.
            QVERIFY2(!oCliente->ServerAnswers(), "the mark was taken again before the exit");
            QElapsedTimer waited;
            waited.start();
            QVERIFY(window.close());
            qInfo("the exit took %lld ms", waited.elapsed());
            for (const RecordingPresenter::Shown& box : std::as_const(program.messages_->shown))
                QVERIFY2(box.text != MsgText(Msg::ExitWithoutServer) && box.text != MsgText(Msg::ExitWithoutServerNoBackup),
                         qPrintable(box.text));
        }
        QVERIFY(QFileInfo::exists(Nom_Copia_Diaria(true, QDate::currentDate(), cCarpetaCopia, program.path_)));
        {
            const ServerSession writer(QStringLiteral("public"));
            Statements::execute(writer.db(), QStringLiteral("DROP TABLE relleno_salida"));
        }
    }

    // The teacher leaves (the main window's close box) a moment after the server came back from
    // a long freeze, stop or recovery, which the program's mark met, or leaves a healthy
    // server: the program's own process (another process, ending as the program does) is gone
    // within the exit's bound on a server that answers, and outlives its window by no more than a
    // loaded machine's moment; the backup of the day is made, no box is shown, and nothing of the
    // program stays inside.
    void theProcessEndsWithItsWindow_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("a healthy server") << QStringLiteral("healthy");
        QTest::newRow("the server frozen for a long while, then going on") << QStringLiteral("frozen");
        QTest::newRow("the server stopped for a long while, then started") << QStringLiteral("stopped");
        QTest::newRow("a server process killed, a long recovery") << QStringLiteral("killed");
    }
    void theProcessEndsWithItsWindow()
    {
        QFETCH(QString, road);
        // Twice what the leaving program's mark takes to find its session silent and give it up
        // (its shortened bounds), look again and make the session again within the budget: the
        // program has met the server gone, tried to come back, and met it back.
        constexpr int awayMs = 2
                               * (LeavingSilenceAskedAfterMs + LeavingSilenceBoundMs + ServerPresence::CheckIntervalMs
                                  + ServerConnection::ReconnectBudgetMs);
        // The README's bound on leaving (a server that does not answer is left after 3.5 s), with
        // a busy machine's margin, as closingWithTheServerGoneEndsWithinSeconds allows; and the
        // moment the process may outlive its window, below that bound so that a wait on the server
        // after the window shows.
        constexpr int exitBoundMs = 3500;
        constexpr int afterWindowMs = 3000;
        const QString path = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("salida.MDB")));
        const QString backups = dir_.filePath(QStringLiteral("CopiaSalida"));
        QDir(backups).removeRecursively();

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSORIA_LEAVING_PROGRAM"), path);
        environment.insert(QStringLiteral("PULSORIA_LEAVING_SERVER"), Cliente::Servidor());
        environment.insert(QStringLiteral("PULSORIA_LEAVING_BACKUPS"), backups);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(program.waitForStarted());
        const auto endAtEnd = qScopeGuard([&] {
            if (program.state() != QProcess::NotRunning) {
                program.kill();
                program.waitForFinished();
            }
        });
        QCOMPARE(answerOf(program), QStringLiteral("inside"));
        QCOMPARE(answerOf(program), QStringLiteral("shown"));

        if (road == QLatin1String("frozen")) {
            StoppedServer stopped(cluster_);
            QVERIFY(stopped.stopped());
            QTest::qWait(awayMs);
        } else if (road == QLatin1String("stopped")) {
            QVERIFY(cluster_.does(QStringLiteral("stop")));
            QTest::qWait(awayMs);
            QVERIFY(cluster_.does(QStringLiteral("start")));
        } else if (road == QLatin1String("killed")) {
            {
                // Enough to replay that the recovery's checkpointer is there before it ends.
                const ServerSession writer(QStringLiteral("public"));
                Statements::execute(writer.db(), QStringLiteral("CREATE TABLE relleno_fin AS SELECT g, repeat('x', 200) "
                                                                "AS t FROM generate_series(1, 300000) AS g"));
            }
            const bool recovered = killAServerProcess(cluster_, awayMs);
            {
                const ServerSession writer(QStringLiteral("public"));
                Statements::execute(writer.db(), QStringLiteral("DROP TABLE relleno_fin"));
            }
            QVERIFY(recovered);
        }
        if (road != QLatin1String("healthy")) {
            // A moment after the server accepts connections again.
            constexpr int acceptsConnections = 0; // libpq's PQPING_OK
            QTRY_VERIFY_WITH_TIMEOUT(ServerConnection(Cliente::Servidor()).Ping(2) == acceptsConnections, 60000);
            QTest::qWait(350);
        }

        QElapsedTimer leaving;
        leaving.start();
        program.write("leave\n");
        QStringList boxes;
        QString line;
        while (!(line = answerOf(program)).isEmpty() && line != QLatin1String("gone"))
            boxes << line;
        QCOMPARE(line, QStringLiteral("gone"));
        const qint64 goneMs = leaving.elapsed();
        QVERIFY(program.waitForFinished(60000));
        const qint64 endedMs = leaving.elapsed();
        qInfo("the window went after %lld ms, the process %lld ms after it", goneMs, endedMs - goneMs);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
        // The README's time for leaving, whatever the server did; nothing after the window waits
        // on the server.
        QVERIFY2(endedMs < exitBoundMs + BusyMachine::MarginMs, qPrintable(QString::number(endedMs)));
        QVERIFY2(endedMs - goneMs < afterWindowMs, qPrintable(QString::number(endedMs - goneMs)));
        QVERIFY(QFileInfo::exists(Nom_Copia_Diaria(true, QDate::currentDate(), backups, path)));
        QTRY_VERIFY_WITH_TIMEOUT(!somebodyInside(ServerConnection::SchemaFor(path)), 30000);
    }
};

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet("PULSORIA_IDLE_PROGRAM")) {
        QCoreApplication app(argc, argv);
        return idleProgram();
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (qEnvironmentVariableIsSet("PULSORIA_LEAVING_PROGRAM"))
        return leavingProgram(app);
    TestServerRestart test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_server_restart.moc"
