// Files from outside (a student's transfer file, the previous version's database, a backup being
// restored) that are damaged or carry anything but the program's schema: each is refused whole,
// with a sentence saying why, and the database's rows stay as they were.
#include "MaintenanceDatabase.h"
#include "PreviousVersionSource.h"

#include "administration/Passwords.h"
#include "administration/StudentTransfer.h"
#include "administration/TransferKey.h"
#include "core/DatabaseErrorMessage.h"
#include "db/SchemaCheck.h"
#include "db/Transaction.h"
#include "maintenance/PreviousVersionImport.h"
#include "data/DamagedPage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

namespace {

struct Outcome
{
    bool refused = false;
    QString said; // what the user is told
};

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
    QTest::addColumn<QString>("kind");           // transfer, previous, access, access cut, restore
    QTest::addColumn<QStringList>("statements"); // run on the file
    QTest::addColumn<QString>("damagedTable");   // a page of it damaged halfway (access: zeroed; access cut: the file ends there)
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("said");

    const QString view = QStringLiteral("CREATE VIEW %1 AS SELECT Alumno, Curso, Leccion, Ejercicio, 'a' AS LETRA, "
                                        "1 AS Errores FROM %2");
    const QString trigger = QStringLiteral("CREATE TRIGGER planted AFTER INSERT ON EJER_ALUM BEGIN DELETE FROM ALUMNOS; END");
    const QString forEver = QStringLiteral(
        "CREATE VIEW EJER_LETRAS AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
        "SELECT n AS Alumno, n AS Curso, n AS Leccion, n AS Ejercicio, 'a' AS LETRA, 1 AS Errores FROM r");

    QTest::newRow("transfer: damaged") << "transfer" << QStringList() << "EJER_ALUM" << true << "está dañado";
    QTest::newRow("transfer: a view for a table")
        << "transfer" << QStringList{"DROP TABLE EJER_LETRAS", view.arg("EJER_LETRAS", "EJER_ALUM")} << "" << true
        << "EJER_LETRAS no es una tabla corriente";
    QTest::newRow("transfer: a trigger") << "transfer" << QStringList{trigger} << "" << true
                                         << "Contiene un desencadenador, planted";
    QTest::newRow("transfer: a view that recurses for ever")
        << "transfer" << QStringList{"DROP TABLE EJER_LETRAS", forEver} << "" << true
        << "EJER_LETRAS no es una tabla corriente";
    QTest::newRow("transfer: two students")
        << "transfer" << QStringList{"INSERT INTO ALUMNOS (CODIGO, Nombre) VALUES (99, 'Intrusa')"} << "" << true
        << "contiene los datos de 2 alumnos";
    QTest::newRow("transfer: results of another student")
        << "transfer" << QStringList{"UPDATE EJER_ALUM SET Alumno=2 WHERE rowid>=(SELECT MAX(rowid) - 9 FROM EJER_ALUM)"}
        << "" << true << "campo Alumno: no es el código del alumno del archivo (1)";
    QTest::newRow("transfer: errors of another student")
        << "transfer" << QStringList{"UPDATE EJER_LETRAS SET Alumno=2"} << "" << true
        << "tabla EJER_LETRAS, fila 1, campo Alumno: no es el código del alumno del archivo (1)";
    QTest::newRow("transfer: an infinite speed")
        << "transfer" << QStringList{"UPDATE EJER_ALUM SET PPM_NETAS=9e999 WHERE rowid=(SELECT MAX(rowid) FROM EJER_ALUM)"}
        << "" << true << "campo PPM_NETAS: no es un número finito";

    QTest::newRow("previous version: damaged") << "previous" << QStringList() << "Ejer_alum" << true
                                               << "está dañado o no es un archivo de este programa";
    QTest::newRow("previous version: a view for a table")
        << "previous" << QStringList{"DROP TABLE Ejer_Letras", view.arg("Ejer_Letras", "Ejer_alum")} << "" << true
        << "Ejer_Letras no es una tabla corriente";

    // The previous version's Access file, written from the same tables and rows.
    QTest::newRow("previous version, Access: a data page zeroed")
        << "access" << QStringList() << "Ejer_alum" << true << "está dañada: no se puede leer entera";
    QTest::newRow("previous version, Access: cut short") << "access cut" << QStringList() << "Ejer_alum" << true
                                                         << "está dañada: no se puede leer entera";
    QTest::newRow("previous version, Access: a date before the year 100")
        << "access" << QStringList{"UPDATE Ejer_alum SET fecha = '0050-01-01 00:00:00' WHERE rowid = 1500"} << "" << true
        << "(tabla Ejer_alum, fila 1500, campo fecha)";

