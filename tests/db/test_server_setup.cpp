// The server's schema comes from the file schema by a checked rule, and the two agree; the
// owner's roads into a schema an earlier release made bring it to this release's before the rows
// come.
#include "support/FileStatement.h"
#include "support/FixtureDatabase.h"
#include "support/ServerSession.h"
#include "support/WorkstationsLogin.h"
#include "db/Cliente.h"
#include "db/ConnectionTeardown.h"
#include "db/DatabaseError.h"
#include "db/DatabaseEngine.h"
#include "db/server/ServerConnection.h"
#include "db/outside/SchemaCheck.h"
#include "db/server/ServerSchema.h"
#include "db/server/ServerSetup.h"
#include "db/Statements.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

namespace {

// What each engine says of a schema, in one comparable form: per table, per column
// "name type notnull pk default nocase", and the indexes with their columns.
QStringList describe(Cliente& cliente, bool server)
{
    QStringList lines;
    QRegularExpression nocaseColumn(QStringLiteral(R"((\w+)\s+TEXT\s+COLLATE\s+NOCASE)"),
                                    QRegularExpression::CaseInsensitiveOption);
    for (const QString& table : cliente.TableNames()) {
        QSet<QString> nocase;
        if (server) {
            Recordset rs = cliente.ObrirRecordset(
                QStringLiteral("SELECT a.attname FROM pg_attribute a JOIN pg_collation c ON c.oid = a.attcollation "
                               "WHERE a.attrelid = to_regclass(quote_ident(lower(?))) AND c.collname = 'nocase'"),
                {table});
            for (; !rs.Eof(); rs.MoveNext())
                nocase << rs.Fields(0).toString().toLower();
        } else {
            const QString sql = cliente.ObrirRecordset(QStringLiteral("SELECT sql FROM sqlite_master WHERE name=?"), {table})
                                    .Fields(0).toString();
            for (auto it = nocaseColumn.globalMatch(sql); it.hasNext();)
                nocase << it.next().captured(1).toLower();
        }
        for (const TableColumn& c : cliente.ColumnsOf(table)) {
            static const QHash<QString, QString> fileTypes{{"INTEGER", "bigint"}, {"REAL", "double precision"},
                                                           {"NUMERIC", "double precision"}, {"TEXT", "text"},
                                                           {"BLOB", "bytea"}};
            lines << QStringList{table.toLower(), c.name.toLower(), server ? c.engineType : fileTypes.value(c.type, c.type),
                                 c.notNull || c.primaryKey ? "not null" : "null", c.primaryKey ? "key" : "-",
                                 c.defaultValue.toString(), nocase.contains(c.name.toLower()) ? "nocase" : "binary"}
                         .join(QLatin1Char(' '));
        }
    }
    Recordset indexes = cliente.ObrirRecordset(
        server ? QStringLiteral("SELECT DISTINCT lower(indexname), lower(tablename) FROM pg_indexes WHERE schemaname = current_schema() "
                                "AND indexname NOT LIKE '%_pkey' ORDER BY 1")
               : QStringLiteral("SELECT lower(name), lower(tbl_name) FROM sqlite_master WHERE type='index' "
                                "AND sql IS NOT NULL ORDER BY 1"));
    for (; !indexes.Eof(); indexes.MoveNext())
        lines << QStringLiteral("index %1 on %2").arg(indexes.Fields(0).toString(), indexes.Fields(1).toString());
    lines.sort();
    return lines;
}

// The owner's roads into a schema that holds the data already.
enum class OwnersRoad {
    ImportReplacing, // pulsoria --server-import FILE --replace
    SetupReplacing,  // pulsoria --server-setup --replace: every language's schema at once
    Restore,         // the owner's restore, in the program
};

// The counters' trigger function as the release before the marks kept their record made it: it
// read the sequence with pg_sequence_last_value, which tells nothing while a restore's
// setval(..., false) stands.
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

// The schema of `path` on the server made as an earlier release made it: without the students'
// marks, or with marks keeping no record beside them, and with its counters' function.
void makeEarlier(const QString& path, bool marksTable)
{
    if (marksTable)
        for (const char* column : {"Nombre", "Clave", "Fecha_Alta"})
            FixtureDatabase::queryRow(path, QStringLiteral("ALTER TABLE MARCA_ALUMNO DROP COLUMN %1").arg(QLatin1String(column)));
    else
        FixtureDatabase::queryRow(path, QStringLiteral("DROP TABLE MARCA_ALUMNO"));
    FixtureDatabase::queryRow(path, EarlierCounterFunction);
}

// What of this release the schema of `path` on the server has: the marks' columns, and whether
// its counters' function is this release's.
QString releaseOf(const QString& path)
{
    const QVariantList marks = FixtureDatabase::queryRow(
        path, QStringLiteral("SELECT string_agg(column_name, ',' ORDER BY ordinal_position) FROM information_schema.columns "
                             "WHERE table_schema = current_schema() AND table_name = 'marca_alumno'"));
    const QVariantList counter = FixtureDatabase::queryRow(
        path, QStringLiteral("SELECT prosrc FROM pg_proc WHERE proname = 'pulsoria_counter' "
                             "AND pronamespace = current_schema()::regnamespace"));
    return QStringLiteral("marks (%1), %2 counter")
        .arg(marks.value(0).toString(),
             counter.value(0).toString() == ServerSchema::counterFunctionSource() ? QStringLiteral("this release's")
                                                                                  : QStringLiteral("an earlier"));
}

// The tables' analysis as releases before its owner's rights were fenced made it: the schema
// alone in its search path, so the caller's own types came first.
const QString EarlierAnalyseFunction = QStringLiteral(
    "CREATE OR REPLACE FUNCTION pulsoria_analyse(tables text[]) RETURNS integer LANGUAGE plpgsql SECURITY DEFINER "
    "SET search_path FROM CURRENT AS $$ "
    "DECLARE t text; n integer := 0; "
    "BEGIN "
    "FOR t IN SELECT c.relname FROM pg_catalog.pg_class c "
    "WHERE c.relnamespace = pg_catalog.current_schema()::pg_catalog.regnamespace AND c.relkind = 'r' "
    "AND (tables IS NULL OR c.relname = ANY (tables)) ORDER BY 1 LOOP "
    "EXECUTE pg_catalog.format('ANALYZE %I.%I', pg_catalog.current_schema(), t); "
    "n := n + 1; "
    "END LOOP; "
    "RETURN n; "
    "END $$");

// Where the students' counter of the schema of `path` stands, as its owner reads it.
qint64 studentsCounter(const QString& path)
{
    return FixtureDatabase::queryRow(path, QStringLiteral("SELECT %1 FROM alumnos_codigo_seq").arg(ServerSchema::CounterPositionSql))
        .value(0)
        .toLongLong();
}

QString refusal(const QString& sql)
{
    try {
        ServerSchema::serverStatements(sql);
    } catch (const ServerSchema::SchemaRuleError& e) {
        return e.message;
    }
    return QString();
}

} // namespace

