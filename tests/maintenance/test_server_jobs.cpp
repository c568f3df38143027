// The school's jobs on a server: one backup format for both modes (a server's backup restores on
// a stand-alone file and the other way round), a consistent backup while workstations save, the
// new school year and the purge as one transaction, compaction by the server; work that grows
// with the data finishes while the server works on it, far past the bound on an answer, and a
// job the server works on past the job's own bound is stopped there and told as the server busy.
// A school's backup of the day on a server is made by one program at a time, once a day in each
// teacher's backup folder.
#include "app/StartAndExit.h"
#include "core/Backup.h"
#include "core/Compaction.h"
#include "core/DayArchive.h"
#include "core/DatabaseErrorMessage.h"
#include "core/ZIP.h"
#include "support/FixtureDatabase.h"
#include "support/OtherWorkstationProcess.h"
#include "support/PaintingWindow.h"
#include "support/ServerSession.h"
#include "db/Cliente.h"
#include "db/server/DatabaseCopy.h"
#include "db/server/LongWork.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerPresence.h"
#include "db/Statements.h"
#include "db/Transaction.h"
#include "localisation/CIdioma.h"
#include "localisation/OwnMessages.h"
#include "localisation/RecordingPresenter.h"
#include "maintenance/AdministrativeTestPurge.h"
#include "maintenance/BackupChoices.h"
#include "maintenance/MaintenanceFailures.h"
#include "maintenance/SchoolYearReset.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTextStream>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Every table's rows, and sums that tell the results apart, in one comparable form.
QStringList picture(Cliente& cliente)
{
    QStringList lines;
    for (const QString& table : cliente.TableNames()) {
        // The records of the backups of the day, which a restore keeps forward, are no rows of a
        // backup's.
        if (table.compare(QLatin1String("DAY_BACKUPS"), Qt::CaseInsensitive) == 0)
            continue;
        lines << QStringLiteral("%1 %2").arg(table.toLower()).arg(
            cliente.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).Fields(0).toLongLong());
    }
    lines << QStringLiteral("ppm %1").arg(cliente.ObrirRecordset(QStringLiteral("SELECT SUM(PPM) FROM EJER_ALUM")).Fields(0).toLongLong());
    lines << QStringLiteral("errors %1").arg(cliente.ObrirRecordset(QStringLiteral("SELECT SUM(Errores) FROM EJER_LETRAS")).Fields(0).toDouble());
    Recordset names = cliente.ObrirRecordset(QStringLiteral("SELECT Nombre FROM ALUMNOS ORDER BY CODIGO"));
    for (; !names.Eof(); names.MoveNext())
        lines << names.Fields(0).toString();
    lines.sort();
    return lines;
}

// One result as a workstation saves it: the exercise's row with its letters' rows, together.
void saveResult(Cliente& cliente, int student, int exercise, int letters)
{
    Transaction save(cliente);
    cliente.Execute(QStringLiteral("INSERT INTO EJER_ALUM (fecha, Alumno, Curso, Leccion, Ejercicio, PPM) "
                                   "VALUES ('2026-12-15', ?, 2, 1, ?, ?)"),
                    {student, exercise, 100 + exercise});
    for (int i = 0; i < letters; ++i)
        cliente.Execute(QStringLiteral("INSERT INTO EJER_LETRAS (Alumno, Curso, Leccion, Ejercicio, LETRA, Errores) "
                                       "VALUES (?, 2, 1, ?, ?, 1)"),
                        {student, exercise, QString(QChar(u'a' + i))});
    save.Commit();
}

// The file database inside a backup archive.
QString unpacked(const QString& archive, const QString& folder)
{
    QDir().mkpath(folder);
    ZIP().Descomprimir(archive, folder);
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.mdb")}, QDir::Files);
    return files.size() == 1 ? QDir(folder).filePath(files.first()) : QString();
}

// The files below `folder`, by their paths there.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        files << QDir(folder).relativeFilePath(it.next());
    return files;
}

// A workstation of the school day in a process of its own (this executable started again with
// PULSORIA_LEAVING_PROGRAM, the database file's path, and PULSORIA_LEAVING_SERVER): it opens the
// data, says "inside", and on the line "leave" on its standard input leaves as the program's exit
// does, as the teacher (PULSORIA_LEAVING_TEACHER set) or a student, the backup of the day into
// its own folder (PULSORIA_LEAVING_BACKUPS); it says "left <ms> <backup>", the backup's outcome
// (BackupOutcome::State, or "none").
int leavingProgram()
{
    RecordingPresenter boxes;
    Cliente cliente;
    QTextStream out(stdout);
    if (!OtherWorkstationProcess::enter(cliente, out, "PULSORIA_LEAVING_SERVER", "PULSORIA_LEAVING_PROGRAM"))
        return 1;
    QTextStream in(stdin);
    QString line;
    while (in.readLineInto(&line) && line != QLatin1String("leave")) {
    }
    QElapsedTimer leaving;
    leaving.start();
    QString backup = QStringLiteral("none");
    bool done = false;
    StartAndExitHooks hooks;
    hooks.alumnoActual = [] { return 1; };
    hooks.salidaHecha = [&] { return done; };
    hooks.setSalidaHecha = [&](bool value) { done = value; };
    hooks.onServer = [&] { return cliente.ClientServidor(); };
    hooks.teacherRights = [] { return qEnvironmentVariableIsSet("PULSORIA_LEAVING_TEACHER"); };
    hooks.backupOfDay = [&] {
        backup = QString::number(Fer_Copia(cliente, QString(), true, nullptr,
                                           qEnvironmentVariable("PULSORIA_LEAVING_BACKUPS"),
                                           QDateTime::currentDateTime())
                                     .state);
    };
    hooks.tancarBD = [&] { cliente.TancarBD(); };
    hooks.unload = [] {};
    StartAndExit(std::move(hooks)).exitSequence(false);
    out << "left " << leaving.elapsed() << ' ' << backup << Qt::endl;
    return 0;
}

