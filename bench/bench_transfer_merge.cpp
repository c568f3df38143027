// A student's stick file taken in while the workstation already holds his record (the merge),
// as the File menu's import and "Leer disco" take it (StudentTransfer::ImportFile: the file's
// checks, then his results put together in one transaction). Every result of the file is a
// later attempt than the workstation's, so each exercise is replaced, letters with it: the most
// work a merge does. The argument is the number of results (one missed letter each). Goal:
// 2,000 results within 0.5 s, and the time growing linearly with them.
#include "bench/BenchRun.h"
#include "administration/StudentTransfer.h"
#include "bench/BenchFolder.h"
#include "db/Cliente.h"
#include "db/SettingsFile.h"
#include "db/Transaction.h"
#include "tests/support/FixtureDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir(benchFolder() + QStringLiteral("/bench-merge-XXXXXX"));
    return dir;
}

// The workstation's database before the merge, and the file his stick brings, for `results`
// results: his record and results here, dated a day before the file's.
struct Side
{
    QString database;
    QString file;
};

Side sides(int results)
{
    const QString work = QDir(folder().path()).filePath(QString::number(results));
    const QString stick = QDir(work).filePath(QStringLiteral("stick"));
    QDir().mkpath(stick);
    const Side made{QDir(work).filePath(QStringLiteral("before.mdb")), QDir(stick).filePath(QStringLiteral("KX-ANA_P.MDB"))};
    if (QFile::exists(made.file))
        return made;
    FixtureDatabase::createSchemaDatabase(made.database);
    {
        Cliente cliente;
        cliente.ObrirBD(made.database);
        cliente.Execute(QStringLiteral("INSERT INTO ALUMNOS (CODIGO, Nombre, Fecha_Alta) VALUES (5, 'Ana Puig', '2026-09-14')"));
        Transaction rows(cliente);
        for (int e = 0; e < results; ++e) {
            const QVariantList key{5, 1 + e / 100, 1 + e % 100};
            cliente.Execute(QStringLiteral("INSERT INTO EJER_ALUM (fecha, Alumno, Curso, Leccion, Ejercicio, Texto, tiempo, "
                                           "PPM, PPM_NETAS, Errores, Coef) VALUES ('2026-11-01', ?, 1, ?, ?, "
                                           "'asdf jklñ asdf jklñ', '00:01:30', 150, 98.5, 2, 0.75)"),
                            key);
            cliente.Execute(QStringLiteral("INSERT INTO EJER_LETRAS (Alumno, Curso, Leccion, Ejercicio, LETRA, Errores) "
                                           "VALUES (?, 1, ?, ?, 'ñ', 1)"),
                            key);
        }
        rows.Commit();
        StudentTransfer::Export(cliente, {5, QStringLiteral("Ana Puig"), stick});
        cliente.TancarBD();
    }
    // A day later on another workstation, every exercise done again (no school key: the file
    // travels unsealed and is taken as it is).
    FixtureDatabase::queryRow(made.file, QStringLiteral("UPDATE EJER_ALUM SET fecha = '2026-11-02', PPM = 160"));
    return made;
}

void BM_MergeStickFile(benchmark::State& state)
{
    const int results = int(state.range(0));
    const Side side = sides(results);
    const QString database = QDir(folder().path()).filePath(QStringLiteral("Pulsoria.MDB"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(database);
        QFile::copy(side.database, database);
        Cliente cliente;
        cliente.ObrirBD(database);
        state.ResumeTiming();
        const StudentTransfer::Import imported =
            StudentTransfer::ImportFile(cliente, side.file, [](const StudentTransfer::Error&) { return false; });
        state.PauseTiming();
        if (!imported.known || imported.added != results)
            state.SkipWithError("the file did not go into his record");
        cliente.TancarBD();
        state.ResumeTiming();
    }
    state.counters["results"] = results;
}
BENCHMARK(BM_MergeStickFile)->Arg(300)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The workstation's settings (no school key) in the benchmark's own folder.
    SettingsFile::setFolders(folder().filePath(QStringLiteral("installed")), folder().filePath(QStringLiteral("user")));
    benchmark::Initialize(&argc, argv);
    return BenchRun::runSpecified();
}
