// Files from outside (a student's transfer file, the previous version's database, a backup being
// restored) that are damaged, defined otherwise than the program defines its own, left half-saved
// or in another journal mode: each is refused whole, with a sentence saying why, and the
// database's rows stay as they were; or it goes in as a state some program committed, in the
// program's own format.
#include "MaintenanceDatabase.h"
#include "PreviousVersionSource.h"

#include "administration/Passwords.h"
#include "administration/StudentTransfer.h"
#include "administration/TransferFileHolder.h"
#include "administration/TransferKey.h"
#include "core/DatabaseErrorMessage.h"
#include "support/DamagedPage.h"
#include "support/ReadOnlyFolder.h"
#include "db/FreeSpace.h"
#include "db/outside/SchemaCheck.h"
#include "db/Transaction.h"
#include "maintenance/PreviousVersionImport.h"
#include "maintenance/RecuperarCopia.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <optional>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Outcome
{
    bool refused = false;
    QString said; // what the user is told
};

const char* const RestoreArgument = "--restore";

// Accounts of a lab with one account per user (as root, a restore runs as the teacher's).
constexpr uid_t PupilAccount = 60001;
constexpr uid_t TeacherAccount = 60002;

// The child: a restore of `copy` over the database; prints the error number, 0 when it ran.
int restoreAsAChild(const QString& database, const QString& copy)
{
    Cliente cliente;
    int number = 0;
    try {
        cliente.ObrirBD(database);
        cliente.RestoreDatabase(copy, QStringLiteral("Pulsoria.MDB"));
    } catch (const DatabaseError& e) {
        number = e.Number();
        std::fprintf(stderr, "%s\n", e.what());
    }
    std::printf("%d\n", number);
    return 0;
}

// The SQL object's definition with each `from` made `to`, its rows kept: the table (or index)
// a careless tool or a crafted file leaves. Nothing the new definition holds runs on the rows.
void redefine(const QString& file, const QStringList& change)
{
    const QString object = change.first();
    const QVariantList found = FixtureDatabase::queryRow(
        file, QStringLiteral("SELECT type, sql FROM sqlite_master WHERE name = ?"), {object});
    QString sql = found.value(1).toString();
    for (int i = 1; i + 1 < change.size(); i += 2) {
        QVERIFY2(sql.contains(change[i]), qPrintable(change[i]));
        sql.replace(change[i], change[i + 1]);
    }
    if (found.value(0).toString() == QLatin1String("index")) {
        PreviousVersionSource::run(file, {QStringLiteral("DROP INDEX %1").arg(object), sql});
        return;
    }
    QStringList indexes;
    {
        const QString name = QStringLiteral("redefine");
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND tbl_name='%1' AND sql IS NOT NULL")
                           .arg(object)));
        while (q.next())
            indexes << q.value(0).toString();
        for (const QString& step : {QStringLiteral("PRAGMA ignore_check_constraints=ON"), QStringLiteral("BEGIN"),
                                    QStringLiteral("ALTER TABLE %1 RENAME TO redefined_old").arg(object), sql})
            QVERIFY2(q.exec(step), qPrintable(q.lastError().text()));
        QStringList columns;
        QVERIFY(q.exec(QStringLiteral("SELECT name FROM pragma_table_xinfo('%1') WHERE hidden = 0").arg(object)));
        while (q.next())
            columns << QLatin1Char('"') + q.value(0).toString() + QLatin1Char('"');
        QStringList steps{QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM redefined_old").arg(object, columns.join(u',')),
                          QStringLiteral("DROP TABLE redefined_old")};
        for (const QString& step : steps + indexes + QStringList{QStringLiteral("COMMIT")})
            QVERIFY2(q.exec(step), qPrintable(step + QStringLiteral(": ") + q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("redefine"));
}

void replaceWith(const QString& file, const QString& snapshot)
{
    for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal")}) {
        QFile::remove(file + suffix);
        if (QFileInfo::exists(snapshot + suffix))
            QVERIFY(QFile::rename(snapshot + suffix, file + suffix));
    }
}

// `statements` saved in the file's write-ahead log and not yet in the file: a copy of a
// database in WAL mode taken while a program had it open.
void saveInWriteAheadLog(const QString& file, const QStringList& statements)
{
    const QString name = QStringLiteral("write-ahead");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& step : QStringList{QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA wal_autocheckpoint=0")}
                                       + statements)
            QVERIFY2(q.exec(step), qPrintable(q.lastError().text()));
        for (const QString& suffix : {QString(), QStringLiteral("-wal")})
            QVERIFY(QFile::copy(file + suffix, file + QStringLiteral(".taken") + suffix));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    replaceWith(file, file + QStringLiteral(".taken"));
}

