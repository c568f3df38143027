// A save cut short by a killed program leaves a hot rollback journal beside the database; the
// program must open its own database again (the half-done save rolled back), say plainly when
// the place is read-only, and still refuse foreign files without touching them. A healthy file
// that other workstations' saves grow and shrink while the program looks at it is never taken
// for one cut short.
#include "administration/StudentTransfer.h"
#include "db/Cliente.h"
#include "core/DatabaseErrorMessage.h"
#include "db/Transaction.h"
#include "ErrorOf.h"
#include "support/FixtureDatabase.h"
#include "support/OwnChild.h"
#include "support/ReadOnlyFolder.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// The test program starts itself again with this argument, and main() then runs holdASaveOpen()
// instead of the tests.
const char* const HoldSaveArgument = "--hold-a-save-open";
// The half-done save: a result row and enough text to spill the transaction into the file.
const QVariantList HalfDoneKey{3, 2, 9, 9};
// In the order Curso, Alumno, Leccion, Ejercicio, which the placeholders of insertResult() and
// resultsWithKey() share. It belongs to student 1 and the half-done row to student 2, so the tests
// can count student 2's rows alone.
const QVariantList DoneKey{3, 1, 5, 5};

// Called with no Transaction open, the row is saved at once; inside one it waits for the commit.
void insertResult(Cliente& cliente, const QVariantList& key)
{
    cliente.Execute(QStringLiteral("INSERT INTO EJER_ALUM (Curso, Alumno, Leccion, Ejercicio, tiempo, "
                                   "PPM) VALUES (?, ?, ?, ?, '00:01:00', 200)"),
                    key);
}

// The child: a workstation in the middle of saving, until it is killed.
int holdASaveOpen(const QString& path)
{
    Cliente cliente;
    cliente.ObrirBD(path);
    Transaction save(cliente);
    insertResult(cliente, HalfDoneKey);
    const QString text(1'000'000, QChar(u'x'));
    // Eight texts of a million letters make about 8 MB. makeKilledSave() checks that the file
    // grew, so a page cache large enough to hold all this would need more rows here.
    for (int i = 0; i < 8; ++i)
        cliente.Execute(QStringLiteral("INSERT INTO EDITORTEXTE (Alumno, Texte) VALUES (?, ?)"), {2, text});
    // Told only once the inserts are done, and flushed because output into a pipe is buffered:
    // without the flush the parent would wait in vain for the word.
    std::printf("ready\n");
    std::fflush(stdout);
    // Never returns, so `save` is neither committed nor rolled back by its destructor. Only the
    // kill ends it.
    for (;;)
        QThread::sleep(60);
}

// Gives -1 when the file cannot be opened or the query fails, so a failure never passes for a
// count of 0. The connection is read-only and so cannot roll a hot journal back: one left behind
// by the program makes the query fail instead of being repaired by the test.
int countOf(const QString& path, const QString& sql, const QVariantList& values = {})
{
    const QString name = QStringLiteral("count");
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant& v : values)
                q.addBindValue(v);
            if (q.exec() && q.next())
                n = q.value(0).toInt();
        }
    }
    // The block above has already destroyed the query and the connection's handle. Qt warns when a
    // connection is removed while something still uses it.
    QSqlDatabase::removeDatabase(name);
    return n;
}

int resultsWithKey(const QString& path, const QVariantList& key)
{
    return countOf(path, QStringLiteral("SELECT COUNT(*) FROM EJER_ALUM WHERE Curso=? AND Alumno=? "
                                        "AND Leccion=? AND Ejercicio=?"),
                   key);
}

// A file that cannot be opened gives the same empty array as an empty one; journalIsHot() relies
// on this for a journal that is gone.
QByteArray contentsOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// SQLite ends a save by deleting the journal, cutting it to nothing or zeroing its header, and all
// three read as not hot here. Locks are not looked at, so the journal of a save still running
// counts as hot too.
bool journalIsHot(const QString& path)
{
    const QByteArray journal = contentsOf(path + QStringLiteral("-journal"));
    return !journal.isEmpty() && journal.at(0) != 0;
}

