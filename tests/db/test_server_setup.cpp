// The server's schema comes from the file schema by a checked rule, and the two agree; the
// owner's roads into a schema an earlier release made bring it to this release's before the rows
// come.
#include "support/FileStatement.h"
#include "support/FixtureDatabase.h"
#include "support/PreviousServerRelease.h"
#include "support/ServerSession.h"
#include "support/WorkstationsLogin.h"
#include "db/Cliente.h"
#include "db/ConnectionTeardown.h"
#include "db/DatabaseError.h"
#include "db/DatabaseEngine.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerEngine.h"
#include "db/outside/SchemaCheck.h"
#include "db/server/ServerSchema.h"
#include "db/server/ServerSetup.h"
#include "db/Statements.h"

#include <QRegularExpression>
#include <QScopeGuard>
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
    // of the owner's rights through them, in a schema this release made and in every language's
    // schema of a school the previous release set up (its functions, grants, open key table and
    // endless counters) once its owner has opened the first language alone; and the honest road
    // beside it: the analysis still analyses every table, a new student still gets the next
    // code, a code given moves the counter on, never back. No login but the owner and the
    // workstations' reads or sets a counter, writes a key, or runs the owner's functions.
    void theWorkstationsLoginGainsNoOwnersRights_data()
    {
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<int>("language");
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
        for (const auto& plant : plants)
            QTest::addRow("this release's schema, %s", plant.name) << false << 0 << QString::fromLatin1(plant.sql);
        const char* const languages[] = {"the language opened", "the second language", "the third language"};
        for (int language = 0; language < 3; ++language)
            for (const auto& plant : plants)
                QTest::addRow("the previous release's school after its owner's open, %s, %s", languages[language], plant.name)
                    << true << language << QString::fromLatin1(plant.sql);
    }
    void theWorkstationsLoginGainsNoOwnersRights()
    {
        QFETCH(bool, earlier);
        QFETCH(int, language);
        QFETCH(QString, planted);
        if (FixtureDatabase::testServer().isEmpty())
            QSKIP("a server's schema");
        // A schema of this release's own for each row; the previous release's school (its three
        // languages, the workstations' login granted as that release's README said) made once
        // for its rows in turn, its first language opened once by its owner. Each row's plants
        // last only as long as its session.
        QStringList school;
        if (earlier) {
            static QStringList previous;
            static bool granted = false;
            if (previous.isEmpty()) {
                for (int l = 0; l < 3; ++l)
                    previous << FixtureDatabase::createFixtureDatabase(
                        dir_.filePath(QStringLiteral("rights/PREVIOUS_%1.MDB").arg(l)));
                granted = true;
                for (const QString& each : std::as_const(previous)) {
                    PreviousServerRelease::make(each);
                    granted = grantWorkstationsLogin(each, true) && granted;
                }
                if (granted) {
                    Cliente owner;
                    owner.ObrirBD(previous.first());
                }
            }
            if (!granted)
                QSKIP("the test server gives no password for a second login");
            school = previous;
        } else {
            static int made = 0;
            school << FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("rights/FENCE%1.MDB").arg(++made)));
            if (!grantWorkstationsLogin(school.first()))
                QSKIP("the test server gives no password for a second login");
        }
        const QString path = school.at(language);
        const QString schema = ServerConnection::SchemaFor(path);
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
        // The counter is the owner's to set and to read, never back to a code already given, and
        // no caller tells the counters' step where to go; no key goes into the keys' table.
        for (const QString& sql : {QStringLiteral("SELECT setval('%1.alumnos_codigo_seq', 1)"),
                                   QStringLiteral("SELECT last_value FROM %1.alumnos_codigo_seq"),
                                   QStringLiteral("SELECT %1.pulsoria_counter_past('%1.alumnos_codigo_seq', 1)"),
                                   QStringLiteral("INSERT INTO %1.clave_traspaso (Secreto, Centro) "
                                                  "VALUES (decode(repeat('70', 32), 'hex'), 0)")})
            QVERIFY2(workstation.refusal(QString(sql).arg(schema)) != 0, qPrintable(sql));
        workstation.value(QStringLiteral("SELECT %1.pulsoria_counter_past('%1.alumnos_codigo_seq')").arg(schema));
        QCOMPARE(workstation.value(QStringLiteral("INSERT INTO %1.alumnos (Nombre) VALUES ('Joan Puig') RETURNING codigo").arg(schema))
                     .toLongLong(),
                 before + 51);

        QCOMPARE(studentsCounter(path), before + 51);
        QVERIFY(FixtureDatabase::queryRow(path, QStringLiteral("SELECT to_regclass('%1.planted')").arg(schema)).value(0).isNull());
        QVERIFY(FixtureDatabase::queryRow(path, QStringLiteral("SELECT obj_description('%1.alumnos'::regclass, 'pg_class')").arg(schema))
                    .value(0)
                    .isNull());
        // Who may run the owner's functions besides him: the workstations' login the two it calls
        // itself, nobody else (PUBLIC), in every language.
        for (const QString& each : std::as_const(school))
            QCOMPARE(FixtureDatabase::queryRow(
                         each, QStringLiteral("SELECT string_agg(p.proname || ' ' || COALESCE(r.rolname, 'PUBLIC'), ', ' "
                                              "ORDER BY p.proname) FROM pg_proc p CROSS JOIN LATERAL aclexplode(p.proacl) a "
                                              "LEFT JOIN pg_roles r ON r.oid = a.grantee "
                                              "WHERE p.pronamespace = current_schema()::regnamespace "
                                              "AND p.prosecdef AND a.grantee <> p.proowner"))
                         .value(0)
                         .toString(),
                     QStringLiteral("pulsoria_analyse %1, pulsoria_counter_past %1").arg(QLatin1String(WorkstationsLogin)));
    }

    // No counter gives, and no row keeps, a code the program cannot read as its 32-bit codes
    // (a code past 2^32 read as another student's): a code beyond is refused, a code at the end
    // ends the counter, which then says so by its own number, and the owner's open sets it back
    // once the row at the end is gone. A counter the previous release's logins pushed past the
    // end (by setval, or by a row's code) is set back by the owner's open to the code after the
    // highest the program reads, and bounded. Each time a registration follows.
    void aCounterGivesNoCodeTheProgramCannotRead_data()
    {
        QTest::addColumn<bool>("previous");
        QTest::addColumn<QString>("push");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("atEnd");
        QTest::newRow("a student given the highest code")
            << false << "INSERT INTO alumnos (codigo, Nombre) VALUES (2147483647, 'Pau Roig')" << false << true;
        QTest::newRow("a student given a code past 2^32")
            << false << "INSERT INTO alumnos (codigo, Nombre) VALUES (4294967297, 'Pau Roig')" << true << false;
        QTest::newRow("a student given bigint's last code")
            << false << "INSERT INTO alumnos (codigo, Nombre) VALUES (9223372036854775807, 'Pau Roig')" << true << false;
        QTest::newRow("a code given as a negative past the end")
            << false << "INSERT INTO alumnos (codigo, Nombre) VALUES (-4294967295, 'Pau Roig')" << true << false;
        QTest::newRow("the previous release's counter set past 2^32")
            << true << "SELECT setval('alumnos_codigo_seq', 4294967296)" << false << false;
        QTest::newRow("the previous release's counter set to bigint's end")
            << true << "SELECT setval('alumnos_codigo_seq', 9223372036854775807)" << false << false;
        QTest::newRow("the previous release's student given a code past 2^32")
            << true << "INSERT INTO alumnos (codigo, Nombre) VALUES (4294967297, 'Pau Roig')" << false << false;
    }
    void aCounterGivesNoCodeTheProgramCannotRead()
    {
        QFETCH(bool, previous);
        QFETCH(QString, push);
        QFETCH(bool, refused);
        QFETCH(bool, atEnd);
        if (FixtureDatabase::testServer().isEmpty())
            QSKIP("a server's counters");
        static int made = 0;
        const QString path = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("end/END%1.MDB").arg(++made)));
        if (previous)
            PreviousServerRelease::make(path);
        const qint64 before = studentsCounter(path);
        bool failed = false;
        try {
            FixtureDatabase::queryRow(path, push);
        } catch (const std::runtime_error&) {
            failed = true;
        }
        QCOMPARE(failed, refused);
        if (refused)
            QCOMPARE(studentsCounter(path), before);

        Cliente owner;
        owner.ObrirBD(path);
        const auto registration = [&owner] {
            try {
                owner.Execute(QStringLiteral("INSERT INTO ALUMNOS (Nombre) VALUES (?)"), {QStringLiteral("Rosa Mas")});
            } catch (const DatabaseError& e) {
                return e.Number();
            }
            return 0;
        };
        if (atEnd) {
            QCOMPARE(registration(), int(DatabaseError::CounterAtEnd));
            // What the owner does: the row at the end deleted, his open sets the counter back.
            owner.Execute(QStringLiteral("DELETE FROM ALUMNOS WHERE CODIGO = 2147483647"));
            owner.TancarBD();
            owner.ObrirBD(path);
        }
        const qint64 next =
            refused ? before + 1
                    : FixtureDatabase::queryRow(path, QStringLiteral("SELECT GREATEST((SELECT MAX(codigo) FROM alumnos "
                                                                     "WHERE codigo <= 2147483647), (SELECT COALESCE(MAX(alumno), 0) "
                                                                     "FROM marca_alumno))"))
                              .value(0)
                              .toLongLong()
                          + 1;
        QCOMPARE(registration(), 0);
        QCOMPARE(FixtureDatabase::queryRow(path, QStringLiteral("SELECT MAX(codigo) FROM alumnos WHERE Nombre = 'Rosa Mas'"))
                     .value(0)
                     .toLongLong(),
                 next);
        QCOMPARE(FixtureDatabase::queryRow(path, QStringLiteral("SELECT max_value FROM pg_sequences WHERE schemaname = "
                                                                "current_schema() AND sequencename = 'alumnos_codigo_seq'"))
                     .value(0)
                     .toLongLong(),
                 ServerSchema::CodeEnd);
    }

    // The owner's roads into a school the previous release set up bring every language's schema
    // to this release's guards at once, the languages not opened too, and say which: his open of
    // one language, and --server-setup without --replace, which still refuses a school with data
    // and changes none of its rows. Said once: the next open changes and says nothing.
    void theOwnersRoadsGuardEveryLanguageAndSayWhich_data()
    {
        QTest::addColumn<bool>("setup");
        QTest::newRow("the owner's open of one language") << false;
        QTest::newRow("--server-setup without --replace") << true;
    }
    void theOwnersRoadsGuardEveryLanguageAndSayWhich()
    {
        QFETCH(bool, setup);
        if (FixtureDatabase::testServer().isEmpty())
            QSKIP("a server's schemas");
        static int made = 0;
        ++made;
        QList<ServerSetup::Source> school;
        QStringList schemas;
        for (const char* language : {"ES", "CA", "EN"}) {
            const QString path = FixtureDatabase::createFixtureDatabase(
                dir_.filePath(QStringLiteral("upgrade/GUARD%1_%2.MDB").arg(made).arg(QLatin1String(language))));
            school.append({path, ServerConnection::SchemaFor(path)});
            schemas << ServerConnection::SchemaFor(path);
        }
        // Once all three are made (the setup of a fixture is an owner's road too).
        for (const ServerSetup::Source& language : std::as_const(school))
            PreviousServerRelease::make(language.file);
        const QString rows = QStringLiteral("SELECT (SELECT string_agg(codigo || ' ' || Nombre, ',' ORDER BY codigo) FROM alumnos) "
                                            "|| (SELECT count(*) FROM ejer_alum)");
        QStringList before;
        for (const ServerSetup::Source& language : std::as_const(school))
            before << FixtureDatabase::queryRow(language.file, rows).value(0).toString();

        QStringList told;
        ServerEngine::setUpdateReport([&told](const QStringList& changed) { told = changed; });
        const auto quiet = qScopeGuard([] { ServerEngine::setUpdateReport({}); });
        if (setup) {
            int refused = 0;
            try {
                ServerSetup::Load(Cliente::Servidor(), school, false, &told);
            } catch (const DatabaseError& e) {
                refused = e.Number();
            }
            QCOMPARE(refused, int(DatabaseError::ServerNotEmpty));
        } else {
            Cliente owner;
            owner.ObrirBD(school.first().file);
        }
        for (const QString& schema : std::as_const(schemas))
            QVERIFY2(told.contains(schema), qPrintable(told.join(QLatin1Char(' '))));
        for (qsizetype l = 0; l < school.size(); ++l) {
            const QString& path = school.at(l).file;
            QCOMPARE(FixtureDatabase::queryRow(path, rows).value(0).toString(), before.at(l));
            const QVariantList guarded = FixtureDatabase::queryRow(
                path, QStringLiteral("SELECT (SELECT prosrc FROM pg_proc WHERE proname = 'pulsoria_counter' "
                                     "AND pronamespace = current_schema()::regnamespace), "
                                     "(SELECT relrowsecurity FROM pg_class WHERE oid = 'clave_traspaso'::regclass), "
                                     "(SELECT max_value FROM pg_sequences WHERE schemaname = current_schema() "
                                     "AND sequencename = 'alumnos_codigo_seq'), "
                                     "(SELECT count(*) FROM pg_proc p, aclexplode(p.proacl) a "
                                     "WHERE p.pronamespace = current_schema()::regnamespace AND p.prosecdef AND a.grantee = 0)"));
            QCOMPARE(guarded.value(0).toString(), ServerSchema::counterFunctionSource());
            QVERIFY(guarded.value(1).toBool());
            QCOMPARE(guarded.value(2).toLongLong(), ServerSchema::CodeEnd);
            QCOMPARE(guarded.value(3).toInt(), 0);
        }
        told.clear();
        {
            Cliente owner;
            owner.ObrirBD(school.last().file);
        }
        for (const QString& schema : std::as_const(schemas))
            QVERIFY2(!told.contains(schema), qPrintable(told.join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(TestServerSetup)
#include "test_server_setup.moc"
