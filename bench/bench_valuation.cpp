// The lesson valuation of a busy student on a synthetic school year: its two queries through the
// data path against the same queries in the sqlite3 command-line shell, and the whole screen
// from its opening to shown (offscreen).
//
// The school year comes from the shared tool school-year.py (PULSORIA_SCHOOL_YEAR_SCRIPT names it;
// by default it is looked for beside the source tree).
#include "bench/BenchRun.h"
#include "analysis/LessonValuation.h"
#include "analysis/ModalPresenter.h"
#include "analysis/Valoracion.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "localisation/CIdioma.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Lesson
{
    int alumno = 0;
    int curso = 0;
    int leccion = 0;
};

QString schoolYearTool()
{
    const QString given = qEnvironmentVariable("PULSORIA_SCHOOL_YEAR_SCRIPT");
    if (!given.isEmpty())
        return given;
    for (const char* relative : {"/../shared/tools/school-year.py", "/../../shared/tools/school-year.py"})
        if (QFileInfo::exists(QStringLiteral(PULSORIA_SOURCE_DIR) + QLatin1String(relative)))
            return QStringLiteral(PULSORIA_SOURCE_DIR) + QLatin1String(relative);
    return QString();
}

// The school-year database, built once; empty when it cannot be.
const QString& schoolYear()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString database = dir.filePath(QStringLiteral("Pulsoria.MDB"));
        const QString tool = schoolYearTool();
        if (tool.isEmpty() || !QFile::copy(QStringLiteral(PULSORIA_DATA_DIR "/Pulsoria.MDB"), database))
            return QString();
        const int rc = QProcess::execute(QStringLiteral("python3"), {tool, database, QStringLiteral("--students"),
                                                                     QStringLiteral("300")});
        return rc == 0 ? database : QString();
    }();
    return path;
}

// The student and lesson with the most results.
Lesson busiestLesson(const QString& database)
{
    Lesson lesson;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("busiest"));
        db.setDatabaseName(database);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT Alumno, Curso, Leccion FROM EJER_ALUM GROUP BY Alumno, Curso, Leccion "
                              "ORDER BY COUNT(*) DESC LIMIT 1"));
        if (q.next())
            lesson = {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()};
    }
    QSqlDatabase::removeDatabase(QStringLiteral("busiest"));
    return lesson;
}

struct Fixture
{
    Cliente cliente;
    CIdioma idioma;
    Lesson lesson;
    bool ready = false;

    Fixture()
    {
        const QString& database = schoolYear();
        if (database.isEmpty())
            return;
        cliente.Iniciar(0);
        cliente.ObrirBD(database);
        idioma.setIdioma(0);
        oIdioma = &idioma;
        oCliente = &cliente;
        lesson = busiestLesson(database);
        nAlumnoActual = lesson.alumno;
        ready = lesson.alumno > 0;
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_ValuationQueries(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ready) {
        BenchRun::skip(state, "no school-year database (school-year.py and the shipped database)");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(readLessonResults(f.cliente, f.lesson.alumno, f.lesson.curso, f.lesson.leccion));
}

// The same two queries, repeated in one sqlite3 shell so its start is spread thin.
void BM_ValuationQueriesSqliteShell(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ready) {
        BenchRun::skip(state, "no school-year database (school-year.py and the shipped database)");
        return;
    }
    constexpr int repeats = 200;
    const Lesson& l = f.lesson;
    // The sqlite3 shell takes no bound values: the numbers come from the bench's own generated
    // school year, and the column names are the program's own constants.
    const QString where = QStringLiteral("ALUMNO=%1 AND CURSO=%2 AND LECCION=%3").arg(l.alumno).arg(l.curso).arg(l.leccion);
    const QString queries =
        QStringLiteral("SELECT a.tiempo, a.PPM, a.Errores, a.PPM_BRUTAS, a.PPM_NETAS, a.Coef, a.Menique_izq, "
                       "a.anular_izq, a.medio_izq, a.indice_izq, a.pulgar_izq, a.Menique_der, a.anular_der, "
                       "a.medio_der, a.indice_der, a.pulgar_der, a.Superior, a.Dominante, a.Normal, a.Inferior, "
                       "b.COMENTARIO AS NOM_EJER, b.TIEMPO AS TIEM_EJER FROM EJER_ALUM a, EJERCICIOS b "
                       // %1 and %2 come from the bench's own numbers and the program's own column names.
                       "WHERE a.%1 AND a.CURSO=b.CURSO AND a.LECCION=b.LECCION AND a.EJERCICIO=b.EJERCICIO "
                       "ORDER BY a.EJERCICIO;\n"
                       "SELECT LETRA, SUM(ERRORES) AS TOTAL FROM EJER_LETRAS WHERE %2 GROUP BY LETRA ORDER BY LETRA;\n")
            .arg(QString(where).replace(QStringLiteral(" AND "), QStringLiteral(" AND a.")), where);
    const QByteArray script = queries.repeated(repeats).toUtf8();
    for (auto _ : state) {
        QProcess shell;
        QElapsedTimer timer;
        timer.start();
        shell.start(QStringLiteral("sqlite3"), {schoolYear()});
        shell.write(script);
        shell.closeWriteChannel();
        shell.waitForFinished(-1);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9 / repeats);
        benchmark::DoNotOptimize(shell.readAllStandardOutput());
    }
}

void BM_ValuationOpenedToShown(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ready) {
        BenchRun::skip(state, "no school-year database (school-year.py and the shipped database)");
        return;
    }
    RecordingModalPresenter presenter;
    presenter.onShow = [](QDialog& dialog) {
        dialog.show();
        QApplication::processEvents();
        dialog.hide();
    };
    for (auto _ : state) {
        Valoracion screen;
        screen.setCurso(f.lesson.curso);
        screen.setLeccion(f.lesson.leccion);
        screen.setAlumno(f.lesson.alumno);
        screen.Activar();
    }
}

} // namespace

BENCHMARK(BM_ValuationQueries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValuationQueriesSqliteShell)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValuationOpenedToShown)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const int status = BenchRun::runSpecified();
    oCliente = nullptr;
    oIdioma = nullptr;
    return status;
}