    QTest::newRow("restore: no ALUMNOS") << "restore" << QStringList{"DROP TABLE ALUMNOS"} << "" << true
                                         << "Le falta la tabla ALUMNOS";
    QTest::newRow("restore: a view for a table")
        << "restore" << QStringList{"DROP TABLE EJER_LETRAS", view.arg("EJER_LETRAS", "EJER_ALUM")} << "" << true
        << "EJER_LETRAS no es una tabla corriente";
    QTest::newRow("restore: a trigger") << "restore" << QStringList{trigger} << "" << true
                                        << "Contiene un desencadenador, planted";
    QTest::newRow("restore: damaged") << "restore" << QStringList() << "EJER_ALUM" << true << "3049";
    // A copy of an earlier release: no language mark, a key table without Centro. Still whole.
    QTest::newRow("restore: an earlier release's copy")
        << "restore"
        << QStringList{"DROP TABLE MARCA_IDIOMA", "DROP TABLE CLAVE_TRASPASO",
                       "CREATE TABLE CLAVE_TRASPASO (Secreto BLOB NOT NULL)"}
        << "" << false << "";
}

void TestOutsideFiles::refusedWholeRowsUnchanged()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, statements);
    QFETCH(QString, damagedTable);
    QFETCH(bool, refused);
    QFETCH(QString, said);
    if (!FixtureDatabase::testServer().isEmpty())
        QSKIP("The files are crafted and damaged as files.");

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
    const auto count = [&](const char* table) {
        // Table names are the test's own.
        return db.cliente.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).Fields(0).toInt();
    };
    const QList<int> before{count("ALUMNOS"), count("EJER_ALUM"), count("EJER_LETRAS")};

    Outcome outcome;
    QElapsedTimer timer;
    if (kind == QStringLiteral("transfer")) {
        TransferKey::Store(db.cliente, QByteArray(32, 'K'));
        const QString root = db.dir.filePath(QStringLiteral("stick"));
        QVERIFY(QDir().mkpath(root));
        const QString file = StudentTransfer::Export(db.cliente, 1, QStringLiteral("Ana Puig"), root, false);
        PreviousVersionSource::run(file, statements);
        if (!damagedTable.isEmpty())
            DamagedPage::damageMiddleOf(file, damagedTable);
        timer.start();
        try {
            // The teacher answers Yes to the question about a changed file: still refused.
            StudentTransfer::ImportFile(db.cliente, file, [](const StudentTransfer::Error&) { return true; });
        } catch (const StudentTransfer::Error& e) {
            outcome = {true, e.UserText()};
        }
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
        timer.start();
        try {
            import.Run();
        } catch (const ImportFailure& e) {
            outcome = {true, e.Description()};
        }
    } else {
        const QString copy = db.dir.filePath(QStringLiteral("copia.mdb"));
        db.cliente.CompactarBD(copy); // the program's own backup
        PreviousVersionSource::run(copy, statements);
        if (!damagedTable.isEmpty())
            DamagedPage::damageMiddleOf(copy, damagedTable);
        timer.start();
        try {
            db.cliente.RestaurarBD(copy, QStringLiteral("Pulsoria.MDB"));
        } catch (const SchemaMismatch& e) {
            outcome = {true, SchemaProblemText(e.problem())};
        } catch (const DatabaseError& e) {
            outcome = {true, QString::number(e.Number())};
        }
        QVERIFY(db.cliente.IsOpen());
        // A save after the refusal: nothing planted runs.
        db.cliente.Execute(QStringLiteral("INSERT INTO EJER_ALUM (Alumno, Curso, Leccion, Ejercicio) VALUES (2, 9, 1, 1)"));
        db.cliente.Execute(QStringLiteral("DELETE FROM EJER_ALUM WHERE Alumno=2 AND Curso=9"));
    }
    QVERIFY(timer.elapsed() < 60'000);
    QCOMPARE(outcome.refused, refused);
    QVERIFY2(outcome.said.contains(said), qPrintable(outcome.said));
    if (refused)
        QCOMPARE((QList<int>{count("ALUMNOS"), count("EJER_ALUM"), count("EJER_LETRAS")}), before);
    else
        QCOMPARE(db.cliente.MarcaIdioma(), QStringLiteral("Pulsoria.MDB"));
    QCOMPARE(count("ALUMNOS"), before[0]);
}

QTEST_MAIN(TestOutsideFiles)
#include "test_outside_files.moc"
