// Whether a new teacher password is some student's: every stored hash is checked, in worker
// processes spread over the cores, and the answer and the progress count must not depend on
// how the work was split; the workers carry none of the program's open files.
#include "administration/Passwords.h"
#include "administration/TeacherPasswordCheck.h"
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "db/Cliente.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

class TestTeacherPasswordCheck : public QObject
{
    Q_OBJECT

    QStringList hashes;

private slots:
    void initTestCase()
    {
        for (const char* password : {"ana1", "pere", "Mestre", "joan 2", "lluïsa"})
            hashes << Passwords::Hash(QString::fromUtf8(password));
        hashes << QString() << QStringLiteral("not a hash");
    }

    void answer_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("threads");
        QTest::addColumn<bool>("taken");
        QTest::newRow("first student's, one worker") << "ana1" << 1 << true;
        QTest::newRow("a middle one, three workers") << "Mestre" << 3 << true;
        QTest::newRow("last hash, every core") << QString::fromUtf8("lluïsa") << 0 << true;
        QTest::newRow("typed with blanks around") << "  joan 2 " << 2 << true;
        QTest::newRow("nobody's, more workers than hashes") << "Professor-2026" << 64 << false;
        QTest::newRow("case counts") << "MESTRE" << 4 << false;
        QTest::newRow("blank password") << "   " << 2 << false;
    }
    void answer()
    {
        QFETCH(QString, typed);
        QFETCH(int, threads);
        QFETCH(bool, taken);
        std::atomic<int> checked{0};
        QCOMPARE(TeacherPasswordCheck::AnyMatches(typed, hashes, threads, &checked), taken);
        if (!taken && !typed.trimmed().isEmpty())
            QCOMPARE(checked.load(), int(hashes.size())); // nothing skipped when nobody matches
    }

    void cancelledCheckAnswersNo()
    {
        std::atomic<bool> cancel{true};
        QVERIFY(!TeacherPasswordCheck::AnyMatches(QStringLiteral("ana1"), hashes, 2, nullptr, &cancel));
    }

    // The workers are programs of their own that carry none of the program's open files: the
    // database's descriptor, and with it the mark of who is inside, never outlives a killed
    // program in one of them.
    void workersCarryNoOpenFile()
    {
        QTemporaryDir dir;
        const QString path = FixtureDatabase::createFixtureDatabase(dir.filePath(QStringLiteral("Pulsoria.MDB")));
        Cliente cliente;
        cliente.ObrirBD(path);
        struct stat database{};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &database) == 0);
        QStringList many;
        for (int i = 0; i < 40; ++i)
            many << hashes;
        std::atomic<bool> cancel{false};
        std::atomic<bool> done{false};
        std::thread check([&] {
            TeacherPasswordCheck::AnyMatches(QStringLiteral("Professor-2026"), many, 2, nullptr, &cancel);
            done = true;
        });
        int workersSeen = 0;
        QStringList carried;
        while (!done) {
            for (const QString& worker : workersOf(::getpid())) {
                ++workersSeen;
                const QDir open(QStringLiteral("/proc/%1/fd").arg(worker));
                for (const QString& fd : open.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
                    struct stat file{};
                    if (::stat(QFile::encodeName(open.filePath(fd)).constData(), &file) == 0
                        && file.st_dev == database.st_dev && file.st_ino == database.st_ino)
                        carried << worker;
                }
            }
            if (workersSeen > 0)
                cancel = true;
            QThread::msleep(1);
        }
        check.join();
        QVERIFY(workersSeen > 0);
        QCOMPARE(carried, QStringList());
    }

    // The check started when the password field is left answers for the password typed then;
    // a password changed since is checked afresh.
    void checkStartedAhead()
    {
        QTemporaryDir dir;
        Cliente cliente;
        cliente.ObrirBD(FixtureDatabase::createFixtureDatabase(dir.filePath(QStringLiteral("Pulsoria.MDB"))));
        oCliente = &cliente;
        cliente.Execute(QStringLiteral("UPDATE ALUMNOS SET Clave=?"), {hashes[1]});
        TeacherPasswordCheck::Check check;
        check.start(QStringLiteral("pere"));
        QCOMPARE(check.started(), QStringLiteral("pere"));
        QCOMPARE(check.finish(QStringLiteral("pere"), nullptr), TeacherPasswordCheck::Taken);
        check.start(QStringLiteral("Professor-2026"));
        QCOMPARE(check.finish(QStringLiteral("pere"), nullptr), TeacherPasswordCheck::Taken);
        QCOMPARE(check.finish(QStringLiteral("Professor-2026"), nullptr), TeacherPasswordCheck::Free);
        check.start(QStringLiteral("  "));
        QCOMPARE(check.started(), QString());
        oCliente = nullptr;
    }

    // Aceptar waits for the rest of the check with a progress dialog whose Cancel stops it.
    // The workers are held in their first verification until the test lets them go, so the
    // check is still running whenever the dialog shows.
    void cancelWhileWaiting()
    {
        QTemporaryDir dir;
        Cliente cliente;
        cliente.ObrirBD(FixtureDatabase::createFixtureDatabase(dir.filePath(QStringLiteral("Pulsoria.MDB"))));
        oCliente = &cliente;
        cliente.Execute(QStringLiteral("UPDATE ALUMNOS SET Clave=?"), {hashes[0]});
        held = true;
        TeacherPasswordCheck::setVerifier(heldVerification);
        const auto restore = qScopeGuard([] {
            held = false;
            TeacherPasswordCheck::setVerifier(nullptr);
        });
        QWidget parent;
        parent.show();
        bool shown = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, &parent, [&] {
            auto* dialog = parent.findChild<QProgressDialog*>(QStringLiteral("TeacherPasswordProgress"));
            if (dialog && dialog->isVisible()) {
                watch.stop();
                shown = true;
                if (auto* cancel = dialog->findChild<QPushButton*>())
                    cancel->click();
                held = false; // the cancelled check's workers may end now
            }
        });
        watch.start(10);
        TeacherPasswordCheck::Check check;
        QCOMPARE(check.finish(QStringLiteral("ana1"), &parent), TeacherPasswordCheck::Cancelled);
        QVERIFY(shown);
        QCOMPARE(check.started(), QString());
        oCliente = nullptr;
    }

private:
    // The worker processes of this program running now (a worker says so in its command line).
    static QStringList workersOf(pid_t program)
    {
        QStringList workers;
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& entry : entries) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            QFile command(QStringLiteral("/proc/%1/cmdline").arg(entry));
            if (!stat.open(QIODevice::ReadOnly) || !command.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && fields[1].toInt() == program
                && command.readAll().split('\0').contains("--pulsoria-password-worker"))
                workers << entry;
        }
        return workers;
    }

    // Holds the workers until `held` is cleared (a verification of the test's own runs on threads).
    static inline std::atomic<bool> held{false};
    static bool heldVerification(const QString&, const QString&)
    {
        while (held)
            QThread::msleep(1);
        return true;
    }
};

QTEST_MAIN(TestTeacherPasswordCheck)
#include "test_teacher_password_check.moc"
