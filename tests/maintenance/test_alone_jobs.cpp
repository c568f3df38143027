// The jobs that change everything (restore, new school year, compaction, purge, the previous
// version's import) never run while another program is inside: workstations saving results are
// real programs here (this test started again as children), and every result they were told is
// saved must still be there when the jobs have been refused, and once they have left, the jobs
// run. A program starting while a job has the database alone waits for its end.
#include "tests/db/ErrorOf.h"
#include "MaintenanceDatabase.h"
#include "PreviousVersionSource.h"

#include "app/Startup.h"
#include "core/Backup.h"
#include "core/Compaction.h"
#include "core/FileHelpers.h"
#include "core/ZIP.h"
#include "support/OwnChild.h"
#include "db/SettingsFile.h"
#include "exercise/ResultSaving.h"
#include "maintenance/AdministrativeTestPurge.h"
#include "maintenance/NuevoCurso.h"
#include "maintenance/PreviousVersionImport.h"
#include "maintenance/RecuperarCopia.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include <poll.h>
#include <unistd.h>

namespace {

const char* const SaveArgument = "--save-results";
const char* const AloneArgument = "--hold-alone";

// The child: a workstation whose student finishes exercise after exercise; each key is printed
// once the save has returned (the student is told it is saved). Leaves when its input ends.
int saveResults(const QString& path, int student)
{
    Cliente cliente;
    cliente.ObrirBD(path);
    for (int exercise = 1;;) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (::poll(&input, 1, 0) > 0)
            break;
        ExerciseResult result;
        result.fecha = QDate(2026, 11, 2);
        result.Alumno = student;
        result.Curso = 1;
        result.Leccion = 1;
        result.Ejercicio = exercise;
        result.tiempo = QStringLiteral("00:01:00");
        result.PPM = 100 + exercise;
        try {
            saveExerciseResult(cliente, result, student);
            std::printf("saved %d %d\n", student, exercise);
            std::fflush(stdout);
            ++exercise;
        } catch (const DatabaseError&) {
            // Not saved, not told: tried again.
        }
        ::usleep(10'000);
    }
    return 0;
}

// The child: another workstation's maintenance job, holding the database alone until its input
// ends.
int holdAlone(const QString& path)
{
    Cliente cliente;
    cliente.ObrirBD(path);
    const ExclusiveUse alone = cliente.TakeExclusiveUse();
    std::printf("alone\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    return 0;
}

// A child of this test, with everything it printed.
struct Child
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QByteArray out;

    void start(const QStringList& arguments)
    {
        process->start(QCoreApplication::applicationFilePath(), arguments);
        process->waitForStarted();
    }
    // Reads until `text` has been printed `times` times (or the child ended).
    bool waitFor(const QByteArray& text, int times = 1)
    {
        while (out.count(text) < times) {
            if (!process->waitForReadyRead(30000))
                return false;
            out += process->readAllStandardOutput();
        }
        return true;
    }
    void leave(bool killed)
    {
        if (killed)
            QVERIFY2(OwnChild::signal(*process, SIGKILL), "the child ended before it was killed");
        else
            process->closeWriteChannel();
        process->waitForFinished(30000);
        out += process->readAllStandardOutput();
    }
};

// The (student, exercise) keys a child was told are saved.
QSet<QPair<int, int>> keysTold(const QByteArray& out)
{
    QSet<QPair<int, int>> keys;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 3 && words[0] == "saved")
            keys.insert({words[1].toInt(), words[2].toInt()});
    }
    return keys;
}

struct School : MaintenanceDatabase
{
    QString backupCopy;   // a backup of the data as it was before the workstations came in
    QString source50;     // a database of the previous version

    School()
    {
        // The workstations save all the time: reads wait for their commits as the program's do.
        cliente.setBusyTimeout(Cliente::BusyTimeoutMs);
        cliente.ObrirBD(path);
        cCarpetaCopia = dir.filePath(QStringLiteral("CopiaSeg"));
        cTituloPrograma = QStringLiteral("Pulsoria");
        QDir().mkpath(dir.filePath(QStringLiteral("copia")));
        backupCopy = dir.filePath(QStringLiteral("copia/131025.mdb"));
        cliente.CompactarBD(backupCopy);
        source50 = PreviousVersionSource::create(dir.filePath(QStringLiteral("PULSORIA50.MDB")));
        cliente.Execute(QStringLiteral("UPDATE CONFIG SET Nombre='después de la copia'"));
        // The third workstation's student (results are stored only for a student who exists).
        cliente.Execute(QStringLiteral("INSERT INTO ALUMNOS (CODIGO, Nombre) VALUES (3, 'Marta Vila')"));
    }

