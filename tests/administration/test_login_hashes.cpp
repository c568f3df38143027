// Which password a login checks, and the upgrade of a hash stored with older, slower limits at
// the first good login, driven through the login screen as a user would.
#include "AdminFixture.h"
#include "administration/LoginRules.h"
#include "administration/Usuario.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <sodium.h>

namespace {

// A hash as an earlier version stored it: libsodium's moderate limits.
QString moderateHash(const QString& password)
{
    // The UTF-8 bytes are what gets hashed, so the size passed on counts bytes: an accented letter
    // counts as two.
    const QByteArray plain = password.toUtf8();
    // libsodium writes a zero-terminated ASCII string of at most this many bytes, terminator
    // included, so the conversion at the end needs no length and stops at the zero.
    char out[crypto_pwhash_STRBYTES];
    // A result other than zero means the hash could not be made, usually for want of memory. The
    // caller then gets a null string instead of a half-filled buffer.
    if (crypto_pwhash_str(out, plain.constData(), plain.size(), crypto_pwhash_OPSLIMIT_MODERATE,
                          crypto_pwhash_MEMLIMIT_MODERATE) != 0)
        return {};
    return QString::fromLatin1(out);
}

// A hash of the smallest memory at the passes given.
QString hashWithPasses(const QString& password, unsigned long long passes)
{
    const QByteArray plain = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Memory is kept at the minimum so that even a high pass count is quick to compute here: only
    // the number of passes makes the hash costly.
    if (crypto_pwhash_str(out, plain.constData(), plain.size(), passes, crypto_pwhash_MEMLIMIT_MIN) != 0)
        return {};
    return QString::fromLatin1(out);
}

// Works the open login screen as a user does. Activar blocks while the screen is up, so the tests
// queue this on a timer before they call it.
void login(Usuario& screen, const QString& user, const QString& password)
{
    // findText matches the whole text and its case, so callers pass "ANA PUIG" although the
    // student was added as "Ana Puig".
    const int index = screen.cmbAlumnos->findText(user);
    QVERIFY2(index >= 0, qPrintable(user));
    screen.cmbAlumnos->setCurrentIndex(index);
    screen.txtAlumno->clear();
    QTest::keyClicks(screen.txtAlumno, password);
    QTest::mouseClick(screen.cmdAceptar, Qt::LeftButton);
}

} // namespace