// A classmate's saves at every look the program takes at one database file while this lives:
// before each read of the file's header the classmate adds a long text (the file grows), before
// each question of its size he takes it away again and compacts the file (it shrinks), each a
// whole save whose journal is gone when it ends. A save that finds the file locked gives up at
// once. Up to `looks` looks; the engine's own calls are made through a VFS laid around the
// default one, so every connection of this process meets the classmate.
class ClassmateAtEveryLook
{
public:
    // The VFS has to be in place before the program opens its connections, since a file gets the
    // watching methods only at its opening.
    ClassmateAtEveryLook(const QString& path, int looks)
    {
        install();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Connection);
        db.setDatabaseName(path);
        // The saves run inside a read or size question of the program's own connection, on the
        // same thread. Waiting for a lock that connection holds could only run out the time.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        // Opened before the file is watched: the classmate's own looks are his.
        if (db.open())
            QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        // The file is known by device and inode, so it is recognised however its path is written.
        // VACUUM writes its result back into the same file, so the inode stays good.
        struct stat file{};
        if (::stat(QFile::encodeName(path).constData(), &file) == 0)
            state() = {file.st_dev, file.st_ino, looks, 0, false};
    }
    // Clearing the state first puts looksLeft back to 0, so a file still open under the watching
    // methods just passes its calls on. The VFS stays registered until the process ends.
    ~ClassmateAtEveryLook()
    {
        state() = {};
        QSqlDatabase::database(Connection, false).close();
        QSqlDatabase::removeDatabase(Connection);
    }
    // Only one can live at a time: the state is static and the connection's name fixed, so a copy
    // would clear both under the first.
    ClassmateAtEveryLook(const ClassmateAtEveryLook&) = delete;
    ClassmateAtEveryLook& operator=(const ClassmateAtEveryLook&) = delete;

    // The saves that changed the file's length.
    int changes() const { return state().changes; }

private:
    static constexpr const char* Connection = "classmate";

    struct State
    {
        dev_t device = 0;
        ino_t inode = 0;
        int looksLeft = 0;
        int changes = 0;
        // Keeps a look taken during a save from starting another save inside it.
        bool saving = false;
    };
    // Static because the VFS and file methods are plain C function pointers, with no object of
    // this class passed to them.
    static State& state()
    {
        static State s;
        return s;
    }
    static sqlite3_vfs*& inner()
    {
        static sqlite3_vfs* vfs = nullptr;
        return vfs;
    }
    static const sqlite3_io_methods*& engineMethods()
    {
        static const sqlite3_io_methods* methods = nullptr;
        return methods;
    }

    // One save of the classmate, growing or shrinking the file; nothing while the file is locked.
    static void save(bool grow)
    {
        State& s = state();
        if (s.saving || s.looksLeft <= 0)
            return;
        // Spent even if the save then finds the file locked, so the disturbance ends after `looks`
        // tries and a program that looks again can finish.
        --s.looksLeft;
        s.saving = true;
        QSqlDatabase db = QSqlDatabase::database(Connection, false);
        const auto run = [&db](const QString& sql, const QVariant& value = {}) {
            QSqlQuery q(db);
            q.prepare(sql);
            if (value.isValid())
                q.addBindValue(value);
            // For a statement that returns rows, success also needs a first value above 0, so the
            // freelist_count below answers whether there are free pages at all. The query dies on
            // return and leaves no statement open in the way of COMMIT or VACUUM.
            return q.exec() && (!q.isSelect() || (q.next() && q.value(0).toInt() > 0));
        };
        bool changed = false;
        if (grow) {
            // The 65,536 letters fill 16 pages of 4096 bytes, so the file has to grow unless it
            // has free pages to use.
            changed = run(QStringLiteral("BEGIN IMMEDIATE"))
                      && run(QStringLiteral("INSERT INTO EDITORTEXTE (Alumno, Texte) VALUES (77, ?)"),
                             QString(64 * 1024, QChar(u'k')))
                      && run(QStringLiteral("COMMIT"));
            // A COMMIT that meets a reader's lock fails but leaves the transaction open, and the
            // next BEGIN would fail on it. If BEGIN itself failed, this ROLLBACK fails too and
            // does no harm.
            if (!changed)
                run(QStringLiteral("ROLLBACK"));
        } else {
            if (!(run(QStringLiteral("BEGIN IMMEDIATE")) && run(QStringLiteral("DELETE FROM EDITORTEXTE WHERE Alumno=77"))
                  && run(QStringLiteral("COMMIT"))))
                run(QStringLiteral("ROLLBACK"));
            // Deleting only moves pages to the free list; VACUUM is what shortens the file. It
            // cannot run inside a transaction, so it comes after the COMMIT or ROLLBACK above, and
            // it is skipped when there is nothing to give back.
            changed = run(QStringLiteral("PRAGMA freelist_count")) && run(QStringLiteral("VACUUM"));
        }
        if (changed)
            ++s.changes;
        s.saving = false;
    }

    static int read(sqlite3_file* f, void* into, int bytes, sqlite3_int64 offset)
    {
        // Offset 0 is where the file's header lies. Growing the file just before gives the program
        // a header that counts more pages than a size it asked for earlier.
        if (offset == 0)
            save(true);
        return engineMethods()->xRead(f, into, bytes, offset);
    }
    static int fileSize(sqlite3_file* f, sqlite3_int64* size)
    {
        // The reverse case: a header read a moment ago may now count more pages than the file has,
        // which is just how a file cut short looks.
        save(false);
        return engineMethods()->xFileSize(f, size);
    }

    // Every opening goes to the engine's VFS, and only the watched database gets other methods.
    // Journals and temporary files, which may have no name, are returned as they are.
    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
    {
        const int rc = inner()->xOpen(inner(), name, f, flags, outFlags);
        struct stat file{};
        if (rc != SQLITE_OK || !f->pMethods || !(flags & SQLITE_OPEN_MAIN_DB) || !name
            || ::stat(name, &file) != 0 || file.st_dev != state().device || file.st_ino != state().inode)
            return rc;
        // The engine's own methods, with its reads and its size questions met first.
        static sqlite3_io_methods watched = [f] {
            // Runs once, for the first watched file; later ones share the result. The engine's
            // table is kept before it is copied, for read() and fileSize() to call. The copy is
            // static because SQLite uses the pointer as long as the file is open.
            engineMethods() = f->pMethods;
            sqlite3_io_methods methods = *f->pMethods;
            methods.xRead = read;
            methods.xFileSize = fileSize;
            return methods;
        }();
        f->pMethods = &watched;
        return rc;
    }

    static void install()
    {
        static const bool done = [] {
            // Must come before the registration below: afterwards the default VFS is `laid`
            // itself, and open() would call itself without end.
            inner() = sqlite3_vfs_find(nullptr);
            static sqlite3_vfs laid;
            // The copy keeps the engine's file size, private data and other methods, so the file
            // objects SQLite allocates fit what xOpen writes into them.
            std::memcpy(&laid, inner(), sizeof laid);
            // The link belongs to SQLite's own list of VFSes, which fills it in on registration.
            laid.pNext = nullptr;
            laid.zName = "classmate-at-every-look";
            laid.xOpen = open;
            // The 1 makes it the default, so connections that name no VFS go through it. SQLite
            // keeps the pointer, hence the static.
            sqlite3_vfs_register(&laid, 1);
            return true;
        }();
        (void)done;
    }
};

} // namespace

