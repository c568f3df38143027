// The server's schema comes from the file schema by a checked rule, and the two agree.
#include "data/FixtureDatabase.h"
#include "db/Cliente.h"
#include "db/DatabaseEngine.h"
#include "db/server/ServerConnection.h"
#include "db/outside/SchemaCheck.h"
#include "db/server/ServerSchema.h"
#include "db/Statements.h"

#include <QRegularExpression>
#include <QTemporaryDir>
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
};

QTEST_GUILESS_MAIN(TestServerSetup)
#include "test_server_setup.moc"
