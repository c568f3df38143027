// A student's code and mark are his alone, whatever the school does while his rows are on his
// stick: a restore, the server's import of the school's file, a classmate deleted, a new school
// year. A student registered afterwards gets a code nobody was ever given, and Ana's next "Leer
// disco" finds her as herself; her exit leaves the new student's record as it was. Run on the
// shared file and, in the server pass, on a server.
#include "StickSchool.h"
#include "administration/GuardarDisket.h"
#include "administration/StudentMark.h"
#include "administration/StudentRecord.h"
#include "core/Lookups.h"
#include "db/Transaction.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerSetup.h"
#include "maintenance/SchoolYearReset.h"

#include <QtTest>

namespace {

enum class Meanwhile {
    Restore,
    ClassmateDeletedThenRestore,
    ClassmateRegisteredAfterTheBackupThenRestore,
    SchoolFileImportedIntoTheServer,
    NewSchoolYear,
};

const QString Nuria = QStringLiteral("Nuria Sala");
constexpr int Jordi = 4;
constexpr int Pau = 6;

} // namespace

class TestStickCodes : public QObject
{
    Q_OBJECT

private slots:
    void aCodeIsNeverGivenTwice_data()
    {
        QTest::addColumn<Meanwhile>("meanwhile");
        QTest::newRow("a restore") << Meanwhile::Restore;
        QTest::newRow("a classmate deleted, then a restore") << Meanwhile::ClassmateDeletedThenRestore;
        QTest::newRow("a classmate registered after the backup, away on his stick, then a restore")
            << Meanwhile::ClassmateRegisteredAfterTheBackupThenRestore;
        QTest::newRow("the school's file imported into the server") << Meanwhile::SchoolFileImportedIntoTheServer;
        QTest::newRow("a new school year, students deleted") << Meanwhile::NewSchoolYear;
    }
    void aCodeIsNeverGivenTwice()
    {
        QFETCH(Meanwhile, meanwhile);
        const bool onServer = !FixtureDatabase::testServer().isEmpty();
        if (meanwhile == Meanwhile::SchoolFileImportedIntoTheServer && !onServer)
            QSKIP("the school's file goes into a server");
        // Ana (5) is away with her rows on her stick; Jordi (4) stays, marked since an export.
        StickSchool school;
        school.addStudent(Jordi, QStringLiteral("Jordi Vila"), QStringLiteral("j"), QVariant());
        StudentMark::Ensure(school.cliente, Jordi);
        int highest = 5;
        if (meanwhile == Meanwhile::ClassmateDeletedThenRestore) {
            school.addStudent(Pau, QStringLiteral("Pau Roig"), QStringLiteral("p"), QVariant());
            StudentMark::Ensure(school.cliente, Pau);
            Transaction deletion(school.cliente);
            school.exec("DELETE FROM ALUMNOS WHERE CODIGO=?", {Pau});
            StudentRecord::RemoveDependentRows(school.cliente, QString::number(Pau));
            deletion.Commit();
            highest = Pau;
        }
        const QString backup = school.dir.filePath(QStringLiteral("copia.mdb"));
        if (meanwhile == Meanwhile::NewSchoolYear) {
            SchoolYearReset::EmptyStudentWork(school.cliente, true);
            // A mark goes with the record deleted for good, and stays with the student away.
            QCOMPARE(school.count("MARCA_ALUMNO", Jordi), 0);
            QCOMPARE(school.count("MARCA_ALUMNO", 5), 1);
        } else {
            QVERIFY(school.cliente.CompactarBD(backup));
            if (meanwhile == Meanwhile::ClassmateRegisteredAfterTheBackupThenRestore) {
                // Pau's code is on his stick, his row and his mark nowhere in the backup.
                school.addStudent(Pau, QStringLiteral("Pau Roig"), QStringLiteral("p"), QVariant());
                StudentMark::Ensure(school.cliente, Pau);
                school.exec("DELETE FROM ALUMNOS WHERE CODIGO=?", {Pau});
                highest = Pau;
            }
            if (meanwhile == Meanwhile::SchoolFileImportedIntoTheServer)
                ServerSetup::Load(Cliente::Servidor(), {{backup, ServerConnection::SchemaFor(school.path)}}, true);
            else
                school.cliente.RestoreDatabase(backup);
        }

        // The teacher registers Nuria.
        school.exec("INSERT INTO ALUMNOS (Nombre, Clave) VALUES (?, ?)", {Nuria, AdminFixture::hashOf(QStringLiteral("n"))});
        const int nuria = school.value("SELECT CODIGO FROM ALUMNOS WHERE Nombre=?", {Nuria}).toInt();
        QVERIFY2(nuria > highest, qPrintable(QString::number(nuria)));

        // Ana's "Leer disco": she is herself, with her work, and her exit takes only hers.
        QCOMPARE(school.logIn(), 5);
        QCOMPARE(Nom_Alumno(5).trimmed(), Ana);
        QCOMPARE(school.count("EJER_ALUM", 5), 3);
        doExercise(11);
        QVERIFY(Guardar_Disket());
        QCOMPARE(school.exercisesOn(school.stick), QStringLiteral("1,2,3,11"));
        QCOMPARE(school.value("SELECT Nombre FROM ALUMNOS WHERE CODIGO=?", {nuria}).toString(), Nuria);
        QCOMPARE(school.count("ALUMNOS", Jordi), meanwhile == Meanwhile::NewSchoolYear ? 0 : 1);
        QVERIFY(school.nothingOfHersHere());
    }
};

QTEST_MAIN(TestStickCodes)
#include "test_stick_codes.moc"
