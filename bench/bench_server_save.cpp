// Storing one finished attempt on a PostgreSQL server (the program's save, on the window thread
// as an exercise screen makes it) beside the same transaction as pgbench runs it: the save's own
// statements as the server gets them (BEGIN, the transaction's id, the student's row, the
// result's row, its letters' rows deleted and written again, COMMIT), the same values, on the
// same server and schema, once prepared (pgbench -M prepared: each statement parsed once, then
// only executed) and once unprepared (-M extended: parsed and planned at every execution, values
// bound). The three alternate in rounds, so the machine's moods weigh on all alike. Counters
// (ms, each the median of its round's transactions; pgbench's from its log of every one):
// save_ms, pgbench_prepared_ms, pgbench_unprepared_ms, and the save's ratio to each. The goal is
// to stay within 1.2 times pgbench prepared on a quiet machine.
//
// Needs a server and pgbench: run inside pg_virtualenv (libpq's PG* variables), or set
// PULSORIA_BENCH_SERVER to a libpq URI; without them it is skipped.
#include "bench/BenchFolder.h"
#include "bench/BenchRun.h"
#include "bench/BenchServer.h"
#include "db/Cliente.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerEngine.h"
#include "db/server/ServerSetup.h"
#include "exercise/ResultSaving.h"
#include "support/Classroom.h"
#include "support/FixtureDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir(benchFolder() + QStringLiteral("/bench-server-save-XXXXXX"));
    return dir;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

constexpr int SavesPerRound = 300;

// The attempt's columns of EJER_ALUM, as the program writes them.
const QStringList ResultColumns = QStringLiteral(
    "fecha, Alumno, Curso, Leccion, Ejercicio, Texto, tiempo, PPM, PPM_BRUTAS, PPM_NETAS, Errores, Coef, "
    "Menique_izq, anular_izq, medio_izq, indice_izq, pulgar_izq, Menique_der, anular_der, medio_der, "
    "indice_der, pulgar_der, Superior, Dominante, Normal, Inferior").split(QStringLiteral(", "));

// The save's transaction as a pgbench script: each statement the program's text as the server
// gets it, its values pgbench's variables (-D), named after the statement and the value's place.
struct Script
{
    QByteArray text;
    QStringList variables; // "name=value", for -D
};

