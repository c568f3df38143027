// Restoring a copy into the open database: refusals leave it open and unchanged.
#include "db/Cliente.h"
#include "data/FixtureDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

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
