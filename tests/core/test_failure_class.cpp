/*
 * Checks how failures reported by SQLite, the system, libzip, curl, Qt's files and the program's
 * own DatabaseError are reduced to a FailureClass, and how that class becomes a sentence. Each
 * Failure keeps its source beside its code, because the same number means different things in
 * different libraries. ClassOf goes by the code where it names a cause and otherwise examines the
 * path, which is why several tests build real folders. WrongFolderOn answers a related question,
 * which folder on the way to a path is at fault. The free-space probe is shared state that a test
 * must put back.
 */
#include "core/FailureClass.h"
#include "support/ReadOnlyFolder.h"
#include "db/DatabaseError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <curl/curl.h>
#include <sqlite3.h>
#include <zip.h>

#include <cerrno>
#include <optional>

// Lets FailureClass be stored in a QVariant and so serve as a column of the data tables. It has to
// stand outside any namespace and ahead of the first use as a column.
Q_DECLARE_METATYPE(FailureClass)

// Failures of every library come to one of a few classes, each told with one sentence.
class TestFailureClass : public QObject
{
    Q_OBJECT

private slots:
    void reportedCauses_data();
    void reportedCauses();
    void thePlaceTellsWhenTheReportDoesNot();
    void aFullDiskIsSeenAtThePlace();
    void theWrongFolderOnTheWay_data();
    void theWrongFolderOnTheWay();
    void sentencesNameThePlaceInTheLanguage();
    void classesReadDifferently();
};

void TestFailureClass::reportedCauses_data()
{
    // The source travels as an int and is turned back into Failure::Source in the test, so that
    // enum needs no declaration as a metatype.
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("code");
    QTest::addColumn<FailureClass>("expected");
    const int sqlite = int(Failure::Source::Sqlite), system = int(Failure::Source::System),
              zip = int(Failure::Source::Zip), curl = int(Failure::Source::Curl),
              database = int(Failure::Source::Database);
    QTest::newRow("SQLITE_FULL") << sqlite << SQLITE_FULL << FailureClass::DiskFull;
    // This code says that a write failed but not why, so without a path to look at it stays in
    // Other.
    QTest::newRow("SQLITE_IOERR_WRITE is no cause") << sqlite << SQLITE_IOERR_WRITE << FailureClass::Other;
    QTest::newRow("ENOSPC") << system << ENOSPC << FailureClass::DiskFull;
    QTest::newRow("EROFS") << system << EROFS << FailureClass::ReadOnly;
    // A denied permission and a read-only file system fall into one class.
    QTest::newRow("EACCES") << system << EACCES << FailureClass::ReadOnly;
    QTest::newRow("ENOENT") << system << ENOENT << FailureClass::NotFound;
    QTest::newRow("SQLITE_BUSY") << sqlite << SQLITE_BUSY << FailureClass::InUse;
    // An extended SQLite code keeps the basic one in its low byte: SQLITE_BUSY_SNAPSHOT is 517,
    // and 517 & 255 is 5, SQLITE_BUSY. Comparing the whole number with SQLITE_BUSY would miss it.
    QTest::newRow("SQLITE_BUSY_SNAPSHOT (extended)") << sqlite << SQLITE_BUSY_SNAPSHOT << FailureClass::InUse;
    QTest::newRow("SQLITE_NOTADB") << sqlite << SQLITE_NOTADB << FailureClass::Damaged;
    QTest::newRow("SQLITE_CORRUPT") << sqlite << SQLITE_CORRUPT << FailureClass::Damaged;
    QTest::newRow("libzip: not a zip") << zip << ZIP_ER_NOZIP << FailureClass::Damaged;
    QTest::newRow("libzip: no such file") << zip << ZIP_ER_NOENT << FailureClass::NotFound;
    QTest::newRow("curl: couldn't connect") << curl << int(CURLE_COULDNT_CONNECT) << FailureClass::Unreachable;
    QTest::newRow("curl: couldn't resolve host") << curl << int(CURLE_COULDNT_RESOLVE_HOST)
                                                 << FailureClass::Unreachable;
    QTest::newRow("curl: login denied") << curl << int(CURLE_LOGIN_DENIED) << FailureClass::AccountRefused;
    // A change of folder refused after the login took the account.
    QTest::newRow("curl: folder refused") << curl << int(CURLE_REMOTE_ACCESS_DENIED) << FailureClass::NotFound;
    QTest::newRow("curl: file not found") << curl << int(CURLE_REMOTE_FILE_NOT_FOUND) << FailureClass::NotFound;
    QTest::newRow("database: disk full") << database << DatabaseError::DiskFull << FailureClass::DiskFull;
    QTest::newRow("database: in use") << database << DatabaseError::DatabaseInUse << FailureClass::InUse;
    // A foreign file is classed as a damaged one, in line with SQLITE_NOTADB above.
    QTest::newRow("database: not ours") << database << DatabaseError::NotThisProgramsDatabase
                                        << FailureClass::Damaged;
    QTest::newRow("database: server unreachable") << database << DatabaseError::ServerUnreachable
                                                  << FailureClass::Unreachable;
    QTest::newRow("database: server refused the login") << database << DatabaseError::ServerLoginRefused
                                                        << FailureClass::AccountRefused;
    // A duplicate key has to do with the data and not with the place or the computer, so no
    // narrower class fits it.
    QTest::newRow("database: duplicate key") << database << DatabaseError::DuplicateKey << FailureClass::Other;
    // This computer, never the file.
    QTest::newRow("EMFILE") << system << EMFILE << FailureClass::OutOfResources;
    QTest::newRow("ENOMEM") << system << ENOMEM << FailureClass::OutOfResources;
    QTest::newRow("database: out of resources") << database << DatabaseError::OutOfResources
                                                << FailureClass::OutOfResources;
    // A shared folder mounted without locks that reach its server.
    QTest::newRow("ENOLCK") << system << ENOLCK << FailureClass::NoLocks;
}

