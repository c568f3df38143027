#include "db/server/ServerSchema.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

// The built-in schema's resource lives in this static library: it must be named once to be
// linked in (outside any namespace, as the macro requires).
static void initSchemaResource()
{
    Q_INIT_RESOURCE(db_schema);
}

namespace ServerSchema {

namespace {

// The statement that makes (or replaces) the function `name(arguments)` of the session's current
// schema running with the rights of its owner, the schema's: `attributes` (its language and
// kind) and its source `body` as given, its search path fixed to the schema and then pg_temp,
// named last. A search path that leaves pg_temp out has the server look there first for types
// and tables, where any session may plant its own (a domain "text" whose check runs as the
// owner); the body qualifies what it names all the same. Made through the schema's name as the
// server knows it, so the same text serves every schema. In the same statement, before any
// other session can see it, every login's right to run it (which the server gives to all as it
// makes a function) is taken back, and given again only to the logins that use the schema
// (`schemaUsers`: the workstations' login, which the schema's USAGE names) where they need it;
// the owner runs it as its owner.
// `replacing`: the argument types of an earlier release's function of that name, dropped first.
QString ownerFunction(const QString& name, const QString& arguments, const QString& types, const QString& attributes,
                      const QString& body, bool schemaUsers, const QString& replacing = QString())
{
    const QString drop = replacing.isEmpty()
                             ? QString()
                             : QStringLiteral("EXECUTE pg_catalog.format('DROP FUNCTION IF EXISTS %I.%1(%2)', "
                                              "pg_catalog.current_schema()); ")
                                   .arg(name, replacing);
    const QString grant =
        schemaUsers ? QStringLiteral("FOR r IN SELECT DISTINCT a.grantee FROM pg_catalog.pg_namespace n, pg_catalog.aclexplode(n.nspacl) a "
                                     "WHERE n.oid OPERATOR(pg_catalog.=) pg_catalog.current_schema()::pg_catalog.regnamespace "
                                     "AND a.privilege_type OPERATOR(pg_catalog.=) 'USAGE' AND a.grantee OPERATOR(pg_catalog.<>) 0 "
                                     "AND a.grantee OPERATOR(pg_catalog.<>) n.nspowner LOOP "
                                     "EXECUTE pg_catalog.format('GRANT EXECUTE ON FUNCTION %I.%1(%2) TO %I', "
                                     "pg_catalog.current_schema(), pg_catalog.pg_get_userbyid(r.grantee)); "
                                     "END LOOP; ")
                          .arg(name, types)
                    : QString();
    return QStringLiteral("DO $make$ DECLARE r record; BEGIN ") + drop
           + QStringLiteral("EXECUTE pg_catalog.format("
                          "'CREATE OR REPLACE FUNCTION %I.%1(%2) %3 SECURITY DEFINER SET search_path = %I, pg_temp AS %L', "
                          "pg_catalog.current_schema(), pg_catalog.current_schema(), $body$%4$body$); "
                          "EXECUTE pg_catalog.format('REVOKE ALL ON FUNCTION %I.%1(%5) FROM PUBLIC', pg_catalog.current_schema()); ")
               .arg(name, arguments, attributes, body, types)
           + grant + QStringLiteral("END $make$");
}

// The highest code a counter's column holds that the program can read (CodeEnd at most), in
// `highest`, for plpgsql where `tab` and `col` name the column in the current schema. The
// students' codes also count those their marks keep while their rows are away on their sticks
// (MARCA_ALUMNO), as a restore's counters do.
QString highestCodeSql()
{
    return QStringLiteral("EXECUTE pg_catalog.format('SELECT COALESCE(MAX(%I), 0) FROM %I.%I WHERE %I <= %s', col, "
                          "pg_catalog.current_schema(), tab, col, %1) INTO highest; "
                          "IF tab = 'alumnos' AND pg_catalog.to_regclass(pg_catalog.format('%I.marca_alumno', "
                          "pg_catalog.current_schema())) IS NOT NULL THEN "
                          "EXECUTE pg_catalog.format('SELECT GREATEST(%s, COALESCE(MAX(alumno), 0)) FROM %I.marca_alumno "
                          "WHERE alumno <= %s', highest, pg_catalog.current_schema(), %1) INTO highest; "
                          "END IF; ")
        .arg(ServerSchema::CodeEnd);
}

// The counters of the current schema its login owns, each with its sequence (`counter`,
// `seq`), the table and column it gives codes to (`tab`, `col`, the table's `tabid`) and its
// sequence's end (`most`): a FROM clause.
QString countersSql()
{
    return QStringLiteral(
        "SELECT s.oid::pg_catalog.regclass AS seqid, s.relname AS seq, c.oid AS tabid, c.relname AS tab, "
        "a.attname AS col, q.seqmax AS most FROM pg_catalog.pg_depend d "
        "JOIN pg_catalog.pg_class s ON s.oid = d.objid JOIN pg_catalog.pg_sequence q ON q.seqrelid = s.oid "
        "JOIN pg_catalog.pg_class c ON c.oid = d.refobjid "
        "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum = d.refobjsubid "
        "WHERE d.classid = 'pg_catalog.pg_class'::pg_catalog.regclass "
        "AND d.refclassid = 'pg_catalog.pg_class'::pg_catalog.regclass AND d.deptype = 'a' AND s.relkind = 'S' "
        "AND s.relnamespace = pg_catalog.current_schema()::pg_catalog.regnamespace "
        "AND pg_catalog.pg_has_role(s.relowner, 'USAGE')");
}

} // namespace

// The planner's statistics of the schema's tables (those named, in lower case; every one for
// NULL) gathered afresh, for any login that may use the schema: ANALYZE needs the tables' owner,
// whose rights the function runs with, on the schema's tables alone. Returns how many were
// analysed.
QString analyseFunctionSource()
{
    return QStringLiteral(" DECLARE t pg_catalog.text; n pg_catalog.int4 := 0; "
                          "BEGIN "
                          "FOR t IN SELECT c.relname FROM pg_catalog.pg_class c "
                          "WHERE c.relnamespace = pg_catalog.current_schema()::pg_catalog.regnamespace AND c.relkind = 'r' "
                          "AND (tables IS NULL OR c.relname = ANY (tables)) ORDER BY 1 LOOP "
                          "EXECUTE pg_catalog.format('ANALYZE %I.%I', pg_catalog.current_schema(), t); "
                          "n := n + 1; "
                          "END LOOP; "
                          "RETURN n; "
                          "END ");
}

const QString AnalyseFunction =
    ownerFunction(QStringLiteral("pulsoria_analyse"), QStringLiteral("tables pg_catalog.text[]"),
                  QStringLiteral("pg_catalog.text[]"), QStringLiteral("RETURNS pg_catalog.int4 LANGUAGE plpgsql"),
                  analyseFunctionSource(), true);

} // namespace ServerSchema