class TestLoginHashes : public QObject
{
    Q_OBJECT

private slots:
    // The typed password, not the entry chosen, decides which stored hash was used and so which
    // one is upgraded. In the third row a student's entry is opened with "Mestre": the teacher's
    // hash changes and the student's must not.
    void oldHashIsUpgradedAtAGoodLogin_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("teachersHash"); // whose stored hash the login used
        QTest::newRow("student") << "ANA PUIG" << "ana1" << false;
        QTest::newRow("teacher") << "PROFESOR" << "Mestre" << true;
        QTest::newRow("student with the teacher's password") << "ANA PUIG" << "Mestre" << true;
    }
    void oldHashIsUpgradedAtAGoodLogin()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, teachersHash);
        AdminFixture db;
        db.addConfig(QStringLiteral("Mestre"));
        db.addStudent(1, QStringLiteral("Ana Puig"), QStringLiteral("ana1"), QVariant());
        const QString teacherOld = moderateHash(QStringLiteral("Mestre"));
        const QString studentOld = moderateHash(QStringLiteral("ana1"));
        // Both stored passwords are replaced by old hashes, so whichever one the login does not
        // use could also be upgraded by mistake, and the last check would show it.
        db.exec(QStringLiteral("UPDATE CONFIG SET Clave=?"), {teacherOld});
        db.exec(QStringLiteral("UPDATE ALUMNOS SET Clave=? WHERE CODIGO=1"), {studentOld});
        // Without this the test could pass for nothing: if the moderate limits did not count as
        // old, the later check would hold with no upgrade made.
        QVERIFY(Passwords::NeedsRehash(teacherOld));

        Usuario screen;
        // The zero timer fires only once Activar runs its event loop. The references stay valid
        // because Activar returns before these locals go.
        QTimer::singleShot(0, [&] { login(screen, user, password); });
        QCOMPARE(screen.Activar(), int(Usuario::LoggedIn));

        const QString teacherNow = db.value(QStringLiteral("SELECT Clave FROM CONFIG")).toString();
        const QString studentNow = db.value(QStringLiteral("SELECT Clave FROM ALUMNOS WHERE CODIGO=1")).toString();
        const QString& upgraded = teachersHash ? teacherNow : studentNow;
        QVERIFY(!Passwords::NeedsRehash(upgraded));
        // The new hash must still open with the same password; a fresh hash of some other text
        // would satisfy the check before this one.
        QVERIFY(Passwords::Verify(password, upgraded));
        // The other stored hash is left as it was.
        QCOMPARE(teachersHash ? studentNow : teacherNow, teachersHash ? studentOld : teacherOld);
    }

    void wrongPasswordUpgradesNothing()
    {
        AdminFixture db;
        db.addConfig(QStringLiteral("Mestre"));
        db.addStudent(1, QStringLiteral("Ana Puig"), QStringLiteral("ana1"), QVariant());
        const QString studentOld = moderateHash(QStringLiteral("ana1"));
        db.exec(QStringLiteral("UPDATE ALUMNOS SET Clave=? WHERE CODIGO=1"), {studentOld});
        Usuario screen;
        // A wrong password leaves the screen open, so the cancel click is what ends Activar.
        QTimer::singleShot(0, [&] {
            login(screen, QStringLiteral("ANA PUIG"), QStringLiteral("ana2"));
            QTest::mouseClick(screen.cmdCancelar, Qt::LeftButton);
        });
        QCOMPARE(screen.Activar(), int(Usuario::Cancelled));
        // Comparing the whole string is enough to catch a rehash: each hash gets a new random
        // salt, so even one of the same password would differ.
        QCOMPARE(db.value(QStringLiteral("SELECT Clave FROM ALUMNOS WHERE CODIGO=1")).toString(), studentOld);
    }

    void whichPasswordDecides_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("studentPassword");
        QTest::addColumn<bool>("accepted");
        // True only when the teacher's password opens a student's entry. On the teacher's own
        // entry it stays false, although the login is accepted.
        QTest::addColumn<bool>("teacherRights");
        QTest::newRow("student, own password") << 1 << "ana1" << "ana1" << true << false;
        QTest::newRow("student, teacher's password") << 1 << "Mestre" << "ana1" << true << true;
        QTest::newRow("student, neither") << 1 << "x" << "ana1" << false << false;
        // The teacher's password gives the teacher's rights even when it is the student's own.
        QTest::newRow("student whose password is the teacher's") << 1 << "Mestre" << "Mestre" << true << true;
        // The student's own hash is of "Mestre" here, so "ana1" matches neither of the two hashes.
        QTest::newRow("student whose password is the teacher's, typing another") << 1 << "ana1" << "Mestre" << false << false;
        QTest::newRow("teacher entry, own password") << int(LoginRules::TeacherEntry) << "Mestre" << "" << true << false;
        // A student's hash that matches the typed text is handed over as well, to show that the
        // teacher's entry does not look at it.
        QTest::newRow("teacher entry, a student's password") << int(LoginRules::TeacherEntry) << "ana1" << "ana1" << false << false;
    }
    void whichPasswordDecides()
    {
        QFETCH(int, code);
        QFETCH(QString, typed);
        QFETCH(QString, studentPassword);
        QFETCH(bool, accepted);
        QFETCH(bool, teacherRights);
        // An empty student password stands for no stored hash and is passed as a null string, not
        // as the hash of an empty text.
        const auto check = LoginRules::CheckPassword(
            code, typed, studentPassword.isEmpty() ? QString() : Passwords::Hash(studentPassword),
            Passwords::Hash(QStringLiteral("Mestre")));
        QCOMPARE(check.accepted, accepted);
        QCOMPARE(check.teacherPassword, teacherRights);
    }

    // A hash from outside (a transfer file) names its own cost: one above any this program made
    // opens nothing, so that checking a password never takes the workstation's memory or time.
    void hashesCostlierThanOursOpenNothing_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("opens");
        QTest::newRow("this program's") << Passwords::Hash(QStringLiteral("ana1")) << true;
        QTest::newRow("an earlier, costlier one") << moderateHash(QStringLiteral("ana1")) << true;
        QTest::newRow("100 passes") << hashWithPasses(QStringLiteral("ana1"), 100) << false;
        // The m= field counts KiB: 4194304 / 1024 / 1024 = 4 GiB. The text is written out by hand,
        // since making such a hash would itself need that memory.
        QTest::newRow("4 GiB") << QStringLiteral("$argon2id$v=19$m=4194304,t=2,p=1$c2FsdHNhbHRzYWx0c2FsdA$"
                                                 "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g")
                               << false;
        // The p= field is the number of lanes. libsodium writes p=1 in the hashes it makes, so
        // four lanes mark a hash from elsewhere even at 19456 KiB, which is 19 MiB.
        QTest::newRow("four lanes") << QStringLiteral("$argon2id$v=19$m=19456,t=2,p=4$c2FsdHNhbHRzYWx0c2FsdA$"
                                                      "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g")
                                    << false;
    }
    void hashesCostlierThanOursOpenNothing()
    {
        QFETCH(QString, stored);
        QFETCH(bool, opens);
        // The format has to be recognised first, so that a refusal below comes from the cost and
        // not from an unreadable string.
        QVERIFY(Passwords::IsHash(stored));
        QCOMPARE(Passwords::WithinLimits(stored), opens);
        // The "100 passes" hash really is one of "ana1", so there only the limit can make Verify
        // answer false.
        QCOMPARE(Passwords::Verify(QStringLiteral("ana1"), stored), opens);
    }
};

// The .moc file has to be included below because the Q_OBJECT class is defined in this source and
// not in a header.
QTEST_MAIN(TestLoginHashes)
#include "test_login_hashes.moc"
