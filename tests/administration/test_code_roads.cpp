// A code is given to one student only, and the students' counter only moves forward, in the
// orders a school meets: a restore, then Ana (away on her stick) comes back with her own code
// before or after a newcomer is registered; a backup made right after a restore or an import,
// then restored; two restores in a row, the second older; the school's file imported twice into
// the server with --replace, the second older. Pau is away on his stick and Quim was deleted, both after the
// older backup, so their codes were given and are kept nowhere but in the counter and Pau's mark.
// Run on the shared file and, in the server pass, on a server.
#include "StickSchool.h"
#include "administration/StudentRecord.h"
#include "db/Transaction.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerSchema.h"
#include "db/server/ServerSetup.h"

#include <QSet>
#include <QtTest>

#include <algorithm>

namespace {

enum class Road {
    Restore,
    BackupRightAfterARestore,
    BackupRightAfterAnImport,
    TwoRestoresTheSecondOlder,
    TwoImportsTheSecondOlder,
};

constexpr int Jordi = 4;

bool onServer()
{
    return !FixtureDatabase::testServer().isEmpty();
}

// The students' counter where its engine keeps it: the last code given (a sequence set for its
// next code, as a restore leaves it, stands at the code before).
qint64 counterOf(StickSchool& school)
{
    return (onServer() ? school.value(QStringLiteral("SELECT CASE WHEN is_called THEN last_value ELSE last_value - 1 END "
                                                     "FROM alumnos_codigo_seq"))
                       : school.value(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name='ALUMNOS'")))
        .toLongLong();
}

qint64 counterOnFile(const QString& file)
{
    return onFile(file, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name='ALUMNOS'")).toLongLong();
}

// The counters' trigger function as the release before this one made it: it read the sequence
// with pg_sequence_last_value, which tells nothing while a restore's setval(..., false) stands.
const QString EarlierCounterFunction = QStringLiteral(
    "CREATE OR REPLACE FUNCTION pulsoria_counter() RETURNS trigger LANGUAGE plpgsql AS $$ "
    "DECLARE given bigint := (to_jsonb(NEW) ->> TG_ARGV[0])::bigint; "
    "BEGIN "
    "IF given IS NULL THEN "
    "NEW := jsonb_populate_record(NEW, jsonb_build_object(TG_ARGV[0], nextval(TG_ARGV[1]::regclass))); "
    "ELSIF given > COALESCE(pg_sequence_last_value(TG_ARGV[1]::regclass), 0) THEN "
    "PERFORM setval(TG_ARGV[1]::regclass, given); "
    "END IF; "
    "RETURN NEW; "
    "END $$");

QString counterFunctionOf(const QString& path)
{
    return FixtureDatabase::queryRow(path, QStringLiteral("SELECT prosrc FROM pg_proc WHERE proname = 'pulsoria_counter' "
                                                          "AND pronamespace = current_schema()::regnamespace"))
        .value(0)
        .toString();
}

} // namespace

class TestCodeRoads : public QObject
{
    Q_OBJECT

private slots:
    void aCodeIsGivenOnceAndTheCounterNeverMovesBack_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<bool>("newcomerFirst");
        const struct
        {
            const char* name;
            Road road;
        } roads[] = {
            {"a restore", Road::Restore},
            {"a backup made right after a restore, restored", Road::BackupRightAfterARestore},
            {"a backup made right after an import, restored", Road::BackupRightAfterAnImport},
            {"two restores, the second older", Road::TwoRestoresTheSecondOlder},
            {"two imports with --replace, the second older", Road::TwoImportsTheSecondOlder},
        };
        for (const auto& road : roads) {
            QTest::addRow("%s, then Ana comes back first", road.name) << road.road << false;
            QTest::addRow("%s, then a newcomer first", road.name) << road.road << true;
        }
    }
    void aCodeIsGivenOnceAndTheCounterNeverMovesBack()
    {
        QFETCH(Road, road);
        QFETCH(bool, newcomerFirst);
        if ((road == Road::TwoImportsTheSecondOlder || road == Road::BackupRightAfterAnImport) && !onServer())
            QSKIP("the school's file goes into a server");
        StickSchool school; // Ana (5), away on her stick, her mark kept
        school.addStudent(Jordi, QStringLiteral("Jordi Vila"), QStringLiteral("j"), QVariant());
        QSet<int> given{Jordi, 5};
        QList<qint64> counters{counterOf(school)};
        QStringList steps; // each with the counter after it, told at the end
        const auto noted = [&](const char* step) {
            counters << counterOf(school);
            steps << QStringLiteral("%1: %2").arg(QLatin1String(step)).arg(counters.last());
            QVERIFY2(counters.last() >= counters.at(counters.size() - 2),
                     qPrintable(QStringLiteral("the counter moved back at %1: %2 -> %3")
                                    .arg(QLatin1String(step))
                                    .arg(counters.at(counters.size() - 2))
                                    .arg(counters.last())));
        };
        // A student the teacher registers, with a code nobody was ever given.
        const auto registered = [&](const QString& name) {
            school.exec(QStringLiteral("INSERT INTO ALUMNOS (Nombre, Clave) VALUES (?, ?)"),
                        {name, AdminFixture::hashOf(QStringLiteral("x"))});
            const int code = school.value(QStringLiteral("SELECT CODIGO FROM ALUMNOS WHERE Nombre=?"), {name}).toInt();
            const int highest = *std::max_element(given.cbegin(), given.cend());
            given.insert(code);
            return code > highest ? code : -code;
        };

        const QString older = school.dir.filePath(QStringLiteral("older.mdb"));
        const QString newer = school.dir.filePath(QStringLiteral("newer.mdb"));
        QVERIFY(school.cliente.CompactarBD(older));
        // Pau goes away on his stick (his mark stays), then the newer backup; Quim is registered
        // and deleted after both.
        const int pau = registered(QStringLiteral("Pau Roig"));
        QVERIFY(pau > 0);
        const QString pausStick = school.dir.filePath(QStringLiteral("pau"));
        QVERIFY(QDir().mkpath(pausStick));
        StudentTransfer::Export(school.cliente, {pau, QStringLiteral("Pau Roig"), pausStick, true});
        QCOMPARE(school.count("ALUMNOS", pau), 0);
        QCOMPARE(school.count("MARCA_ALUMNO", pau), 1);
        QVERIFY(school.cliente.CompactarBD(newer));
        const int quim = registered(QStringLiteral("Quim Soler"));
        QVERIFY(quim > 0);
        {
            Transaction deletion(school.cliente);
            school.exec(QStringLiteral("DELETE FROM ALUMNOS WHERE CODIGO=?"), {quim});
            StudentRecord::RemoveDependentRows(school.cliente, QString::number(quim));
            deletion.Commit();
        }
        noted("the codes given");
        QCOMPARE(counters.last(), qint64(quim));

        const QString schema = ServerConnection::SchemaFor(school.path);
        switch (road) {
        case Road::Restore:
            school.cliente.RestoreDatabase(newer);
            noted("the restore");
            break;
        case Road::BackupRightAfterARestore:
        case Road::BackupRightAfterAnImport: {
            if (road == Road::BackupRightAfterARestore)
                school.cliente.RestoreDatabase(older);
            else
                ServerSetup::Load(Cliente::Servidor(), {{older, schema}}, true);
            noted(road == Road::BackupRightAfterARestore ? "the restore" : "the import");
            const QString rightAfter = school.dir.filePath(QStringLiteral("right-after.mdb"));
            QVERIFY(school.cliente.CompactarBD(rightAfter));
            QCOMPARE(counterOnFile(rightAfter), counters.last());
            school.cliente.RestoreDatabase(rightAfter);
            noted("the restore of the backup made right after");
            break;
        }
        case Road::TwoRestoresTheSecondOlder:
            school.cliente.RestoreDatabase(newer);
            noted("the first restore");
            school.cliente.RestoreDatabase(older);
            noted("the second restore");
            break;
        case Road::TwoImportsTheSecondOlder:
            ServerSetup::Load(Cliente::Servidor(), {{newer, schema}}, true);
            noted("the first import");
            ServerSetup::Load(Cliente::Servidor(), {{older, schema}}, true);
            noted("the second import");
            break;
        }
        QVERIFY2(counters.last() >= quim, qPrintable(QStringLiteral("the counter at %1, Quim had %2").arg(counters.last()).arg(quim)));

        // Ana's "Leer disco" puts her record back with her own code, before or after newcomers.
        const auto anaComesBack = [&] {
            QCOMPARE(school.logIn(), 5);
            QCOMPARE(school.count("EJER_ALUM", 5), 3);
            noted("Ana's login");
        };
        if (!newcomerFirst)
            anaComesBack();
        const int nuria = registered(QStringLiteral("Nuria Sala"));
        QVERIFY2(nuria > 0, qPrintable(QStringLiteral("Nuria got %1, given before").arg(-nuria)));
        noted("Nuria registered");
        if (newcomerFirst)
            anaComesBack();
        const int rosa = registered(QStringLiteral("Rosa Mas"));
        QVERIFY2(rosa > 0, qPrintable(QStringLiteral("Rosa got %1, given before").arg(-rosa)));
        noted("Rosa registered");
        QCOMPARE(school.value(QStringLiteral("SELECT Nombre FROM ALUMNOS WHERE CODIGO=5")).toString(), Ana);
        qInfo().noquote() << steps.join(QStringLiteral(", ")) << QStringLiteral("(Pau %1, Quim %2, Nuria %3, Rosa %4)")
                                                                    .arg(pau)
                                                                    .arg(quim)
                                                                    .arg(nuria)
                                                                    .arg(rosa);
    }

    // A schema set up by the earlier release keeps its counters' trigger function until its owner
    // opens the program or imports a school's file into it; from then on Ana coming back after a
    // restore moves no counter back.
    void anEarlierSchemasCounterIsBroughtUpToDateByItsOwner_data()
    {
        QTest::addColumn<bool>("import");
        QTest::newRow("the owner opens the program") << false;
        QTest::newRow("the owner imports the school's file") << true;
    }
    void anEarlierSchemasCounterIsBroughtUpToDateByItsOwner()
    {
        QFETCH(bool, import);
        if (!onServer())
            QSKIP("a server's schema");
        StickSchool school;
        const QString backup = school.dir.filePath(QStringLiteral("copia.mdb"));
        QVERIFY(school.cliente.CompactarBD(backup));
        school.cliente.TancarBD();
        FixtureDatabase::queryRow(school.path, EarlierCounterFunction);
        QVERIFY(counterFunctionOf(school.path) != ServerSchema::counterFunctionSource());
        if (import)
            ServerSetup::Load(Cliente::Servidor(), {{backup, ServerConnection::SchemaFor(school.path)}}, true);
        else
            school.cliente.ObrirBD(school.path);
        QCOMPARE(counterFunctionOf(school.path), ServerSchema::counterFunctionSource());
        if (import)
            school.cliente.ObrirBD(school.path);

        school.exec(QStringLiteral("INSERT INTO ALUMNOS (Nombre) VALUES ('Quim Soler')"));
        school.exec(QStringLiteral("DELETE FROM ALUMNOS WHERE Nombre='Quim Soler'"));
        const qint64 given = counterOf(school);
        school.cliente.RestoreDatabase(backup);
        QCOMPARE(school.logIn(), 5);
        QCOMPARE(counterOf(school), given);
        school.exec(QStringLiteral("INSERT INTO ALUMNOS (Nombre) VALUES ('Nuria Sala')"));
        QCOMPARE(school.value(QStringLiteral("SELECT CODIGO FROM ALUMNOS WHERE Nombre='Nuria Sala'")).toLongLong(), given + 1);
    }
};

QTEST_MAIN(TestCodeRoads)
#include "test_code_roads.moc"
