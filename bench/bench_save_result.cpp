// Storing one finished speed-course attempt (EJER_ALUM, EJER_LETRAS and ALUMNOS in one durable
// transaction) against the floor any durable write pays: one fsync of a small file in the same
// folder.
#include "db/Cliente.h"
#include "exercise/ResultSaving.h"
#include "tests/data/FixtureDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// On the disk the build lives on, not in a memory file system.
QTemporaryDir& folder()
{
    static QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-save-XXXXXX"));
    return dir;
}

ExerciseResult attempt()
{
    ExerciseResult r;
    r.fecha = QDate::currentDate();
    r.Alumno = 1;
    r.Curso = 3;
    r.Leccion = 1;
    r.Ejercicio = 1;
    r.Texto = QStringLiteral("El veloz murciélago hindú comía feliz cardillo y kiwi.");
    r.tiempo = QStringLiteral("00:01:00");
    r.PPM = 240;
    r.PPM_BRUTAS = 240;
    r.PPM_NETAS = 228;
    r.Errores = 12;
    r.Coef = 5;
    for (const char* name : {"a", "s", "d", "_DRET", "\r"}) {
        tError e;
        e.Definicio(QString::fromUtf8(name), 3, 1, 1, 0);
        e.inc_error();
        r.letras << e;
    }
    return r;
}

void BM_SaveExerciseResult(benchmark::State& state)
{
    const QString path = FixtureDatabase::createFixtureDatabase(
        folder().filePath(QStringLiteral("Pulsoria.MDB")));
    Cliente cliente;
    cliente.Iniciar(0);
    cliente.ObrirBD(path);
    const ExerciseResult r = attempt();
    for (auto _ : state)
        saveExerciseResult(cliente, r, 1);
    cliente.TancarBD();
}
BENCHMARK(BM_SaveExerciseResult)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FsyncOfAFile(benchmark::State& state)
{
    const QByteArray path = folder().filePath(QStringLiteral("fsync.bin")).toLocal8Bit();
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const char block[512] = {};
    for (auto _ : state) {
        if (::pwrite(fd, block, sizeof block, 0) < 0 || ::fsync(fd) != 0)
            state.SkipWithError("write failed");
    }
    ::close(fd);
}
BENCHMARK(BM_FsyncOfAFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
