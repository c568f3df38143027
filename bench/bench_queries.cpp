// The follow-up and ranking queries on a school year of results (a copy of the shipped Spanish
// database filled by the shared school-year tool), read whole through Cliente as the screens
// read them. Three states of the same data:
//   no_statistics the planner without any statistics (as every database was before the build
//                ran ANALYZE);
//   as_shipped   the planner's statistics the build shipped (tables still empty then);
//   after_exit   after one session that ran the queries and ended through the exit road
//                (Cliente::OptimiseDatabase), as a school's database is the next day;
//   after_restore the program's own connection right after a change of many rows (the school
//                year restored over the database as the build ships it), no exit since.
// The school year is made once in the benchmarks' folder (bench-school-year-<n>.MDB; kept for the
// next runs where PULSORIA_BENCH_FOLDER names one, bench/BenchFolder.h); PULSORIA_SCHOOL_YEAR_SCRIPT
// names the tool when it is not in /work/shared/tools.
#include "bench/BenchRun.h"
#include "bench/BenchFolder.h"
#include "db/Cliente.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int Students = 920;
constexpr int Student = 460;
constexpr int Course = 1;
constexpr int RankedCourse = 4; // where the school year leaves every student
constexpr int Lesson = 2;
constexpr int Class = 3;

struct Query
{
    const char* name;
    const char* sql;
    QVariantList values;
};

const QString rankingSelect = QStringLiteral(
    "SELECT a.NOMBRE,a.CURSO,a.LECCION,a.EJERCICIO,b.fecha,b.ppm_brutas,b.ppm_netas,b.ppm,"
    "b.errores,b.coef from alumnos a inner join ejer_alum b on a.codigo=b.alumno "
    "and a.curso=b.curso and a.leccion=b.leccion and a.ejercicio=b.ejercicio WHERE a.CODIGO>0 ");

QList<Query> queries()
{
    static const QByteArray rankingAll = (rankingSelect + QStringLiteral("order by b.ppm_netas DESC")).toUtf8();
    static const QByteArray rankingClassCourse =
        (rankingSelect + QStringLiteral("AND a.CLASE=? AND a.CURSO=? order by b.ppm_brutas DESC")).toUtf8();
    return {
        {"ranking_all", rankingAll.constData(), {}},
        {"ranking_class_course", rankingClassCourse.constData(), {Class, RankedCourse}},
        {"exercises_of_lesson",
         "SELECT a.*,b.COMENTARIO AS NOM_EJER,b.TIEMPO AS TIEM_EJER FROM EJER_ALUM a, EJERCICIOS b "
         "WHERE a.ALUMNO=? AND a.CURSO=? AND a.LECCION=? AND a.CURSO=b.CURSO "
         "AND a.LECCION=b.LECCION AND a.EJERCICIO=b.EJERCICIO ORDER BY a.EJERCICIO",
         {Student, Course, Lesson}},
        {"letters_of_lesson",
         "SELECT LETRA,SUM(ERRORES) AS TOTAL FROM EJER_LETRAS WHERE ALUMNO=? AND CURSO=? "
         "AND LECCION=? GROUP BY LETRA ORDER BY LETRA",
         {Student, Course, Lesson}},
        {"letters_of_student",
         "SELECT LETRA,SUM(ERRORES) AS TOTAL FROM EJER_LETRAS WHERE ALUMNO=? AND LETRA<>'_ESQ' "
         "AND LETRA<>'_DRET' GROUP BY LETRA ORDER BY 2 DESC,LETRA",
         {Student}},
        {"errors_of_student", "SELECT COUNT(ERRORES) AS TOTAL FROM EJER_LETRAS WHERE ALUMNO=?", {Student}},
        {"courses_of_student",
         "SELECT a.CURSO, a.NOMBRE, SUM(b.TIEMPO) AS TIEMPO, SUM(b.PPM) AS PPM, "
         "SUM(b.ERRORES) AS ERRORES FROM CURSOS AS a, EJER_ALUM AS b WHERE b.ALUMNO=? "
         "AND a.CURSO = b.CURSO GROUP BY a.CURSO, a.NOMBRE ORDER BY a.CURSO",
         {Student}},
        {"rows_of_lesson",
         "SELECT SUM(a.DOMINANTE) AS TOT_DOMIN, SUM(a.NORMAL) AS TOT_NORMAL, "
         "SUM(a.INFERIOR) AS TOT_INFER, SUM(a.SUPERIOR) AS TOT_SUPER FROM EJER_ALUM a "
         "WHERE a.ALUMNO=? AND a.CURSO=? AND a.LECCION=? GROUP BY a.LECCION",
         {Student, Course, Lesson}},
    };
}