// A workstation of the school day started (leavingProgram) on the database `path`, its backups
// going into `backups`, with the teacher's rights when told.
std::unique_ptr<QProcess> startWorkstation(const QString& path, const QString& backups, bool teacher)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSORIA_LEAVING_PROGRAM"), path);
    environment.insert(QStringLiteral("PULSORIA_LEAVING_SERVER"), Cliente::Servidor());
    environment.insert(QStringLiteral("PULSORIA_LEAVING_BACKUPS"), backups);
    if (teacher)
        environment.insert(QStringLiteral("PULSORIA_LEAVING_TEACHER"), QStringLiteral("1"));
    auto program = std::make_unique<QProcess>();
    program->setProcessEnvironment(environment);
    program->start(QCoreApplication::applicationFilePath(), {});
    return program;
}

// Runs `action` with the databases as files, as on a stand-alone workstation.
template <typename Action>
void standAlone(Action action)
{
    const QString servidor = Cliente::Servidor();
    Cliente::setServidor(QString());
    try {
        action();
    } catch (...) {
        Cliente::setServidor(servidor);
        throw;
    }
    Cliente::setServidor(servidor);
}

// Another workstation's session holding a lock on a table of `schema` for `ms`, on a thread of
// its own: the statements of a job that meet the lock wait meanwhile, the server working on them
// (as it does behind a disk that writes slowly).
class LockHolder
{
public:
    LockHolder(const QString& schema, const QString& lock, int ms)
    {
        std::promise<void> taken;
        std::future<void> held = taken.get_future();
        thread_ = std::thread([schema, lock, ms, taken = std::move(taken)]() mutable {
            try {
                const ServerSession holder(schema);
                Statements::execute(holder.db(), QStringLiteral("BEGIN"));
                Statements::execute(holder.db(), lock);
                taken.set_value();
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                Statements::execute(holder.db(), QStringLiteral("ROLLBACK"));
            } catch (...) {
                taken.set_exception(std::current_exception());
            }
        });
        held.get();
    }
    ~LockHolder() { thread_.join(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    std::thread thread_;
};

} // namespace

class TestServerJobs : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;
    Cliente cliente_;
    const QDateTime now_{QDate(2026, 12, 15), QTime(10, 5)};

