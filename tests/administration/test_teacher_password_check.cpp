// Whether a new teacher password is some student's: every stored hash is checked, in worker
// processes spread over the cores, and the answer and the progress count must not depend on
// how the work was split.
#include "administration/Passwords.h"
#include "administration/TeacherPasswordCheck.h"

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
};

QTEST_GUILESS_MAIN(TestTeacherPasswordCheck)
#include "test_teacher_password_check.moc"