    QString centre() { return cliente.ObrirRecordset(QStringLiteral("SELECT Nombre FROM CONFIG")).Fields(0).toString(); }

    QSet<QPair<int, int>> keysStored()
    {
        QSet<QPair<int, int>> keys;
        Recordset rs = cliente.ObrirRecordset(QStringLiteral("SELECT Alumno, Ejercicio FROM EJER_ALUM WHERE Curso=1 "
                                                             "AND Leccion=1"));
        for (; !rs.Eof(); rs.MoveNext())
            keys.insert({rs.Fields(0).toInt(), rs.Fields(1).toInt()});
        return keys;
    }

    // The restore screen with the backup copy and both questions answered Yes: closed or not.
    bool restore()
    {
        messages.answers = {vbYes, vbYes};
        RecuperarCopia screen;
        bool stayed = false;
        QTimer::singleShot(0, [&] {
            screen.txtFichero->setText(backupCopy);
            QTest::mouseClick(screen.cmdAceptar, Qt::LeftButton);
            stayed = screen.isVisible();
            if (stayed)
                screen.close();
        });
        screen.Activar();
        return !stayed;
    }

    // The new school year screen, confirmed: closed or not.
    bool newSchoolYear()
    {
        messages.answers = {vbYes};
        NuevoCurso screen;
        bool stayed = false;
        whenShown([&] {
            QTest::mouseClick(screen.cmdAceptar, Qt::LeftButton);
            stayed = screen.isVisible();
            if (stayed)
                screen.close();
        });
        screen.Activar();
        return !stayed;
    }

    QString import()
    {
        PreviousVersionImport job;
        job.source = source50;
        job.target = path;
        job.teacherPassword = QStringLiteral("clave");
        job.busyTimeoutMs = Cliente::BusyTimeoutMs;
        try {
            job.Run();
        } catch (const ImportFailure& failure) {
            return failure.Description();
        }
        return QString();
    }

    QString lastMessage() const { return messages.shown.isEmpty() ? QString() : messages.shown.last().text; }
};

} // namespace

class TestAloneJobs : public QObject
{
    Q_OBJECT

private slots:
    void jobsWaitUntilEveryoneHasLeft()
    {
        School school;
        const int administrativeTests = school.rows(QStringLiteral("ALUM_BD")) + school.rows(QStringLiteral("ALUM_ALB"));
        std::vector<Child> workstations(3);
        for (int i = 0; i < 3; ++i) {
            workstations[i].start({QLatin1String(SaveArgument), school.path, QString::number(i + 1)});
            QVERIFY(workstations[i].waitFor("saved", 2));
        }

        // Each job refused with its own message, nothing changed.
        QVERIFY(!school.restore());
        QVERIFY2(school.lastMessage().startsWith(QStringLiteral("Hay usuarios dentro del sistema")),
                 qPrintable(school.lastMessage()));
        QCOMPARE(school.centre(), QStringLiteral("después de la copia"));

        QVERIFY(!school.newSchoolYear());
        QVERIFY2(school.lastMessage().startsWith(QStringLiteral("En estos momentos no es posible preparar el nuevo curso")),
                 qPrintable(school.lastMessage()));
        QVERIFY(school.rows(QStringLiteral("EJER_ALUM")) > 0);
        const QString archive = withFileExtension(Nom_Copia_Diaria(false), QStringLiteral("zip"));
        QVERIFY(!QFileInfo::exists(archive));

        Compactar_BD();
        QVERIFY2(school.lastMessage().startsWith(QStringLiteral("Se ha intentado optimizar")),
                 qPrintable(school.lastMessage()));

        QCOMPARE(errorOf([&] { PurgeAdministrativeTests(school.cliente); }), int(DatabaseError::DatabaseInUse));
        QCOMPARE(school.rows(QStringLiteral("ALUM_BD")) + school.rows(QStringLiteral("ALUM_ALB")), administrativeTests);

        const QString importRefused = school.import();
        QVERIFY2(importRefused.contains(QStringLiteral("hay algún usuario en el programa")), qPrintable(importRefused));
        QCOMPARE(school.centre(), QStringLiteral("después de la copia"));

        // They leave, one of them killed half-way: every result they were told is saved is there.
        for (int i = 0; i < 3; ++i)
            workstations[i].leave(i == 1);
        QSet<QPair<int, int>> told;
        for (const Child& child : workstations)
            told += keysTold(child.out);
        QVERIFY(told.size() >= 6);
        const QSet<QPair<int, int>> stored = school.keysStored();
        QVERIFY(stored.contains(told));
        const int results = school.rows(QStringLiteral("EJER_ALUM"));

        // Then every job runs.
        school.messages.shown.clear();
        QVERIFY(school.newSchoolYear());
        QCOMPARE(school.rows(QStringLiteral("EJER_ALUM")), 0);
        QVERIFY2(school.lastMessage().contains(QDir::toNativeSeparators(archive)), qPrintable(school.lastMessage()));
        QTemporaryDir unpacked;
        ZIP().Descomprimir(archive, unpacked.path(), BackupZipLimits);
        const QString copy = unpacked.filePath(QFileInfo(Nom_Copia_Diaria(false)).fileName());
        QCOMPARE(FixtureDatabase::queryRow(copy, QStringLiteral("SELECT COUNT(*) FROM EJER_ALUM")).value(0).toInt(),
                 results);

        QVERIFY(school.restore());
        QCOMPARE(school.centre(),
                 FixtureDatabase::queryRow(school.backupCopy, QStringLiteral("SELECT Nombre FROM CONFIG")).value(0).toString());
        school.messages.shown.clear();
        Compactar_BD();
        QCOMPARE(school.messages.shown.size(), 0);
        PurgeAdministrativeTests(school.cliente);
        QCOMPARE(school.rows(QStringLiteral("ALUM_BD")), 0);
        QCOMPARE(school.import(), QString());
        QCOMPARE(school.centre(), QStringLiteral("Escuela Vieja"));
    }

