// Restoring a copy into the open database: refusals leave it open and unchanged, and what goes
// in works on the connection the program has open, indexes and all.
#include "data/FixtureDatabase.h"
#include "db/Cliente.h"
#include "db/outside/SchemaCheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void dropEveryIndex(const QString& path)
{
    for (const ExpectedSchema::Index& index : SchemaCheck::program().indexes)
        FixtureDatabase::queryRow(path, QStringLiteral("DROP INDEX %1").arg(index.name));
}

int indexesOf(Cliente& cliente)
{
    return cliente.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND sql IS NOT NULL"))
        .Fields(0)
        .toInt();
}

// The program at work: a new student gets a code, a result saves.
void works(Cliente& cliente)
{
    cliente.Execute(QStringLiteral("INSERT INTO ALUMNOS (Nombre) VALUES ('Nueva')"));
    Recordset fresh = cliente.ObrirRecordset(QStringLiteral("SELECT MAX(CODIGO) FROM ALUMNOS WHERE Nombre = 'Nueva'"));
    QVERIFY(!fresh.Fields(0).Value().isNull());
    cliente.Execute(QStringLiteral("INSERT INTO EJER_ALUM (Alumno, Curso, Leccion, Ejercicio) VALUES (?, 9, 9, 9)"),
                    {fresh.Fields(0).Value()});
    cliente.Execute(QStringLiteral("DELETE FROM EJER_ALUM WHERE Curso = 9 AND Leccion = 9"));
}

} // namespace

class TestClienteRestore : public QObject
{
    Q_OBJECT

private slots:
    void refusals_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("number");
        QTest::newRow("the open file itself") << "Pulsoria.MDB" << int(DatabaseError::EngineError);
        QTest::newRow("a text file") << "texto.mdb" << int(DatabaseError::NotThisProgramsDatabase);
        QTest::newRow("a missing file") << "falta.mdb" << int(DatabaseError::FileNotFound);
    }
    void refusals()
    {
        QFETCH(QString, source);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Pulsoria.MDB"));
        FixtureDatabase::createFixtureDatabase(path);
        QFile text(dir.filePath(QStringLiteral("texto.mdb")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("no es una base de datos");
        text.close();
        Cliente cliente;
        cliente.ObrirBD(path);
        try {
            cliente.RestaurarBD(dir.filePath(source));
            QFAIL("restored");
        } catch (const DatabaseError& error) {
            QTEST(error.Number(), "number");
        }
        QVERIFY(cliente.IsOpen());
        QCOMPARE(cliente.ObrirRecordset(QStringLiteral("CURSOS")).RecordCount(), 3);
    }

    // A copy whose texts are kept in UTF-16 is refused, whether it comes before or after the
    // school's ordinary backup; the program's open connection works on throughout, no restart.
    void aCopyInUtf16NeverReachesTheOpenConnection_data()
    {
        QTest::addColumn<bool>("utf16First");
        QTest::newRow("the UTF-16 copy, then the backup") << true;
        QTest::newRow("the backup, then the UTF-16 copy") << false;
    }
    void aCopyInUtf16NeverReachesTheOpenConnection()
    {
        QFETCH(bool, utf16First);
        QTemporaryDir dir;
        const QString path = FixtureDatabase::createFixtureDatabase(dir.filePath(QStringLiteral("Pulsoria.MDB")));
        const QString utf16 = FixtureDatabase::createUtf16FixtureDatabase(dir.filePath(QStringLiteral("utf16.mdb")));
        Cliente cliente;
        cliente.ObrirBD(path);
        const QString backup = dir.filePath(QStringLiteral("copia.mdb"));
        cliente.CompactarBD(backup);
        const auto refused = [&] {
            try {
                cliente.RestaurarBD(utf16, QStringLiteral("Pulsoria.MDB"));
            } catch (const SchemaMismatch& mismatch) {
                return mismatch.problem().kind == SchemaProblem::Kind::TextEncoding;
            }
            return false;
        };
        if (utf16First)
            QVERIFY(refused());
        works(cliente);
        cliente.RestaurarBD(backup, QStringLiteral("Pulsoria.MDB"));
        works(cliente);
        if (!utf16First)
            QVERIFY(refused());
        works(cliente);
        QCOMPARE(cliente.ObrirRecordset(QStringLiteral("CLASES")).RecordCount(), 1);
        QCOMPARE(FixtureDatabase::queryRow(path, QStringLiteral("PRAGMA encoding")).value(0).toString(), QStringLiteral("UTF-8"));
    }

    // The program's indexes are part of its definitions: a database without them gets them when
    // it is opened, and a copy without them when it is restored.
    void missingIndexesAreMade()
    {
        QTemporaryDir dir;
        const QString path = FixtureDatabase::createFixtureDatabase(dir.filePath(QStringLiteral("Pulsoria.MDB")));
        dropEveryIndex(path);
        Cliente cliente;
        cliente.ObrirBD(path);
        const int all = int(SchemaCheck::program().indexes.size());
        QVERIFY(all >= 9);
        QCOMPARE(indexesOf(cliente), all);
        const QString backup = dir.filePath(QStringLiteral("copia.mdb"));
        cliente.CompactarBD(backup);
        dropEveryIndex(backup);
        cliente.RestaurarBD(backup, QStringLiteral("Pulsoria.MDB"));
        QCOMPARE(indexesOf(cliente), all);
        works(cliente);
    }

    void copyReplacesTheRows()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Pulsoria.MDB"));
        FixtureDatabase::createFixtureDatabase(path);
        Cliente cliente;
        cliente.ObrirBD(path);
        cliente.CompactarBD(dir.filePath(QStringLiteral("copia.mdb")));
        cliente.Execute(QStringLiteral("DELETE FROM CLASES"));
        cliente.RestaurarBD(dir.filePath(QStringLiteral("copia.mdb")));
        QCOMPARE(cliente.ObrirRecordset(QStringLiteral("CLASES")).RecordCount(), 1);
    }
};

QTEST_MAIN(TestClienteRestore)
#include "test_cliente_restore.moc"
