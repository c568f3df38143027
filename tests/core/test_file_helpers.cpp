/*
 * Checks the two ways of deleting files: Esborrar_Fitxer takes one exact path, while
 * deleteFilesMatching takes a folder and a pattern. Both answer with a bool that is true when
 * something was deleted, and the tests compare that answer with what is left on disk. Each test
 * works in its own QTemporaryDir.
 */
#include "core/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void touch(const QString& path)
{
    // A QVERIFY that fails in here returns from touch alone; the failure is recorded, but the
    // calling test runs on.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class TestFileHelpers : public QObject
{
    Q_OBJECT

private slots:
    void deletesExactlyTheNamedFile()
    {
        QTemporaryDir dir;
        touch(dir.filePath("a.mdb"));
        touch(dir.filePath("ab.mdb"));
        QVERIFY(Esborrar_Fitxer(dir.filePath("a.mdb")));
        QVERIFY(!QFile::exists(dir.filePath("a.mdb")));
        QVERIFY(QFile::exists(dir.filePath("ab.mdb")));
    }

    void missingFileIsNoError()
    {
        QTemporaryDir dir;
        QVERIFY(!Esborrar_Fitxer(dir.filePath("missing.mdb")));
        QVERIFY(!Esborrar_Fitxer(QString()));
    }

    void wildcardIsAnOrdinaryCharacter()
    {
        QTemporaryDir dir;
        touch(dir.filePath("a.tmp"));
        QVERIFY(!Esborrar_Fitxer(dir.filePath("*.tmp")));
        QVERIFY(QFile::exists(dir.filePath("a.tmp")));
    }

    void folderIsNotAFile()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        QVERIFY(!Esborrar_Fitxer(dir.filePath("sub")));
        QVERIFY(QFileInfo(dir.filePath("sub")).isDir());
    }

    void patternDeletesMatchingFilesOfOneFolder()
    {
        QTemporaryDir dir;
        touch(dir.filePath("one.TMP"));
        touch(dir.filePath("two.tmp"));
        touch(dir.filePath("keep.mdb"));
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        // This name matches the pattern too, so its survival shows that subfolders are not
        // searched. It also does not count in the second call, which returns false.
        touch(dir.filePath("sub/three.tmp"));
        QVERIFY(deleteFilesMatching(dir.path(), QStringLiteral("*.tmp")));
        QVERIFY(!QFile::exists(dir.filePath("one.TMP")));
        QVERIFY(!QFile::exists(dir.filePath("two.tmp")));
        QVERIFY(QFile::exists(dir.filePath("keep.mdb")));
        QVERIFY(QFile::exists(dir.filePath("sub/three.tmp")));
        QVERIFY(!deleteFilesMatching(dir.path(), QStringLiteral("*.tmp")));
    }
};

QTEST_GUILESS_MAIN(TestFileHelpers)
#include "test_file_helpers.moc"
