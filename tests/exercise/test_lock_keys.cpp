// The lock-keys service: a double replaces it, and without X11 the state follows the keys.
#include "core/LockKeys.h"
#include "support/LockKeysDouble.h"

#include <QKeyEvent>
#include <QTest>

// Checks the lock-key state along two paths: through the shared instance, which a double can stand
// in for, and on a separate LockKeys fed with key events. Each state is read straight after the
// change that should, or should not, alter it.
class TestLockKeys : public QObject
{
    Q_OBJECT

private slots:
    void doubleReplacesTheService();
    void inferredFromKeys();
};

void TestLockKeys::doubleReplacesTheService()
{
    LockKeysDouble locks;
    locks.caps = true;
    locks.num = true;
    LockKeys::setInstance(&locks);
    QVERIFY(LockKeys::instance().capsLock());
    locks.caps = false;
    QVERIFY(!LockKeys::instance().capsLock());
    QVERIFY(LockKeys::instance().numLock());
    // The double lives on this function's stack, so the shared instance must stop referring to it
    // before the function returns.
    LockKeys::setInstance(nullptr);
    QVERIFY(&LockKeys::instance() != &locks);
}

void TestLockKeys::inferredFromKeys()
{
    LockKeys inferred;
    QVERIFY(!inferred.capsLock());
    QKeyEvent caps(QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier);
    inferred.observeKey(caps);
    QVERIFY(inferred.capsLock());
    // The last argument marks the press as an auto-repeat: only a fresh press toggles the state,
    // not a held key or a release.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier, QString(), true);
    inferred.observeKey(repeat);
    QVERIFY(inferred.capsLock());
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_CapsLock, Qt::NoModifier);
    inferred.observeKey(release);
    QVERIFY(inferred.capsLock());
    inferred.observeKey(caps);
    QVERIFY(!inferred.capsLock());
    QKeyEvent num(QEvent::KeyPress, Qt::Key_NumLock, Qt::NoModifier);
    inferred.observeKey(num);
    QVERIFY(inferred.numLock());
    QVERIFY(!inferred.scrollLock());
}

QTEST_MAIN(TestLockKeys)
#include "test_lock_keys.moc"