    // The program's connection as a job's tests want it: each answer waited for a short while
    // only, locks of other workstations waited for long.
    static constexpr int ShortAnswerMs = 1500;
    static constexpr int HeldMs = 3 * ShortAnswerMs + 500;
    void openWithShortAnswers()
    {
        cliente_.setAnswerBound(ShortAnswerMs);
        cliente_.setBusyTimeout(60000);
        cliente_.ObrirBD(path_);
    }

private slots:
    void init()
    {
        if (FixtureDatabase::testServer().isEmpty())
            QSKIP("no test server (scripts/test runs this inside one)");
        // Not a language's name: the other schemas of the test server stay as they are.
        path_ = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("aula.MDB")));
        cliente_.ObrirBD(path_);
        QVERIFY(cliente_.ClientServidor());
    }
    void cleanup()
    {
        cliente_.TancarBD();
        cliente_.setBusyTimeout(Cliente::BusyTimeoutMs);
        cliente_.setAnswerBound(0);
    }

    // Work whose time grows with the data waits while the server works on it: each job's
    // statement here waits behind another workstation's lock (as it would behind a disk writing
    // slowly) for several times the bound on an answer, the window repainting meanwhile, and the
    // job finishes and is told done, never as a lost connection.
    void longJobsFinishWhileTheServerWorks_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("lock");
        QTest::newRow("new school year") << QStringLiteral("year") << QStringLiteral("LOCK TABLE EDITORTEXTE IN SHARE MODE");
        QTest::newRow("purge") << QStringLiteral("purge") << QStringLiteral("LOCK TABLE ALUM_ALB IN SHARE MODE");
        QTest::newRow("compaction") << QStringLiteral("compaction")
                                    << QStringLiteral("LOCK TABLE ALUMNOS IN SHARE UPDATE EXCLUSIVE MODE");
        QTest::newRow("restore") << QStringLiteral("restore") << QStringLiteral("LOCK TABLE ALUMNOS IN SHARE MODE");
        QTest::newRow("backup") << QStringLiteral("backup") << QStringLiteral("LOCK TABLE ALUMNOS IN ACCESS EXCLUSIVE MODE");
        QTest::newRow("owner's schema update") << QStringLiteral("keys") << QStringLiteral("LOCK TABLE CONFIG IN ACCESS SHARE MODE");
    }
    void longJobsFinishWhileTheServerWorks()
    {
        QFETCH(QString, job);
        QFETCH(QString, lock);
        const QString schema = ServerConnection::SchemaFor(path_);
        const QString backup = dir_.filePath(QStringLiteral("larga-%1.mdb").arg(job));
        QFile::remove(backup);
        if (job == QLatin1String("restore"))
            cliente_.CompactarBD(backup);
        if (job == QLatin1String("purge"))
            cliente_.Execute(QStringLiteral("INSERT INTO ALUM_BD (Alumno) VALUES (1)"));
        cliente_.TancarBD();
        if (job == QLatin1String("keys"))
            FixtureDatabase::queryRow(path_, QStringLiteral("ALTER TABLE CONFIG DROP COLUMN pulsoria_row"));
        else
            openWithShortAnswers();
        const QStringList before = job == QLatin1String("keys") ? QStringList() : picture(cliente_);

        PaintingWindow window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.paints = 0;
        QElapsedTimer waited;
        waited.start();
        RecordingPresenter presenter;
        try {
            LockHolder holder(schema, lock, HeldMs);
            if (job == QLatin1String("year")) {
                SchoolYearReset::EmptyStudentWork(cliente_, false);
            } else if (job == QLatin1String("purge")) {
                PurgeAdministrativeTests(cliente_);
            } else if (job == QLatin1String("compaction")) {
                CIdioma idioma;
                Compactar_BD(cliente_, path_, idioma);
            } else if (job == QLatin1String("restore")) {
                cliente_.RestoreDatabase(backup);
            } else if (job == QLatin1String("backup")) {
                QVERIFY(cliente_.CompactarBD(backup));
            } else {
                openWithShortAnswers();
            }
        } catch (const DatabaseError& e) {
            QFAIL(qPrintable(e.Description()));
        }
        QVERIFY2(waited.elapsed() >= HeldMs - 500, qPrintable(QString::number(waited.elapsed())));
        // (A backup's rows are read as they come; its progress box keeps the window alive.)
        if (job != QLatin1String("backup"))
            QVERIFY2(window.paints > 20, qPrintable(QString::number(window.paints)));
        QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.shown.value(0).text));
        QVERIFY(cliente_.IsOpen());
        if (job == QLatin1String("year"))
            QCOMPARE(cliente_.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM EJER_ALUM")).Fields(0).toInt(), 0);
        else if (job == QLatin1String("purge"))
            QCOMPARE(cliente_.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM ALUM_BD")).Fields(0).toInt(), 0);
        else if (job == QLatin1String("restore") || job == QLatin1String("compaction"))
            QCOMPARE(picture(cliente_), before);
        else if (job == QLatin1String("backup"))
            QVERIFY(QFileInfo(backup).size() > 0);
        else
            QCOMPARE(FixtureDatabase::queryRow(path_, QStringLiteral("SELECT COUNT(*) FROM information_schema.columns "
                                                                    "WHERE table_schema = current_schema() "
                                                                    "AND table_name = 'config' AND column_name = 'pulsoria_row'"))
                         .value(0)
                         .toInt(),
                     1);
    }

    // The server still works on a job's statement when the job's bound has passed: the statement
    // is stopped on the server (it no longer waits there, though the lock it waits for stands),
    // the teacher hears that the server was busy, never that the connection was lost, and nothing
    // of the job stays.
    void aJobPastItsBoundIsStoppedOnTheServer()
    {
        cliente_.Execute(QStringLiteral("INSERT INTO ALUM_BD (Alumno) VALUES (1)"));
        cliente_.TancarBD();
        openWithShortAnswers();
        const QString schema = ServerConnection::SchemaFor(path_);
        const auto purgeWaiting = [&] {
            return FixtureDatabase::queryRow(path_, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE state = 'active' "
                                                                  "AND query ILIKE 'DELETE FROM ALUM_ALB%'"))
                .value(0)
                .toInt();
        };
        {
            LockHolder holder(schema, QStringLiteral("LOCK TABLE ALUM_ALB IN SHARE MODE"), 20000);
            QElapsedTimer waited;
            waited.start();
            DatabaseError failure(0, QString());
            try {
                const LongWork tight(2 * ShortAnswerMs);
                PurgeAdministrativeTests(cliente_);
            } catch (const DatabaseError& e) {
                failure = e;
            }
            QCOMPARE(failure.Number(), DatabaseError::ServerBusy);
            QVERIFY2(waited.elapsed() < 15000, qPrintable(QString::number(waited.elapsed())));
            for (int idioma = 0; idioma < 3; ++idioma)
                QVERIFY(MaintenanceFailureText(MaintenanceTask::AdministrativeTestPurge, failure, idioma)
                            .endsWith(MsgTextIn(idioma, Msg::DatabaseServerBusy, QString::number(DatabaseError::ServerBusy))));
            QTRY_COMPARE_WITH_TIMEOUT(purgeWaiting(), 0, 10000);
        }
        QCOMPARE(cliente_.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM ALUM_BD")).Fields(0).toInt(), 1);
    }

    // A server's backup of the day is an archive holding an SQLite database of this program; it
    // restores on a stand-alone workstation with the same rows, and a stand-alone backup
    // restores into the server.
    void backupsGoBothWays()
    {
        saveResult(cliente_, 1, 7, 3);
        const QStringList server = picture(cliente_);
        const QString backups = dir_.filePath(QStringLiteral("copias"));
        const BackupOutcome made = Fer_Copia(cliente_, QString(), true, nullptr, backups, now_);
        QCOMPARE(made.state, BackupOutcome::Made);
        QCOMPARE(QFileInfo(made.file).fileName(), QStringLiteral("151226_aula.zip"));
        const QString copy = unpacked(made.file, dir_.filePath(QStringLiteral("unpacked")));
        QCOMPARE(QFileInfo(copy).fileName(), QStringLiteral("151226_aula.mdb"));
        QCOMPARE(Cliente::CheckDatabaseFile(copy, nullptr, QStringLiteral("CONFIG"), Cliente::Access::ReadOnly), 0);

        QString fileBackup;
        standAlone([&] {
            // A stand-alone workstation's own database, of another school.
            const QString own = FixtureDatabase::createSchemaDatabase(dir_.filePath(QStringLiteral("puesto/escuela.mdb")));
            Cliente file;
            file.ObrirBD(own);
            QVERIFY(!file.ClientServidor());
            file.RestoreDatabase(copy);
            QCOMPARE(picture(file), server);
            // Work there, then its backup.
            saveResult(file, 2, 9, 2);
            file.Execute(QStringLiteral("UPDATE ALUMNOS SET Nombre = 'Joan Arc' WHERE CODIGO = 2"));
            const BackupOutcome own_backup = Fer_Copia(file, QString(), true, nullptr, dir_.filePath(QStringLiteral("puesto-copias")), now_);
            QCOMPARE(own_backup.state, BackupOutcome::Made);
            fileBackup = unpacked(own_backup.file, dir_.filePath(QStringLiteral("unpacked-file")));
        });
        QStringList file;
        standAlone([&] {
            Cliente reader;
            reader.ObrirBD(fileBackup);
            file = picture(reader);
        });
        cliente_.RestoreDatabase(fileBackup);
        QCOMPARE(picture(cliente_), file);
        QVERIFY(file.contains(QStringLiteral("Joan Arc")));
        // Counters go on after the restored keys.
        cliente_.Execute(QStringLiteral("INSERT INTO EDITORTEXTE (Alumno) VALUES (1)"));
    }

    // The backup of the day on a server is made by a teacher's exit into that workstation's
    // backup folder, once a day there: a later exit that day finds it made. A backup from the
    // backup screen into another folder (a stick) stamps the school's last backup, but stands
    // for no backup of the day: the exit makes that all the same, where the restore screen
    // offers it. Another teacher's workstation, with a folder of its own, makes its own; the next
    // day's first exit makes that day's.
    void theBackupOfTheDayIsMadeWhereTheRestoreLooks()
    {
        const QString stick = dir_.filePath(QStringLiteral("stick"));
        const QString first = dir_.filePath(QStringLiteral("teacher-a"));
        const QString second = dir_.filePath(QStringLiteral("teacher-b"));
        QVERIFY(QDir().mkpath(stick));
        QCOMPARE(Fer_Copia(cliente_, QDir(stick).filePath(QStringLiteral("copia.mdb")), true, nullptr, first, now_).state,
                 BackupOutcome::Made);
        const QString stamp = FixtureDatabase::queryRow(path_, QStringLiteral("SELECT copia FROM CONFIG")).value(0).toString();
        QCOMPARE(stamp, now_.toString(QStringLiteral("dd/MM/yy hh:mm")));
        QVERIFY(!DayBackupMade(cliente_, first, now_));

        const BackupOutcome made = Fer_Copia(cliente_, QString(), true, nullptr, first, now_.addSecs(3600));
        QCOMPARE(made.state, BackupOutcome::Made);
        QCOMPARE(made.file, Nom_Copia_Diaria(true, now_.date(), first, path_));
        QCOMPARE(BackupChoices::COPIA_SEGURETAT(BackupChoices::backupDay(stamp), first, path_), made.file);
        QVERIFY(DayBackupMade(cliente_, first, now_));
        QCOMPARE(Fer_Copia(cliente_, QString(), true, nullptr, first, now_.addSecs(2 * 3600)).state, BackupOutcome::AlreadyMade);
        QCOMPARE(filesBelow(first), QStringList{QDir(first).relativeFilePath(made.file)});

        Cliente other; // another teacher's workstation, later that day
        other.ObrirBD(path_);
        QVERIFY(!DayBackupMade(other, second, now_));
        const BackupOutcome own = Fer_Copia(other, QString(), true, nullptr, second, now_.addSecs(4 * 3600));
        QCOMPARE(own.state, BackupOutcome::Made);
        const BackupOutcome next = Fer_Copia(other, QString(), true, nullptr, second, now_.addDays(1));
        QCOMPARE(next.state, BackupOutcome::Made);
        QStringList both{QDir(second).relativeFilePath(own.file), QDir(second).relativeFilePath(next.file)};
        QStringList there = filesBelow(second);
        both.sort();
        there.sort();
        QCOMPARE(there, both);
        QCOMPARE(FixtureDatabase::queryRow(path_, QStringLiteral("SELECT copia FROM CONFIG")).value(0).toString(),
                 now_.addDays(1).toString(QStringLiteral("dd/MM/yy hh:mm")));
    }

    // While another program of the school holds the turn to make the backup of the day, an exit
    // waits for it, within a bound, then looks at the archive: given back without a backup (that
    // one failed), this one makes it; given back once that one's whole archive is where this
    // workstation's restore screen looks, this one finds it made; still held at the bound (a
    // session of the workstations' login keeping it), this one fails and says why, nothing made
    // or stamped, and the next exit makes it once the turn is free. Before, a held turn was taken
    // for "already made" with no archive written, for as long as that session lasted.
    void aHeldTurnIsWaitedForThenTheArchiveChecked_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("state");
        QTest::newRow("given back without a backup") << "given back" << int(BackupOutcome::Made);
        QTest::newRow("given back with the archive in place") << "archive" << int(BackupOutcome::AlreadyMade);
        QTest::newRow("held past the bound") << "held" << int(BackupOutcome::Failed);
    }
    void aHeldTurnIsWaitedForThenTheArchiveChecked()
    {
        QFETCH(QString, meanwhile);
        QFETCH(int, state);
        const ServerPresence::Key turn = ServerPresence::DayBackupKeyOf(ServerConnection::SchemaFor(path_));
        const QString backups = dir_.filePath(QStringLiteral("copias-turn-") + meanwhile);
        // The other program's whole archive of the day, made into a folder of its own.
        QString othersArchive;
        if (meanwhile == QLatin1String("archive")) {
            const BackupOutcome others = Fer_Copia(cliente_, QString(), true, nullptr, dir_.filePath(QStringLiteral("otra")), now_);
            QCOMPARE(others.state, BackupOutcome::Made);
            othersArchive = others.file;
        }
        const QString stamped = FixtureDatabase::queryRow(path_, QStringLiteral("SELECT copia FROM CONFIG")).value(0).toString();
        setDayBackupTurnWaitMs(meanwhile == QLatin1String("held") ? 300 : 0);
        const auto defaultWait = qScopeGuard([] { setDayBackupTurnWaitMs(0); });
        RecordingPresenter boxes;
        const QString archive = Nom_Copia_Diaria(true, now_.date(), backups, path_);
        {
            // The other program leaves whatever happens here.
            const ServerSession other(ServerConnection::SchemaFor(path_));
            const auto turnQuery = [&](const char* sql) {
                Statements::Query q = Statements::run(other.db(), QString::fromLatin1(sql), {turn.space, turn.id});
                const bool done = Statements::nextRow(q, other.db(), QStringLiteral("pg_locks")) && q.value(0).toBool();
                q.finish();
                return done;
            };
            const auto giveBack = [&] {
                // Given back as a program gives it, before its session ends (which the server
                // takes in its own time).
                return turnQuery("SELECT pg_advisory_unlock(CAST(? AS integer), CAST(? AS integer))");
            };
            QVERIFY(turnQuery("SELECT pg_try_advisory_lock(CAST(? AS integer), CAST(? AS integer))"));
            // Asked as the exit waits: the other program ends its backup then.
            int asked = 0;
            bool gaveBack = false;
            const auto meanwhileStep = [&] {
                if (++asked == 1 && meanwhile != QLatin1String("held")) {
                    if (meanwhile == QLatin1String("archive"))
                        QFile::copy(othersArchive, archive);
                    gaveBack = giveBack();
                }
                return false;
            };
            const BackupOutcome outcome = Fer_Copia(cliente_, QString(), true, nullptr, backups, now_, meanwhileStep);
            QCOMPARE(outcome.state, BackupOutcome::State(state));
            QVERIFY(asked > 0);
            QCOMPARE(gaveBack, meanwhile != QLatin1String("held"));
            if (meanwhile == QLatin1String("held")) {
                QCOMPARE(boxes.shown.size(), 1);
                QVERIFY2(boxes.shown[0].text.contains(MsgText(Msg::BackupTurnHeld)), qPrintable(boxes.shown[0].text));
                QCOMPARE(filesBelow(backups), QStringList());
                QCOMPARE(FixtureDatabase::queryRow(path_, QStringLiteral("SELECT copia FROM CONFIG")).value(0).toString(), stamped);
                QVERIFY(giveBack());
            } else {
                QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.shown.value(0).text));
                QCOMPARE(filesBelow(backups), QStringList{QDir(backups).relativeFilePath(archive)});
                QVERIFY(WholeDayBackup(archive));
            }
        }
        if (meanwhile == QLatin1String("held")) {
            QCOMPARE(Fer_Copia(cliente_, QString(), true, nullptr, backups, now_).state, BackupOutcome::Made);
            QVERIFY(WholeDayBackup(archive));
        }
    }

    // The teacher leaves without waiting for the backup of the day (its window's Cancel) while
    // the school's rows come from the server, or while they are packed: nothing of it is left,
    // nothing is stamped, the program's data goes on, and the turn is given back for the next
    // exit, which makes it.
    void aStoppedBackupLeavesNothing_data()
    {
        QTest::addColumn<int>("barAtLeast");
        QTest::newRow("while the server's rows are copied") << 2;
        QTest::newRow("while packing") << 4;
    }
    void aStoppedBackupLeavesNothing()
    {
        QFETCH(int, barAtLeast);
        const QString stamped = FixtureDatabase::queryRow(path_, QStringLiteral("SELECT copia FROM CONFIG")).value(0).toString();
        const QString backups = dir_.filePath(QStringLiteral("copias-%1").arg(barAtLeast));
        QProgressBar bar;
        int askedThere = 0;
        // Asked first as the step begins, then as the work goes: the stop comes in the middle.
        const auto stop = [&] { return bar.value() >= barAtLeast && ++askedThere > 1; };
        QCOMPARE(Fer_Copia(cliente_, QString(), true, &bar, backups, now_, stop).state, BackupOutcome::Stopped);
        QVERIFY(askedThere > 1);
        QCOMPARE(filesBelow(backups), QStringList());
        QCOMPARE(FixtureDatabase::queryRow(path_, QStringLiteral("SELECT copia FROM CONFIG")).value(0).toString(), stamped);
        saveResult(cliente_, 1, 8, 2);
        QCOMPARE(Fer_Copia(cliente_, QString(), true, nullptr, backups, now_).state, BackupOutcome::Made);
    }

    // Thirty workstations leave at the end of a school day on which the teacher made a backup
    // to a stick from the backup screen; two of them are the teacher's, sharing one backup
    // folder: one backup of the day is made there, by one teacher's exit, and the restore screen
    // offers it; the other teacher's finds it made; no student's exit makes one, and each takes
    // seconds at most.
    void thirtyWorkstationsLeaveOnASchoolDay()
    {
        constexpr int Students = 28;
        constexpr int Teachers = 2;
        const QString stick = dir_.filePath(QStringLiteral("stick"));
        QVERIFY(QDir().mkpath(stick));
        QCOMPARE(Fer_Copia(cliente_, QDir(stick).filePath(QStringLiteral("copia.mdb")), true, nullptr,
                           dir_.filePath(QStringLiteral("ninguna")), QDateTime::currentDateTime())
                     .state,
                 BackupOutcome::Made);
        const QString teachersFolder = dir_.filePath(QStringLiteral("profesora"));
        std::vector<std::unique_ptr<QProcess>> room;
        for (int i = 0; i < Students + Teachers; ++i) {
            const bool teacher = i >= Students;
            room.push_back(startWorkstation(path_, teacher ? teachersFolder : dir_.filePath(QStringLiteral("puesto-%1").arg(i)),
                                            teacher));
        }
        const auto answerOf = [](QProcess& program) { return OtherWorkstationProcess::nextLine(program, 120000); };
        for (const auto& program : room)
            QCOMPARE(answerOf(*program), QStringLiteral("inside"));
        // Each line written out now: a process's buffered line goes out only as that process is
        // waited on, which would let each leave once the one before had left.
        for (const auto& program : room)
            program->write("leave\n");
        for (const auto& program : room)
            program->waitForBytesWritten(30000);
        QStringList teachers;
        qint64 slowestStudentMs = 0;
        for (int i = 0; i < Students + Teachers; ++i) {
            const QStringList left = answerOf(*room[i]).split(QLatin1Char(' '));
            QCOMPARE(left.value(0), QStringLiteral("left"));
            if (i < Students) {
                QCOMPARE(left.value(2), QStringLiteral("none"));
                slowestStudentMs = std::max(slowestStudentMs, left.value(1).toLongLong());
            } else {
                teachers << left.value(2);
            }
            room[i]->closeWriteChannel();
            QVERIFY(room[i]->waitForFinished(30000));
        }
        qInfo("the slowest student's exit took %lld ms", slowestStudentMs);
        QVERIFY2(slowestStudentMs < 5000, qPrintable(QString::number(slowestStudentMs)));
        teachers.sort();
        QCOMPARE(teachers, (QStringList{QString::number(BackupOutcome::Made), QString::number(BackupOutcome::AlreadyMade)}));
        QStringList archives;
        for (int i = 0; i < Students; ++i)
            for (const QString& file : filesBelow(dir_.filePath(QStringLiteral("puesto-%1").arg(i))))
                archives << QStringLiteral("puesto-%1/%2").arg(i).arg(file);
        QCOMPARE(archives, QStringList());
        const QString day = Nom_Copia_Diaria(true, QDate::currentDate(), teachersFolder, path_);
        QCOMPARE(filesBelow(teachersFolder), QStringList{QDir(teachersFolder).relativeFilePath(day)});
        const QString stamp = FixtureDatabase::queryRow(path_, QStringLiteral("SELECT copia FROM CONFIG")).value(0).toString();
        QCOMPARE(BackupChoices::COPIA_SEGURETAT(BackupChoices::backupDay(stamp), teachersFolder, path_), day);
    }

    // Teachers' workstations sharing one backup folder leave at one moment: one copies the
    // school and packs it, the others find it made (on the server's turn), so the folder never
    // holds more than one job's copy and archive, the day ends with one archive, the school's
    // own by its record, and no exit fails.
    void teachersLeavingAtOnceMakeOneArchive_data()
    {
        QTest::addColumn<int>("teachers");
        QTest::newRow("one teacher") << 1;
        QTest::newRow("4 teachers at once") << 4;
        QTest::newRow("12 teachers at once") << 12;
    }
    void teachersLeavingAtOnceMakeOneArchive()
    {
        QFETCH(int, teachers);
        // Messages enough for the copy to show in the folder: some 3 MB of text that packs to half.
        FixtureDatabase::queryRow(path_, QStringLiteral("INSERT INTO INTRANET (EMISOR, Receptor, fecha, Texto) "
                                                        "SELECT 1, 1, '2026-02-02', (SELECT string_agg(md5(g::text || x::text), '') "
                                                        "FROM generate_series(1, 100) x) FROM generate_series(1, 1000) g"));
        const QString folder = dir_.filePath(QStringLiteral("profesores-%1").arg(teachers));
        QVERIFY(QDir().mkpath(folder));
        std::vector<std::unique_ptr<QProcess>> room;
        for (int i = 0; i < teachers; ++i)
            room.push_back(startWorkstation(path_, folder, true));
        for (const auto& program : room)
            QCOMPARE(OtherWorkstationProcess::nextLine(*program, 120000), QStringLiteral("inside"));
        std::atomic<bool> sampling{true};
        std::atomic<qint64> peak{0};
        std::thread sampler([&] {
            while (sampling) {
                qint64 used = 0;
                for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
                    used += QFileInfo(it.next()).size();
                peak = std::max(peak.load(), used);
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
        for (const auto& program : room)
            program->write("leave\n");
        // Written out now, not as each is waited on.
        for (const auto& program : room)
            program->waitForBytesWritten(30000);
        int made = 0;
        for (const auto& program : room) {
            const QStringList left = OtherWorkstationProcess::nextLine(*program, 120000).split(QLatin1Char(' '));
            QCOMPARE(left.value(0), QStringLiteral("left"));
            QVERIFY2(left.value(2) == QString::number(BackupOutcome::Made)
                         || left.value(2) == QString::number(BackupOutcome::AlreadyMade),
                     qPrintable(left.join(QLatin1Char(' '))));
            made += left.value(2) == QString::number(BackupOutcome::Made);
            program->closeWriteChannel();
            QVERIFY(program->waitForFinished(30000));
        }
        sampling = false;
        sampler.join();
        QCOMPARE(made, 1);
        const QString day = Nom_Copia_Diaria(true, QDate::currentDate(), folder, path_);
        QCOMPARE(filesBelow(folder), QStringList{QDir(folder).relativeFilePath(day)});
        QVERIFY(DayBackupMade(cliente_, folder, QDateTime::currentDateTime()));
        // One job's room: the copy of the school, what the engine writes beside it as it fills
        // it (no more than the copy), and its archive.
        const QList<DayArchivePrint> recorded = DayBackupRecords(cliente_, QDateTime::currentDateTime());
        QCOMPARE(recorded.size(), 1);
        const qint64 oneJob = 2 * recorded.first().entryBytes + recorded.first().bytes;
        QVERIFY2(peak <= oneJob, qPrintable(QStringLiteral("%1 bytes at most in the backup folder; one job takes %2")
                                                .arg(peak.load()).arg(oneJob)));
    }

    // A backup stopped in the middle of a table's rows: the server's copy is given up there (its
    // session ended, nothing of it left running), no file is left, and the next backup is whole.
    void aBackupStoppedInTheMiddleOfATable()
    {
        FixtureDatabase::queryRow(path_, QStringLiteral("INSERT INTO EJER_LETRAS (Alumno, Curso, Leccion, Ejercicio, LETRA, "
                                                        "Errores) SELECT 1, 3, 1, g, 'a', 1 FROM generate_series(1, 5000) g"));
        const QString folder = dir_.filePath(QStringLiteral("parada"));
        QDir().mkpath(folder);
        const QString target = QDir(folder).filePath(QStringLiteral("copia.mdb"));
        {
            // The tables before the letters hold fewer rows than that.
            const DatabaseCopy::Watch watch([](qint64 copied, qint64) { return copied < 2000; });
            QVERIFY_THROWS_EXCEPTION(DatabaseCopy::Stopped, cliente_.CompactarBD(target));
        }
        QCOMPARE(filesBelow(folder), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(
            FixtureDatabase::queryRow(path_, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE query LIKE 'COPY%' "
                                                            "AND datname = current_database()"))
                .value(0)
                .toInt(),
            0, 10000);
        cliente_.CompactarBD(target);
        standAlone([&] {
            Cliente copy;
            copy.ObrirBD(target);
            QCOMPARE(copy.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM EJER_LETRAS")).Fields(0).toInt(),
                     cliente_.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM EJER_LETRAS")).Fields(0).toInt());
        });
    }

    // A backup taken while workstations save holds every result whole: each exercise's row with
    // all its letters' rows, or neither.
    void backupWhileSavingIsConsistent()
    {
        constexpr int Letters = 4;
        std::atomic<bool> stop{false};
        std::atomic<int> saved{0};
        std::vector<std::thread> workstations;
        for (int w = 0; w < 4; ++w)
            workstations.emplace_back([&, w] {
                Cliente own;
                own.ObrirBD(path_);
                for (int exercise = 1; !stop && exercise < 400; ++exercise) {
                    saveResult(own, w + 10, exercise, Letters);
                    ++saved;
                }
            });
        while (saved < 20)
            QThread::msleep(5);
        const QString target = dir_.filePath(QStringLiteral("during.mdb"));
        QFile::remove(target);
        cliente_.CompactarBD(target);
        stop = true;
        for (std::thread& t : workstations)
            t.join();
        standAlone([&] {
            Cliente copy;
            copy.ObrirBD(target);
            const qint64 results = copy.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM EJER_ALUM WHERE Alumno >= 10")).Fields(0).toLongLong();
            const qint64 letters = copy.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM EJER_LETRAS WHERE Alumno >= 10")).Fields(0).toLongLong();
            QVERIFY(results >= 20);
            QCOMPARE(letters, results * Letters);
        });
    }

    // The new school year empties the students' work in one transaction: a failure on the last
    // table leaves the earlier ones as they were; the purge likewise.
    void newSchoolYearIsOneTransaction()
    {
        {
            const ServerSession holder(ServerConnection::SchemaFor(path_));
            Statements::run(holder.db(), QStringLiteral("BEGIN"));
            Statements::run(holder.db(), QStringLiteral("LOCK TABLE ALUMNOS IN ACCESS EXCLUSIVE MODE"));
            cliente_.setBusyTimeout(200);
            cliente_.ObrirBD(path_);
            bool failed = false;
            try {
                SchoolYearReset::EmptyStudentWork(cliente_, true);
            } catch (const DatabaseError&) {
                failed = true;
            }
            QVERIFY(failed);
            Statements::run(holder.db(), QStringLiteral("ROLLBACK"));
        }
        QCOMPARE(cliente_.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM EJER_ALUM")).Fields(0).toInt(), 2);
        QCOMPARE(cliente_.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM ALUMNOS")).Fields(0).toInt(), 2);

        SchoolYearReset::EmptyStudentWork(cliente_, false);
        QCOMPARE(cliente_.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM EJER_ALUM")).Fields(0).toInt(), 0);
        QCOMPARE(cliente_.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM ALUMNOS")).Fields(0).toInt(), 2);

        cliente_.Execute(QStringLiteral("INSERT INTO ALUM_BD (Alumno) VALUES (1)"));
        PurgeAdministrativeTests(cliente_);
        QCOMPARE(cliente_.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM ALUM_BD")).Fields(0).toInt(), 0);
    }

    // Compaction on a server is the server's own upkeep; the program goes on with its data open.
    void compactionByTheServer()
    {
        RecordingPresenter presenter;
        CIdioma idioma;
        Compactar_BD(cliente_, path_, idioma);
        QVERIFY(presenter.shown.isEmpty());
        QVERIFY(cliente_.IsOpen());
        QCOMPARE(cliente_.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM ALUMNOS")).Fields(0).toInt(), 2);
    }

    // Under the workstations' login, which may change rows and owns nothing, the server keeps the
    // tables itself: the teacher is told so, never that a compaction was done. The login saves
    // results into every kind of table all the same.
    // The workstations' login of the README, which may change the rows of this test's schema
    // and owns nothing (its password the test server's own); false where the server gives none.
    bool workstationsLogin()
    {
        const QString password = qEnvironmentVariable("PGPASSWORD");
        if (password.isEmpty())
            return false;
        const ServerSession owner(ServerConnection::SchemaFor(path_));
        Statements::run(owner.db(), QStringLiteral("SELECT set_config('pulsoria.password', ?, false)"), {password}).finish();
        for (const char* sql :
             {"DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'pulsoria_puesto') THEN "
              "EXECUTE format('CREATE ROLE pulsoria_puesto LOGIN PASSWORD %L', current_setting('pulsoria.password')); "
              "END IF; END $$",
              "GRANT USAGE ON SCHEMA aula TO pulsoria_puesto",
              "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA aula TO pulsoria_puesto",
              "GRANT USAGE ON ALL SEQUENCES IN SCHEMA aula TO pulsoria_puesto"})
            Statements::run(owner.db(), QString::fromLatin1(sql));
        return true;
    }

    void compactionUnderALoginThatOwnsNothing()
    {
        QCOMPARE(ServerConnection::SchemaFor(path_), QStringLiteral("aula"));
        const QString owner = Cliente::Servidor();
        if (!workstationsLogin())
            QSKIP("the test server gives no password for a second login");
        Cliente::setServidor(owner + QStringLiteral("?user=pulsoria_puesto"));
        RecordingPresenter presenter;
        try {
            Cliente workstation;
            workstation.ObrirBD(path_);
            saveResult(workstation, 1, 77, 2);
            CIdioma idioma;
            Compactar_BD(workstation, path_, idioma);
            QVERIFY(workstation.IsOpen());
        } catch (...) {
            Cliente::setServidor(owner);
            throw;
        }
        Cliente::setServidor(owner);
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown.first().text, MsgText(Msg::CompactionByServer));
        QCOMPARE(cliente_.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM EJER_LETRAS WHERE Ejercicio=?"), {77})
                     .Fields(0).toInt(), 2);
    }

    // A restore leaves every table of the schema analysed, so the next saves are planned for the
    // rows restored rather than after the server's autovacuum a minute later: by its owner, and
    // by the workstations' login, which may change rows but not analyse a table itself.
    void aRestoreLeavesTheTablesAnalysed_data()
    {
        QTest::addColumn<bool>("workstation");
        QTest::newRow("the owner's login") << false;
        QTest::newRow("the workstations' login") << true;
    }
    void aRestoreLeavesTheTablesAnalysed()
    {
        QFETCH(bool, workstation);
        const QString backup = dir_.filePath(QStringLiteral("analysed.mdb"));
        QFile::remove(backup);
        cliente_.CompactarBD(backup);
        cliente_.TancarBD();
        const QString owner = Cliente::Servidor();
        if (workstation && !workstationsLogin())
            QSKIP("the test server gives no password for a second login");
        // The server's own clock, as its statistics tell the time.
        const QString before =
            FixtureDatabase::queryRow(path_, QStringLiteral("SELECT CAST(clock_timestamp() AS text)")).value(0).toString();
        if (workstation)
            Cliente::setServidor(owner + QStringLiteral("?user=pulsoria_puesto"));
        const auto restore = qScopeGuard([&] { Cliente::setServidor(owner); });
        {
            Cliente restoring;
            restoring.ObrirBD(path_);
            restoring.RestoreDatabase(backup);
        }
        Cliente::setServidor(owner);
        QCOMPARE(FixtureDatabase::queryRow(
                     path_, QStringLiteral("SELECT COUNT(*) FROM pg_stat_user_tables WHERE schemaname = 'aula' "
                                           "AND (last_analyze IS NULL OR last_analyze < CAST(? AS timestamptz))"),
                     {before})
                     .value(0)
                     .toInt(),
                 0);
    }

    // The tables a job names are the ones analysed, each name bound as it is: a name holding what
    // an array's text quotes or separates with names no other table and refuses nothing.
    void theNamedTablesAreAnalysed_data()
    {
        QTest::addColumn<QStringList>("named");
        QTest::addColumn<QString>("analysed");
        QTest::newRow("two tables") << QStringList{"EJER_LETRAS", "CONFIG"} << QStringLiteral("config,ejer_letras");
        QTest::newRow("a name holding quotes and a comma")
            << QStringList{"EJER_LETRAS", "x\",\"config"} << QStringLiteral("ejer_letras");
        QTest::newRow("a name holding a brace and a backslash")
            << QStringList{"x}\\", "ALUMNOS"} << QStringLiteral("alumnos");
    }
    void theNamedTablesAreAnalysed()
    {
        QFETCH(QStringList, named);
        QFETCH(QString, analysed);
        // The server's own clock, as its statistics tell the time.
        const QString before =
            FixtureDatabase::queryRow(path_, QStringLiteral("SELECT CAST(clock_timestamp() AS text)")).value(0).toString();
        QVERIFY(cliente_.AnalyseTables(named));
        QCOMPARE(FixtureDatabase::queryRow(
                     path_, QStringLiteral("SELECT COALESCE(string_agg(CAST(relname AS text), ',' ORDER BY relname), '') "
                                           "FROM pg_stat_user_tables WHERE schemaname = 'aula' "
                                           "AND last_analyze >= CAST(? AS timestamptz)"),
                     {before})
                     .value(0)
                     .toString(),
                 analysed);
    }

    // A schema set up by an earlier release, before every table had a key of its own: under the
    // workstations' login, which may not add the keys, a save to such a table (the settings)
    // says that the owner must open the program once, never to restore a backup; once the owner
    // has opened it, the save goes through.
    void anEarlierSchemaAsksTheOwnerToOpenTheProgram()
    {
        const QString owner = Cliente::Servidor();
        cliente_.TancarBD();
        FixtureDatabase::queryRow(path_, QStringLiteral("ALTER TABLE CONFIG DROP COLUMN pulsoria_row"));
        if (!workstationsLogin())
            QSKIP("the test server gives no password for a second login");
        const auto saveSettings = [&] {
            Cliente::setServidor(owner + QStringLiteral("?user=pulsoria_puesto"));
            try {
                Cliente workstation;
                workstation.ObrirBD(path_);
                Recordset config = workstation.ObrirRecordset(QStringLiteral("SELECT * FROM CONFIG"));
                config.Edit();
                config.Fields(QStringLiteral("Nombre")) = QStringLiteral("Escola del Mar");
                config.Update();
            } catch (const DatabaseError& e) {
                Cliente::setServidor(owner);
                return e;
            }
            Cliente::setServidor(owner);
            return DatabaseError(0, QString());
        };
        const DatabaseError refused = saveSettings();
        QCOMPARE(refused.Number(), DatabaseError::ServerKeysMissing);
        for (int idioma = 0; idioma < 3; ++idioma)
            QCOMPARE(DatabaseErrorText(refused, idioma),
                     MsgTextIn(idioma, Msg::DatabaseServerKeysMissing, QString::number(refused.Number())));
        cliente_.ObrirBD(path_);
        QCOMPARE(saveSettings().Number(), 0);
        QCOMPARE(FixtureDatabase::queryRow(path_, QStringLiteral("SELECT Nombre FROM CONFIG")).value(0).toString(),
                 QStringLiteral("Escola del Mar"));
    }
};

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet("PULSORIA_LEAVING_PROGRAM")) {
        QCoreApplication app(argc, argv);
        return leavingProgram();
    }
    QApplication app(argc, argv);
    TestServerJobs test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_server_jobs.moc"