// `statements` half-written into the file and the pages they replaced in its journal: a copy
// taken while a program was killed in the middle of a save.
void cutShort(const QString& file, const QStringList& statements)
{
    const QString name = QStringLiteral("cut-short");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // A small cache writes changed pages into the file before the save ends.
        for (const QString& step : QStringList{QStringLiteral("PRAGMA cache_size=1"), QStringLiteral("BEGIN")} + statements)
            QVERIFY2(q.exec(step), qPrintable(q.lastError().text()));
        for (const QString& suffix : {QString(), QStringLiteral("-journal")})
            QVERIFY(QFile::copy(file + suffix, file + QStringLiteral(".taken") + suffix));
        q.exec(QStringLiteral("ROLLBACK"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    replaceWith(file, file + QStringLiteral(".taken"));
    QFile journal(file + QStringLiteral("-journal"));
    QVERIFY(journal.open(QIODevice::ReadOnly) && journal.read(1) != QByteArray(1, '\0'));
}

// As root, the copy belongs to another account (0644 in its folder) and the restore runs as the
// teacher's account, which may write the database but not the copy.
int restoreAsTheTeacher(MaintenanceDatabase& db, const QString& copy)
{
    const auto own = [](const QString& path, uid_t account, mode_t mode) {
        const QByteArray name = QFile::encodeName(path);
        return ::chown(name.constData(), account, account) == 0 && ::chmod(name.constData(), mode) == 0;
    };
    const QString folder = QFileInfo(copy).absolutePath();
    if (!own(copy, PupilAccount, 0644) || !own(folder, PupilAccount, 0755) || !own(db.dir.path(), TeacherAccount, 0755)
        || !own(db.path, TeacherAccount, 0644))
        return -1;
    own(db.path + QStringLiteral("-presence"), TeacherAccount, 0644);
    db.cliente.TancarBD();
    QProcess child;
    child.setChildProcessModifier([] {
        ::umask(022);
        if (::setgroups(0, nullptr) != 0 || ::setgid(TeacherAccount) != 0 || ::setuid(TeacherAccount) != 0)
            ::_exit(127);
    });
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(RestoreArgument), db.path, copy});
    const bool done = child.waitForFinished(120000);
    db.cliente.ObrirBD(db.path);
    if (!done)
        return -1;
    qInfo().noquote() << child.readAllStandardError();
    return child.readAllStandardOutput().trimmed().toInt();
}

QByteArray contentsOf(const QString& file, qint64 bytes = -1)
{
    QFile f(file);
    if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly))
        return QByteArray();
    return bytes < 0 ? f.readAll() : f.read(bytes);
}

// The page count a rollback journal's first header names (what the engine sets the file to).
void claimPages(const QString& journal, quint32 pages)
{
    QFile f(journal);
    QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(16));
    char bytes[4];
    qToBigEndian(pages, bytes);
    QVERIFY(f.write(bytes, 4) == 4);
}

// A journal of `bytes` that takes no room (a sparse file): a rollback journal's header first,
// or its first byte 0, which the engine never takes for a journal.
void sparseJournal(const QString& journal, qint64 bytes, bool hot)
{
    QFile f(journal);
    QVERIFY(f.open(QIODevice::WriteOnly));
    if (hot)
        QVERIFY(f.write(QByteArray::fromHex("d9d505f920a163d7")) == 8);
    QVERIFY(f.resize(bytes));
}

// The program's indexes the database lacks.
QStringList missingIndexes(Cliente& cliente)
{
    QStringList missing;
    for (const ExpectedSchema::Index& index : SchemaCheck::program().indexes)
        if (cliente.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name=?"),
                                   {index.name})
                .Fields(0)
                .toInt()
            == 0)
            missing << index.name;
    return missing;
}

// Stands in for the free space of the system's temporary folder, where readers but the restore
// make their private copies: none.
qint64 noRoomInTemporaryFolder(const QString& path)
{
    return path == QDir::tempPath() ? 0 : -1;
}

