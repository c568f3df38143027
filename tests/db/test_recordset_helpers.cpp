/*
 * Checks the two recordset helpers against both kinds of recordset. Crear_Recordset builds a table
 * with no database behind it, which is then written and read back through the ordinary recordset
 * calls. Esborrar_Registres empties a recordset opened on a fixture database, and fresh queries
 * through the same connection show what is left in the tables.
 */
#include "db/Cliente.h"
#include "db/RecordsetHelpers.h"
#include "support/FixtureDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

class TestRecordsetHelpers : public QObject
{
    Q_OBJECT

private slots:
    void createsAnEmptyUpdatableTableInMemory()
    {
        Recordset printout;
        Crear_Recordset(printout, {QStringLiteral("Curso"), QStringLiteral("Tiempo")},
                        {adBSTR, adBSTR}, {50, 8});
        QVERIFY(printout.IsOpen());
        QCOMPARE(printout.FieldNames(), QStringList({QStringLiteral("Curso"), QStringLiteral("Tiempo")}));
        QCOMPARE(printout.RecordCount(), 0);
        printout.AddNew();
        // Field names are matched without regard to case: "curso" and "TIEMPO" reach the columns
        // created as "Curso" and "Tiempo".
        printout.Fields(QStringLiteral("curso")) = QStringLiteral("1 - Aprendizaje");
        printout.Fields(QStringLiteral("TIEMPO")) = QStringLiteral("00:15:00");
        printout.Update();
        QCOMPARE(printout.RecordCount(), 1);
        printout.MoveFirst();
        QCOMPARE(printout.Fields(QStringLiteral("Tiempo")).toString(), QStringLiteral("00:15:00"));
    }

    void deletesEveryRowOfADatabaseRecordset()
    {
        QTemporaryDir dir;
        Cliente cliente;
        cliente.Iniciar(0);
        cliente.ObrirBD(FixtureDatabase::createFixtureDatabase(dir.filePath("Pulsoria.MDB")));
        Recordset results = cliente.ObrirRecordset(QStringLiteral("SELECT * FROM EJER_ALUM"));
        QCOMPARE(results.RecordCount(), 2);
        Esborrar_Registres(results);
        // Counted by a new query, so the rows must be gone from the table itself and not just from
        // the open recordset.
        QCOMPARE(cliente.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM EJER_ALUM")).Fields(0).toInt(), 0);
        // The students' other data stay.
        QCOMPARE(cliente.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM ALUMNOS")).Fields(0).toInt(), 2);
        // With no row to stand on, the helper must return without raising.
        Recordset empty = cliente.ObrirRecordset(QStringLiteral("SELECT * FROM EJER_ALUM"));
        Esborrar_Registres(empty);
        QCOMPARE(empty.RecordCount(), 0);
        cliente.TancarBD();
    }
};

QTEST_GUILESS_MAIN(TestRecordsetHelpers)
#include "test_recordset_helpers.moc"
