#pragma once

#include <QString>
#include <QtGlobal>
#include <QStringList>

// One schema source for both engines: data/schema/pulsoria.sql (built into the program) is the
// truth, and the server's schema is made from it by the rule below, so the two cannot drift.
//
// The rule, statement by statement; anything else in the file is refused (SchemaRuleError), so
// a new construct must be given its server form here before it can be used:
// - PRAGMA application_id / user_version, BEGIN, COMMIT: none (the caller's transaction holds
//   the whole schema, and the schema's tables mark it as this program's).
// - CREATE TABLE: names in lower case; INTEGER -> bigint (SQLite's integers are 64-bit),
//   REAL and NUMERIC -> double precision (how SQLite keeps them), BLOB -> bytea, TEXT -> text
//   compared by code point (COLLATE ucs_basic, as SQLite's BINARY) or, with COLLATE NOCASE, by the
//   server's case-insensitive collation nocase; NOT NULL, DEFAULT and PRIMARY KEY kept.
//   An INTEGER PRIMARY KEY (AUTOINCREMENT or not) gets a counter: a row added without it gets
//   the next number, and a row added with its own number moves the counter past it.
//   A table without a PRIMARY KEY gets one of the server's own, RowKeyColumn (SQLite names
//   such rows by rowid; a server's row address moves at every update), so every row is
//   written back by a stable key. The column is the server's alone: no file has it, and the
//   data layer never shows it.
// - CREATE [UNIQUE] INDEX: kept, names in lower case.
// Before the tables come the server's own objects: the collation nocase, the text-sum
// aggregate SUMA_SEGONS ("hh:mm:ss" texts summed in seconds the way Hora_Segons reads them),
// the counters' trigger function, the counters' step past a restore's codes and the tables'
// analysis (the owner's functions below).
namespace ServerSchema {

struct SchemaRuleError
{
    QString message;
};

// The key column a keyless table has on the server, and its definition (for CREATE TABLE and
// for ALTER TABLE ... ADD COLUMN on a schema made before it existed).
extern const QString RowKeyColumn;
extern const QString RowKeyDefinition;

// Where a counter's sequence stands, as SQL over the sequence itself (SELECT ... FROM it): the
// last code it gave, or, set for its next code without having given one (as every restore and
// import leave it, setval(..., false)), the code before that. pg_sequence_last_value answers
// NULL in that second state, so it is never asked.
extern const QString CounterPositionSql;

// The highest code the program holds (its codes are 32-bit: a student's, a class's, a row's):
// no counter gives a code beyond it, no key column keeps one (CounterBounds).
inline constexpr qint64 CodeEnd = 2147483647;

// The server's functions that run with the rights of the schema's owner, each as the statement
// that makes it, or replaces it, in the session's current schema: SECURITY DEFINER, its search
// path fixed to the schema and then pg_temp (named last, so nothing a session makes for itself
// is found before the schema's own or the server's), and every type and table it names
// qualified; in the same statement the right to run it is taken from every login (PUBLIC) and
// given to the logins that use the schema where they call it themselves. A schema of an earlier
// release gets this release's from its owner (ServerEngine::updateEverySchema), told by their
// sources (pg_proc.prosrc), below.
//
// The counters' trigger function pulsoria_counter (see counterFunctionSource).
extern const QString CounterFunction;
QString counterFunctionSource();
// pulsoria_counter_past(counter regclass): a counter of the schema set for the code after the
// highest its table holds (the students' also after the codes their marks keep), or after where
// it stands where that is further, for any login that may use the schema (a restore's counters
// under the workstations' login, which may not set a sequence). It reads that code itself: no
// caller moves a counter anywhere but past the codes there are.
extern const QString CounterPastFunction;
QString counterPastFunctionSource();
// pulsoria_analyse(tables text[]): the planner's statistics of the schema's tables gathered under
// the rights of their owner, for the workstations' login, which may change rows but not analyse
// tables (after a restore).
extern const QString AnalyseFunction;
QString analyseFunctionSource();
// The statement that brings the counters of a schema an earlier release made within CodeEnd,
// in the session's current schema, under its owner (see ServerSchema.cpp).
extern const QString CounterBounds;

// The rows of the transfer keys' table (CLAVE_TRASPASO) that a login other than its owner may
// write: the school key's check code alone (Centro 2, "ABCD-EFGH"), never a key. Earlier
// versions kept keys there, and one written by anyone would be taken as the school's by a
// workstation (TransferKey::MoveOutOfDatabase). The statement gives the table a policy of its
// rows (the owner's roads, the setup and the import, are not bound by it): every row may be
// read, changed and deleted, and a row inserted or changed must be a check code; run where the
// login owns the table, where it has none yet (ServerEngine::updateOwnFunctions).
extern const QString CheckCodesOnly;
// The policy's test of a row, an expression of its columns `centro` and `secreto`: true for a
// check code. The restore asks it of a backup's rows before it writes any
// (ServerEngine::restore).
QString checkCodeRule();

// The statements of the built-in SQLite schema (comments dropped), as the build runs them.
QStringList fileStatements();

// The server's statements for the built-in schema, or for the SQLite schema text given.
// Throws SchemaRuleError naming the statement the rule does not know.
QStringList serverStatements();
QStringList serverStatements(const QString& sqliteSchema);

// The server's statements that make one table of the built-in schema (its counter and indexes
// with it, none of the server's own objects), for a schema made before the table existed.
QStringList tableStatements(const QString& table);

// A column a later release added to a table of the built-in schema, for a database made before
// it: its definition there ("Nombre TEXT", for SQLite's ALTER TABLE ... ADD COLUMN), and the
// server's ALTER TABLE ... ADD COLUMN by the rule above; empty for a column the schema lacks.
// A key column is refused (SchemaRuleError): it comes only with its table.
QString fileColumnDefinition(const QString& table, const QString& column);
QString addColumnStatement(const QString& table, const QString& column);

// The type a column has in the built-in file schema (upper case), or `otherwise` for a column
// it does not have; so a file made from a server's table declares what the build declares.
QString fileColumnType(const QString& table, const QString& column, const QString& otherwise);

// The statements of an SQL text: "--" comments dropped, split at the ";" that end statements
// outside quotes.
QStringList statementsOf(const QString& sql);

} // namespace ServerSchema