namespace {

[[noreturn]] void refuse(const QString& what, const QString& statement)
{
    throw ServerSchema::SchemaRuleError{
        QStringLiteral("%1 in: %2").arg(what, statement.simplified().left(200))};
}

// Words the server reserves: a table or column so named would need quotes in every query.
const QSet<QString>& reservedWords()
{
    static const QSet<QString> words{
        "all", "analyse", "analyze", "and", "any", "array", "as", "asc", "asymmetric", "both", "case",
        "cast", "check", "collate", "column", "constraint", "create", "current_catalog",
        "current_date", "current_role", "current_time", "current_timestamp", "current_user",
        "default", "deferrable", "desc", "distinct", "do", "else", "end", "except", "false", "fetch",
        "for", "foreign", "from", "grant", "group", "having", "in", "initially", "intersect", "into",
        "lateral", "leading", "limit", "localtime", "localtimestamp", "not", "null", "offset", "on",
        "only", "or", "order", "placing", "primary", "references", "returning", "select",
        "session_user", "some", "symmetric", "table", "then", "to", "trailing", "true", "union",
        "unique", "user", "using", "variadic", "when", "where", "window", "with"};
    return words;
}

QString name(const QString& identifier, const QString& statement)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QString lower = identifier.toLower();
    if (!plain.match(identifier).hasMatch() || reservedWords().contains(lower))
        refuse(QStringLiteral("Name '%1' cannot be used on the server").arg(identifier), statement);
    return lower;
}

QStringList nameList(const QString& list, const QString& statement)
{
    QStringList names;
    for (const QString& item : list.split(QLatin1Char(',')))
        names << name(item.trimmed(), statement);
    return names;
}

// Splits at the commas outside parentheses and quotes.
QStringList topLevelItems(const QString& text)
{
    QStringList items;
    QString current;
    int depth = 0;
    bool quoted = false;
    for (QChar c : text) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && c == u'(')
            ++depth;
        else if (!quoted && c == u')')
            --depth;
        else if (!quoted && depth == 0 && c == u',') {
            items << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        items << current.trimmed();
    return items;
}