// The file and whatever SQLite keeps beside it: each one's size, time and first megabyte (a
// vast journal is never read whole here).
QList<QByteArray> filesOf(const QString& file)
{
    QList<QByteArray> files;
    for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal")}) {
        const QFileInfo info(file + suffix);
        files << QByteArray::number(info.size()) + ' '
                     + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + ' '
                     + contentsOf(file + suffix, 1 << 20);
    }
    return files;
}

} // namespace

class TestOutsideFiles : public QObject
{
    Q_OBJECT

private slots:
    void refusedWholeRowsUnchanged_data();
    void refusedWholeRowsUnchanged();
};

void TestOutsideFiles::refusedWholeRowsUnchanged_data()
{
    // transfer, transfer fifo, names (the key-diskette list's), previous, access, access cut;
    // restore, and restore of a copy in WAL, with a hot journal, with a FIFO for a journal,
    // read-only, another account's
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("statements"); // run on the file
    QTest::addColumn<QStringList>("redefined");  // an object of the file, then each text of its definition and what it becomes
    QTest::addColumn<QString>("damagedTable");   // a page of it damaged halfway (access: zeroed; access cut: the file ends there)
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("said");

    const QString view = QStringLiteral("CREATE VIEW %1 AS SELECT Alumno, Curso, Leccion, Ejercicio, 'a' AS LETRA, "
                                        "1 AS Errores FROM %2");
    const QString trigger = QStringLiteral("CREATE TRIGGER planted AFTER INSERT ON EJER_ALUM BEGIN DELETE FROM ALUMNOS; END");
    const QString forEver = QStringLiteral(
        "CREATE VIEW EJER_LETRAS AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
        "SELECT n AS Alumno, n AS Curso, n AS Leccion, n AS Ejercicio, 'a' AS LETRA, 1 AS Errores FROM r");
    // A hundred million characters a call: seconds of one function call, which no count of the
    // engine's steps sees.
    const QString slow = QStringLiteral("printf('%.*c', 100000000, 'x')");
    const auto students = [](int count) {
        return QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < %1) "
                              "INSERT INTO ALUMNOS (CODIGO, Nombre) SELECT 100 + n, 'Copia' FROM r")
            .arg(count);
    };
    const QStringList none;

    QTest::newRow("transfer: damaged") << "transfer" << none << none << "EJER_ALUM" << true << "está dañado";
    QTest::newRow("transfer: a view for a table")
        << "transfer" << QStringList{"DROP TABLE EJER_LETRAS", view.arg("EJER_LETRAS", "EJER_ALUM")} << none << "" << true
        << "EJER_LETRAS no es una tabla corriente";
    QTest::newRow("transfer: a trigger") << "transfer" << QStringList{trigger} << none << "" << true
                                         << "Contiene un desencadenador, planted";
    QTest::newRow("transfer: a view that recurses for ever")
        << "transfer" << QStringList{"DROP TABLE EJER_LETRAS", forEver} << none << "" << true
        << "EJER_LETRAS no es una tabla corriente";
    // Opened to read, a FIFO waits for a writer for ever.
    QTest::newRow("transfer: a FIFO by a transfer file's name") << "transfer fifo" << none << none << "" << true
                                                                << "no es un archivo de datos de alumno";
    // The journal's header names two thousand million pages: rolled back, a 0.2 MB file would
    // become an 8 TB copy, every bound of work and time taken from it.
    QTest::newRow("transfer: a journal naming two thousand million pages")
        << "transfer journal claim" << QStringList{"UPDATE EJER_ALUM SET Texto = 'a medias'"} << none << "" << true
        << "ocupa";
    QTest::newRow("transfer: no room for its copy") << "transfer no room" << none << none << "" << true
                                                    << "No queda espacio en el disco donde está «" + QDir::toNativeSeparators(QDir::tempPath());
    QTest::newRow("transfer: two students")
        << "transfer" << QStringList{"INSERT INTO ALUMNOS (CODIGO, Nombre) VALUES (99, 'Intrusa')"} << none << "" << true
        << "contiene los datos de 2 alumnos";
    QTest::newRow("transfer: results of another student")
        << "transfer" << QStringList{"UPDATE EJER_ALUM SET Alumno=2 WHERE rowid>=(SELECT MAX(rowid) - 9 FROM EJER_ALUM)"} << none
        << "" << true << "campo Alumno: no es el código del alumno del archivo (1)";
    QTest::newRow("transfer: errors of another student")
        << "transfer" << QStringList{"UPDATE EJER_LETRAS SET Alumno=2"} << none << "" << true
        << "tabla EJER_LETRAS, fila 1, campo Alumno: no es el código del alumno del archivo (1)";
    QTest::newRow("transfer: an infinite speed")
        << "transfer" << QStringList{"UPDATE EJER_ALUM SET PPM_NETAS=9e999 WHERE rowid=(SELECT MAX(rowid) FROM EJER_ALUM)"} << none
        << "" << true << "campo PPM_NETAS: no es un número finito";
    // Checked read-write, the constraint ran on every row: minutes for these thirty.
    QTest::newRow("transfer: a CHECK that works for seconds a row")
        << "transfer" << QStringList{students(29)}
        << QStringList{"ALUMNOS", "\"Nombre\" TEXT", "\"Nombre\" TEXT CHECK (length(" + slow + ") > 0)"} << "" << true
        << "La columna Nombre de la tabla ALUMNOS no está definida";
    // Read whole, the list's names came to 600 million characters.
    QTest::newRow("names: a computed name on the volume")
        << "names" << QStringList{students(5)}
        << QStringList{"ALUMNOS", "\"Nombre\" TEXT", "\"Nombre\" TEXT GENERATED ALWAYS AS (" + slow + ")"} << "" << true
        << "";

    QTest::newRow("previous version: damaged") << "previous" << none << none << "Ejer_alum" << true
                                               << "está dañado o no es un archivo de este programa";
    QTest::newRow("previous version: a view for a table")
        << "previous" << QStringList{"DROP TABLE Ejer_Letras", view.arg("Ejer_Letras", "Ejer_alum")} << none << "" << true
        << "Ejer_Letras no es una tabla corriente";
    // Thirty thousand of them took the checks past their time bound, one statement at a time.
    QStringList manyTables{QStringLiteral("BEGIN")};
    for (int i = 0; i < 1200; ++i)
        manyTables << QStringLiteral("CREATE TABLE extra%1 (x)").arg(i);
    manyTables << QStringLiteral("COMMIT");
    QTest::newRow("previous version: twelve hundred more tables")
        << "previous" << manyTables << none << "" << true << "tablas, índices u otros objetos, muchos más";
    // Said of the disk the copy is made on, not of the source's.
    QTest::newRow("previous version: no room for its copy")
        << "previous no room" << none << none << "" << true
        << "No queda espacio en el disco donde está «" + QDir::toNativeSeparators(QDir::tempPath());

    // The previous version's Access file, written from the same tables and rows.
    QTest::newRow("previous version, Access: a data page zeroed")
        << "access" << none << none << "Ejer_alum" << true << "está dañada: no se puede leer entera";
    QTest::newRow("previous version, Access: cut short") << "access cut" << none << none << "Ejer_alum" << true
                                                         << "está dañada: no se puede leer entera";
    QTest::newRow("previous version, Access: a date before the year 100")
        << "access" << QStringList{"UPDATE Ejer_alum SET fecha = '0050-01-01 00:00:00' WHERE rowid = 1500"} << none << ""
        << true << "(tabla Ejer_alum, fila 1500, campo fecha)";

    QTest::newRow("restore: no ALUMNOS") << "restore" << QStringList{"DROP TABLE ALUMNOS"} << none << "" << true
                                         << "Le falta la tabla ALUMNOS";
    QTest::newRow("restore: a view for a table")
        << "restore" << QStringList{"DROP TABLE EJER_LETRAS", view.arg("EJER_LETRAS", "EJER_ALUM")} << none << "" << true
        << "EJER_LETRAS no es una tabla corriente";
    QTest::newRow("restore: a trigger") << "restore" << QStringList{trigger} << none << "" << true
                                        << "Contiene un desencadenador, planted";
    QTest::newRow("restore: damaged") << "restore" << none << none << "EJER_ALUM" << true << "está dañada";
    // A copy of an earlier release: no language mark, a key table without Centro, no index of
    // the lessons done. Still whole; the index is made as it goes in.
    QTest::newRow("restore: an earlier release's copy")
        << "restore"
        << QStringList{"DROP TABLE MARCA_IDIOMA", "DROP TABLE CLAVE_TRASPASO",
                       "CREATE TABLE CLAVE_TRASPASO (Secreto BLOB NOT NULL)", "DROP INDEX EJER_ALUM_Leccion"}
        << none << "" << false << "";
    // A copy made before the students' marks kept their record beside them.
    QTest::newRow("restore: marks without the record beside them")
        << "restore"
        << QStringList{"ALTER TABLE MARCA_ALUMNO DROP COLUMN Nombre", "ALTER TABLE MARCA_ALUMNO DROP COLUMN Clave",
                       "ALTER TABLE MARCA_ALUMNO DROP COLUMN Fecha_Alta"}
        << none << "" << false << "";
    // A copy made before the students' table kept when each password was set.
    QTest::newRow("restore: students without the moment of their password")
        << "restore" << QStringList{"ALTER TABLE ALUMNOS DROP COLUMN PasswordSet"} << none << "" << false << "";
    QStringList noIndexes;
    for (const ExpectedSchema::Index& index : SchemaCheck::program().indexes)
        noIndexes << QStringLiteral("DROP INDEX %1").arg(index.name);
    QTest::newRow("restore: a copy without indexes") << "restore" << noIndexes << none << "" << false << "";
    QTest::newRow("restore: a copy of smaller pages")
        << "restore" << QStringList{"PRAGMA page_size=1024", "VACUUM"} << none << "" << false << "";
    // Its pages copied under the program's open connection, every statement of it failed.
    QTest::newRow("restore: a copy in UTF-16") << "restore utf16" << none << none << "" << true
                                               << "Guarda sus textos en UTF-16le";

    // One definition otherwise than the program's, each of which left the school unable to work.
    QTest::newRow("restore: a code that is no counter")
        << "restore" << none << QStringList{"ALUMNOS", "INTEGER PRIMARY KEY AUTOINCREMENT", "INT PRIMARY KEY"} << ""
        << true << "La columna CODIGO de la tabla ALUMNOS no está definida";
    QTest::newRow("restore: every restriction on by default")
        << "restore" << none << QStringList{"ALUMNOS", "NOT NULL DEFAULT 0", "NOT NULL DEFAULT 1"} << "" << true
        << "La columna Acc_Apren de la tabla ALUMNOS no está definida";
    QTest::newRow("restore: one result a student")
        << "restore" << QStringList{"DELETE FROM EJER_ALUM WHERE rowid NOT IN (SELECT min(rowid) FROM EJER_ALUM GROUP BY Alumno)"}
        << QStringList{"EJER_ALUM_Alumno", "CREATE INDEX", "CREATE UNIQUE INDEX"} << "" << true
        << "El índice EJER_ALUM_Alumno no está definido";
    QTest::newRow("restore: one student a class")
        << "restore" << QStringList{"UPDATE ALUMNOS SET Clase = CODIGO"}
        << QStringList{"ALUMNOS", "PasswordSet  TEXT\n)", "PasswordSet  TEXT, UNIQUE(Clase)\n)"} << "" << true
        << "La tabla ALUMNOS no está definida";
    QTest::newRow("restore: a CHECK on the name")
        << "restore" << none << QStringList{"ALUMNOS", "Nombre       TEXT COLLATE NOCASE", "Nombre TEXT COLLATE NOCASE CHECK (length(Nombre) < 9)"}
        << "" << true << "La columna Nombre de la tabla ALUMNOS no está definida";
    QTest::newRow("restore: STRICT with a type changed")
        << "restore" << none << QStringList{"ALUMNOS", "Fecha_Alta   TEXT", "Fecha_Alta ANY", "TEXT\n)", "TEXT\n) STRICT"} << ""
        << true << "ALUMNOS no está definida";
    QTest::newRow("restore: WITHOUT ROWID behind a comment")
        << "restore" << none
        << QStringList{"ALUMNOS", "INTEGER PRIMARY KEY AUTOINCREMENT", "INTEGER PRIMARY KEY", "TEXT\n)", "TEXT\n) WITHOUT/**/ROWID"}
        << "" << true << "ALUMNOS no está definida";
    QTest::newRow("restore: the students' counter at its end")
        << "restore"
        << QStringList{"DELETE FROM sqlite_sequence WHERE name = 'ALUMNOS'",
                       "INSERT INTO sqlite_sequence (name, seq) VALUES ('ALUMNOS', 9223372036854775807)"}
        << none << "" << true << "El contador de claves de ALUMNOS está en 9223372036854775807";
    QTest::newRow("restore: the students' counter past deleted students")
        << "restore"
        << QStringList{"DELETE FROM sqlite_sequence WHERE name = 'ALUMNOS'",
                       "INSERT INTO sqlite_sequence (name, seq) VALUES ('ALUMNOS', 5000)"}
        << none << "" << false << "";

    // How the copy was left: what goes in is what some program committed, in our format.
    QTest::newRow("restore: a copy in WAL mode, a save in its log")
        << "restore wal" << QStringList{"UPDATE EJER_ALUM SET Texto = 'del diario' WHERE rowid = 1"} << none << "" << false << "";
    QTest::newRow("restore: a copy with a save cut short")
        << "restore hot journal" << QStringList{"UPDATE EJER_ALUM SET Texto = 'a medias'"} << none << "" << false << "";
    // Chosen through a link in another folder: the journal is the one beside the file.
    QTest::newRow("restore: a save cut short, the copy chosen through a link")
        << "restore link hot journal" << QStringList{"UPDATE EJER_ALUM SET Texto = 'a medias'"} << none << "" << false << "";
    // 3 GiB that take no room: one the engine never reads is not copied, one it would read is
    // past what a backup may be, and so is a journal that would make the copy 8 TB.
    QTest::newRow("restore: a vast journal that is none") << "restore sparse journal" << none << none << "" << false << "";
    QTest::newRow("restore: a vast journal") << "restore vast journal" << none << none << "" << true
                                             << "contiene más datos de los que puede tener una copia";
    QTest::newRow("restore: a journal naming two thousand million pages")
        << "restore journal claim" << QStringList{"UPDATE EJER_ALUM SET Texto = 'a medias'"} << none << "" << true
        << "contiene más datos de los que puede tener una copia";
    QTest::newRow("restore: a FIFO for the copy's journal")
        << "restore journal fifo" << none << none << "" << true << "no se cerró correctamente";
    QTest::newRow("restore: a read-only copy on a read-only medium")
        << "restore read-only" << none << none << "" << false << "";
    QTest::newRow("restore: another account's copy") << "restore another account" << none << none << "" << false << "";
}

