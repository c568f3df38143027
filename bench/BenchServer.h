#pragma once

// The PostgreSQL server of the benchmarks' server runs: PULSORIA_BENCH_SERVER (a libpq URI), or
// the one libpq's environment names (inside pg_virtualenv: "postgresql://"); empty without one.
#include <QString>

inline QString benchServer()
{
    const QString given = qEnvironmentVariable("PULSORIA_BENCH_SERVER");
    if (!given.isEmpty())
        return given;
    return qEnvironmentVariableIsSet("PGPORT") || qEnvironmentVariableIsSet("PGHOST") ? QStringLiteral("postgresql://")
                                                                                        : QString();
}