// init() gives each test a new database. Most tests then damage or disturb it, send it down the
// program's ways in (ObrirBD() to work on it, CheckDatabaseFile() to look at it for writing or for
// reading only), and compare both the answer and what is left on disk.
class TestHotJournal : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    // A folder of its own inside dir_, so that it can be made read-only or listed without touching
    // the other databases a test keeps in dir_.
    QString folder_;
    QString path_;

    // A database whose last save was killed half-way, with one completed save before it.
    void makeKilledSave()
    {
        {
            // The block closes this connection before the child starts, with the finished row
            // already saved.
            Cliente cliente;
            cliente.ObrirBD(path_);
            insertResult(cliente, DoneKey);
        }
        const qint64 sizeBefore = QFileInfo(path_).size();
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(HoldSaveArgument), path_});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        // The word may come in pieces, so the output is gathered. The wait ends when 30 seconds
        // bring nothing or the child is gone.
        while (!out.contains("ready") && child.waitForReadyRead(30000))
            out += child.readAllStandardOutput();
        QVERIFY2(out.contains("ready"), child.readAllStandardError().constData());
        // SIGKILL cannot be caught: no destructor runs in the child, so nothing rolls the save
        // back or removes the journal.
        QVERIFY2(OwnChild::signal(child, SIGKILL), "the save ended before it was killed");
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        // Without a hot journal and a changed file there would be nothing to repair, and the tests
        // built on this could pass for no reason. A failure here returns only from this helper, so
        // callers ask currentTestFailed().
        QVERIFY(journalIsHot(path_));
        QVERIFY(QFileInfo(path_).size() > sizeBefore); // changes reached the file itself
    }