struct TableParts
{
    QStringList definitions; // columns and table constraints
    QStringList after;       // counters of the table's integer key
};

QString column(const QString& table, const QString& item, const QString& statement, TableParts& parts)
{
    static const QRegularExpression token(QStringLiteral(R"('(?:[^']|'')*'|[^\s]+)"));
    QStringList tokens;
    for (auto it = token.globalMatch(item); it.hasNext();)
        tokens << it.next().captured(0);
    if (tokens.size() < 2)
        refuse(QStringLiteral("A column needs a name and a type"), statement);
    const QString columnName = name(tokens.takeFirst(), statement);
    const QString type = tokens.takeFirst().toUpper();
    static const QHash<QString, QString> types{{"INTEGER", "bigint"},
                                               {"REAL", "double precision"},
                                               {"NUMERIC", "double precision"},
                                               {"TEXT", "text"},
                                               {"BLOB", "bytea"}};
    if (!types.contains(type))
        refuse(QStringLiteral("Type '%1' has no server form").arg(type), statement);
    QString collation = type == QLatin1String("TEXT") ? QStringLiteral(" COLLATE ucs_basic") : QString();
    QStringList constraints;
    bool primaryKey = false;
    while (!tokens.isEmpty()) {
        const QString word = tokens.takeFirst().toUpper();
        const QString next = tokens.isEmpty() ? QString() : tokens.first().toUpper();
        if (word == QLatin1String("COLLATE") && next == QLatin1String("NOCASE") && type == QLatin1String("TEXT")) {
            tokens.removeFirst();
            collation = QStringLiteral(" COLLATE nocase");
        } else if (word == QLatin1String("PRIMARY") && next == QLatin1String("KEY")) {
            tokens.removeFirst();
            primaryKey = true;
            constraints << QStringLiteral("PRIMARY KEY");
        } else if (word == QLatin1String("AUTOINCREMENT") && primaryKey) {
            // the counter below never gives a number twice either
        } else if (word == QLatin1String("NOT") && next == QLatin1String("NULL")) {
            tokens.removeFirst();
            constraints << QStringLiteral("NOT NULL");
        } else if (word == QLatin1String("DEFAULT") && !next.isEmpty()) {
            static const QRegularExpression literal(QStringLiteral(R"(^(-?[0-9]+(\.[0-9]+)?|'(?:[^']|'')*')$)"));
            const QString value = tokens.takeFirst();
            if (!literal.match(value).hasMatch())
                refuse(QStringLiteral("Default '%1' has no server form").arg(value), statement);
            constraints << QStringLiteral("DEFAULT ") + value;
        } else {
            refuse(QStringLiteral("Column constraint '%1' has no server form").arg(word), statement);
        }
    }
    if (primaryKey && type == QLatin1String("INTEGER")) {
        const QString sequence = table + QLatin1Char('_') + columnName + QStringLiteral("_seq");
        // Its codes are the program's 32-bit ones: the counter ends there, and the column holds
        // none beyond (CounterBounds).
        parts.after << QStringLiteral("CREATE SEQUENCE %1 MAXVALUE %4 OWNED BY %2.%3")
                           .arg(sequence, table, columnName)
                           .arg(ServerSchema::CodeEnd)
                    << QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %1_%2_bound CHECK (%2 BETWEEN %3 AND %4)")
                           .arg(table, columnName)
                           .arg(-ServerSchema::CodeEnd - 1)
                           .arg(ServerSchema::CodeEnd)
                    << QStringLiteral("CREATE TRIGGER %1_%2_counter BEFORE INSERT ON %1 FOR EACH ROW "
                                      "EXECUTE FUNCTION pulsoria_counter('%2', '%3')")
                           .arg(table, columnName, sequence);
    }
    QString definition = columnName + QLatin1Char(' ') + types.value(type) + collation;
    if (!constraints.isEmpty())
        definition += QLatin1Char(' ') + constraints.join(QLatin1Char(' '));
    return definition;
}

