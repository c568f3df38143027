// The one answer to "are these two paths one place?", over links, names not made yet and both
// orders.
#include "db/SamePlace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// One folder tree, built once by initTestCase, serves every row. The test functions only compare
// paths, so the names described as not made yet stay missing whatever order the rows run in.
class TestSamePlace : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

    // An empty name stays empty. Joined like the others it would become the temporary folder
    // itself, and the rows about empty paths would test an existing place.
    QString at(const QString& relative) const
    {
        return relative.isEmpty() ? QString() : dir_.path() + QLatin1Char('/') + relative;
    }

    // A failed check returns from this helper alone, not from initTestCase, but the failure is
    // recorded there and Qt Test then runs none of the test functions.
    static void write(const QString& path)
    {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::WriteOnly) && file.write("x") == 1, qPrintable(path));
    }

    // A hard link needs `target` to exist already. A symbolic link stores `target` as written, so
    // it may be relative or lead nowhere.
    static void link(const QString& target, const QString& name, bool hard)
    {
        const QByteArray from = QFile::encodeName(target), to = QFile::encodeName(name);
        QVERIFY2((hard ? ::link(from.constData(), to.constData()) : ::symlink(from.constData(), to.constData())) == 0,
                 qPrintable(name));
    }

private slots:
    void initTestCase()
    {
        // real/ holds a.db, its hard link and its symbolic link, another file and a folder;
        // via/ is a link to real/, up/ a link to real/sub/.
        QVERIFY(dir_.isValid());
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("real/sub")));
        write(at(QStringLiteral("real/a.db")));
        write(at(QStringLiteral("real/b.db")));
        link(at(QStringLiteral("real/a.db")), at(QStringLiteral("real/hard.db")), true);
        // The relative target is resolved from the link's own folder, so it means real/a.db
        // whatever the current folder is.
        link(QStringLiteral("a.db"), at(QStringLiteral("real/soft.db")), false);
        link(at(QStringLiteral("real")), at(QStringLiteral("via")), false);
        link(at(QStringLiteral("real/sub")), at(QStringLiteral("up")), false);
        link(QStringLiteral("nowhere.db"), at(QStringLiteral("real/dangling.db")), false);
    }

    void samePlace_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("same");
        QTest::newRow("one file, one name") << "real/a.db" << "real/a.db" << true;
        QTest::newRow("one file, with . and ..") << "real/./a.db" << "real/sub/../a.db" << true;
        QTest::newRow("a hard link") << "real/a.db" << "real/hard.db" << true;
        QTest::newRow("a symbolic link") << "real/a.db" << "real/soft.db" << true;
        QTest::newRow("the folder through a link") << "real" << "via" << true;
        QTest::newRow("a file through its folder's link") << "real/a.db" << "via/a.db" << true;
        // The link has to be followed before ".." is applied: up is real/sub, its parent is real,
        // and the path ends at real/a.db. Shortening the text first would give a.db beside real,
        // which does not exist.
        QTest::newRow(".. after a link: the target's parent") << "up/../a.db" << "real/a.db" << true;
        QTest::newRow("not made yet, one folder through a link") << "real/new.db" << "via/new.db" << true;
        // No folder x exists to be looked up, so "x/../x" can only be reduced by name; with via
        // resolved to real, both paths come to real/x/new.db.
        QTest::newRow("not made yet below a folder not made yet") << "real/x/new.db" << "via/x/../x/new.db" << true;
        QTest::newRow("two files") << "real/a.db" << "real/b.db" << false;
        // hard.db is the same file as a.db, while via/b.db is real/b.db, so a link on each side
        // must not be enough to make them match.
        QTest::newRow("a hard link and another file") << "real/hard.db" << "via/b.db" << false;
        QTest::newRow("a file and its folder") << "real/a.db" << "real" << false;
        QTest::newRow("both missing, one name") << "real/new.db" << "real/new.db" << true;
        QTest::newRow("both missing, two names") << "real/new.db" << "real/other.db" << false;
        QTest::newRow("both missing, names differing in case") << "real/new.db" << "real/NEW.db" << false;
        QTest::newRow("both missing, one name in two folders") << "real/new.db" << "real/sub/new.db" << false;
        QTest::newRow("a file and a name not made yet") << "real/a.db" << "real/new.db" << false;
        QTest::newRow("a file and its name in a folder not made yet") << "real/a.db" << "gone/a.db" << false;
        // The link's target is exactly real/nowhere.db, yet the answer is no: while the target is
        // missing, the link counts under its own name.
        QTest::newRow("a link that leads nowhere is its own name") << "real/dangling.db" << "real/nowhere.db" << false;
        // The folder's link is still resolved here, via to real, and only the last name is kept as
        // it stands.
        QTest::newRow("a link that leads nowhere, twice") << "real/dangling.db" << "via/dangling.db" << true;
        QTest::newRow("an empty path names no place") << "" << "" << false;
        QTest::newRow("an empty path and a file") << "" << "real/a.db" << false;
    }

    void samePlace()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, same);
        // The leading :: reaches the function under test; without it the name would mean this
        // slot, which takes no arguments.
        QCOMPARE(::samePlace(at(first), at(second)), same);
        QCOMPARE(::samePlace(at(second), at(first)), same);
    }

    // A relative path starts at the current folder; a server's address, taken as a path the way
    // a connection keeps it, is one place with itself (a compaction in place on a server).
    void relativePaths_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("absolute");
        QTest::addColumn<bool>("same");
        QTest::newRow("a file") << "real/a.db" << "via/a.db" << true;
        QTest::newRow("not made yet") << "real/new.db" << "via/new.db" << true;
        QTest::newRow("another file") << "real/a.db" << "real/b.db" << false;
        // An empty second column is not an empty path here: it asks for the first path's own
        // absolute form as the other side.
        QTest::newRow("a server's address") << "postgresql://pulsoria@aula-server/pulsoria" << "" << true;
        QTest::newRow("a server's key=value address") << "host=aula-server dbname=pulsoria" << "" << true;
    }

    void relativePaths()
    {
        QFETCH(QString, relative);
        QFETCH(QString, absolute);
        QFETCH(bool, same);
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir_.path()));
        // The current folder belongs to the whole process, and a failing QCOMPARE returns early,
        // so the guard puts it back on every way out.
        const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
        // Worked out after the change of folder, so that the absolute form starts at the same
        // folder samePlace sees for the relative one.
        const QString other = absolute.isEmpty() ? QFileInfo(relative).absoluteFilePath() : at(absolute);
        QCOMPARE(::samePlace(relative, other), same);
        QCOMPARE(::samePlace(other, relative), same);
    }
};

QTEST_GUILESS_MAIN(TestSamePlace)
#include "test_same_place.moc"