    // A program starting while another workstation's job has the database alone: told to wait,
    // it enters once the job has ended; or it leaves.
    void aProgramStartingDuringAJobWaits_data()
    {
        QTest::addColumn<bool>("waits");
        QTest::newRow("Retry until the job ends") << true;
        QTest::newRow("Cancel") << false;
    }
    void aProgramStartingDuringAJobWaits()
    {
        QFETCH(bool, waits);
        ResetProgramState();
        QTemporaryDir root;
        const QString database =
            FixtureDatabase::createFixtureDatabase(root.filePath(QStringLiteral("school/Pulsoria.MDB")));
        SettingsFile::setFolders(root.filePath(QStringLiteral("installed")), root.filePath(QStringLiteral("user")));
        QVERIFY(SettingsFile::WriteUser(QStringLiteral("PROPIEDADES"), QStringLiteral("RUTA"), database));
        Child job;
        job.start({QLatin1String(AloneArgument), database});
        QVERIFY(job.waitFor("alone"));

        // The user presses Retry once while the job still runs, then once it has ended.
        class User final : public MessagePresenter
        {
        public:
            User(Child& job, bool waits) : job_(job), waits_(waits) { install(this); }
            ~User() override { install(nullptr); }
            int show(const QString& text, int style, const QString&) override
            {
                texts << text;
                styles << style;
                if (!waits_)
                    return vbCancel;
                if (texts.size() == 2)
                    job_.leave(false);
                return vbRetry;
            }
            QStringList texts;
            QList<int> styles;

        private:
            Child& job_;
            bool waits_;
        } user(job, waits);

        bool started = false;
        {
            Startup startup;
            startup.setShippedFolder(root.filePath(QStringLiteral("none")));
            startup.setUserDataFolder(root.filePath(QStringLiteral("data")));
            startup.setSplashMilliseconds(0);
            started = startup.Main();
            QCOMPARE(oCliente && oCliente->IsOpen(), waits);
        }
        if (!waits)
            job.leave(false);
        QCOMPARE(started, waits);
        QCOMPARE(user.texts.size(), waits ? 2 : 1);
        QVERIFY2(user.texts[0].startsWith(QStringLiteral("Otro puesto de trabajo está haciendo un proceso de "
                                                         "mantenimiento de la base de datos «%1»")
                                              .arg(QDir::toNativeSeparators(database))),
                 qPrintable(user.texts[0]));
        QCOMPARE(user.styles[0], vbRetryCancel + vbExclamation);
        SettingsFile::setFolders(QString(), QString());
        ResetProgramState();
    }
};

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], SaveArgument) == 0) {
        QCoreApplication app(argc, argv);
        return saveResults(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    if (argc == 3 && qstrcmp(argv[1], AloneArgument) == 0) {
        QCoreApplication app(argc, argv);
        return holdAlone(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    TestAloneJobs test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_alone_jobs.moc"