void TestFailureClass::reportedCauses()
{
    QFETCH(int, source);
    QFETCH(int, code);
    QFETCH(FailureClass, expected);
    // The lambda is called on the spot, so each source can use its own factory and the result can
    // still be const. The libzip rows pass 0 as the system's cause, which leaves the decision to
    // the libzip code. The default branch handles Database, so a source added to the table needs
    // its own case.
    const auto failure = [&]() {
        switch (Failure::Source(source)) {
        case Failure::Source::Sqlite:
            return Failure::sqlite(code);
        case Failure::Source::System:
            return Failure::system(code);
        case Failure::Source::Zip:
            return Failure::zip(code, 0, QString());
        case Failure::Source::Curl:
            return Failure::curl(code);
        default:
            return Failure::database(DatabaseError(code, QStringLiteral("engine text")));
        }
    }();
    QCOMPARE(ClassOf(failure), expected);
}

// The order matters: the checks that need a writable folder come first, and the folder is made
// read-only only for the last two.
void TestFailureClass::thePlaceTellsWhenTheReportDoesNot()
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    QFile file(folder + QStringLiteral("/plain.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // A write error carries no cause: the place is looked at.
    QCOMPARE(ClassOf(Failure::file(QFileDevice::WriteError, folder + QStringLiteral("/gone/list.txt"))),
             FailureClass::NotFound);
    // A plain file stands where the folder should be. ClassOf reports this as NotFound, whereas
    // WrongFolderOn has the narrower NotAFolder for a file in the way.
    QCOMPARE(ClassOf(Failure::file(QFileDevice::OpenError, folder + QStringLiteral("/plain.txt/list.txt"))),
             FailureClass::NotFound);
    // The folder exists and can be written, so looking at the place gives no cause either and the
    // class stays Other.
    QCOMPARE(ClassOf(Failure::file(QFileDevice::WriteError, folder + QStringLiteral("/list.txt"))),
             FailureClass::Other);
    // SQLite cannot open: a missing folder or one that cannot be written.
    QCOMPARE(ClassOf(Failure::sqlite(SQLITE_CANTOPEN, folder + QStringLiteral("/gone/a.mdb"))),
             FailureClass::NotFound);
    // A libzip write error carries the system's cause.
    QCOMPARE(ClassOf(Failure::zip(ZIP_ER_WRITE, ENOSPC, folder)), FailureClass::DiskFull);
    // A reported cause is kept whatever the place looks like.
    QCOMPARE(ClassOf(Failure::system(EBUSY, folder + QStringLiteral("/gone/x"))), FailureClass::InUse);

    // Declared after dir, so it is destroyed before the temporary folder is removed. An account
    // such as root can write in spite of the permissions; the rest is then skipped, with the
    // checks above already made.
    ReadOnlyFolder readOnly(folder);
    if (!readOnly.effective())
        QSKIP("this system lets the test write into a read-only folder");
    // The same path gave Other while the folder could be written; now its state supplies the
    // cause.
    QCOMPARE(ClassOf(Failure::file(QFileDevice::OpenError, folder + QStringLiteral("/list.txt"))),
             FailureClass::ReadOnly);
    QCOMPARE(ClassOf(Failure::sqlite(SQLITE_CANTOPEN, folder + QStringLiteral("/a.mdb"))), FailureClass::ReadOnly);
}

void TestFailureClass::aFullDiskIsSeenAtThePlace()
{
    QTemporaryDir dir;
    // The probe takes the place of the real measurement and reports 4096 bytes for any path. That
    // must count as full although it is not zero.
    setFreeSpaceProbe([](const QString&) { return qint64(4096); });
    const FailureClass full = ClassOf(Failure::file(QFileDevice::WriteError, dir.filePath(QStringLiteral("a.csv"))));
    // The class is kept in a variable and compared only after the probe is removed: a failed
    // QCOMPARE leaves the function at once, and the false figure would then reach the tests that
    // follow.
    setFreeSpaceProbe(nullptr);
    QCOMPARE(full, FailureClass::DiskFull);
    // The same failure without the probe shows that the free space alone made the difference. The
    // temporary folder's disk needs room for this to hold.
    QCOMPARE(ClassOf(Failure::file(QFileDevice::WriteError, dir.filePath(QStringLiteral("a.csv")))),
             FailureClass::Other);
}

void TestFailureClass::theWrongFolderOnTheWay_data()
{
    QTest::addColumn<QString>("folder"); // below a writable folder holding "file" and "gone" (a link to nowhere)
    QTest::addColumn<bool>("readOnly");  // that folder made read-only
    QTest::addColumn<FailureClass>("expected");
    QTest::addColumn<QString>("wrong"); // the folder named; empty: none
    QTest::newRow("a folder there") << "" << false << FailureClass::Other << "";
    // Folders that do not exist yet are no fault as long as they can be made in the nearest one
    // that does.
    QTest::newRow("folders to be made") << "a/b" << false << FailureClass::Other << "";
    // The folder named is the obstacle itself, "file", and not the deeper "file/a" or "file/a/b"
    // that cannot exist because of it.
    QTest::newRow("a file in the way") << "file/a/b" << false << FailureClass::NotAFolder << "file";
    QTest::newRow("a file where the folder goes") << "file" << false << FailureClass::NotAFolder << "file";
    // Unlike a name that is simply absent, the link already occupies "gone", so no folder can be
    // made there; it is reported as not found.
    QTest::newRow("a link to nowhere") << "gone/a" << false << FailureClass::NotFound << "gone";
    // The dot stands for the base folder: neither "a" nor "b" exists, so the fault lies with the
    // folder in which they would be made.
    QTest::newRow("read-only, folders to be made") << "a/b" << true << FailureClass::ReadOnly << ".";
    QTest::newRow("read-only, the folder there") << "" << true << FailureClass::ReadOnly << ".";
}

void TestFailureClass::theWrongFolderOnTheWay()
{
    QFETCH(QString, folder);
    QFETCH(bool, readOnly);
    QFETCH(FailureClass, expected);
    QFETCH(QString, wrong);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The first argument is the target and the second the link. The target "nowhere/x" is not
    // created, which leaves the link dangling.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere/x")), dir.filePath(QStringLiteral("gone"))));
    // The optional lets only the rows that ask for it lock the folder. It is filled after the file
    // and the link are made, since neither could be created in a locked folder.
    std::optional<ReadOnlyFolder> locked;
    if (readOnly) {
        locked.emplace(dir.path());
        if (!locked->effective())
            QSKIP("this system lets the test write into a read-only folder");
    }
    const std::optional<WrongFolder> found = WrongFolderOn(QDir(dir.path()).filePath(folder));
    // A row that names no wrong folder expects no result, and its class is then not compared.
    QCOMPARE(found.has_value(), !wrong.isEmpty());
    if (found) {
        QCOMPARE(found->failureClass, expected);
        // Both sides have to be in clean form: for the rows with a dot, cleanPath turns "/tmp/x/."
        // into "/tmp/x".
        QCOMPARE(found->folder, QDir::cleanPath(QDir(dir.path()).filePath(wrong)));
    }
}

void TestFailureClass::sentencesNameThePlaceInTheLanguage()
{
    const QString place = QStringLiteral("/media/LLAPIS/KX-ANA.MDB");
    // The Spanish sentence is compared whole, with the cause first and the remedy after it.
    QCOMPARE(FailureSentenceIn(0, FailureClass::NotFound, place),
             QStringLiteral("No se encuentra «/media/LLAPIS/KX-ANA.MDB»: la carpeta no existe o el disco se ha "
                            "retirado. Compruebe la ruta o vuelva a conectar el disco."));
    // For the other two languages only the place and its quotation marks are checked: « » in
    // Catalan, as in Spanish, and “ ” in English.
    QVERIFY(FailureSentenceIn(1, FailureClass::DiskFull, place).contains(QStringLiteral("«/media/LLAPIS/KX-ANA.MDB»")));
    QVERIFY(FailureSentenceIn(2, FailureClass::Damaged, place).startsWith(QStringLiteral("“/media/LLAPIS/KX-ANA.MDB”")));
}

void TestFailureClass::classesReadDifferently()
{
    // The list is kept by hand: a class added to the enum is checked here only once it is added to
    // this array too.
    const FailureClass all[] = {FailureClass::DiskFull,    FailureClass::ReadOnly,       FailureClass::NotFound,
                                FailureClass::InUse,       FailureClass::Damaged,        FailureClass::Unreachable,
                                FailureClass::AccountRefused, FailureClass::OutOfResources, FailureClass::NotAFolder,
                                FailureClass::NoLocks,     FailureClass::Other};
    for (int language = 0; language < 3; ++language) {
        // The set is new for each language, so sentences are compared only within one language.
        QSet<QString> sentences;
        for (FailureClass c : all)
            sentences.insert(FailureSentenceIn(language, c, QStringLiteral("X")));
        // A set drops repeated texts: if two of the 11 classes shared a sentence, its size would
        // be 10. The place is the same for all of them, so it cannot hide a repetition.
        QCOMPARE(sentences.size(), int(std::size(all)));
    }
}

// Unlike the other two tests, this one uses QTEST_MAIN, which picks the kind of application object
// by the Qt modules the test is built with.
QTEST_MAIN(TestFailureClass)
#include "test_failure_class.moc"
