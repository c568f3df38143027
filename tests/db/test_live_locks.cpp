// The engine's locks on the live database: nothing the program does beside a save (a check of
// the same file, a second open and close of it) lets another workstation write into the middle
// of it, and a workstation starting while another holds a long save is told the database is
// busy, or opens once the save is done; never that the file was not closed properly.
#include "core/DatabaseErrorMessage.h"
#include "support/FixtureDatabase.h"
#include "support/OtherWorkstationProcess.h"
#include "db/Cliente.h"
#include "db/outside/OutsideFile.h"
#include "db/Transaction.h"
#include "ErrorOf.h"
#include "maintenance/PreviousDatabase.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace {

const char* const WriteOnceArgument = "--write-once";
const char* const HoldASaveArgument = "--hold-a-save";
const char* const ReadFirstArgument = "--read-first";

// A busy wait short enough for a test, long enough for a loaded machine to answer.
constexpr int ShortWaitMs = 300;

void addClass(Cliente& cliente, int key)
{
    cliente.Execute(QStringLiteral("INSERT INTO CLASES (Clase, Nombre) VALUES (?, ?)"),
                    {key, QStringLiteral("Aula %1").arg(key)});
}

// The child: another workstation saving one class; prints the error number, 0 when saved.
int writeOnce(const QString& path, int key)
{
    int number = 0;
    try {
        Cliente cliente;
        cliente.setBusyTimeout(ShortWaitMs);
        cliente.ObrirBD(path);
        addClass(cliente, key);
    } catch (const DatabaseError& e) {
        number = e.Number();
    }
    std::printf("%d\n", number);
    return 0;
}

// The child: another workstation in the middle of a save ("long": one whose changes no longer
// fit in its memory and are being written into the file, which locks it to readers too),
// until its input says "commit".
int holdASave(const QString& path, const QString& size)
{
    Cliente cliente;
    cliente.ObrirBD(path);
    Transaction save(cliente);
    addClass(cliente, 701);
    if (size == QLatin1String("long")) {
        const QString text(1'000'000, QChar(u'x'));
        for (int i = 0; i < 8; ++i)
            cliente.Execute(QStringLiteral("INSERT INTO EDITORTEXTE (Alumno, Texte) VALUES (?, ?)"), {2, text});
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line) && line != "commit") {
    }
    save.Commit();
    std::printf("committed\n");
    std::fflush(stdout);
    return 0;
}

// The child: another workstation in the middle of a read (a long listing), holding the engine's
// read lock from before anything of ours is locked, so the system lists its lock first; prints
// how many of class `key` it read, and ends its read when its input says "end".
int readFirst(const QString& path, int key)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reading"));
        db.setDatabaseName(path);
        QSqlQuery read(db);
        if (!db.open() || !read.exec(QStringLiteral("BEGIN"))
            || !read.prepare(QStringLiteral("SELECT COUNT(*) FROM CLASES WHERE Clase=?")))
            return 1;
        read.addBindValue(key);
        if (!read.exec() || !read.next())
            return 1;
        std::printf("read %d\n", read.value(0).toInt());
        std::fflush(stdout);
        std::string line;
        while (std::getline(std::cin, line) && line != "end") {
        }
        read.exec(QStringLiteral("COMMIT"));
        std::printf("ended\n");
        std::fflush(stdout);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reading"));
    return 0;
}

// How many descriptors of the file at `path` the process has open.
int descriptorsOf(const QString& path)
{
    struct stat file{};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return -1;
    int count = 0;
    const QDir open(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : open.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat opened{};
        if (::stat(QFile::encodeName(open.filePath(fd)).constData(), &opened) == 0 && opened.st_dev == file.st_dev
            && opened.st_ino == file.st_ino)
            ++count;
    }
    return count;
}

bool journalHoldsAChange(const QString& path)
{
    QFile journal(path + QStringLiteral("-journal"));
    char first = 0;
    return journal.open(QIODevice::ReadOnly) && journal.getChar(&first) && first != 0;
}

} // namespace