Script saveScript(const ExerciseResult& r, int student)
{
    Script script;
    int statement = 0;
    const auto add = [&](const QString& programSql, const QVariantList& values) {
        QString sql = ServerEngine::translate(programSql);
        for (int i = 0; i < values.size(); ++i) {
            const QString name = QStringLiteral("s%1_%2").arg(statement).arg(i);
            sql.replace(sql.indexOf(QLatin1Char('?')), 1, QLatin1Char(':') + name);
            script.variables << name + QLatin1Char('=') + values[i].toString();
        }
        ++statement;
        script.text += sql.toUtf8() + ";\n";
    };
    const auto single = [](double value) { return double(float(value)); };
    QVariantList result{r.fecha.toString(Qt::ISODate), r.Alumno, r.Curso, r.Leccion, r.Ejercicio, r.Texto,
                        r.tiempo, r.PPM, single(r.PPM_BRUTAS), single(r.PPM_NETAS), r.Errores, single(r.Coef)};
    while (result.size() < ResultColumns.size())
        result << 0;
    const QVariantList key{r.Curso, r.Alumno, r.Leccion, r.Ejercicio};
    QStringList assignments;
    for (const QString& column : ResultColumns)
        assignments << column + QStringLiteral("=?");
    add(QStringLiteral("BEGIN"), {});
    add(QStringLiteral("SELECT txid_current()"), {});
    add(QStringLiteral("UPDATE ALUMNOS SET Curso=?, Leccion=?, Ejercicio=? WHERE CODIGO=?"),
        {r.Curso, r.Leccion, r.Ejercicio, student});
    // %1: "column=?" pairs whose names are the constant ResultColumns above (the schema's own
    // names), never input; each value becomes a pgbench variable, bound by pgbench.
    add(QStringLiteral("UPDATE EJER_ALUM SET %1 WHERE CURSO=? AND ALUMNO=? AND LECCION=? AND EJERCICIO=?")
            .arg(assignments.join(QStringLiteral(", "))),
        result + key);
    add(QStringLiteral("DELETE FROM EJER_LETRAS WHERE CURSO=? AND ALUMNO=? AND LECCION=? AND EJERCICIO=?"), key);
    for (const tError& letter : r.letras)
        add(QStringLiteral("INSERT INTO EJER_LETRAS (Alumno, Curso, Leccion, Ejercicio, LETRA, Errores) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            {r.Alumno, r.Curso, r.Leccion, r.Ejercicio, letter.Lletra(), letter.Total_Errors()});
    add(QStringLiteral("COMMIT"), {});
    return script;
}

// pgbench running the script `transactions` times in `mode` on the server's `schema`: the median
// of its transactions (ms), from its log of each.
double pgbenchRound(const QString& pgbench, const QString& servidor, const QString& schema, const Script& script,
                    const QString& mode, int transactions)
{
    const QString scriptFile = folder().filePath(QStringLiteral("save.sql"));
    {
        QFile file(scriptFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(script.text) != script.text.size())
            throw std::runtime_error("cannot write pgbench's script");
    }
    const QString logs = folder().filePath(QStringLiteral("logs-%1").arg(mode));
    QDir(logs).removeRecursively();
    QDir().mkpath(logs);
    QStringList arguments{QStringLiteral("-n"), QStringLiteral("-c1"), QStringLiteral("-t"), QString::number(transactions),
                          QStringLiteral("-M"), mode, QStringLiteral("-f"), scriptFile, QStringLiteral("-l"),
                          QStringLiteral("--log-prefix=") + logs + QStringLiteral("/pgbench")};
    for (const QString& variable : script.variables)
        arguments << QStringLiteral("-D") << variable;
    // The program's server as libpq names it, with the schema's tables first, as the program's.
    arguments << servidor;
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c search_path=") + schema);
    run.setProcessEnvironment(environment);
    run.start(pgbench, arguments);
    if (!run.waitForFinished(600000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        throw std::runtime_error(("pgbench failed: " + run.readAllStandardError()).toStdString());
    // Each line: client, transaction, its latency (us), script, when.
    std::vector<double> latencies;
    for (const QString& name : QDir(logs).entryList(QDir::Files)) {
        QFile log(QDir(logs).filePath(name));
        if (!log.open(QIODevice::ReadOnly))
            continue;
        while (!log.atEnd()) {
            const QList<QByteArray> fields = log.readLine().simplified().split(' ');
            if (fields.size() >= 3)
                latencies.push_back(fields[2].toDouble() / 1000.0);
        }
    }
    if (int(latencies.size()) != transactions)
        throw std::runtime_error("pgbench's log does not hold every transaction");
    return median(latencies);
}

void BM_SaveBesidePgbench(benchmark::State& state)
{
    const QString pgbench = QStandardPaths::findExecutable(QStringLiteral("pgbench"));
    if (pgbench.isEmpty()) {
        BenchRun::skip(state, "no pgbench");
        return;
    }
    onTheBenchServer(state, [&](const QString& servidor) {
        const QString path = FixtureDatabase::createFixtureDatabase(folder().filePath(QStringLiteral("Pulsoria.MDB")));
        const int student = Classroom::seatStudents(path, 1).first();
        const QString schema = ServerConnection::SchemaFor(path);
        ServerSetup::Load(servidor, {{path, schema}}, true);
        Cliente::setServidor(servidor);
        Cliente cliente;
        cliente.Iniciar(0);
        cliente.ObrirBD(path);
        const ExerciseResult r = Classroom::typedAttempt(student, 1);
        saveExerciseResult(cliente, r, student); // the row exists: each save rewrites it, as a repeat does
        const Script script = saveScript(r, student);
        std::vector<double> saves, prepared, unprepared;
        for (auto _ : state) {
            std::vector<double> round;
            for (int i = 0; i < SavesPerRound; ++i) {
                QElapsedTimer clock;
                clock.start();
                saveExerciseResult(cliente, r, student);
                round.push_back(double(clock.nsecsElapsed()) / 1e6);
            }
            saves.push_back(median(round));
            prepared.push_back(pgbenchRound(pgbench, servidor, schema, script, QStringLiteral("prepared"), SavesPerRound));
            unprepared.push_back(pgbenchRound(pgbench, servidor, schema, script, QStringLiteral("extended"), SavesPerRound));
        }
        cliente.TancarBD();
        state.counters["save_ms"] = median(saves);
        state.counters["pgbench_prepared_ms"] = median(prepared);
        state.counters["pgbench_unprepared_ms"] = median(unprepared);
        state.counters["save_to_prepared"] = median(saves) / median(prepared);
        state.counters["save_to_unprepared"] = median(saves) / median(unprepared);
    });
}
BENCHMARK(BM_SaveBesidePgbench)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
    // The save runs where the program's does: on the thread of the event loop, its round trips
    // handed to the helper that waits on the server.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    return BenchRun::runSpecified();
}
