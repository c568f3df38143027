// Whether a new teacher password is some student's: every stored hash is checked, in worker
// processes spread over the cores, and the answer and the progress count must not depend on
// how the work was split.
#include "administration/Passwords.h"
#include "administration/TeacherPasswordCheck.h"
#include "core/ProgramState.h"
#include "data/FixtureDatabase.h"
#include "db/Cliente.h"

#include <QProgressDialog>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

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
    void cancelWhileWaiting()
    {
        QTemporaryDir dir;
        const QString path = FixtureDatabase::createFixtureDatabase(dir.filePath(QStringLiteral("Pulsoria.MDB")));
        // Enough students that the check outlasts the dialog's delay.
        FixtureDatabase::queryRow(path,
                                  QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE "
                                                 "i<300) INSERT INTO ALUMNOS (CODIGO, Nombre, Clave) SELECT 1000+i, "
                                                 "'a', ? FROM n"),
                                  {hashes[0]});
        Cliente cliente;
        cliente.ObrirBD(path);
        oCliente = &cliente;
        QWidget parent;
        parent.show();
        bool shown = false;
        QTimer::singleShot(700, &parent, [&] {
            if (auto* dialog = parent.findChild<QProgressDialog*>(QStringLiteral("TeacherPasswordProgress"))) {
                shown = dialog->isVisible();
                dialog->cancel();
            }
        });
        TeacherPasswordCheck::Check check;
        QCOMPARE(check.finish(QStringLiteral("nadie"), &parent), TeacherPasswordCheck::Cancelled);
        QVERIFY(shown);
        QCOMPARE(check.started(), QString());
        oCliente = nullptr;
    }
};

QTEST_MAIN(TestTeacherPasswordCheck)
#include "test_teacher_password_check.moc"
