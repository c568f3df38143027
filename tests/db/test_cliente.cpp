// Opening, closing, writing in transactions and compacting the database through Cliente.
#include "db/Cliente.h"
#include "db/NameCollation.h"
#include "db/Transaction.h"
#include "ErrorOf.h"
#include "support/FixtureDatabase.h"
#include "support/OrdinaryAccount.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <future>
#include <thread>

#include <unistd.h>

namespace {

// Reads by the file's path and not through the Cliente under test, so a count shows what the file
// itself holds. The table name is joined to the text because SQL takes no bound value for a name;
// pass only literal names.
int countOf(const QString& path, const QString& table)
{
    return FixtureDatabase::queryRow(path, QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0).toInt();
}

// Another workstation holding the database's write lock for as long as it lives.
class OtherWorkstation
{
public:
    // BEGIN IMMEDIATE takes SQLite's write lock at once, before anything is written: others can
    // still read, but whoever wants to write finds the database busy.
    explicit OtherWorkstation(const QString& path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    // The lock is given up before the connection goes. The inner block ends the life of `db`
    // first, since Qt warns that a connection is still in use when it is removed while a handle to
    // it remains; the `false` keeps database() from opening it again.
    ~OtherWorkstation()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }

private:
    // One fixed name, so only one of these can live at a time: Qt replaces a connection when
    // another is added under its name.
    QString name_ = QStringLiteral("other-workstation");
};

} // namespace

// QtTest runs each private slot as a test, with init() before it and before each row of a _data
// slot. The tests write through Cliente and then mostly read the file back by its path, to see
// what reached the disk. The folder is one for the whole run, so a file a test leaves there is
// still there for the next, while the expected numbers (2 ALUMNOS, for instance) are those of the
// fixture init() makes.
class TestCliente : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;