QStringList createTable(const QRegularExpressionMatch& m, const QString& statement)
{
    const QString table = name(m.captured(1), statement);
    TableParts parts;
    static const QRegularExpression tableKey(QStringLiteral(R"(^PRIMARY\s+KEY\s*\(([^)]*)\)$)"),
                                             QRegularExpression::CaseInsensitiveOption);
    bool keyed = false;
    for (const QString& item : topLevelItems(m.captured(2))) {
        if (const auto key = tableKey.match(item); key.hasMatch()) {
            parts.definitions << QStringLiteral("PRIMARY KEY (%1)").arg(nameList(key.captured(1), statement).join(QStringLiteral(", ")));
            keyed = true;
        } else {
            parts.definitions << column(table, item, statement, parts);
            keyed = keyed || parts.definitions.last().contains(QLatin1String(" PRIMARY KEY"));
        }
    }
    // A table without a key of its own gets one on the server (SQLite names its rows by rowid).
    if (!keyed)
        parts.definitions << ServerSchema::RowKeyDefinition;
    return QStringList{QStringLiteral("CREATE TABLE %1 (\n    %2\n)").arg(table, parts.definitions.join(QStringLiteral(",\n    ")))}
           + parts.after;
}

// The server's own objects, before any table.
const QStringList& serverObjects()
{
    static const QStringList objects{
        // SQLite's NOCASE: equal and sorted without regard to case.
        QStringLiteral("CREATE COLLATION nocase (provider = icu, locale = 'und-u-ks-level2', deterministic = false)"),
        // The leading number of a text as the program reads it: blanks, a sign, digits and a
        // decimal part; no digit gives 0.
        QStringLiteral(
            "CREATE FUNCTION pulsoria_leading_number(t text) RETURNS double precision "
            "LANGUAGE sql IMMUTABLE STRICT AS $$ "
            "SELECT CASE WHEN length(COALESCE(m[2], '') || COALESCE(m[4], '')) = 0 THEN 0 "
            "ELSE (COALESCE(m[1], '') || COALESCE(NULLIF(m[2], ''), '0') || '.' || COALESCE(NULLIF(m[4], ''), '0'))::double precision END "
            "FROM (SELECT regexp_match(t, '^ *([+-]?)([0-9]*)(\\.([0-9]*))?') AS m) AS parts $$"),
        // Hora_Segons: "hh:mm:ss" (more hour digits allowed) in seconds, halves to even.
        QStringLiteral(
            "CREATE FUNCTION pulsoria_hora_segons(t text) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT AS $$ "
            "SELECT (round(pulsoria_leading_number(substr(t, 1, w)) * 3600) "
            "+ round(pulsoria_leading_number(substr(t, w + 2, 2)) * 60) "
            "+ round(pulsoria_leading_number(right(t, 2))))::bigint "
            "FROM (SELECT greatest(2, char_length(t) - 6) AS w) AS width $$"),
        QStringLiteral(
            "CREATE FUNCTION pulsoria_suma_segons_step(total bigint, t text) RETURNS bigint "
            "LANGUAGE sql IMMUTABLE AS $$ SELECT total + COALESCE(pulsoria_hora_segons(t), 0) $$"),
        QStringLiteral("CREATE AGGREGATE suma_segons(text) (SFUNC = pulsoria_suma_segons_step, "
                       "STYPE = bigint, INITCOND = '0')"),
        ServerSchema::CounterFunction,
        ServerSchema::CounterPastFunction,
        ServerSchema::AnalyseFunction,
    };
    return objects;
}

} // namespace

