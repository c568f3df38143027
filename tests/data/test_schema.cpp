// The databases the build makes: stamped as this program's, every table of the schema, and the
// fixture the tests build from the same schema file.
#include "db/Cliente.h"
#include "support/FixtureDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Read without opening the file as the program does, which would leave its marks beside it.
QStringList tablesOf(const QString& path)
{
    QStringList names;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tables"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%' "
                              "ORDER BY name"));
        while (q.next())
            names << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tables"));
    return names;
}

const QStringList schemaTables{
    "ALUMNOS", "ALUM_ALB", "ALUM_BD", "ALUM_PNUMER", "ARTICULOS", "Asistencia", "Aulas",
    "BASEDATOS", "CLASES", "CLAVE_TRASPASO", "CONFIG", "CONVEJER", "CURSOS", "DAY_BACKUPS", "EDITORTEXTE", "EJERCICIOS",
    "EJER_ALUM", "EJER_LETRAS", "INTRANET", "LECCIONES", "MARCA_ALUMNO", "MARCA_IDIOMA", "MARCA_REGISTRO", "PCONTROL", "PULSORIA", "indletras"};

} // namespace

class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    void builtDatabases_data()
    {
        QTest::addColumn<QString>("path");
        for (const char* name : {"Pulsoria.MDB", "CATALA.MDB", "ENGLISH.MDB"}) {
            QTest::newRow(name) << QStringLiteral(PULSORIA_DATA_DIR "/") + QLatin1String(name);
            const QString schemaOnly = QStringLiteral(PULSORIA_DATA_DIR "/schema-only/") + QLatin1String(name);
            QTest::newRow(qPrintable(QStringLiteral("schema-only ") + name)) << schemaOnly;
        }
    }
    void builtDatabases()
    {
        QFETCH(QString, path);
        if (!QFileInfo::exists(path))
            QSKIP("the databases are made by the build (target pulsoria_databases)");
        QString problem;
        QCOMPARE(Cliente::CheckDatabaseFile(path, &problem), 0);
        QCOMPARE(tablesOf(path), schemaTables);
        // Each carries its own name as its language mark.
        QCOMPARE(FixtureDatabase::queryRow(path, QStringLiteral("SELECT Nom_MDB FROM MARCA_IDIOMA")),
                 QVariantList{QFileInfo(path).fileName()});
    }

    void fixtureHasTheSchema()
    {
        QTemporaryDir dir;
        const QString path = FixtureDatabase::createFixtureDatabase(dir.filePath(QStringLiteral("Pulsoria.MDB")));
        QCOMPARE(Cliente::CheckDatabaseFile(path), 0);
        QCOMPARE(tablesOf(path), schemaTables);
    }

    void countersAndKeys()
    {
        QTemporaryDir dir;
        Cliente cliente;
        cliente.ObrirBD(FixtureDatabase::createSchemaDatabase(dir.filePath(QStringLiteral("Pulsoria.MDB"))));
        // A counter numbers new rows itself.
        cliente.Execute(QStringLiteral("INSERT INTO INTRANET (EMISOR, Receptor, Texto) VALUES (?, ?, ?)"), {0, 1, "Hola"});
        QCOMPARE(cliente.ObrirRecordset(QStringLiteral("INTRANET")).Fields("CODIGO").toInt(), 1);
        // The latest attempt has one row per student and exercise.
        const QString attempt = QStringLiteral("INSERT INTO EJER_ALUM (Alumno, Curso, Leccion, Ejercicio) VALUES (?, ?, ?, ?)");
        cliente.Execute(attempt, {1, 12, 3, 7});
        QVERIFY_THROWS_EXCEPTION(DatabaseError, cliente.Execute(attempt, {1, 12, 3, 7}));
        // A yes/no column is never Null.
        cliente.Execute(QStringLiteral("INSERT INTO ALUMNOS (Nombre) VALUES (?)"), {"Ana"});
        QCOMPARE(cliente.ObrirRecordset(QStringLiteral("ALUMNOS")).Fields("Acc_Velo").Value(), QVariant(0));
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "test_schema.moc"
