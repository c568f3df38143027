#pragma once

// The PostgreSQL server of the benchmarks' server runs: PULSORIA_BENCH_SERVER (a libpq URI), or
// the one libpq's environment names (inside pg_virtualenv: "postgresql://"); empty without one.
#include "bench/BenchRun.h"
#include "db/Cliente.h"
#include "db/DatabaseError.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerSetup.h"
#include "tests/support/FixtureDatabase.h"

#include <QDir>
#include <QString>

#include <benchmark/benchmark.h>

#include <exception>

inline QString benchServer()
{
    const QString given = qEnvironmentVariable("PULSORIA_BENCH_SERVER");
    if (!given.isEmpty())
        return given;
    return qEnvironmentVariableIsSet("PGPORT") || qEnvironmentVariableIsSet("PGHOST") ? QStringLiteral("postgresql://")
                                                                                        : QString();
}

// A workstation's database: the tests' fixture, made in `folder` as "Pulsoria.MDB" and loaded
// onto `servidor` once per run (its schema replaced); its path, as the program names it.
inline QString benchWorkstationData(const QString& servidor, const QString& folder)
{
    static const QString path = [&] {
        const QString file = QDir(folder).filePath(QStringLiteral("Pulsoria.MDB"));
        FixtureDatabase::createFixtureDatabase(file);
        ServerSetup::Load(servidor, {{file, ServerConnection::SchemaFor(file)}}, true);
        return file;
    }();
    return path;
}

// Runs `body` with the benchmarks' server: skipped with a word where the run names none; a
// failure (a DatabaseError of the program, anything else thrown) told on the run's line, which
// fails the executable (BenchRun). The program's own server is set back to none afterwards.
template <typename Body>
void onTheBenchServer(benchmark::State& state, Body body)
{
    const QString servidor = benchServer();
    if (servidor.isEmpty()) {
        BenchRun::skip(state, "no server: run inside pg_virtualenv or set PULSORIA_BENCH_SERVER");
        return;
    }
    try {
        body(servidor);
    } catch (const DatabaseError& failure) {
        state.SkipWithError(failure.Description().toStdString().c_str());
    } catch (const std::exception& failure) {
        state.SkipWithError(failure.what());
    }
    Cliente::setServidor(QString());
}