void TestOutsideFiles::refusedWholeRowsUnchanged()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, statements);
    QFETCH(QStringList, redefined);
    QFETCH(QString, damagedTable);
    QFETCH(bool, refused);
    QFETCH(QString, said);
    if (!FixtureDatabase::testServer().isEmpty())
        QSKIP("The files are crafted and damaged as files.");
    if (kind == QStringLiteral("restore another account") && ::geteuid() != 0)
        QSKIP("Another account's file takes the accounts only the super-user can switch to.");

    MaintenanceDatabase db;
    {
        // Enough results for the tables to span many pages.
        Transaction many(db.cliente);
        for (int i = 0; i < 400; ++i)
            db.cliente.Execute(QStringLiteral("INSERT INTO EJER_ALUM (Alumno, Curso, Leccion, Ejercicio, Texto) "
                                              "VALUES (1, 9, ?, ?, ?)"),
                               {i / 10, i % 10, QString(200, QLatin1Char('a' + i % 26))});
        many.Commit();
    }
    const auto count = [&](const QString& table) {
        // Table names are the test's own.
        return db.cliente.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).Fields(0).toInt();
    };
    const QStringList tables{"ALUMNOS", "EJER_ALUM", "EJER_LETRAS"};
    const auto census = [&] {
        QList<int> counts;
        for (const QString& table : tables)
            counts << count(table);
        return counts;
    };
    const QList<int> before = census();

    Outcome outcome;
    QElapsedTimer timer;
    if (kind.startsWith(QLatin1String("transfer")) || kind == QStringLiteral("names")) {
        TransferKey::Store(db.cliente, QByteArray(32, 'K'));
        const QString root = db.dir.filePath(QStringLiteral("stick"));
        QVERIFY(QDir().mkpath(root));
        const QString file = StudentTransfer::Export(db.cliente, {1, QStringLiteral("Ana Puig"), root, false}).path();
        if (kind == QStringLiteral("transfer journal claim")) {
            cutShort(file, statements);
            claimPages(file + QStringLiteral("-journal"), 2'000'000'000);
        } else {
            PreviousVersionSource::run(file, statements);
        }
        if (!redefined.isEmpty())
            redefine(file, redefined);
        if (!damagedTable.isEmpty())
            DamagedPage::damageMiddleOf(file, damagedTable);
        if (kind == QStringLiteral("transfer fifo"))
            QVERIFY(QFile::remove(file) && ::mkfifo(QFile::encodeName(file).constData(), 0644) == 0);
        if (kind == QStringLiteral("transfer no room"))
            setFreeBytesProbe(noRoomInTemporaryFolder);
        timer.start();
        if (kind == QStringLiteral("names")) {
            const auto students = TransferFileHolder::Students(file);
            outcome = {!students, students ? TransferFileHolder::Names(*students).join(u',').left(100) : QString()};
        } else {
            try {
                // The teacher answers Yes to the question about a changed file: still refused.
                StudentTransfer::ImportFile(db.cliente, file, [](const StudentTransfer::Error&) { return true; });
            } catch (const StudentTransfer::Error& e) {
                outcome = {true, e.UserText()};
            }
        }
        setFreeBytesProbe(nullptr);
    } else if (kind.startsWith(QLatin1String("previous")) || kind.startsWith(QLatin1String("access"))) {
        const QString source = db.dir.filePath(QStringLiteral("PULSORIA50.MDB"));
        const bool access = kind.startsWith(QLatin1String("access"));
        const QString sqlite = access ? source + QStringLiteral(".sqlite") : source;
        PreviousVersionSource::create(sqlite);
        PreviousVersionSource::run(sqlite, {QStringLiteral(
            "WITH RECURSIVE r(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM r WHERE n < 1999) "
            "INSERT INTO Ejer_alum SELECT '2005-03-04 00:00:00', 7, 6, n / 100, n % 100, '1899-12-30 00:01:30', "
            "120, 2.5 FROM r")});
        PreviousVersionSource::run(sqlite, statements);
        if (access) {
            JetFile::File file = JetFile::write(PreviousVersionSource::accessTables(sqlite));
            QVERIFY(QFile::remove(sqlite));
            if (!damagedTable.isEmpty()) {
                const QList<int> pages = file.dataPages.value(damagedTable);
                QVERIFY(pages.size() > 2);
                const int middle = pages[pages.size() / 2];
                if (kind == QStringLiteral("access cut"))
                    file.bytes.truncate(qsizetype(middle) * JetFile::PageSize);
                else
                    file.zeroPage(middle);
            }
            QFile out(source);
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file.bytes) == file.bytes.size());
        } else if (!damagedTable.isEmpty()) {
            DamagedPage::damageMiddleOf(source, damagedTable);
        }
        PreviousVersionImport import;
        import.source = source;
        import.target = db.path;
        import.teacherPassword = Passwords::Hash(QStringLiteral("mestre"));
        import.busyTimeoutMs = 50;
        if (kind == QStringLiteral("previous no room"))
            setFreeBytesProbe(noRoomInTemporaryFolder);
        timer.start();
        try {
            import.Run();
        } catch (const ImportFailure& e) {
            outcome = {true, e.Description()};
        }
        setFreeBytesProbe(nullptr);
    } else {
        const QString folder = db.dir.filePath(QStringLiteral("copias"));
        QVERIFY(QDir().mkpath(folder));
        const QString copy = QDir(folder).filePath(QStringLiteral("copia.mdb"));
        db.cliente.CompactarBD(copy); // the program's own backup
        if (kind == QStringLiteral("restore wal"))
            saveInWriteAheadLog(copy, statements);
        else if (kind.endsWith(QLatin1String("hot journal")) || kind == QStringLiteral("restore journal claim"))
            cutShort(copy, statements);
        else if (kind == QStringLiteral("restore utf16"))
            FixtureDatabase::createUtf16FixtureDatabase(copy);
        else
            PreviousVersionSource::run(copy, statements);
        if (kind == QStringLiteral("restore journal claim"))
            claimPages(copy + QStringLiteral("-journal"), 2'000'000'000);
        constexpr qint64 vast = qint64(3) << 30;
        if (kind == QStringLiteral("restore sparse journal") || kind == QStringLiteral("restore vast journal"))
            sparseJournal(copy + QStringLiteral("-journal"), vast, kind == QStringLiteral("restore vast journal"));
        // What the teacher chooses: the copy, or a link to it from another folder.
        QString chosen = copy;
        if (kind == QStringLiteral("restore link hot journal")) {
            chosen = db.dir.filePath(QStringLiteral("enlace/copia.mdb"));
            QVERIFY(QDir().mkpath(QFileInfo(chosen).absolutePath()) && QFile::link(copy, chosen));
        }
        if (!redefined.isEmpty())
            redefine(copy, redefined);
        if (!damagedTable.isEmpty())
            DamagedPage::damageMiddleOf(copy, damagedTable);
        if (kind == QStringLiteral("restore journal fifo"))
            QVERIFY(::mkfifo(QFile::encodeName(copy + QStringLiteral("-journal")).constData(), 0644) == 0);
        if (QTest::currentTestFailed())
            return;
        const QList<QByteArray> copyBefore = filesOf(copy);
        std::optional<ReadOnlyFolder> readOnly;
        if (kind == QStringLiteral("restore read-only")) {
            QVERIFY(QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
            readOnly.emplace(folder);
        }
        timer.start();
        if (kind == QStringLiteral("restore another account")) {
            const int number = restoreAsTheTeacher(db, copy);
            outcome = {number != 0, QString::number(number)};
        } else if (kind == QStringLiteral("restore read-only")) {
            // Straight to the data path, which took its source for a file to write.
            try {
                db.cliente.RestoreDatabase(copy, QStringLiteral("Pulsoria.MDB"));
            } catch (const DatabaseError& e) {
                outcome = {true, QString::number(e.Number())};
            }
        } else {
            // The restore screen, as the teacher runs it: the chosen file, Yes to both questions
            // (and to a copy that tells no language being this database's).
            db.messages.answers = {vbYes, vbYes, vbYes};
            RecuperarCopia screen;
            QTimer::singleShot(0, [&] {
                screen.txtFichero->setText(chosen);
                QTest::mouseClick(screen.cmdAceptar, Qt::LeftButton);
                outcome.refused = screen.isVisible();
                if (outcome.refused)
                    screen.close();
            });
            screen.Activar();
            if (outcome.refused && db.messages.shown.size() > 2) {
                outcome.said = db.messages.shown.last().text;
                // Naming the user's file.
                QVERIFY2(outcome.said.contains(QDir::toNativeSeparators(chosen)), qPrintable(outcome.said));
            }
        }
        readOnly.reset();
        // The user's file, and its journal, are only read.
        QVERIFY(filesOf(copy) == copyBefore);
        QVERIFY(db.cliente.IsOpen());
        // A save after the refusal: nothing planted runs.
        db.cliente.Execute(QStringLiteral("INSERT INTO EJER_ALUM (Alumno, Curso, Leccion, Ejercicio) VALUES (2, 9, 1, 1)"));
        db.cliente.Execute(QStringLiteral("DELETE FROM EJER_ALUM WHERE Alumno=2 AND Curso=9"));
    }
    QVERIFY(timer.elapsed() < 60'000);
    QCOMPARE(outcome.refused, refused);
    QVERIFY2(outcome.said.contains(said), qPrintable(outcome.said));
    if (refused || !kind.startsWith(QLatin1String("restore"))) {
        QCOMPARE(census(), before);
        return;
    }
    // What some program committed went in, nothing half-saved.
    QCOMPARE(db.cliente.DatabaseLanguageMark(), QStringLiteral("Pulsoria.MDB"));
    QCOMPARE(census(), before);
    QCOMPARE(count(QStringLiteral("EJER_ALUM WHERE Texto = 'a medias'")), 0);
    QCOMPARE(count(QStringLiteral("EJER_ALUM WHERE Texto = 'del diario'")), kind == QStringLiteral("restore wal") ? 1 : 0);
    // With the program's indexes, a result saves.
    QCOMPARE(missingIndexes(db.cliente), QStringList());
    db.cliente.Execute(QStringLiteral("INSERT INTO EJER_ALUM (Alumno, Curso, Leccion, Ejercicio) VALUES (1, 9, 99, 1)"));
    // A new student gets a code and the default rights.
    db.cliente.Execute(QStringLiteral("INSERT INTO ALUMNOS (Nombre) VALUES ('Nueva')"));
    Recordset fresh = db.cliente.ObrirRecordset(QStringLiteral("SELECT CODIGO, Acc_Apren + Acc_Alfa + Acc_Velo + Acc_Dicta "
                                                               "FROM ALUMNOS WHERE Nombre = 'Nueva'"));
    QVERIFY(!fresh.Fields(0).Value().isNull());
    QCOMPARE(fresh.Fields(1).toInt(), 0);
    // The live database stays in the rollback journal's format, with the program's id.
    db.cliente.TancarBD();
    const QByteArray header = contentsOf(db.path, 100);
    QCOMPARE(header.mid(18, 2), QByteArrayLiteral("\x01\x01"));
    QCOMPARE(qFromBigEndian<qint32>(header.constData() + 68), Cliente::ApplicationId);
    QVERIFY(!QFileInfo::exists(db.path + QStringLiteral("-wal")));
}

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], RestoreArgument) == 0) {
        QCoreApplication app(argc, argv);
        return restoreAsAChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    TestOutsideFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_outside_files.moc"