private slots:
    void init()
    {
        folder_ = dir_.filePath(QStringLiteral("school"));
        // Takes the last test's journal away too. Left beside a new database of the same name, it
        // could be rolled back into it.
        QDir(folder_).removeRecursively();
        QVERIFY(QDir().mkpath(folder_));
        path_ = FixtureDatabase::createFixtureDatabase(folder_ + QStringLiteral("/Pulsoria.MDB"));
    }

    void killedSaveIsRolledBackOnTheWayIn_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("shortOfItsHeader");
        const struct { const char* name; const char* road; } roads[] = {
            {"opening the database", "open"},
            {"checking a database to open or replace", "check"},
            {"checking a source that is only read", "source"},
        };
        for (const auto& road : roads) {
            QTest::addRow("%s", road.name) << road.road << false;
            // Killed while writing the file: its first page, which counts the pages the save
            // adds, is written before them.
            QTest::addRow("%s, killed before the pages its header counts", road.name) << road.road << true;
        }
    }
    void killedSaveIsRolledBackOnTheWayIn()
    {
        QFETCH(QString, road);
        QFETCH(bool, shortOfItsHeader);
        makeKilledSave();
        if (QTest::currentTestFailed())
            return;
        // Rewrites the header's page count as a save killed a little earlier would have left it.
        // The page size is a big-endian number at byte 16 and the count one at byte 28. A file of
        // 2000 pages, say, then claims 2003, and only the journal can put that right.
        if (shortOfItsHeader) {
            QFile file(path_);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const QByteArray header = file.read(100);
            const quint32 pageSize = qFromBigEndian<quint16>(header.constData() + 16);
            QByteArray pages(4, '\0');
            qToBigEndian(quint32(file.size() / pageSize + 3), pages.data());
            QVERIFY(file.seek(28));
            QCOMPARE(file.write(pages), 4);
        }
        QString detail;
        if (road == QLatin1String("open")) {
            Cliente cliente;
            QCOMPARE(errorOf([&] { cliente.ObrirBD(path_); }), 0);
            QVERIFY(cliente.IsOpen());
            // What the program's open connection sees is held against a separate read-only
            // connection to the same file.
            QCOMPARE(cliente.ObrirRecordset(QStringLiteral("SELECT * FROM EJER_ALUM WHERE Alumno=?"), {2})
                         .RecordCount(),
                     countOf(path_, QStringLiteral("SELECT COUNT(*) FROM EJER_ALUM WHERE Alumno=2")));
        } else {
            // Read-only access still has to end with the journal rolled back, for the folder is
            // writable here: the checks below are the same for the three roads.
            const auto access = road == QLatin1String("check") ? Cliente::Access::ReadWrite
                                                               : Cliente::Access::ReadOnly;
            QCOMPARE(Cliente::CheckDatabaseFile(path_, &detail, QStringLiteral("CONFIG"), access), 0);
        }
        QVERIFY(!journalIsHot(path_));
        // The row and the long texts of the killed save must both be gone, while the row saved
        // before it stays.
        QCOMPARE(resultsWithKey(path_, HalfDoneKey), 0);
        QCOMPARE(countOf(path_, QStringLiteral("SELECT COUNT(*) FROM EDITORTEXTE WHERE Alumno=2")), 0);
        QCOMPARE(resultsWithKey(path_, DoneKey), 1);
        QCOMPARE(FixtureDatabase::queryRow(path_, QStringLiteral("PRAGMA integrity_check")).value(0).toString(),
                 QStringLiteral("ok"));
    }

    // However other workstations' saves change the file's length between the program's looks at
    // its size and at its header, a healthy file is taken, on every road in.
    void classmatesSavingMeanwhileLeaveAHealthyFileWhole_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("opening the database") << "open";
        QTest::newRow("checking a database to open or replace") << "check";
        QTest::newRow("checking a source that is only read") << "source";
    }
    void classmatesSavingMeanwhileLeaveAHealthyFileWhole()
    {
        QFETCH(QString, road);
        int refused = -1;
        QString detail;
        int changes = 0;
        {
            // The classmate goes with this block, so the integrity check below reads the file
            // undisturbed. Forty looks are the limit of his saves.
            ClassmateAtEveryLook classmate(path_, 40);
            if (road == QLatin1String("open")) {
                Cliente cliente;
                try {
                    cliente.ObrirBD(path_);
                    refused = 0;
                } catch (const DatabaseError& e) {
                    refused = e.Number();
                    detail = e.Description();
                }
            } else {
                const auto access = road == QLatin1String("check") ? Cliente::Access::ReadWrite
                                                                   : Cliente::Access::ReadOnly;
                refused = Cliente::CheckDatabaseFile(path_, &detail, QStringLiteral("CONFIG"), access);
            }
            // Read while the classmate lives, since his destructor sets the count back to 0.
            changes = classmate.changes();
        }
        QVERIFY2(refused == 0, qPrintable(QStringLiteral("%1 %2").arg(refused).arg(detail)));
        // With fewer changes the file hardly moved between the program's looks, and being accepted
        // would prove nothing.
        QVERIFY2(changes >= 2, "the classmate's saves never changed the file meanwhile");
        QCOMPARE(FixtureDatabase::queryRow(path_, QStringLiteral("PRAGMA integrity_check")).value(0).toString(),
                 QStringLiteral("ok"));
    }

    void killedSaveInAReadOnlyFolderIsToldPlainly()
    {
        makeKilledSave();
        if (QTest::currentTestFailed())
            return;
        const QByteArray database = contentsOf(path_);
        const QByteArray journal = contentsOf(path_ + QStringLiteral("-journal"));
        // 0 stands for no error, so a road that wrongly lets the file in fails its comparison
        // below.
        int opened = 0, checkedAsSource = 0, imported = 0;
        // Lies outside folder_, so the import has a writable database to go into while the file it
        // reads cannot be repaired in place.
        const QString mainPath = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("main.MDB")));
        Cliente main;
        main.ObrirBD(mainPath);
        {
            ReadOnlyFolder readOnly(folder_);
            if (!readOnly.effective())
                QSKIP("this system lets the test write into a read-only folder");
            Cliente cliente;
            opened = errorOf([&] { cliente.ObrirBD(path_); });
            QVERIFY(!cliente.IsOpen());
            checkedAsSource = Cliente::CheckDatabaseFile(path_, nullptr, QStringLiteral("CONFIG"),
                                                         Cliente::Access::ReadOnly);
            // The same file offered as a student transfer file on a read-only volume.
            try {
                StudentTransfer::ImportFile(main, path_, {}, {});
            } catch (const StudentTransfer::Error& e) {
                imported = e.Number();
            }
        }
        // Rolled back in the import's own copy: what is left is read, and refused as what it is.
        QCOMPARE(imported, StudentTransfer::NotATransferFile);
        // Opening to work needs write access, so the folder is named as the cause. The check for
        // reading only could do without it, but not with a save still to be rolled back, so it
        // names that instead.
        QCOMPARE(opened, DatabaseError::ReadOnlyDatabase);
        QCOMPARE(checkedAsSource, DatabaseError::NotClosedProperly);
        // Database and journal must both be untouched, byte for byte: the repair below needs the
        // journal whole.
        QCOMPARE(contentsOf(path_), database);
        QCOMPARE(contentsOf(path_ + QStringLiteral("-journal")), journal);

        // Once the folder can be written again, the next start repairs it.
        Cliente cliente;
        cliente.ObrirBD(path_);
        QCOMPARE(resultsWithKey(path_, HalfDoneKey), 0);
        QCOMPARE(resultsWithKey(path_, DoneKey), 1);
    }

    // The counterpart without a killed save: the same folder refuses a database to work on but
    // accepts one that is only read.
    void readOnlyFolderWithoutJournal()
    {
        ReadOnlyFolder readOnly(folder_);
        if (!readOnly.effective())
            QSKIP("this system lets the test write into a read-only folder");
        Cliente cliente;
        QCOMPARE(errorOf([&] { cliente.ObrirBD(path_); }), DatabaseError::ReadOnlyDatabase);
        // A source to be read only (a backup to restore, a transfer file) is fine there.
        QCOMPARE(Cliente::CheckDatabaseFile(path_, nullptr, QStringLiteral("CONFIG"), Cliente::Access::ReadOnly), 0);
    }

    void messagesSpeakTheUsersLanguage_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("idioma");
        QTest::addColumn<QString>("word");
        // The words stand in the order of the language number: 0 Spanish, 1 Catalan, 2 English.
        // Two errors in three languages give six rows.
        const struct { int number; const char* words[3]; } rows[] = {
            {DatabaseError::ReadOnlyDatabase, {"solo lectura", "només lectura", "read-only"}},
            {DatabaseError::NotClosedProperly, {"no se cerró", "no es va tancar", "not closed properly"}},
        };
        for (const auto& row : rows)
            for (int idioma = 0; idioma < 3; ++idioma)
                QTest::addRow("%d in language %d", row.number, idioma)
                    << row.number << idioma << QString::fromUtf8(row.words[idioma]);
    }
    void messagesSpeakTheUsersLanguage()
    {
        QFETCH(int, number);
        QFETCH(int, idioma);
        QFETCH(QString, word);
        // The description is filled with the engine's own words on purpose: none of them may show
        // in the text for the user.
        const QString text = DatabaseErrorText(DatabaseError(number, QStringLiteral("SQLITE_READONLY_ROLLBACK [SELECT 1]")), idioma);
        QVERIFY2(text.contains(word), qPrintable(text));
        for (const char* engineWord : {"SQL", "sqlite", "SELECT"})
            QVERIFY2(!text.contains(QLatin1String(engineWord), Qt::CaseInsensitive), qPrintable(text));
    }

    void foreignFilesAreRefusedUntouched_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("journalBeside");
        for (const bool journal : {false, true}) {
            const char* suffix = journal ? " with a journal beside" : "";
            QTest::addRow("text%s", suffix) << "text" << journal;
            QTest::addRow("zero bytes%s", suffix) << "empty" << journal;
            QTest::addRow("another program's SQLite file%s", suffix) << "foreign" << journal;
        }
        QTest::newRow("our database cut short") << "truncated" << false;
        QTest::newRow("our database one page short") << "one page short" << false;
    }
    void foreignFilesAreRefusedUntouched()
    {
        QFETCH(QString, kind);
        QFETCH(bool, journalBeside);
        const QString path = folder_ + QStringLiteral("/odd.MDB");
        QByteArray bytes;
        // The kind "empty" has no branch, so `bytes` stays empty and a file of no bytes is
        // written.
        if (kind == QLatin1String("text")) {
            bytes = "[PROPIEDADES]\nRUTA=/x\n";
        } else if (kind == QLatin1String("foreign")) {
            const QString other = dir_.filePath(QStringLiteral("other.db"));
            // dir_ outlives the rows and init() clears only folder_, so the file from the row
            // before would make CREATE TABLE fail.
            QFile::remove(other);
            // The table bears the very name the checks ask for, so finding a CONFIG is not enough
            // to take the file for the program's own.
            FixtureDatabase::queryRow(other, QStringLiteral("CREATE TABLE CONFIG (a)"));
            bytes = contentsOf(other);
        } else if (kind == QLatin1String("truncated")) {
            // Three whole pages, 12,288 bytes: the start of the file is genuine, but its header
            // counts more pages than are left.
            bytes = contentsOf(path_).left(3 * 4096);
        } else if (kind == QLatin1String("one page short")) {
            bytes = contentsOf(path_);
            // The smallest shortfall in whole pages: everything is there but the last one.
            bytes.chop(4096);
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QByteArray journal;
        if (journalBeside) {
            // 608 bytes starting with one that is not zero, which journalIsHot() would call hot.
            // The last comparison shows whether a road in used it up or changed it.
            journal = QByteArray::fromHex("d9d505f920a163d7") + QByteArray(600, 'j');
            QFile j(path + QStringLiteral("-journal"));
            QVERIFY(j.open(QIODevice::WriteOnly));
            j.write(journal);
        }
        // Taken once the journal is in place, hidden files included, so that anything made or
        // removed beside the file shows up.
        const QStringList before = QDir(folder_).entryList(QDir::Files | QDir::Hidden);

        Cliente cliente;
        QCOMPARE(errorOf([&] { cliente.ObrirBD(path); }), DatabaseError::NotThisProgramsDatabase);
        QCOMPARE(Cliente::CheckDatabaseFile(path), int(DatabaseError::NotThisProgramsDatabase));
        QCOMPARE(Cliente::CheckDatabaseFile(path, nullptr, QStringLiteral("CONFIG"), Cliente::Access::ReadOnly),
                 int(DatabaseError::NotThisProgramsDatabase));
        QCOMPARE(contentsOf(path), bytes);
        // Also catches a deleted file: for the file of zero bytes, contentsOf() would give the
        // same empty array either way.
        QCOMPARE(QDir(folder_).entryList(QDir::Files | QDir::Hidden), before);
        if (journalBeside)
            QCOMPARE(contentsOf(path + QStringLiteral("-journal")), journal);
    }
};

int main(int argc, char** argv)
{
    // Has to be settled before QtTest reads the arguments. The child needs the path as well, hence
    // three of them.
    if (argc == 3 && qstrcmp(argv[1], HoldSaveArgument) == 0) {
        // The child needs an application object too, because Qt loads its database drivers as
        // plugins through it.
        QCoreApplication app(argc, argv);
        return holdASaveOpen(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestHotJournal test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_hot_journal.moc"
