// After a change of many rows (an import of the previous version, a new school year, a
// restore) the program's own connection plans the school's ranking as it will after the next
// exit, when the statistics have been refreshed, not for the rows the statistics described
// before the change.
#include "MaintenanceDatabase.h"
#include "PreviousVersionSource.h"

#include "maintenance/Importa50.h"
#include "maintenance/SchoolYearReset.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>
#include <QtTest>

namespace {

const QString Ranking = QStringLiteral(
    "SELECT a.NOMBRE,a.CURSO,a.LECCION,a.EJERCICIO,b.fecha,b.ppm_brutas,b.ppm_netas,b.ppm,b.errores,b.coef "
    "FROM ALUMNOS a INNER JOIN EJER_ALUM b ON a.codigo=b.alumno AND a.curso=b.curso AND a.leccion=b.leccion "
    "AND a.ejercicio=b.ejercicio WHERE a.CODIGO>0 ORDER BY b.ppm_netas DESC");

constexpr int Students = 400;
constexpr int ResultsEach = 25;

// A school year's worth of students and results, added without gathering statistics.
QStringList schoolYear()
{
    const QString each = QString::number(ResultsEach);
    return {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                           "INSERT INTO ALUMNOS (CODIGO, Nombre, Clase, Curso, Leccion, Ejercicio) "
                           "SELECT 100+i, 'Alumno ' || i, 1+i%5, 1, 1+i%5, 1+i%5 FROM n")
                .arg(Students),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<")
                + QString::number(Students * ResultsEach - 1)
                + QStringLiteral(") INSERT INTO EJER_ALUM (fecha, Alumno, Curso, Leccion, Ejercicio, tiempo, PPM, "
                                 "PPM_BRUTAS, PPM_NETAS, Errores, Coef) SELECT '2026-01-01', 101+i/")
                + each + QStringLiteral(", 1, 1+(i%") + each + QStringLiteral(")/5, 1+(i%") + each
                + QStringLiteral(")%5, '00:01:00', 100, i%300, i%290, 1, 1 FROM n")};
}

void runOn(const QString& path, const QStringList& statements)
{
    for (const QString& sql : statements)
        FixtureDatabase::queryRow(path, sql);
}

// The plan of the ranking on the connection a Cliente of this process has open on `path`.
QString planOn(const QString& path)
{
    for (const QString& name : QSqlDatabase::connectionNames()) {
        if (!name.startsWith(QLatin1String("pulsoria-cliente-")))
            continue;
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isOpen() || QUrl(db.databaseName()).toLocalFile() != QFileInfo(path).absoluteFilePath())
            continue;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + Ranking))
            return q.lastError().text();
        QStringList steps;
        while (q.next())
            steps << q.value(3).toString();
        return steps.join(QLatin1Char('|'));
    }
    return QStringLiteral("no connection");
}

// The plan the ranking gets once the program has been left (its statistics refreshed at the
// exit) and opened again, on a copy of the database as it is now.
QString planAfterAnExit(const QString& path)
{
    const QString copy = path + QStringLiteral(".next-day");
    QFile::remove(copy);
    QFile::copy(path, copy);
    {
        Cliente session;
        session.ObrirBD(copy);
        session.ObrirRecordset(Ranking);
        session.OptimiseDatabase();
    }
    Cliente nextDay;
    nextDay.ObrirBD(copy);
    return planOn(copy);
}

} // namespace

class TestPlannerStatistics : public QObject
{
    Q_OBJECT

private slots:
    void restore()
    {
        MaintenanceDatabase db;
        db.cliente.AnalyseDatabase(); // as the build ships it: statistics of nearly empty tables
        const QString backup = db.dir.filePath(QStringLiteral("020326.mdb"));
        QFile::copy(db.path, backup);
        runOn(backup, schoolYear());
        db.cliente.ObrirRecordset(Ranking); // planned once before, as a school's program has
        db.cliente.RestoreDatabase(backup);
        QCOMPARE(planOn(db.path), planAfterAnExit(db.path));
    }

    void newSchoolYear()
    {
        MaintenanceDatabase db;
        runOn(db.path, schoolYear());
        db.cliente.AnalyseDatabase(); // the statistics of a full year
        db.cliente.ObrirRecordset(Ranking);
        SchoolYearReset::EmptyStudentWork(db.cliente, false);
        QCOMPARE(planOn(db.path), planAfterAnExit(db.path));
    }

    void importOfThePreviousVersion()
    {
        MaintenanceDatabase db;
        db.cliente.AnalyseDatabase();
        db.cliente.ObrirRecordset(Ranking);
        const QString source = PreviousVersionSource::create(db.dir.filePath(QStringLiteral("P50.MDB")));
        // Fewer students with more results each: each imported password is hashed, slowly.
        constexpr int Students = 40; // each with 250 results
        PreviousVersionSource::run(
            source,
            {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                            "INSERT INTO Alumnos (CODIGO, Nombre, Clave, Clase) SELECT 100+i, 'Alumno ' || i, "
                            "NULL, 1 FROM n")
                 .arg(Students),
             QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<")
                 + QString::number(Students * 250 - 1)
                 + QStringLiteral(") INSERT INTO Ejer_alum (fecha, Alumno, Curso, Leccion, Ejercicio, tiempo, PPM, "
                                  "Errores) SELECT '2005-03-04 00:00:00', 101+i/250, 5, 1+(i%250)/5, "
                                  "1+(i%250)%5, '1899-12-30 00:01:30', 120, 1 FROM n")});
        Importa50 screen;
        QSignalSpy finished(&screen, &Importa50::Finished);
        screen.show();
        screen.txtPuls50->setText(source);
        screen.txtPuls60->setText(db.path);
        QTest::mouseClick(screen.cmdImportar, Qt::LeftButton);
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(planOn(db.path), planAfterAnExit(db.path));
    }
};

QTEST_MAIN(TestPlannerStatistics)
#include "test_planner_statistics.moc"