private slots:
    void init()
    {
        path_ = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("Pulsoria.MDB")));
    }

    // A text sum added to the connection: Nulls skipped, an empty group 0, long or non-ASCII
    // texts handed over whole, and still there after other statements and a second open.
    void textSumAddsTheConvertedTexts()
    {
        Cliente cliente;
        cliente.Iniciar(0);
        cliente.ObrirBD(path_);
        // Counts UTF-16 units, not bytes: 'ñandú' gives 5, where its UTF-8 form has 7 bytes, so a
        // text handed over badly converted would show in the sum.
        const auto length = [](QStringView text) -> qint64 { return text.size(); };
        cliente.AddTextSum("SUMA_LLARGADA", length);
        cliente.AddTextSum("SUMA_LLARGADA", length); // a second time changes nothing
        // Group 1 holds a text of 8, a Null and a text of 5; group 2 only a Null; group 3 the
        // bound text. The sums expected are therefore 13, 0 and 100, in that order.
        const QString sql = QStringLiteral(
            "SELECT g, SUMA_LLARGADA(t) FROM (SELECT 1 AS g, '00:01:30' AS t UNION ALL SELECT 1, NULL"
            " UNION ALL SELECT 1, 'ñandú' UNION ALL SELECT 2, NULL UNION ALL SELECT 3, ?) GROUP BY g ORDER BY g");
        const QString longText(100, u'9');
        Recordset sums = cliente.ObrirRecordset(sql, {longText});
        QCOMPARE(sums.RecordCount(), 3);
        QCOMPARE(sums.Fields(1).toLongLong(), 8 + 5);
        sums.MoveNext();
        QCOMPARE(sums.Fields(1).toLongLong(), 0);
        sums.MoveNext();
        QCOMPARE(sums.Fields(1).toLongLong(), 100);
        // The same statement once more gives 13 again for its first row: nothing of the earlier
        // sum is carried over.
        QCOMPARE(cliente.ObrirRecordset(sql, {longText}).Fields(1).toLongLong(), 13);
        cliente.TancarBD();
        cliente.ObrirBD(path_);
        // SQLite keeps an added function with the connection it was added to, so it is added again
        // after the close and the open, before a statement names it.
        cliente.AddTextSum("SUMA_LLARGADA", length);
        // Group 3 has its one row whatever text is bound, so there are still three groups with a
        // null one.
        QCOMPARE(cliente.ObrirRecordset(sql, {QString()}).RecordCount(), 3);
    }

    // The collation is the program's: the schema never names it, so a connection without it
    // (another tool, an older build) still reads and sorts every table.
    void theCollationStaysOutOfTheSchema()
    {
        Cliente cliente;
        cliente.Iniciar(0);
        cliente.ObrirBD(path_);
        cliente.setNameLocale(QLocale(QLocale::Catalan, QLocale::Spain));
        // A COUNT without GROUP BY gives one row in any order, so this shows that a statement
        // naming the collation runs, not how the names are sorted.
        QCOMPARE(cliente.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM ALUMNOS ORDER BY ")
                                        + NameCollation::orderBy(QStringLiteral("NOMBRE")))
                     .RecordCount(),
                 1);
        cliente.TancarBD();
        // sqlite_master keeps the CREATE text of the tables and indexes; the % on both sides finds
        // the collation's name anywhere in it.
        QCOMPARE(FixtureDatabase::queryRow(path_, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE sql LIKE ?"),
                                           {QStringLiteral("%") + NameCollation::name() + QStringLiteral("%")})
                     .value(0)
                     .toInt(),
                 0);
        QVERIFY(FixtureDatabase::queryRow(path_, QStringLiteral("SELECT COUNT(*) FROM ALUMNOS ORDER BY NOMBRE")).value(0).isValid());
    }

    void opensTheFixture()
    {
        Cliente cliente;
        cliente.Iniciar(0);
        QVERIFY(!cliente.ClientServidor());
        cliente.ObrirBD(path_);
        QVERIFY(cliente.IsOpen());
        QCOMPARE(cliente.ObrirRecordset(QStringLiteral("CONFIG")).RecordCount(), 1);
        cliente.TancarBD();
        cliente.TancarBD(); // a second close is harmless
        QVERIFY(!cliente.IsOpen());
        // Once closed, asking for a recordset throws ObjectClosed instead of opening the file
        // again.
        QCOMPARE(errorOf([&] { cliente.ObrirRecordset(QStringLiteral("CONFIG")); }), DatabaseError::ObjectClosed);
    }

    void refusedFiles_data()
    {
        // The kind picks the branch of refusedFiles() that makes the file, so both must spell it
        // alike. "missing" has no branch of its own: the path is simply left without a file.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("error");
        QTest::newRow("missing file") << "missing" << DatabaseError::FileNotFound;
        QTest::newRow("missing folder") << "no folder" << DatabaseError::InvalidPath;
        QTest::newRow("text file") << "text" << DatabaseError::NotThisProgramsDatabase;
        QTest::newRow("empty file") << "empty" << DatabaseError::NotThisProgramsDatabase;
        QTest::newRow("another program's SQLite file") << "foreign" << DatabaseError::NotThisProgramsDatabase;
        QTest::newRow("our stamp but no CONFIG") << "no config" << DatabaseError::NotThisProgramsDatabase;
        QTest::newRow("a folder") << "folder" << DatabaseError::NotThisProgramsDatabase;
    }
    void refusedFiles()
    {
        QFETCH(QString, kind);
        QFETCH(int, error);
        QString path = dir_.filePath(QStringLiteral("odd.MDB"));
        // The rows share the folder, and the file of the row before may still be there; without
        // this the "foreign" row would build upon the empty file's leftover, and a missing file
        // would not be missing.
        QFile::remove(path);
        QFile f(path);
        if (kind == QLatin1String("no folder")) {
            path = dir_.filePath(QStringLiteral("nowhere/Pulsoria.MDB"));
        } else if (kind == QLatin1String("text")) {
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[PROPIEDADES]\nRUTA=/x\n");
            f.close();
        } else if (kind == QLatin1String("empty")) {
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
        } else if (kind == QLatin1String("foreign") || kind == QLatin1String("no config")) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Makes it a real SQLite file with a table whose name only begins like CONFIG. Each of
            // the two kinds then lacks one thing: "no config" gets the program's application_id
            // but no CONFIG table, "foreign" gets a CONFIG table but no stamp. Neither alone may
            // be enough.
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE CONFIG_X (a)")));
            if (kind == QLatin1String("no config"))
                QVERIFY(q.exec(QStringLiteral("PRAGMA application_id = %1").arg(Cliente::ApplicationId)));
            else
                QVERIFY(q.exec(QStringLiteral("CREATE TABLE CONFIG (a)")));
            // The statement is ended and the file closed before Cliente looks at it; `db` is
            // emptied because removeDatabase() warns while a handle to the connection is held.
            q.finish();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("maker"));
        } else if (kind == QLatin1String("folder")) {
            path = dir_.filePath(QStringLiteral("folder.MDB"));
            QVERIFY(QDir().mkpath(path));
        }
        Cliente cliente;
        QCOMPARE(errorOf([&] { cliente.ObrirBD(path); }), error);
        // The check without opening returns the same number that ObrirBD throws, so a caller can
        // use either.
        QCOMPARE(Cliente::CheckDatabaseFile(path), error);
        QVERIFY(!cliente.IsOpen());
        // SQLite by default creates a file that is not there when it opens one, so a refusal must
        // also leave none behind.
        if (kind == QLatin1String("missing") || kind == QLatin1String("no folder"))
            QVERIFY(!QFile::exists(path)); // never created
    }

    void transferFileNamesItsOwnTable()
    {
        const QString path = dir_.filePath(QStringLiteral("KX-ANA.MDB"));
        QFile::copy(path_, path);
        // Without CONFIG the file fails the usual check, as the next line shows; it opens only
        // because ObrirBD is then told to look for ALUMNOS instead.
        FixtureDatabase::queryRow(path, QStringLiteral("DROP TABLE CONFIG"));
        QCOMPARE(Cliente::CheckDatabaseFile(path), int(DatabaseError::NotThisProgramsDatabase));
        Cliente cliente;
        cliente.ObrirBD(path, QStringLiteral("ALUMNOS"));
        QCOMPARE(cliente.ObrirRecordset(QStringLiteral("ALUMNOS")).RecordCount(), 2);
    }

    void folderWithoutAccess_data()
    {
        QTest::addColumn<int>("permissions");
        QTest::addColumn<int>("error");
        // With no permission at all the file cannot be reached; with reading and entering allowed
        // it can be read, but SQLite could not make its journal beside it. Hence two different
        // errors.
        QTest::newRow("unreadable folder") << 0 << DatabaseError::InvalidPath;
        QTest::newRow("read-only folder") << int(QFileDevice::ReadOwner | QFileDevice::ExeOwner)
                                          << DatabaseError::ReadOnlyDatabase;
    }
    void folderWithoutAccess()
    {
        QFETCH(int, permissions);
        QFETCH(int, error);
        QTemporaryDir locked;
        const QString path = FixtureDatabase::createFixtureDatabase(locked.filePath(QStringLiteral("Pulsoria.MDB")));
        // The super-user, whom no permission bit stops, opens it as an ordinary account that owns
        // the folder and the file.
        OrdinaryAccount account;
        QVERIFY(account.own(locked.path()) && account.own(path));
        QFile::setPermissions(locked.path(), QFileDevice::Permissions(permissions));
        QVERIFY(account.enter());
        // A user who can still write to the folder would prove nothing, so the opening is left out
        // and the test skipped further down.
        const bool writable = ::access(QFile::encodeName(locked.path()).constData(), W_OK) == 0;
        int opened = 0;
        if (!writable) {
            Cliente cliente;
            // The error is kept and compared only later: a failing QCOMPARE returns from the
            // function at once, before the account and the permissions are put back.
            opened = errorOf([&] { cliente.ObrirBD(path); });
        }
        account.leave();
        // Given back before any check can return, so that the temporary folder can be removed at
        // the end.
        QFile::setPermissions(locked.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (writable)
            QSKIP("this user can write any folder");
        QCOMPARE(opened, error);
    }

    void savesLeaveNoJournal()
    {
        // Each commit deletes its journal: nothing beside the file between saves that another
        // workstation could take for a save cut short.
        Cliente cliente;
        cliente.ObrirBD(path_);
        for (int i = 0; i < 3; ++i) {
            // Outside a Transaction each statement is its own save, so the journal must be gone
            // after every round. The rounds write 0, 1 and 2, and the last one is read back below.
            cliente.Execute(QStringLiteral("UPDATE CONFIG SET Nombre=?"), {QString::number(i)});
            QVERIFY(!QFileInfo::exists(path_ + QStringLiteral("-journal")));
        }
        QCOMPARE(FixtureDatabase::queryRow(path_, QStringLiteral("SELECT Nombre FROM CONFIG")).value(0).toString(),
                 QStringLiteral("2"));
        cliente.TancarBD();
        QVERIFY(!QFileInfo::exists(path_ + QStringLiteral("-journal")));
    }

    void twoWorkstationsSavingInTurnLoseNothing()
    {
        // Neither takes the other's journal for a save cut short, and every save of both is
        // there.
        Cliente first, second;
        first.ObrirBD(path_);
        second.ObrirBD(path_);
        const QString insert = QStringLiteral("INSERT INTO EJER_LETRAS (Alumno, Curso, Leccion, Ejercicio, LETRA, Errores) "
                                              "VALUES (?, 3, 1, 1, ?, 1)");
        for (int i = 0; i < 20; ++i) {
            // Even rounds save through the first as Alumno 1, odd ones through the second as
            // Alumno 2: ten each. The round's number as LETRA keeps the rows apart, and Curso 3
            // marks them for the count of 20.
            Cliente& cliente = i % 2 ? second : first;
            Transaction save(cliente);
            cliente.Execute(insert, {1 + i % 2, QString::number(i)});
            save.Commit();
        }
        first.TancarBD();
        QCOMPARE(second.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM EJER_LETRAS WHERE Curso=3")).Fields(0).toInt(), 20);
    }

    void statementsKeptForOneFileOnly()
    {
        // The same statement after the database was closed and another file opened.
        const QString other = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("CATALA.MDB")));
        // The same text is run on both files with the same key, 90. Were the statement still tied
        // to the first file, the second insert would meet the A already there and fail as a
        // duplicate.
        const QString insert = QStringLiteral("INSERT INTO CLASES (Clase, Nombre) VALUES (?, ?)");
        Cliente cliente;
        cliente.ObrirBD(path_);
        QCOMPARE(cliente.Execute(insert, {90, QStringLiteral("A")}), 1);
        cliente.ObrirBD(other);
        QCOMPARE(cliente.Execute(insert, {90, QStringLiteral("B")}), 1);
        QCOMPARE(errorOf([&] { cliente.Execute(insert, {90, QStringLiteral("C")}); }), DatabaseError::DuplicateKey);
        QCOMPARE(cliente.Execute(insert, {91, QStringLiteral("D")}), 1); // usable after a failure
        QCOMPARE(FixtureDatabase::queryRow(path_, QStringLiteral("SELECT Nombre FROM CLASES WHERE Clase=90")).value(0).toString(),
                 QStringLiteral("A"));
        // C was refused as a duplicate, so only B and D are in the second file, and the first
        // keeps just its A.
        QCOMPARE(FixtureDatabase::queryRow(other, QStringLiteral("SELECT group_concat(Nombre) FROM CLASES WHERE Clase>=90")).value(0).toString(),
                 QStringLiteral("B,D"));
    }

    void optimiseGathersMissingStatistics()
    {
        // A database shipped with the statistics of its empty tables, then filled: the exit's
        // refresh gives the planner the row counts it lacks, and keeps the data as it was.
        FixtureDatabase::queryRow(path_, QStringLiteral("ANALYZE"));
        // Takes away the row count of this one table, which leaves the planner without statistics
        // for it while the others keep theirs.
        FixtureDatabase::queryRow(path_, QStringLiteral("DELETE FROM sqlite_stat1 WHERE tbl='ALUMNOS'"));
        Cliente cliente;
        cliente.ObrirBD(path_);
        cliente.ObrirRecordset(QStringLiteral("SELECT * FROM EJER_ALUM WHERE Alumno=?"), {1});
        QVERIFY(cliente.OptimiseDatabase());
        QVERIFY(cliente.IsOpen());
        // For a table without an index entry, stat is just its number of rows: 2.
        QCOMPARE(FixtureDatabase::queryRow(path_, QStringLiteral("SELECT stat FROM sqlite_stat1 WHERE tbl='ALUMNOS'")).value(0).toString(),
                 QStringLiteral("2"));
        QCOMPARE(countOf(path_, QStringLiteral("ALUMNOS")), 2);
        cliente.TancarBD();
        QVERIFY(!cliente.OptimiseDatabase()); // closed: nothing to do, no error
    }

    void executeRunsOnlyChanges()
    {
        Cliente cliente;
        cliente.ObrirBD(path_);
        // Execute returns the number of rows changed; both ALUMNOS are in Clase 1.
        QCOMPARE(cliente.Execute(QStringLiteral("UPDATE ALUMNOS SET Poblacion=? WHERE Clase=?"), {QStringLiteral("Reus"), 1}), 2);
        // Each call keeps to its own sort of statement: Execute refuses a change of the schema and
        // ObrirRecordset a change of the data. The count after them shows that neither took
        // effect.
        QCOMPARE(errorOf([&] { cliente.Execute(QStringLiteral("DROP TABLE ALUMNOS")); }), DatabaseError::EngineError);
        QCOMPARE(errorOf([&] { cliente.ObrirRecordset(QStringLiteral("DELETE FROM ALUMNOS")); }), DatabaseError::EngineError);
        QCOMPARE(countOf(path_, QStringLiteral("ALUMNOS")), 2);
    }

    void transactionCommitsOrRollsBack_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::addColumn<bool>("throwInside");
        // The rows left in EJER_ALUM: the fixture has 2, both of Alumno 1, so a commit leaves 0
        // and anything else leaves 2.
        QTest::addColumn<int>("expectedRows");
        QTest::newRow("committed") << true << false << 0;
        QTest::newRow("left without commit") << false << false << 2;
        QTest::newRow("an error inside") << true << true << 2;
    }
    void transactionCommitsOrRollsBack()
    {
        QFETCH(bool, commit);
        QFETCH(bool, throwInside);
        QFETCH(int, expectedRows);
        Cliente cliente;
        cliente.ObrirBD(path_);
        try {
            // `t` ends with the try block, before a catch runs; without a Commit its end is what
            // rolls back. That is why InTransaction() must be false afterwards in all three rows.
            Transaction t(cliente);
            QVERIFY(cliente.InTransaction());
            cliente.Execute(QStringLiteral("DELETE FROM EJER_ALUM WHERE Alumno=?"), {1});
            // The second deletion goes through a Recordset, to show that its changes belong to the
            // same transaction as those of Execute.
            Recordset rs = cliente.ObrirRecordset(QStringLiteral("SELECT * FROM ALUMNOS WHERE CODIGO=?"), {1});
            rs.Delete();
            // Throws before the Commit below is reached, so this row rolls back although its
            // `commit` is true.
            if (throwInside)
                cliente.Execute(QStringLiteral("INSERT INTO CURSOS (Curso) VALUES (?)"), {1}); // duplicate key
            if (commit)
                t.Commit();
        } catch (const DatabaseError& e) {
            QCOMPARE(e.Number(), DatabaseError::DuplicateKey);
        }
        QVERIFY(!cliente.InTransaction());
        QCOMPARE(countOf(path_, QStringLiteral("EJER_ALUM")), expectedRows);
        // Only one of the two ALUMNOS is deleted, so a commit leaves 1 here where it leaves 0 in
        // EJER_ALUM.
        QCOMPARE(countOf(path_, QStringLiteral("ALUMNOS")), expectedRows == 0 ? 1 : 2);
    }

    void nestedTransactionIsASavepoint()
    {
        Cliente cliente;
        cliente.ObrirBD(path_);
        Transaction outer(cliente);
        cliente.Execute(QStringLiteral("DELETE FROM CLASES"));
        {
            // Its end without a Commit undoes only what was done since it began: ALUMNOS has its 2
            // rows again, while the earlier deletion of CLASES stays for the outer one to commit.
            Transaction inner(cliente);
            cliente.Execute(QStringLiteral("DELETE FROM ALUMNOS"));
        } // rolled back alone
        outer.Commit();
        QCOMPARE(countOf(path_, QStringLiteral("CLASES")), 0);
        QCOMPARE(countOf(path_, QStringLiteral("ALUMNOS")), 2);
    }

    void busyDatabase()
    {
        Cliente cliente;
        // A short wait, as each refusal below may last for all of it.
        cliente.setBusyTimeout(50);
        cliente.ObrirBD(path_);
        Recordset rs = cliente.ObrirRecordset(QStringLiteral("SELECT * FROM ALUMNOS WHERE CODIGO=?"), {1});
        OtherWorkstation other(path_);
        // The same lock is told differently by what was tried: DatabaseInUse for beginning a
        // transaction or compacting, RecordLocked for saving a record.
        QCOMPARE(errorOf([&] { Transaction t(cliente); }), DatabaseError::DatabaseInUse);
        rs.Edit();
        rs.Fields("Nombre") = QStringLiteral("x");
        QCOMPARE(errorOf([&] { rs.Update(); }), DatabaseError::RecordLocked);
        QCOMPARE(errorOf([&] { cliente.CompactarBD(path_); }), DatabaseError::DatabaseInUse);
        QVERIFY(cliente.IsOpen());
    }

    void busyWaitEndsInTheLockOrAtTheLimit()
    {
        Cliente cliente;
        cliente.setBusyTimeout(300);
        cliente.ObrirBD(path_);
        {
            // Held past the limit: refused as before, once the limit has passed.
            OtherWorkstation other(path_);
            // Started after the lock is taken, so it measures the refused attempt alone.
            QElapsedTimer waited;
            waited.start();
            QCOMPARE(errorOf([&] { Transaction t(cliente); }), DatabaseError::DatabaseInUse);
            QVERIFY(waited.elapsed() >= 300);
        }
        // Released within the limit (another workstation's save): the wait ends in the lock.
        std::promise<void> locked;
        // A plain SQLite handle, opened, used and closed within this thread. It holds the lock for
        // 150 ms, half of the 300 ms limit, so the wait must end in success.
        std::thread holder([&] {
            sqlite3* other = nullptr;
            sqlite3_open(QFile::encodeName(path_).constData(), &other);
            sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            locked.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        });
        // Without this the transaction might begin before the other thread has the lock, and no
        // wait would be tested.
        locked.get_future().wait();
        // `waited` is an error number, not a time. errorOf() catches the DatabaseError so that the
        // thread is joined before anything is compared: leaving the function with a thread still
        // joinable would end the whole program.
        const int waited = errorOf([&] {
            Transaction t(cliente);
            cliente.Execute(QStringLiteral("UPDATE CONFIG SET Nombre=?"), {QStringLiteral("after the wait")});
            t.Commit();
        });
        holder.join();
        QCOMPARE(waited, 0);
        QCOMPARE(FixtureDatabase::queryRow(path_, QStringLiteral("SELECT Nombre FROM CONFIG")).value(0).toString(),
                 QStringLiteral("after the wait"));
    }

    // A workstation still on the previous release keeps its journal between saves; saves of
    // both, in turn, are all there and neither takes the other's journal for a save cut short.
    void previousReleaseSharesTheFile()
    {
        Cliente cliente;
        cliente.ObrirBD(path_);
        const QString insert = QStringLiteral("INSERT INTO EJER_LETRAS (Alumno, Curso, Leccion, Ejercicio, LETRA, "
                                              "Errores) VALUES (?, 3, 1, 1, ?, 1)");
        {
            QSqlDatabase previous = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("previous"));
            previous.setDatabaseName(path_);
            QVERIFY(previous.open());
            // With PERSIST SQLite leaves the journal file in place after a save and only
            // overwrites its header, so Cliente finds one beside the database that belongs to no
            // unfinished save.
            QSqlQuery(previous).exec(QStringLiteral("PRAGMA journal_mode=PERSIST"));
            QSqlQuery(previous).exec(QStringLiteral("PRAGMA synchronous=FULL"));
            for (int i = 0; i < 10; ++i) {
                // Odd rounds save through Cliente, even ones through the previous release's
                // connection, five each. The query lives only for its round, so no statement is
                // left open when the other saves.
                if (i % 2) {
                    Transaction save(cliente);
                    cliente.Execute(insert, {1, QString::number(i)});
                    save.Commit();
                } else {
                    QSqlQuery q(previous);
                    q.prepare(insert);
                    q.addBindValue(2);
                    q.addBindValue(QString::number(i));
                    QVERIFY(q.exec());
                }
            }
            previous.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("previous"));
        // Closed and opened again, so that the ten rows are counted with a leftover journal met at
        // the opening too.
        cliente.TancarBD();
        cliente.ObrirBD(path_);
        QCOMPARE(cliente.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM EJER_LETRAS WHERE Curso=3")).Fields(0).toInt(), 10);
    }

    void compactInPlace()
    {
        Cliente cliente;
        cliente.ObrirBD(path_);
        Transaction t(cliente);
        // About 600,000 characters of text, which make the file grow well beyond the fixture's
        // size.
        for (int i = 0; i < 300; ++i)
            cliente.Execute(QStringLiteral("INSERT INTO EDITORTEXTE (Alumno, Texte) VALUES (?, ?)"), {1, QString(2000, QChar('x'))});
        t.Commit();
        cliente.Execute(QStringLiteral("DELETE FROM EDITORTEXTE"));
        // Deleting the rows does not shrink the file: SQLite keeps the emptied pages for later
        // use. The size taken here is therefore still the large one that compacting has to bring
        // down.
        const qint64 before = QFileInfo(path_).size();
        cliente.CompactarBD(path_);
        QVERIFY(cliente.IsOpen()); // open before, open after
        QVERIFY(QFileInfo(path_).size() < before);
        QCOMPARE(cliente.ObrirRecordset(QStringLiteral("ALUMNOS")).RecordCount(), 2);
        QCOMPARE(Cliente::CheckDatabaseFile(path_), 0);
        // QDir::Hidden is needed for names that begin with a dot to be listed, so a temporary file
        // left under such a name would be found too.
        QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("*.tmp")}, QDir::Hidden | QDir::Files), QStringList());

        cliente.TancarBD();
        cliente.CompactarBD(path_); // closed before, closed after
        QVERIFY(!cliente.IsOpen());
    }

    void compactIntoAnotherFile()
    {
        Cliente cliente;
        cliente.ObrirBD(path_);
        const QString target = dir_.filePath(QStringLiteral("Pulsoria2.mdb"));
        // The target exists already and is no database at all; compacting has to replace it, not
        // open it.
        QFile stale(target);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("an old copy");
        stale.close();
        cliente.CompactarBD(target);
        QCOMPARE(Cliente::CheckDatabaseFile(target), 0);
        QCOMPARE(countOf(target, QStringLiteral("ALUMNOS")), 2);
        // The copy is only written: Cliente stays on the file it had open.
        QCOMPARE(cliente.Path(), QFileInfo(path_).absoluteFilePath());
    }

    void failedCompactionLeavesTheDatabaseOpen()
    {
        Cliente cliente;
        cliente.ObrirBD(path_);
        // The whole file is read before the failed attempt, so that it can be compared byte for
        // byte and not merely opened again.
        const QByteArray before = [&] { QFile f(path_); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        QCOMPARE(errorOf([&] { cliente.CompactarBD(dir_.filePath(QStringLiteral("missing/Pulsoria.MDB"))); }),
                 DatabaseError::InvalidPath);
        QVERIFY(cliente.IsOpen());
        QFile f(path_);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QCOMPARE(cliente.ObrirRecordset(QStringLiteral("CONFIG")).RecordCount(), 1);
    }
};

// Runs the tests without a graphical application, so no display is needed. The .moc below is
// included because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCliente)
#include "test_cliente.moc"