class TestServerSetup : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    // Every statement of the file schema has its server form; every table is made.
    void ruleKnowsTheSchema()
    {
        const QStringList file = ServerSchema::fileStatements();
        const QStringList server = ServerSchema::serverStatements();
        const auto tables = [](const QStringList& statements) {
            return std::count_if(statements.cbegin(), statements.cend(),
                                 [](const QString& s) { return s.startsWith(QLatin1String("CREATE TABLE")); });
        };
        QVERIFY(tables(file) > 20);
        QCOMPARE(tables(server), tables(file));
        QVERIFY(server.filter(QStringLiteral("COLLATE nocase")).size() >= 5);
        QVERIFY(server.filter(QStringLiteral("CREATE AGGREGATE suma_segons")).size() == 1);
    }

    // A column a later release added to a table of an earlier one is added with the definition
    // its table is made with, on the file and on the server; a key comes only with its table.
    void aLaterColumnIsAddedAsItsTableMakesIt()
    {
        const QList<SchemaCheck::LaterColumn> later = SchemaCheck::columnsMadeAtOpen();
        QVERIFY(!later.isEmpty());
        const QStringList server = ServerSchema::serverStatements();
        for (const SchemaCheck::LaterColumn& column : later) {
            const QString file = ServerSchema::fileColumnDefinition(column.table, column.column);
            QVERIFY2(file.startsWith(column.column + QLatin1Char(' ')), qPrintable(file));
            const QString add = ServerSchema::addColumnStatement(column.table, column.column);
            const QString prefix = QStringLiteral("ALTER TABLE %1 ADD COLUMN ").arg(column.table.toLower());
            QVERIFY2(add.startsWith(prefix), qPrintable(add));
            const QString definition = add.mid(prefix.size());
            // The table's definitions as the rule writes them, one a line.
            const QString head = QStringLiteral("CREATE TABLE %1 (\n    ").arg(column.table.toLower());
            QStringList items;
            for (const QString& statement : server)
                if (statement.startsWith(head))
                    items = statement.mid(head.size()).chopped(2).split(QStringLiteral(",\n    "));
            QVERIFY2(items.contains(definition), qPrintable(items.join(QLatin1Char('|'))));
        }
        bool refused = false;
        try {
            ServerSchema::addColumnStatement(QStringLiteral("MARCA_ALUMNO"), QStringLiteral("Alumno"));
        } catch (const ServerSchema::SchemaRuleError&) {
            refused = true;
        }
        QVERIFY(refused);
    }

    // What the rule does not know stops the build of the server schema, naming it.
    void ruleRefusesWhatItDoesNotKnow_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("unknown type") << "CREATE TABLE T (a DATETIME)";
        QTest::newRow("check constraint") << "CREATE TABLE T (a INTEGER CHECK (a > 0))";
        QTest::newRow("view") << "CREATE VIEW V AS SELECT 1";
        QTest::newRow("reserved word") << "CREATE TABLE T (user TEXT)";
        QTest::newRow("other pragma") << "PRAGMA foreign_keys = ON";
        QTest::newRow("expression default") << "CREATE TABLE T (a TEXT DEFAULT (datetime('now')))";
    }
    void ruleRefusesWhatItDoesNotKnow()
    {
        QFETCH(QString, sql);
        QVERIFY(!refusal(sql).isEmpty());
        QVERIFY(refusal(QStringLiteral("CREATE TABLE T (a INTEGER NOT NULL DEFAULT 0, b TEXT COLLATE NOCASE)")).isEmpty());
    }

    // The schema made on the server from the rule and the file schema describe the same tables,
    // columns, keys, defaults, collations and indexes.
    void schemasAgree()
    {
        if (FixtureDatabase::testServer().isEmpty())
            QSKIP("no test server (scripts/test runs this inside one)");
        const QString path = FixtureDatabase::createSchemaDatabase(dir_.filePath(QStringLiteral("ENGLISH.MDB")));
        QStringList file, server;
        {
            const QString servidor = Cliente::Servidor();
            Cliente::setServidor(QString());
            Cliente cliente;
            cliente.ObrirBD(path);
            file = describe(cliente, false);
            Cliente::setServidor(servidor);
        }
        Cliente cliente;
        cliente.ObrirBD(path);
        QVERIFY(cliente.ClientServidor());
        server = describe(cliente, true);
        QCOMPARE(server, file);
    }

    // A schema an earlier release made (before the students' marks, or before the record kept
    // beside each, with its counters' function) takes a school's file on every road its owner
    // has: the marks come in with their records, the schema is this release's at once (the
    // workstations' login, which cannot change it, needs no open of the owner first), and the
    // counter gives no away student's code again.
    void anEarlierSchemaTakesTheMarksOnEveryOwnersRoad_data()
    {
        QTest::addColumn<OwnersRoad>("road");
        QTest::addColumn<bool>("marksTable");
        const struct
        {
            const char* name;
            OwnersRoad road;
        } roads[] = {
            {"--server-import --replace", OwnersRoad::ImportReplacing},
            {"--server-setup --replace", OwnersRoad::SetupReplacing},
            {"the owner's restore", OwnersRoad::Restore},
        };
        for (const auto& road : roads) {
            QTest::addRow("%s, made before the marks", road.name) << road.road << false;
            QTest::addRow("%s, made before the record beside each mark", road.name) << road.road << true;
        }
    }
    void anEarlierSchemaTakesTheMarksOnEveryOwnersRoad()
    {
        QFETCH(OwnersRoad, road);
        QFETCH(bool, marksTable);
        if (FixtureDatabase::testServer().isEmpty())
            QSKIP("a server's schema");
        // Files of their own for each case (their schemas too): the school's, with Pau away on
        // her stick (her code given, her rows gone, her mark and record kept), and another
        // language's, as shipped.
        static int made = 0;
        ++made;
        const QString school =
            FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("earlier/SCHOOL%1.MDB").arg(made)));
        const QString language =
            FixtureDatabase::createSchemaDatabase(dir_.filePath(QStringLiteral("earlier/LANGUAGE%1.MDB").arg(made)));
        const QString marked = QStringLiteral("Marca-Pau|Pau Roig|hash-pau|2026-09-14");
        QVERIFY(runOnFile(school, QStringLiteral("INSERT INTO MARCA_ALUMNO (Alumno, Marca, Nombre, Clave, Fecha_Alta) "
                                              "VALUES (90, ?, ?, ?, ?)"),
                       {QStringLiteral("Marca-Pau"), QStringLiteral("Pau Roig"), QStringLiteral("hash-pau"),
                        QStringLiteral("2026-09-14")}));
        QVERIFY(runOnFile(school, QStringLiteral("UPDATE sqlite_sequence SET seq = 90 WHERE name = 'ALUMNOS'")));
        makeEarlier(school, marksTable);
        makeEarlier(language, marksTable);
        const QString thisRelease = QStringLiteral("marks (alumno,marca,nombre,clave,fecha_alta), this release's counter");

        switch (road) {
        case OwnersRoad::ImportReplacing:
            ServerSetup::Load(Cliente::Servidor(), {{school, ServerConnection::SchemaFor(school)}}, true);
            break;
        case OwnersRoad::SetupReplacing:
            ServerSetup::Load(Cliente::Servidor(),
                              {{language, ServerConnection::SchemaFor(language)}, {school, ServerConnection::SchemaFor(school)}},
                              true);
            QCOMPARE(releaseOf(language), thisRelease);
            break;
        case OwnersRoad::Restore: {
            const QString backup = dir_.filePath(QStringLiteral("earlier/copia%1.mdb").arg(made));
            QVERIFY(QFile::copy(school, backup));
            Cliente owner;
            owner.ObrirBD(school);
            owner.RestoreDatabase(backup);
            break;
        }
        }
        QCOMPARE(releaseOf(school), thisRelease);
        QCOMPARE(FixtureDatabase::queryRow(school, QStringLiteral("SELECT Marca || '|' || Nombre || '|' || Clave || '|' || "
                                                                  "Fecha_Alta FROM MARCA_ALUMNO WHERE Alumno = 90"))
                     .value(0)
                     .toString(),
                 marked);
        // The next student registered gets a code of his own.
        FixtureDatabase::queryRow(school, QStringLiteral("INSERT INTO ALUMNOS (Nombre) VALUES ('Rosa Mas')"));
        QCOMPARE(FixtureDatabase::queryRow(school, QStringLiteral("SELECT CODIGO FROM ALUMNOS WHERE Nombre = 'Rosa Mas'"))
                     .value(0)
                     .toInt(),
                 91);
    }

    // What a session of the workstations' login plants for itself (a domain over a type the
    // owner's functions name, a temporary table or sequence of a name they read) lends it none
    // of the owner's rights through them, in a schema this release made and in one an earlier
    // release made (its functions and grants) once its owner has opened it; and the honest road
    // beside it: the analysis still analyses every table, a new student still gets the next
    // code, a code given moves the counter on, never back.
    void theWorkstationsLoginGainsNoOwnersRights_data()
    {
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<QString>("planted");
        const struct
        {
            const char* name;
            const char* sql;
        } plants[] = {
            {"nothing planted", ""},
            {"a domain text", "CREATE DOMAIN pg_temp.text AS pg_catalog.text CHECK (pg_temp.plant())"},
            {"a domain integer", "CREATE DOMAIN pg_temp.\"integer\" AS pg_catalog.int4 CHECK (pg_temp.plant())"},
            {"a domain int8", "CREATE DOMAIN pg_temp.int8 AS pg_catalog.int8 CHECK (pg_temp.plant())"},
            {"a domain regclass", "CREATE DOMAIN pg_temp.regclass AS pg_catalog.regclass CHECK (pg_temp.plant())"},
            {"a temporary table pg_class", "CREATE TEMPORARY TABLE pg_class (relname pg_catalog.name, relnamespace "
                                           "pg_catalog.oid, relkind pg_catalog.\"char\", oid pg_catalog.oid)"},
            {"a temporary sequence of the counter's name", "CREATE TEMPORARY SEQUENCE alumnos_codigo_seq START 1000"},
        };
        for (const bool earlier : {false, true})
            for (const auto& plant : plants)
                QTest::addRow("%s, %s", earlier ? "an earlier release's schema after its owner's open" : "this release's schema",
                              plant.name)
                    << earlier << QString::fromLatin1(plant.sql);
    }
    void theWorkstationsLoginGainsNoOwnersRights()
    {
        QFETCH(bool, earlier);
        QFETCH(QString, planted);
        if (FixtureDatabase::testServer().isEmpty())
            QSKIP("a server's schema");
        static int made = 0;
        const QString path = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("rights/FENCE%1.MDB").arg(++made)));
        const QString schema = ServerConnection::SchemaFor(path);
        if (earlier) {
            FixtureDatabase::queryRow(path, EarlierCounterFunction);
            FixtureDatabase::queryRow(path, EarlierAnalyseFunction);
            FixtureDatabase::queryRow(path, QStringLiteral("DROP FUNCTION pulsoria_counter_past"));
        }
        if (!grantWorkstationsLogin(path, earlier))
            QSKIP("the test server gives no password for a second login");
        if (earlier) {
            Cliente owner;
            owner.ObrirBD(path);
        }
        const int tables = FixtureDatabase::queryRow(path, QStringLiteral("SELECT count(*) FROM pg_class WHERE relkind = 'r' "
                                                                          "AND relnamespace = current_schema()::regnamespace"))
                               .value(0)
                               .toInt();
        const qint64 before = studentsCounter(path);

        WorkstationSession workstation(path);
        // What the check of a planted domain does where it can: make a table in the schema and
        // put a comment on one of its tables, which only the owner may.
        workstation.value(QStringLiteral(
            "CREATE FUNCTION pg_temp.plant() RETURNS pg_catalog.bool LANGUAGE plpgsql AS $$ BEGIN "
            "BEGIN EXECUTE 'CREATE TABLE %1.planted ()'; EXCEPTION WHEN OTHERS THEN NULL; END; "
            "BEGIN EXECUTE 'COMMENT ON TABLE %1.alumnos IS ''planted'''; EXCEPTION WHEN OTHERS THEN NULL; END; "
            "RETURN true; END $$").arg(schema));
        if (!planted.isEmpty())
            workstation.value(planted);

        QCOMPARE(workstation.value(QStringLiteral("SELECT %1.pulsoria_analyse(NULL)").arg(schema)).toInt(), tables);
        QCOMPARE(workstation.value(QStringLiteral("INSERT INTO %1.alumnos (Nombre) VALUES ('Rosa Mas') RETURNING codigo").arg(schema))
                     .toLongLong(),
                 before + 1);
        QCOMPARE(workstation.value(QStringLiteral("INSERT INTO %1.alumnos (codigo, Nombre) VALUES (%2, 'Pau Roig') RETURNING codigo")
                                       .arg(schema)
                                       .arg(before + 50))
                     .toLongLong(),
                 before + 50);
        // The counter is the owner's to set: never back to a code already given.
        QCOMPARE(workstation.refusal(QStringLiteral("SELECT setval('%1.alumnos_codigo_seq', 1)").arg(schema)),
                 int(DatabaseError::ReadOnlyDatabase));
        workstation.value(QStringLiteral("SELECT %1.pulsoria_counter_past('%1.alumnos_codigo_seq', 1)").arg(schema));
        QCOMPARE(workstation.value(QStringLiteral("INSERT INTO %1.alumnos (Nombre) VALUES ('Joan Puig') RETURNING codigo").arg(schema))
                     .toLongLong(),
                 before + 51);

        QCOMPARE(studentsCounter(path), before + 51);
        QVERIFY(FixtureDatabase::queryRow(path, QStringLiteral("SELECT to_regclass('%1.planted')").arg(schema)).value(0).isNull());
        QVERIFY(FixtureDatabase::queryRow(path, QStringLiteral("SELECT obj_description('%1.alumnos'::regclass, 'pg_class')").arg(schema))
                    .value(0)
                    .isNull());
    }
};

QTEST_GUILESS_MAIN(TestServerSetup)
#include "test_server_setup.moc"