QString schoolYearTool()
{
    const QString named = qEnvironmentVariable("PULSORIA_SCHOOL_YEAR_SCRIPT");
    return named.isEmpty() ? QStringLiteral("/work/shared/tools/school-year.py") : named;
}

// The school year, made once from the shipped database; empty on failure.
QString schoolYear()
{
    const QString path = QDir(benchFolder()).filePath(QStringLiteral("bench-school-year-%1.MDB").arg(Students));
    if (QFileInfo::exists(path))
        return path;
    const QString building = path + QStringLiteral(".building");
    QFile::remove(building);
    if (!QFile::copy(QStringLiteral(PULSORIA_DATA_DIR "/Pulsoria.MDB"), building)) {
        std::fprintf(stderr, "build the shipped databases first (target pulsoria_databases)\n");
        return {};
    }
    QFile::setPermissions(building, QFile::ReadOwner | QFile::WriteOwner);
    std::fprintf(stderr, "making a school year of %d students (once)...\n", Students);
    const int status = QProcess::execute(QStringLiteral("python3"),
                                         {schoolYearTool(), building, QStringLiteral("--students"),
                                          QString::number(Students)});
    if (status != 0 || !QFile::rename(building, path)) {
        std::fprintf(stderr, "the school-year tool failed (%s)\n", qPrintable(schoolYearTool()));
        QFile::remove(building);
        return {};
    }
    return path;
}

QString copyOf(const QString& from, const QString& name)
{
    const QString to = QDir(benchFolder()).filePath(name);
    QFile::remove(to);
    QFile::remove(to + QStringLiteral("-journal"));
    return QFile::copy(from, to) ? to : QString();
}

bool dropStatistics(const QString& path)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("drop"));
        db.setDatabaseName(path);
        ok = db.open() && QSqlQuery(db).exec(QStringLiteral("DROP TABLE IF EXISTS sqlite_stat1"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("drop"));
    return ok;
}

void timeQuery(benchmark::State& state, Cliente& cliente, const Query& query)
{
    int rows = 0;
    for (auto _ : state) {
        Recordset rs = cliente.ObrirRecordset(QString::fromUtf8(query.sql), query.values);
        rows = rs.RecordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

void runQuery(benchmark::State& state, const QString& path, const Query& query)
{
    Cliente cliente;
    cliente.ObrirBD(path);
    timeQuery(state, cliente, query);
}

void runAfterRestore(benchmark::State& state, const QString& school, const Query& query)
{
    const QString shipped = copyOf(QStringLiteral(PULSORIA_DATA_DIR "/Pulsoria.MDB"),
                                   QStringLiteral("bench-queries-restored.MDB"));
    QFile::setPermissions(shipped, QFile::ReadOwner | QFile::WriteOwner);
    Cliente cliente;
    cliente.ObrirBD(shipped);
    // Planned once before, as the program that restores has run its queries.
    cliente.ObrirRecordset(QString::fromUtf8(query.sql), query.values);
    // The school year is a copy of the Spanish database, as its backup's name would say.
    cliente.RestoreDatabase(school, QStringLiteral("Pulsoria.MDB"));
    timeQuery(state, cliente, query);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QString source = schoolYear();
    if (source.isEmpty())
        return 1;
    const QString noStatistics = copyOf(source, QStringLiteral("bench-queries-no-statistics.MDB"));
    const QString asShipped = copyOf(source, QStringLiteral("bench-queries-as-shipped.MDB"));
    if (!dropStatistics(noStatistics))
        return 1;
    const QString afterExit = copyOf(source, QStringLiteral("bench-queries-after-exit.MDB"));
    {
        // One session: every query once, then the exit road's statistics refresh.
        Cliente session;
        session.ObrirBD(afterExit);
        for (const Query& query : queries())
            session.ObrirRecordset(QString::fromUtf8(query.sql), query.values);
        session.OptimiseDatabase();
    }
    static const QList<Query> all = queries();
    for (const Query& query : all) {
        for (const auto& [state, path] : {std::pair{"no_statistics", noStatistics}, std::pair{"as_shipped", asShipped},
                                   std::pair{"after_exit", afterExit}}) {
            benchmark::RegisterBenchmark((QByteArray(query.name) + "/" + state).constData(),
                                         [path = path, &query](benchmark::State& s) { runQuery(s, path, query); })
                ->Unit(benchmark::kMillisecond);
        }
        if (QByteArray(query.name).startsWith("ranking"))
            benchmark::RegisterBenchmark((QByteArray(query.name) + "/after_restore").constData(),
                                         [asShipped, &query](benchmark::State& s) { runAfterRestore(s, asShipped, query); })
                ->Unit(benchmark::kMillisecond);
    }
    return BenchRun::runSpecified();
}