namespace ServerSchema {

const QString RowKeyColumn = QStringLiteral("pulsoria_row");
const QString RowKeyDefinition = RowKeyColumn + QStringLiteral(" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
const QString CounterPositionSql = QStringLiteral("CASE WHEN is_called THEN last_value ELSE last_value - 1 END");

// The counter of an integer key (arguments: column, sequence of the table's schema). A row
// added with a code of its own moves the counter past that code, never back: the sequence's
// position is read from the sequence itself, which tells it in both of its states, and read and
// moved under a lock of that sequence held to the end of the transaction, so two sessions giving
// codes at once never leave it behind the higher one. Runs with the rights of the schema's owner
// (OwnerFunction), so no other login needs more than the use of the sequences, and names its
// sequence with the table's schema: a session's own sequence of the same name is never used.
// No code beyond what the program reads (CodeEnd) is given or followed: a counter at its end
// refuses the row (2200H, as the sequence itself does at its end), and a row's own code beyond
// it is refused before the counter moves (a sequence's move is never undone by a rollback).
QString counterFunctionSource()
{
    return QStringLiteral(" DECLARE given pg_catalog.int8 := (pg_catalog.to_jsonb(NEW) ->> TG_ARGV[0])::pg_catalog.int8; "
                          "counter pg_catalog.regclass := pg_catalog.format('%I.%I', TG_TABLE_SCHEMA, TG_ARGV[1])::pg_catalog.regclass; "
                          "reached pg_catalog.int8; "
                          "BEGIN "
                          "IF given IS NULL THEN "
                          "given := pg_catalog.nextval(counter); "
                          "IF given > %2 THEN "
                          "RAISE EXCEPTION 'the counter % has reached its end', counter USING ERRCODE = '2200H'; "
                          "END IF; "
                          "NEW := pg_catalog.jsonb_populate_record(NEW, pg_catalog.jsonb_build_object(TG_ARGV[0], given)); "
                          "RETURN NEW; "
                          "END IF; "
                          "IF given > %2 OR given < -%2 - 1 THEN "
                          "RAISE EXCEPTION 'code % is beyond what the program reads', given USING ERRCODE = '22003'; "
                          "END IF; "
                          "PERFORM pg_catalog.pg_advisory_xact_lock(counter::pg_catalog.oid::pg_catalog.int8); "
                          "EXECUTE pg_catalog.format('SELECT %s FROM %I.%I', '%1', TG_TABLE_SCHEMA, TG_ARGV[1]) INTO reached; "
                          "IF given > reached THEN "
                          "PERFORM pg_catalog.setval(counter, given); "
                          "END IF; "
                          "RETURN NEW; "
                          "END ")
        .arg(CounterPositionSql)
        .arg(CodeEnd);
}

const QString CounterFunction =
    ownerFunction(QStringLiteral("pulsoria_counter"), QString(), QString(), QStringLiteral("RETURNS trigger LANGUAGE plpgsql"),
                  counterFunctionSource(), false);

// A counter of the schema (`counter`) set for the code after the highest its column holds, or
// after where it stands where that is further: it never moves back, and never past its end.
// What it goes past is read here, not taken from the caller. Under the counter's lock, as the
// trigger takes it.
QString counterPastFunctionSource()
{
    return QStringLiteral(" DECLARE r record; reached pg_catalog.int8; highest pg_catalog.int8; "
                          "tab pg_catalog.name; col pg_catalog.name; "
                          "BEGIN "
                          "SELECT * INTO r FROM (%2) AS counters WHERE counters.seqid = counter; "
                          "IF NOT FOUND THEN "
                          "RAISE EXCEPTION 'not a counter of this schema: %', counter USING ERRCODE = '42501'; "
                          "END IF; "
                          "tab := r.tab; col := r.col; "
                          "PERFORM pg_catalog.pg_advisory_xact_lock(counter::pg_catalog.oid::pg_catalog.int8); "
                          "EXECUTE pg_catalog.format('SELECT %s FROM %I.%I', '%1', pg_catalog.current_schema(), r.seq) INTO reached; "
                          "%3"
                          "highest := GREATEST(highest, reached); "
                          "IF highest >= r.most THEN "
                          "PERFORM pg_catalog.setval(counter, r.most, true); "
                          "ELSE "
                          "PERFORM pg_catalog.setval(counter, highest + 1, false); "
                          "END IF; "
                          "END ")
        .arg(CounterPositionSql, countersSql(), highestCodeSql());
}

// An earlier release's function of that name took two arguments and trusted the code its caller
// gave: dropped as this one is made.
const QString CounterPastFunction =
    ownerFunction(QStringLiteral("pulsoria_counter_past"), QStringLiteral("counter pg_catalog.regclass"),
                  QStringLiteral("pg_catalog.regclass"), QStringLiteral("RETURNS void LANGUAGE plpgsql"),
                  counterPastFunctionSource(), true, QStringLiteral("pg_catalog.regclass, pg_catalog.int8"));

// Every counter of the schema its login owns within the program's codes, for a schema an earlier
// release made: a counter that stands at its end or beyond (pushed there: no school gives two
// thousand million codes) set back to the code after the highest its column holds, its sequence
// ended at CodeEnd, its column bound to the codes the program reads (NOT VALID: the rows there
// are left as they are, and a code beyond already stored stays until the owner deletes it).
const QString CounterBounds =
    QStringLiteral("DO $bound$ DECLARE r record; reached pg_catalog.int8; highest pg_catalog.int8; "
                   "tab pg_catalog.name; col pg_catalog.name; "
                   "BEGIN "
                   "FOR r IN %1 LOOP "
                   "tab := r.tab; col := r.col; "
                   "EXECUTE pg_catalog.format('SELECT %s FROM %I.%I', '%2', pg_catalog.current_schema(), r.seq) INTO reached; "
                   "IF reached >= %4 THEN "
                   "%3"
                   "PERFORM pg_catalog.setval(r.seqid, LEAST(highest + 1, %4), highest >= %4); "
                   "END IF; "
                   "IF r.most > %4 THEN "
                   "EXECUTE pg_catalog.format('ALTER SEQUENCE %I.%I MAXVALUE %s', pg_catalog.current_schema(), r.seq, %4); "
                   "END IF; "
                   "IF NOT EXISTS (SELECT FROM pg_catalog.pg_constraint k WHERE k.conrelid = r.tabid "
                   "AND k.conname = pg_catalog.format('%s_%s_bound', r.tab, r.col)) THEN "
                   "EXECUTE pg_catalog.format('ALTER TABLE %I.%I ADD CONSTRAINT %I CHECK (%I BETWEEN %s AND %s) NOT VALID', "
                   "pg_catalog.current_schema(), r.tab, pg_catalog.format('%s_%s_bound', r.tab, r.col), r.col, %5, %4); "
                   "END IF; "
                   "END LOOP; "
                   "END $bound$")
        .arg(countersSql(), CounterPositionSql, highestCodeSql())
        .arg(CodeEnd)
        .arg(-CodeEnd - 1);

// What a check code is follows TransferKey::CheckCode: eight letters and digits of its alphabet
// (no I, O, 0 or 1) with a hyphen in the middle, nine bytes.
QString checkCodeRule()
{
    return QStringLiteral("centro OPERATOR(pg_catalog.=) 2 AND pg_catalog.encode(secreto, 'escape') "
                          "OPERATOR(pg_catalog.~) '^[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}$'");
}

// Row-level security binds every login but the table's owner (and a superuser), and a policy is
// kept as the expression it was parsed to: no name in it is looked up again later.
const QString CheckCodesOnly = QStringLiteral(
    "DO $guard$ DECLARE keys pg_catalog.regclass := pg_catalog.to_regclass("
    "pg_catalog.format('%I.clave_traspaso', pg_catalog.current_schema())); "
    "BEGIN "
    "IF keys IS NULL OR NOT EXISTS (SELECT FROM pg_catalog.pg_class c WHERE c.oid = keys "
    "AND pg_catalog.pg_has_role(c.relowner, 'USAGE')) THEN RETURN; END IF; "
    "IF NOT EXISTS (SELECT FROM pg_catalog.pg_policy p WHERE p.polrelid = keys AND p.polname = 'pulsoria_check_codes') THEN "
    "EXECUTE pg_catalog.format('CREATE POLICY pulsoria_check_codes ON %s USING (true) WITH CHECK (%s)', keys, "
    "$check$") + checkCodeRule() + QStringLiteral("$check$); "
    "END IF; "
    "IF NOT (SELECT c.relrowsecurity FROM pg_catalog.pg_class c WHERE c.oid = keys) THEN "
    "EXECUTE pg_catalog.format('ALTER TABLE %s ENABLE ROW LEVEL SECURITY', keys); "
    "END IF; "
    "END $guard$");

QStringList statementsOf(const QString& sql)
{
    QStringList statements;
    QString current;
    bool inString = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!inString && c == u'-' && i + 1 < sql.size() && sql.at(i + 1) == u'-') {
            while (i < sql.size() && sql.at(i) != u'\n')
                ++i;
            current += u'\n';
            continue;
        }
        if (c == u'\'')
            inString = !inString;
        if (!inString && c == u';') {
            if (!current.trimmed().isEmpty())
                statements << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

QStringList fileStatements()
{
    initSchemaResource();
    QFile file(QStringLiteral(":/schema/pulsoria.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw SchemaRuleError{QStringLiteral("The built-in schema is missing.")};
    return statementsOf(QString::fromUtf8(file.readAll()));
}

QString fileColumnType(const QString& table, const QString& column, const QString& otherwise)
{
    static const QHash<QString, QString> types = [] {
        QHash<QString, QString> found;
        static const QRegularExpression create(QStringLiteral(R"(^CREATE\s+TABLE\s+(\w+)\s*\((.*)\)$)"),
                                               QRegularExpression::CaseInsensitiveOption
                                                   | QRegularExpression::DotMatchesEverythingOption);
        try {
            for (const QString& statement : fileStatements()) {
                const auto m = create.match(statement.simplified());
                if (!m.hasMatch())
                    continue;
                for (const QString& item : topLevelItems(m.captured(2))) {
                    const QStringList words = item.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                    if (words.size() >= 2 && words.first().compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) != 0)
                        found.insert(m.captured(1).toLower() + QLatin1Char('.') + words.at(0).toLower(),
                                     words.at(1).toUpper());
                }
            }
        } catch (const SchemaRuleError&) {
        }
        return found;
    }();
    return types.value(table.toLower() + QLatin1Char('.') + column.toLower(), otherwise);
}

namespace {

// The definition of `column` in the built-in schema's CREATE TABLE of `table` ("Nombre TEXT"),
// or empty.
QString columnItem(const QString& table, const QString& column)
{
    static const QRegularExpression create(QStringLiteral(R"(^CREATE\s+TABLE\s+(\w+)\s*\((.*)\)$)"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    for (const QString& statement : ServerSchema::fileStatements()) {
        const auto m = create.match(statement.simplified());
        if (!m.hasMatch() || m.captured(1).compare(table, Qt::CaseInsensitive) != 0)
            continue;
        for (const QString& item : topLevelItems(m.captured(2)))
            if (item.section(QLatin1Char(' '), 0, 0).compare(column, Qt::CaseInsensitive) == 0)
                return item;
    }
    return QString();
}

} // namespace

QString fileColumnDefinition(const QString& table, const QString& column)
{
    return columnItem(table, column);
}

QString addColumnStatement(const QString& table, const QString& column)
{
    const QString item = columnItem(table, column);
    if (item.isEmpty())
        return QString();
    const QString statement = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, item);
    TableParts parts;
    const QString definition = ::column(name(table, statement), item, statement, parts);
    // A key and its counter come only with the table.
    if (!parts.after.isEmpty() || definition.contains(QLatin1String(" PRIMARY KEY")))
        refuse(QStringLiteral("A key column is made with its table"), statement);
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(name(table, statement), definition);
}

QStringList serverStatements()
{
    return serverStatements(fileStatements().join(QStringLiteral(";\n")));
}

QStringList tableStatements(const QString& table)
{
    const QRegularExpression own(QStringLiteral(R"(^CREATE\s+(TABLE\s+%1\s*\(|(UNIQUE\s+)?INDEX\s+\w+\s+ON\s+%1\s*\())")
                                     .arg(QRegularExpression::escape(table)),
                                 QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    for (const QString& statement : fileStatements())
        if (own.match(statement.simplified()).hasMatch())
            statements << statement;
    if (statements.isEmpty())
        return {};
    return serverStatements(statements.join(QStringLiteral(";\n"))).mid(serverObjects().size());
}

QStringList serverStatements(const QString& sqliteSchema)
{
    static const QRegularExpression pragma(QStringLiteral(R"(^PRAGMA\s+(application_id|user_version)\s*=\s*-?[0-9]+$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression transaction(QStringLiteral(R"(^(BEGIN|COMMIT)$)"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression table(QStringLiteral(R"(^CREATE\s+TABLE\s+(\w+)\s*\((.*)\)$)"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression index(
        QStringLiteral(R"(^CREATE\s+(UNIQUE\s+)?INDEX\s+(\w+)\s+ON\s+(\w+)\s*\(([^)]*)\)$)"),
        QRegularExpression::CaseInsensitiveOption);

    QStringList result = serverObjects();
    for (const QString& raw : statementsOf(sqliteSchema)) {
        const QString statement = raw.simplified();
        if (pragma.match(statement).hasMatch() || transaction.match(statement).hasMatch())
            continue;
        if (const auto m = table.match(statement); m.hasMatch()) {
            result << createTable(m, statement);
        } else if (const auto i = index.match(statement); i.hasMatch()) {
            result << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                          .arg(i.captured(1).isEmpty() ? QString() : QStringLiteral("UNIQUE "),
                               name(i.captured(2), statement), name(i.captured(3), statement),
                               nameList(i.captured(4), statement).join(QStringLiteral(", ")));
        } else {
            refuse(QStringLiteral("No server form for this statement"), statement);
        }
    }
    return result;
}

} // namespace ServerSchema
