#pragma once

// A school's data on the server as the previous release set it up, for the roads of an upgrade:
// the schema of a fixture put back into that release's state by the statements that release
// made it with. Header-only: any server test includes "support/PreviousServerRelease.h".
//
// That release's schema differs from this one's in what guards it, not in its tables: its
// counters' trigger ran with the caller's rights, its tables' analysis ran with the owner's but
// searched the schema alone (pg_temp first, then, for types), and every login could run both;
// it had no counters' step for the workstations' login, its counters ran to bigint's end, its
// code columns took any code, its transfer keys' table had no row policy and no KeyFile mark. Its
// workstations' login was granted the counters' use, reading and setting
// (grantWorkstationsLogin(path, true)).

#include "support/FixtureDatabase.h"

#include <QString>

namespace PreviousServerRelease {

// The counters' trigger function of that release, with the caller's rights and search path.
inline const QString CounterFunction = QStringLiteral(
    "CREATE OR REPLACE FUNCTION pulsoria_counter() RETURNS trigger LANGUAGE plpgsql AS $$ "
    "DECLARE given bigint := (to_jsonb(NEW) ->> TG_ARGV[0])::bigint; reached bigint; "
    "BEGIN "
    "IF given IS NULL THEN "
    "NEW := jsonb_populate_record(NEW, jsonb_build_object(TG_ARGV[0], nextval(TG_ARGV[1]::regclass))); "
    "RETURN NEW; "
    "END IF; "
    "EXECUTE format('SELECT CASE WHEN is_called THEN last_value ELSE last_value - 1 END FROM %s', "
    "TG_ARGV[1]::regclass) INTO reached; "
    "IF given > reached THEN "
    "PERFORM setval(TG_ARGV[1]::regclass, given); "
    "END IF; "
    "RETURN NEW; "
    "END $$");

// Its tables' analysis: the owner's rights, the schema alone in its search path.
inline const QString AnalyseFunction = QStringLiteral(
    "CREATE FUNCTION pulsoria_analyse(tables text[]) RETURNS integer LANGUAGE plpgsql SECURITY DEFINER "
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

// The schema of `path` on the test server (its own session's search path: the schema alone)
// put into that release's state.
inline void make(const QString& path)
{
    using FixtureDatabase::queryRow;
    queryRow(path, CounterFunction);
    queryRow(path, QStringLiteral("GRANT EXECUTE ON FUNCTION pulsoria_counter() TO PUBLIC"));
    queryRow(path, QStringLiteral("DROP FUNCTION pulsoria_analyse(text[])"));
    queryRow(path, AnalyseFunction);
    queryRow(path, QStringLiteral("DROP FUNCTION pulsoria_counter_past(regclass)"));
    queryRow(path, QStringLiteral(
                       "DO $$ DECLARE r record; BEGIN "
                       "FOR r IN SELECT s.relname FROM pg_class s WHERE s.relkind = 'S' "
                       "AND s.relnamespace = current_schema()::regnamespace LOOP "
                       "EXECUTE format('ALTER SEQUENCE %I NO MAXVALUE', r.relname); END LOOP; "
                       "FOR r IN SELECT k.conname, t.relname FROM pg_constraint k JOIN pg_class t ON t.oid = k.conrelid "
                       "WHERE t.relnamespace = current_schema()::regnamespace AND k.contype = 'c' LOOP "
                       "EXECUTE format('ALTER TABLE %I DROP CONSTRAINT %I', r.relname, r.conname); END LOOP; "
                       "END $$"));
    queryRow(path, QStringLiteral("DROP POLICY pulsoria_check_codes ON clave_traspaso"));
    queryRow(path, QStringLiteral("ALTER TABLE clave_traspaso DISABLE ROW LEVEL SECURITY"));
    queryRow(path, QStringLiteral("ALTER TABLE clave_traspaso DROP COLUMN IF EXISTS KeyFile"));
}

} // namespace PreviousServerRelease