class TestLiveLocks : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;

    // Another workstation's attempt to save class `key`: the error number, 0 when saved.
    int writeInAChild(int key)
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QLatin1String(WriteOnceArgument), path_, QString::number(key)});
        if (!child.waitForFinished(60000))
            return -1;
        return child.readAllStandardOutput().trimmed().toInt();
    }

    int classes(int key)
    {
        return FixtureDatabase::queryRow(path_, QStringLiteral("SELECT COUNT(*) FROM CLASES WHERE Clase=%1").arg(key))
            .value(0)
            .toInt();
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        path_ = FixtureDatabase::createFixtureDatabase(dir_->filePath(QStringLiteral("Pulsoria.MDB")));
    }

    // Whatever this program does with the same file during a save of its own, another
    // workstation cannot write until the save has committed, and both end as each was told;
    // also when another workstation's read lock on the file came before ours (the system then
    // names its lock, not ours, when asked who holds one).
    void aSaveKeepsItsLocksWhateverIsDoneBeside_data()
    {
        QTest::addColumn<QString>("savingAs"); // the kind the saving connection opened the file as
        QTest::addColumn<QString>("beside");
        QTest::addColumn<bool>("readerFirst");
        const QList<const char*> everything{"check", "check as a source", "check the program's database",
                                            "open and close", "open and close as a transfer file", "read its mark",
                                            "read as a file from outside", "read as the previous version's database"};
        // What closes a descriptor of the program's own on the file: a mark let go, the file
        // chosen from outside.
        const QList<const char*> closingOwnDescriptor{"open and close", "read as a file from outside",
                                                      "read as the previous version's database"};
        for (const bool readerFirst : {false, true})
            for (const char* kind : {"CONFIG", "ALUMNOS"}) {
                const char* as = qstrcmp(kind, "CONFIG") == 0 ? "the program's database" : "a transfer file";
                for (const char* beside : readerFirst ? closingOwnDescriptor : everything)
                    QTest::addRow("%ssaving into %s, %s", readerFirst ? "another workstation reading first, " : "", as,
                                  beside)
                        << kind << beside << readerFirst;
            }
    }
    void aSaveKeepsItsLocksWhateverIsDoneBeside()
    {
        QFETCH(QString, savingAs);
        QFETCH(QString, beside);
        QFETCH(bool, readerFirst);
        QProcess reader;
        if (readerFirst) {
            reader.start(QCoreApplication::applicationFilePath(), {QLatin1String(ReadFirstArgument), path_, "501"});
            QVERIFY(reader.waitForStarted());
            QCOMPARE(OtherWorkstationProcess::nextLine(reader), QStringLiteral("read 0"));
        }
        Cliente saving;
        saving.ObrirBD(path_, savingAs);
        auto save = std::make_unique<Transaction>(saving);
        addClass(saving, 501);

        if (beside == "check") {
            QCOMPARE(Cliente::CheckDatabaseFile(path_), 0);
        } else if (beside == "check as a source") {
            QCOMPARE(Cliente::CheckDatabaseFile(path_, nullptr, QStringLiteral("CONFIG"), Cliente::Access::ReadOnly), 0);
        } else if (beside == "check the program's database") {
            QCOMPARE(Cliente::CheckProgramDatabase(path_), 0);
        } else if (beside == "read its mark") {
            Cliente::LanguageMarkOfFile(path_);
        } else if (beside == "read as a file from outside") {
            // Chosen as a backup to restore or a file to import: copied and checked, never
            // closed over the save's locks. (Its journal holds our own save: refused, or the
            // state before it.)
            try {
                OutsideFile::CheckedCopy copy(path_, SchemaCheck::program());
            } catch (const DatabaseError&) {
            }
        } else if (beside == "read as the previous version's database") {
            // Its header read to tell its kind, then copied and checked as above.
            try {
                PreviousDatabase::Open(path_);
            } catch (const PreviousDatabaseError&) {
            }
        } else {
            Cliente other;
            other.ObrirBD(path_, beside == "open and close" ? QStringLiteral("CONFIG") : QStringLiteral("ALUMNOS"));
            other.TancarBD();
        }
        // The reader done, only our save's locks keep the third workstation out.
        if (readerFirst) {
            reader.write("end\n");
            QCOMPARE(OtherWorkstationProcess::nextLine(reader), QStringLiteral("ended"));
            QVERIFY(reader.waitForFinished(60000));
        }

        const int refused = writeInAChild(601);
        QCOMPARE(errorOf([&] { save->Commit(); }), 0);
        save.reset();
        QVERIFY2(refused == DatabaseError::RecordLocked || refused == DatabaseError::DatabaseInUse,
                 qPrintable(QString::number(refused)));
        QCOMPARE(classes(501), 1);
        QCOMPARE(classes(601), 0);
        QCOMPARE(writeInAChild(602), 0);
        QCOMPARE(classes(602), 1);
        QCOMPARE(FixtureDatabase::queryRow(path_, QStringLiteral("PRAGMA integrity_check")).value(0).toString(),
                 QStringLiteral("ok"));
    }

    // A descriptor of the file kept back during a save (the mark of a second connection let go, the
    // file read as one from outside) is closed with the engine's last one: none is left open for
    // the rest of the program's life.
    void descriptorsKeptBackCloseWithTheEnginesLast()
    {
        auto saving = std::make_unique<Cliente>();
        saving->ObrirBD(path_, QStringLiteral("ALUMNOS"));
        auto save = std::make_unique<Transaction>(*saving);
        addClass(*saving, 501);
        {
            Cliente other;
            other.ObrirBD(path_);
        }
        try {
            OutsideFile::CheckedCopy copy(path_, SchemaCheck::program());
        } catch (const DatabaseError&) {
        }
        QVERIFY(descriptorsOf(path_) > 1);
        save->Commit();
        save.reset();
        saving.reset();
        QCOMPARE(descriptorsOf(path_), 0);
        QCOMPARE(classes(501), 1);
    }

    // A program starting while another workstation saves: it opens at once when the file can
    // still be read, else it is told the database is busy after its wait, and opens once the
    // save is done; the journal of a save in progress is never a journal left behind.
    void aStartDuringAnotherWorkstationsSave_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("atStart");
        QTest::newRow("a save in progress") << "short" << 0;
        QTest::newRow("a long save writing into the file") << "long" << int(DatabaseError::RecordLocked);
    }
    void aStartDuringAnotherWorkstationsSave()
    {
        QFETCH(QString, size);
        QFETCH(int, atStart);
        QProcess other;
        other.start(QCoreApplication::applicationFilePath(), {QLatin1String(HoldASaveArgument), path_, size});
        QVERIFY(other.waitForStarted());
        QCOMPARE(OtherWorkstationProcess::nextLine(other), QStringLiteral("ready"));
        // The journal of a long save has been synced with its header, as one left behind is.
        const bool longSave = size == QLatin1String("long");
        QCOMPARE(journalHoldsAChange(path_), longSave);

        QString detail;
        QCOMPARE(Cliente::CheckProgramDatabase(path_, &detail), atStart);
        Cliente starting;
        starting.setBusyTimeout(ShortWaitMs);
        int opened = 0;
        try {
            starting.ObrirBD(path_);
        } catch (const DatabaseError& e) {
            opened = e.Number();
            // The user is asked to try again, in the words kept for a busy database.
            QCOMPARE(DatabaseErrorText(e, 2), DatabaseErrorText(DatabaseError(DatabaseError::RecordLocked, QString()), 2));
        }
        QCOMPARE(opened, atStart);
        QCOMPARE(journalHoldsAChange(path_), longSave); // the other save left as it was
        QCOMPARE(starting.IsOpen(), atStart == 0);

        // Started with the usual wait (here a long one, for a loaded machine), it opens once
        // the save is done, and sees it.
        starting.setBusyTimeout(60000);
        other.write("commit\n");
        QVERIFY(other.waitForBytesWritten(60000));
        starting.ObrirBD(path_);
        QCOMPARE(OtherWorkstationProcess::nextLine(other), QStringLiteral("committed"));
        QCOMPARE(starting.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM CLASES WHERE Clase=701")).Fields(0).toInt(),
                 1);
        other.closeWriteChannel();
        QVERIFY(other.waitForFinished(60000));
    }
};

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], WriteOnceArgument) == 0) {
        QCoreApplication app(argc, argv);
        return writeOnce(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]).toInt());
    }
    if (argc == 4 && qstrcmp(argv[1], ReadFirstArgument) == 0) {
        QCoreApplication app(argc, argv);
        return readFirst(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]).toInt());
    }
    if (argc == 4 && qstrcmp(argv[1], HoldASaveArgument) == 0) {
        QCoreApplication app(argc, argv);
        return holdASave(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestLiveLocks test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_live_locks.moc"
