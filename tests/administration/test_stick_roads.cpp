// A key-diskette student is one student whatever road his file takes: a save that could not
// reach his stick, the teacher's import of it, an older copy of his file, a classmate's stick in
// the drive at his exit, a program that ended before his rows went (a save cut short, the mode
// switched off, a power cut, a copy for home exported from the File menu). Each road is run to
// its end, the next "Leer disco" included, and counted: the database never holds him twice, his
// stick ends with every exercise he saved, each once, and what he left on the workstation (a
// test's result, his attendance) is his again. A restore older than his first exit brings his
// record back without his mark: his stick finds that very record, or the one his mark had then,
// which takes his mark, his name and his password. A day on another database of the school
// leaves her one student, and of two passwords the one set later holds. An exit whose rows stay,
// and a student deleted while inside, are told the truth. Without a school key, a file finds a
// record by its mark only when it is that student's file, whether her record is here or away on
// her stick: another's mark copied into one's own file takes nothing of hers. Run on the shared
// file and, in the server pass, on a server.
#include "StickSchool.h"
#include "admintests/DataEntryResult.h"
#include "administration/Alumnos.h"
#include "administration/ExportDatos.h"
#include "administration/GuardarDisket.h"
#include "administration/StudentMark.h"
#include "administration/StudentRecord.h"
#include "administration/StudentTransfer.h"
#include "administration/TransferFileChoice.h"
#include "administration/TransferKey.h"
#include "administration/TransferSeal.h"
#include "administration/TransferVolume.h"
#include "administration/WorkstationKey.h"
#include "db/SettingsFile.h"
#include "core/StudentGone.h"
#include "db/Transaction.h"
#include "exercise/ResultSaveRetry.h"
#include "localisation/OwnMessages.h"
#include "maintenance/RecuperarCopia.h"
#include "support/ModalWait.h"
#include "support/PreviousServerRelease.h"
#include "support/WorkstationsLogin.h"

#include <QFile>
#include <QtTest>

#include <cerrno>

namespace {

enum class Road {
    ExitCouldNotWrite,
    TeacherImportedTheStick,
    OlderCopyOfHerFile,
    ClassmatesStickAtTheExit,
    CutShortBeforeTheRowsWent,
    ModeSwitchedOffInside,
    PowerCut,
    TestsAndAttendanceComeBack,
    CopyExportedForHome,
};

// The restores between his first exit and his next day.
enum class Restores {
    One,
    TwoTheSecondOlder,
    BackupMadeRightAfterOneRestored,
};

// His session from his stick between his first exit and the restore, if any, and what was
// changed in his record during it.
enum class LaterSession {
    None,
    NothingChanged,
    NameCorrected, // by the teacher
    NewPassword,   // his own
    Both,
};

// Where Ana's record is when a classmate's file with her mark copied in comes.
enum class SheIs {
    Here,
    Away,                   // on her stick, her mark kept
    RestoredWithoutHerMark, // here, from a backup older than her first exit
};

// How Ana comes back from a day on another database of the school.
enum class Back {
    LeerDisco,
    SharedStick, // her file among a classmate's, her password typed
    FromTheList, // her record chosen in the login list, her password here typed
    TeacherImports,
};

// What comes between a file of hers and the record it meets (her name and her password both
// changed in between, unless said otherwise).
enum class Between {
    NoChange,         // her own exit, her next day
    PasswordOnly,     // a copy on a second stick, then a new password; the copy read
    RestoreAfterBoth, // R: a backup; a new name, her exit; a new password, her exit; the backup restored
    DuringHerExit,    // X: the teacher saves both while her exit writes her file
    DuringHerExitThenImport, // XI: X, then the teacher's import of her stick
    SecondStick,      // C: a copy on a second stick, then both; the copy read
    TeacherImported,  // I: the teacher imports her stick, then both; the older file read
};

// What a classmate copied into his own file with an SQLite editor.
enum class Copied {
    HerMark,
    HerMarkNameAndDate,
};

const QString Pau = QStringLiteral("Pau Roig");
constexpr int PauCode = 6;
const QString Jordi = QStringLiteral("Jordi Vila");
constexpr int JordiCode = 7;

// A moment after every other, as his records screen stamps a password set then.
QString passwordSetNow()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// Another database of the school (another language's on the school's server, another room's
// file): rows of its own, and a key file of its own on its workstations.
struct AnotherDatabase
{
    QTemporaryDir dir;
    QString path;
    Cliente cliente;

    AnotherDatabase(StickSchool& school, const QByteArray& key)
    {
        path = FixtureDatabase::createSchemaDatabase(dir.filePath(QStringLiteral("CATALA.MDB")));
        cliente.Iniciar();
        cliente.ObrirBD(path);
        cliente.Execute(QStringLiteral("INSERT INTO CONFIG (Nombre, PENALIZA, COEFERROR, disket) VALUES ('Academia Sol', 1, 0, 1)"));
        if (!key.isEmpty())
            at(school, [&] { TransferKey::Store(cliente, key); });
    }

    // Work done there, with its workstation's key file; then back at the school's first database.
    void at(StickSchool& school, const std::function<void()>& work)
    {
        QDir(dir.path()).mkpath(QStringLiteral("installed"));
        QDir(dir.path()).mkpath(QStringLiteral("user"));
        SettingsFile::setFolders(dir.filePath(QStringLiteral("installed")), dir.filePath(QStringLiteral("user")));
        work();
        SettingsFile::setFolders(school.dir.filePath(QStringLiteral("installed")), school.dir.filePath(QStringLiteral("user")));
    }

    // Ana's day there: the teacher takes her stick's file in, her record is changed (a new
    // password set, and a new name where given), she does exercise 11 and leaves for her stick,
    // her file of her new name replacing the one she came with.
    bool anasDay(StickSchool& school, const QString& newName, const QString& newPassword)
    {
        bool done = false;
        at(school, [&] {
            const QString file = school.file(school.stick);
            const auto held = TransferFileHolder::Students(file);
            if (!held || held->size() != 1)
                return;
            const int code = StudentTransfer::ImportFile(cliente, file, [](const StudentTransfer::Error&) { return true; }).code;
            const QString name = newName.isEmpty() ? Ana : newName;
            cliente.Execute(QStringLiteral("UPDATE ALUMNOS SET Nombre=?, Clave=?, PasswordSet=? WHERE CODIGO=?"),
                            {name, AdminFixture::hashOf(newPassword), passwordSetNow(), code});
            cliente.Execute(QStringLiteral("INSERT INTO EJER_ALUM (fecha, Alumno, Curso, Leccion, Ejercicio, PPM) "
                                           "VALUES ('2026-11-21', ?, 1, 2, 11, 120)"),
                            {code});
            const TransferFileHolder::HeldFile cameFrom{school.stick, AnasFile, held->first()};
            done = StudentTransfer::Export(cliente, {code, name, school.stick, true, {}, false, cameFrom}).rowsRemoved;
        });
        return done;
    }
};

// A program killed after the student's file is written and before his rows go: every delete of a
// student's row fails, on either engine.
void cutRemovals(TransferFixture& school, bool cut)
{
    if (FixtureDatabase::testServer().isEmpty()) {
        school.raw(cut ? QStringLiteral("CREATE TRIGGER cut BEFORE DELETE ON ALUMNOS BEGIN SELECT RAISE(ABORT, 'cut'); END")
                       : QStringLiteral("DROP TRIGGER cut"));
    } else if (cut) {
        school.raw(QStringLiteral("CREATE FUNCTION cut() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'cut'; END $$"));
        school.raw(QStringLiteral("CREATE TRIGGER cut BEFORE DELETE ON alumnos FOR EACH ROW EXECUTE FUNCTION cut()"));
    } else {
        school.raw(QStringLiteral("DROP TRIGGER cut ON alumnos"));
        school.raw(QStringLiteral("DROP FUNCTION cut()"));
    }
}

// Seals a stick's file with `secret` as a student would with his own tool, carrying the check
// code `code` (none: as a database's own secret of an earlier version sealed).
bool sealFile(const QString& path, const QByteArray& secret, const QString& code)
{
    if (!changeFile(path, QStringLiteral("DROP TABLE IF EXISTS KX_FIRMA")) || !changeFile(path, TransferSeal::TableStatement))
        return false;
    QByteArray mac;
    {
        Cliente transfer;
        transfer.ObrirBD(path, QStringLiteral("ALUMNOS"));
        mac = StudentTransfer::Mac(transfer, secret);
        transfer.TancarBD();
    }
    return changeFile(path, QStringLiteral("INSERT INTO KX_FIRMA (MAC, CODIGO) VALUES (?, ?)"),
                      {QString::fromLatin1(mac), code});
}

// The transfer keys' table of a server schema as an earlier release made it: no key file's mark,
// and no guard of its rows (its owner's next open adds it).
void makeKeysTableEarlier(TransferFixture& school)
{
    school.raw(QStringLiteral("DROP POLICY pulsoria_check_codes ON clave_traspaso"));
    school.raw(QStringLiteral("ALTER TABLE clave_traspaso DISABLE ROW LEVEL SECURITY"));
    school.raw(QStringLiteral("ALTER TABLE clave_traspaso DROP COLUMN IF EXISTS KeyFile"));
}

// The rows of the transfer keys' table as the owner reads them: "Centro Secreto", one a line.
QString keyRows(TransferFixture& school)
{
    return FixtureDatabase::queryRow(school.path, QStringLiteral("SELECT string_agg(Centro || ' ' || encode(Secreto, 'escape'), "
                                                                 "E'\\n' ORDER BY Centro, Secreto) FROM clave_traspaso"))
        .value(0)
        .toString();
}

// The reason of the import's refusal, if it refused; `asked` tells whether the teacher was asked
// to take it all the same (and said no).
std::optional<StudentTransfer::Reason> importRefused(Cliente& cliente, const QString& file, bool* asked)
{
    try {
        StudentTransfer::ImportFile(cliente, file, [asked](const StudentTransfer::Error&) {
            *asked = true;
            return false;
        });
    } catch (const StudentTransfer::Error& refusal) {
        return refusal.reason();
    }
    return std::nullopt;
}

} // namespace

class TestStickRoads : public QObject
{
    Q_OBJECT

private slots:
    void everyRoadEndsWithEveryResultOnceOnHerStick_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<QString>("onStick");
        QTest::newRow("the exit could not write the stick") << Road::ExitCouldNotWrite << "1,2,3,11,12";
        QTest::newRow("the teacher imported her stick") << Road::TeacherImportedTheStick << "1,2,3,11";
        QTest::newRow("an older copy of her file") << Road::OlderCopyOfHerFile << "1,2,3,11,12";
        QTest::newRow("a classmate's stick in the drive") << Road::ClassmatesStickAtTheExit << "1,2,3,11";
        QTest::newRow("cut short before her rows went") << Road::CutShortBeforeTheRowsWent << "1,2,3,11";
        QTest::newRow("the mode switched off while inside") << Road::ModeSwitchedOffInside << "1,2,3,11";
        QTest::newRow("a power cut") << Road::PowerCut << "1,2,3,11";
        QTest::newRow("her tests and attendance") << Road::TestsAndAttendanceComeBack << "1,2,3";
        QTest::newRow("a copy for home exported meanwhile") << Road::CopyExportedForHome << "1,2,3,11,12";
    }
    void everyRoadEndsWithEveryResultOnceOnHerStick()
    {
        QFETCH(Road, road);
        QFETCH(QString, onStick);
        StickSchool school;
        // Every road but the teacher's begins with "Leer disco".
        int code = road == Road::TeacherImportedTheStick ? 5 : school.logIn();
        QVERIFY(code >= 1);
        switch (road) {
        case Road::ExitCouldNotWrite: {
            doExercise(11);
            TransferVolume::setFaultForTests([&](TransferVolume::Step at, const QString& path) {
                return at == TransferVolume::Step::Write && path.startsWith(school.stick) ? ENOSPC : 0;
            });
            school.messages.answers = {vbOK, vbNo};
            const bool saved = Guardar_Disket();
            TransferVolume::setFaultForTests({});
            QVERIFY(!saved);
            QCOMPARE(school.count("EJER_ALUM", code), 4);
            // The next day, from her stick as every day: the failed day's work is hers, here.
            QCOMPARE(school.logIn(), code);
            QCOMPARE(school.count("EJER_ALUM", code), 4);
            doExercise(12);
            break;
        }
        case Road::TeacherImportedTheStick: {
            // Imported twice by the teacher: one student, and the second time she is told so.
            school.teacherImports();
            QVERIFY(school.messages.shown.isEmpty());
            school.teacherImports();
            QCOMPARE(school.students(), 1);
            QCOMPARE(school.messages.shown.size(), 1);
            QVERIFY2(school.messages.shown.last().text.startsWith(QStringLiteral("Ana Puig ya estaba en el programa")),
                     qPrintable(school.messages.shown.last().text));
            // Nothing new the second time: said in a sentence of its own, not as "0 exercises".
            QVERIFY2(school.messages.shown.last().text.contains(
                         QStringLiteral("no se ha tomado ningún ejercicio: el programa ya los tenía todos")),
                     qPrintable(school.messages.shown.last().text));
            school.messages.shown.clear();
            // Then she picks her record in the login list and does an exercise: her exit, with
            // no file she came from, asks for the disk and puts both together.
            QCOMPARE(school.logInFromTheList(code), code);
            doExercise(11);
            acceptDrive();
            QVERIFY(Guardar_Disket());
            QCOMPARE(school.logIn(), code);
            break;
        }
        case Road::OlderCopyOfHerFile: {
            const QString copy = school.mount(QStringLiteral("copy"));
            QVERIFY(QFile::copy(school.file(school.stick), school.file(copy)));
            doExercise(11);
            QVERIFY(Guardar_Disket());
            // From the older copy, with her own stick elsewhere; at her exit only her own stick
            // is in, mounted under another folder: her work goes there, with what it held.
            const QString away = school.stick + QStringLiteral("-away");
            QVERIFY(QDir().rename(school.stick, away));
            QCOMPARE(school.logIn(), code);
            doExercise(12);
            QVERIFY(QDir().rename(away, school.stick));
            QVERIFY(QDir().rename(copy, copy + QStringLiteral("-away")));
            break;
        }
        case Road::ClassmatesStickAtTheExit: {
            doExercise(11);
            // Her stick is gone; her classmate's stands where it was.
            const QString away = school.stick + QStringLiteral("-away");
            QVERIFY(QDir().rename(school.stick, away));
            QDir().mkpath(school.stick);
            school.addStudent(6, QStringLiteral("Jordi Vila"), QStringLiteral("j"), QVariant());
            school.addResults(6, 2);
            const QString jordis = StudentTransfer::Export(school.cliente, {6, QStringLiteral("Jordi Vila"), school.stick, true}).path();
            const QByteArray jordiBefore = hashOf(jordis);
            school.messages.answers = {vbCancel};
            QVERIFY(!Guardar_Disket());
            QCOMPARE(school.messages.shown.size(), 2);
            QVERIFY(school.messages.shown[0].text.startsWith(
                QStringLiteral("No se encuentra su disco «stick» con el archivo «KX-ANA_P.MDB».")));
            QVERIFY(school.messages.shown[1].text.startsWith(QStringLiteral("Sus ejercicios no se han guardado")));
            QCOMPARE(hashOf(jordis), jordiBefore);
            QCOMPARE(filesOf(school.stick), QStringList{QStringLiteral("KX-JORDI.MDB")});
            QCOMPARE(school.count("EJER_ALUM", code), 4);
            QVERIFY(QDir(school.stick).removeRecursively());
            QVERIFY(QDir().rename(away, school.stick));
            QCOMPARE(school.logIn(), code);
            break;
        }
        case Road::CutShortBeforeTheRowsWent:
            doExercise(11);
            // Her file is written, then her rows cannot go (as when the program is killed there).
            cutRemovals(school, true);
            school.messages.answers = {vbOK, vbNo};
            QVERIFY(!Guardar_Disket());
            cutRemovals(school, false);
            QCOMPARE(school.exercisesOn(school.stick), onStick);
            QCOMPARE(school.logIn(), code);
            QCOMPARE(school.count("EJER_ALUM", code), 4);
            break;
        case Road::ModeSwitchedOffInside:
            doExercise(11);
            school.exec("UPDATE CONFIG SET disket=0");
            QVERIFY(!Guardar_Disket());
            QVERIFY(school.messages.shown.isEmpty());
            school.exec("UPDATE CONFIG SET disket=1");
            QCOMPARE(school.logIn(), code);
            break;
        case Road::PowerCut:
            doExercise(11);
            // The program starts again: nobody inside, no file known.
            TransferOrigin::Clear();
            nAlumnoActual = -1;
            school.cliente.MarkStudent(0);
            QCOMPARE(school.logIn(), code);
            break;
        case Road::TestsAndAttendanceComeBack: {
            DataEntryResult test;
            test.end = QDateTime(QDate(2026, 11, 20), QTime(10, 0));
            test.alumno = code;
            test.temps = QStringLiteral("00:01:00");
            appendDataEntryResult(school.cliente, QStringLiteral("ALUM_BD"), QStringLiteral("dd/MM/yy h:mm"), test);
            school.exec("INSERT INTO Asistencia (Alumno, fecha) VALUES (?, '19/11/26')", {code});
            QVERIFY(Guardar_Disket());
            QVERIFY(school.nothingOfHersHere());
            QCOMPARE(school.logIn(), code);
            QCOMPARE(school.value("SELECT COUNT(*) FROM ALUM_BD WHERE Alumno=?", {nAlumnoActual}).toInt(), 1);
            QCOMPARE(school.value("SELECT COUNT(*) FROM Asistencia WHERE Alumno=?", {nAlumnoActual}).toInt(), 2);
            break;
        }
        case Road::CopyExportedForHome: {
            doExercise(11);
            // From the File menu, onto another stick: her exit still goes back to her own.
            const QString home = school.mount(QStringLiteral("home"));
            onModal<ExportDatos>([&](ExportDatos* screen) {
                VolumeList::select(screen->Unitat, home);
                QTest::mouseClick(screen->cmdExportar, Qt::LeftButton);
            });
            ExportDatos screen;
            screen.Activar();
            QVERIFY(screen.Exportado());
            QCOMPARE(school.exercisesOn(home), QStringLiteral("1,2,3,11"));
            doExercise(12);
            QVERIFY(Guardar_Disket());
            QCOMPARE(school.exercisesOn(home), QStringLiteral("1,2,3,11"));
            QCOMPARE(school.logIn(), code);
            break;
        }
        }
        school.messages.shown.clear();
        QVERIFY(Guardar_Disket());
        QVERIFY(school.messages.shown.isEmpty());
        QCOMPARE(school.exercisesOn(school.stick), onStick);
        QCOMPARE(school.lettersOn(school.stick), int(onStick.count(QLatin1Char(','))) + 1);
        QVERIFY(school.nothingOfHersHere());
    }

    // A file that carries her mark and her registration date and was written for her is hers,
    // whatever her name and password became since: each road the school meets between a file of
    // hers and her record (R, X, XI, C, I, a control, a new password alone), with and without a
    // school key. She is one student at the end, under her own code, with her mark, and her
    // results are every one she saved.
    void aFileOfHersIsHersWhateverHerNameAndPasswordBecame_data()
    {
        QTest::addColumn<Between>("between");
        QTest::addColumn<bool>("sealed");
        const struct
        {
            const char* name;
            Between between;
        } roads[] = {
            {"no change", Between::NoChange},
            {"a new password alone, a copy read", Between::PasswordOnly},
            {"R: a backup restored after both", Between::RestoreAfterBoth},
            {"X: both saved while her exit writes", Between::DuringHerExit},
            {"XI: X, then the teacher's import", Between::DuringHerExitThenImport},
            {"C: a second stick read after both", Between::SecondStick},
            {"I: the teacher's import, both, the older file read", Between::TeacherImported},
        };
        for (const bool sealed : {false, true})
            for (const auto& road : roads)
                QTest::addRow("%s, %s", road.name, sealed ? "a school key" : "no school key") << road.between << sealed;
    }
    void aFileOfHersIsHersWhateverHerNameAndPasswordBecame()
    {
        QFETCH(Between, between);
        QFETCH(bool, sealed);
        StickSchool school{sealed ? TransferFixture::schoolKey() : QByteArray()};
        const int ana = 5;
        const QString mark = onFile(school.file(school.stick), QStringLiteral("SELECT Marca FROM KX_MARCA")).toString();
        QVERIFY(StudentMark::IsWellFormed(mark));
        const auto rename = [&] { school.exec("UPDATE ALUMNOS SET Nombre='Ana Puig Roca' WHERE CODIGO=?", {ana}); };
        const auto newPassword = [&] {
            school.exec("UPDATE ALUMNOS SET Clave=? WHERE CODIGO=?", {AdminFixture::hashOf(QStringLiteral("nueva")), ana});
        };
        // Her exit to her stick: saved, her rows gone from the school (checked at each call).
        const auto leaves = [&] {
            school.messages.shown.clear();
            return Guardar_Disket() && school.count("ALUMNOS", ana) == 0;
        };
        QString readFrom = school.stick;
        bool teacherImports = false;
        int results = 3;
        switch (between) {
        case Between::NoChange:
            QCOMPARE(school.logIn(), ana);
            doExercise(11);
            ++results;
            QVERIFY(leaves());
            break;
        case Between::PasswordOnly:
        case Between::SecondStick: {
            QCOMPARE(school.logIn(), ana);
            readFrom = school.mount(QStringLiteral("second"));
            StudentTransfer::Export(school.cliente, {ana, Ana, readFrom, false});
            if (between == Between::SecondStick)
                rename();
            newPassword();
            QVERIFY(leaves());
            break;
        }
        case Between::RestoreAfterBoth: {
            const QString backup = school.dir.filePath(QStringLiteral("lunes.mdb"));
            QVERIFY(school.cliente.CompactarBD(backup));
            QCOMPARE(school.logIn(), ana);
            rename();
            QVERIFY(leaves());
            QCOMPARE(school.logInFrom(school.stick), ana);
            newPassword();
            QVERIFY(leaves());
            school.cliente.RestoreDatabase(backup);
            QCOMPARE(school.count("MARCA_ALUMNO", ana), 1);
            break;
        }
        case Between::DuringHerExit:
        case Between::DuringHerExitThenImport: {
            QCOMPARE(school.logIn(), ana);
            doExercise(11);
            ++results;
            bool saved = false;
            TransferVolume::setFaultForTests([&](TransferVolume::Step at, const QString& path) {
                if (at == TransferVolume::Step::Write && path.startsWith(school.stick) && !saved) {
                    saved = true;
                    rename();
                    newPassword();
                }
                return 0;
            });
            // Her rows stay: the teacher's new name and password are not in her file.
            school.messages.answers = {vbOK, vbNo};
            const bool left = Guardar_Disket();
            TransferVolume::setFaultForTests({});
            QVERIFY(saved);
            QVERIFY(!left);
            QCOMPARE(school.count("ALUMNOS", ana), 1);
            QCOMPARE(school.value("SELECT Nombre FROM ALUMNOS WHERE CODIGO=?", {ana}).toString(), QStringLiteral("Ana Puig Roca"));
            QCOMPARE(school.exercisesOn(school.stick), QStringLiteral("1,2,3,11"));
            school.cliente.MarkStudent(0);
            nAlumnoActual = -1;
            TransferOrigin::Clear();
            teacherImports = between == Between::DuringHerExitThenImport;
            break;
        }
        case Between::TeacherImported:
            school.teacherImports();
            QCOMPARE(school.count("ALUMNOS", ana), 1);
            rename();
            newPassword();
            break;
        }

        int cameInAs = 0;
        if (teacherImports) {
            school.teacherImports(readFrom);
            cameInAs = school.value("SELECT MAX(CODIGO) FROM ALUMNOS").toInt();
        } else {
            cameInAs = school.logInFrom(readFrom);
        }
        QCOMPARE(cameInAs, ana);
        QCOMPARE(school.value("SELECT COUNT(*) FROM ALUMNOS").toInt(), 1);
        QCOMPARE(school.value("SELECT COUNT(*) FROM MARCA_ALUMNO").toInt(), 1);
        QCOMPARE(school.value("SELECT Alumno FROM MARCA_ALUMNO WHERE Marca=?", {mark}).toInt(), ana);
        QCOMPARE(school.count("EJER_ALUM", ana), results);
        QCOMPARE(school.value("SELECT COUNT(*) FROM EJER_ALUM").toInt(), results);
    }

    // A school without a transfer key: Ana is inside (her record is here) when the teacher takes
    // a file in. Her own file finds her whatever changed in her record meanwhile, by her
    // registration date and her name or her password; Jordi's file with her mark copied into it
    // comes in as Jordi, with a mark of his own, and takes nothing of hers.
    void anUnsealedFileFindsHerRecordOnlyWhenItIsHers_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("hers");
        QTest::newRow("her file, her record renamed here") << "renamed" << true;
        QTest::newRow("her file, her password changed here") << "new password" << true;
        QTest::newRow("his own file with her mark copied in") << "her mark copied" << false;
    }
    void anUnsealedFileFindsHerRecordOnlyWhenItIsHers()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, hers);
        StickSchool school{QByteArray()};
        const int ana = school.logIn();
        QVERIFY(ana >= 1);
        const QString mark = school.value("SELECT Marca FROM MARCA_ALUMNO WHERE Alumno=?", {ana}).toString();
        QString volume = school.stick;
        if (meanwhile == QLatin1String("renamed")) {
            school.exec("UPDATE ALUMNOS SET Nombre='Ana Puig Roca' WHERE CODIGO=?", {ana});
        } else if (meanwhile == QLatin1String("new password")) {
            school.exec("UPDATE ALUMNOS SET Clave=? WHERE CODIGO=?", {AdminFixture::hashOf(QStringLiteral("nueva")), ana});
        } else {
            volume = school.mount(QStringLiteral("jordi"));
            school.addStudent(6, QStringLiteral("Jordi Vila"), QStringLiteral("j"), QVariant());
            school.addResults(6, 2);
            const QString jordis = StudentTransfer::Export(school.cliente, {6, QStringLiteral("Jordi Vila"), volume, true}).path();
            QVERIFY(changeFile(jordis, QStringLiteral("UPDATE KX_MARCA SET Marca=?"), {mark}));
            QVERIFY(changeFile(jordis, QStringLiteral("UPDATE EJER_ALUM SET PPM=7, fecha='2026-11-30'")));
        }
        school.teacherImports(volume);
        const int students = school.value("SELECT COUNT(*) FROM ALUMNOS").toInt();
        QCOMPARE(students, hers ? 1 : 2);
        QCOMPARE(school.value("SELECT Alumno FROM MARCA_ALUMNO WHERE Marca=?", {mark}).toInt(), ana);
        QCOMPARE(school.value("SELECT SUM(PPM) FROM EJER_ALUM WHERE Alumno=?", {ana}).toInt(), 3 * 150);
        if (!hers) {
            const int jordi = school.value("SELECT CODIGO FROM ALUMNOS WHERE Nombre='Jordi Vila'").toInt();
            QVERIFY(jordi >= 1 && jordi != ana);
            QCOMPARE(school.value("SELECT SUM(PPM) FROM EJER_ALUM WHERE Alumno=?", {jordi}).toInt(), 2 * 7);
            QCOMPARE(school.value("SELECT COUNT(*) FROM MARCA_ALUMNO WHERE Alumno=?", {jordi}).toInt(), 1);
        }
    }

    // Pau saves two results; the backups of Sunday and Monday are made; his first exit takes him
    // to his stick, his mark made then; maybe a later session from his stick follows, in which
    // the teacher corrects his name or he sets a new password, or both, and he leaves again; the
    // teacher restores. His record is back as it was before his first exit, without a mark, and
    // his file's mark is unknown here: his very record, or the record his mark had when the backup
    // was made (kept through the restore), is his, and takes his mark and his file's name and
    // password, at his "Leer disco" or at the teacher's import of his stick. From then on his mark
    // finds him, and his exit goes to his own stick. With and without a school key.
    void hisRecordRestoredWithoutHisMarkIsStillHis_data()
    {
        QTest::addColumn<bool>("fromTheLogin");
        QTest::addColumn<Restores>("restores");
        QTest::addColumn<LaterSession>("later");
        QTest::addColumn<bool>("sealed");
        const struct
        {
            const char* name;
            LaterSession later;
        } sessions[] = {
            {"nothing changed", LaterSession::NothingChanged},
            {"his name corrected", LaterSession::NameCorrected},
            {"a new password", LaterSession::NewPassword},
            {"his name and password", LaterSession::Both},
        };
        for (const bool login : {true, false}) {
            const char* road = login ? "Leer disco" : "the teacher's import";
            QTest::addRow("%s, Monday's backup restored", road) << login << Restores::One << LaterSession::None << true;
            QTest::addRow("%s, Monday's then Sunday's restored", road) << login << Restores::TwoTheSecondOlder << LaterSession::None << true;
            QTest::addRow("%s, a backup made right after Monday's restore, restored", road)
                << login << Restores::BackupMadeRightAfterOneRestored << LaterSession::None << true;
            for (const bool sealed : {true, false})
                for (const auto& session : sessions)
                    QTest::addRow("%s, a later session, %s, %s", road, session.name, sealed ? "a school key" : "no school key")
                        << login << Restores::One << session.later << sealed;
        }
    }
    void hisRecordRestoredWithoutHisMarkIsStillHis()
    {
        QFETCH(bool, fromTheLogin);
        QFETCH(Restores, restores);
        QFETCH(LaterSession, later);
        QFETCH(bool, sealed);
        StickSchool school{sealed ? TransferFixture::schoolKey() : QByteArray()};
        school.addStudent(PauCode, Pau, QStringLiteral("pau"), QVariant());
        school.exec("UPDATE ALUMNOS SET Fecha_Alta='2026-09-15' WHERE CODIGO=?", {PauCode});
        school.addResults(PauCode, 2);
        const QString sunday = school.dir.filePath(QStringLiteral("domingo.mdb"));
        const QString monday = school.dir.filePath(QStringLiteral("lunes.mdb"));
        QVERIFY(school.cliente.CompactarBD(sunday));
        QVERIFY(school.cliente.CompactarBD(monday));
        const QString sticks = school.mount(QStringLiteral("pau"));
        const QString file = StudentTransfer::Export(school.cliente, {PauCode, Pau, sticks, true}).path();
        const QString mark = onFile(file, QStringLiteral("SELECT Marca FROM KX_MARCA")).toString();
        QVERIFY(StudentMark::IsWellFormed(mark));
        int results = 2;
        if (later != LaterSession::None) {
            QCOMPARE(school.logInFrom(sticks), PauCode);
            if (later == LaterSession::NameCorrected || later == LaterSession::Both)
                school.exec("UPDATE ALUMNOS SET Nombre='Pau Roig Pons' WHERE CODIGO=?", {PauCode});
            if (later == LaterSession::NewPassword || later == LaterSession::Both)
                school.exec("UPDATE ALUMNOS SET Clave=?, PasswordSet=? WHERE CODIGO=?",
                            {AdminFixture::hashOf(QStringLiteral("nova")), passwordSetNow(), PauCode});
            doExercise(11);
            ++results;
            QVERIFY(Guardar_Disket());
            QCOMPARE(school.count("ALUMNOS", PauCode), 0);
        }
        // His record as his stick holds it.
        const QString name = onFile(file, QStringLiteral("SELECT Nombre FROM ALUMNOS")).toString();
        const QString hash = onFile(file, QStringLiteral("SELECT Clave FROM ALUMNOS")).toString();

        school.cliente.RestoreDatabase(monday);
        if (restores == Restores::TwoTheSecondOlder) {
            school.cliente.RestoreDatabase(sunday);
        } else if (restores == Restores::BackupMadeRightAfterOneRestored) {
            const QString tuesday = school.dir.filePath(QStringLiteral("martes.mdb"));
            QVERIFY(school.cliente.CompactarBD(tuesday));
            school.cliente.RestoreDatabase(tuesday);
        }
        QCOMPARE(school.count("ALUMNOS", PauCode), 1);
        QCOMPARE(school.count("MARCA_ALUMNO", PauCode), 0);

        // Ana is on her stick: every student here is Pau.
        const auto students = [&] { return school.value("SELECT COUNT(*) FROM ALUMNOS").toInt(); };
        if (fromTheLogin) {
            QCOMPARE(school.logInFrom(sticks), PauCode);
        } else {
            school.teacherImports(sticks);
            QVERIFY(!school.messages.shown.isEmpty());
            QVERIFY2(school.messages.shown.last().text.startsWith(name + QStringLiteral(" ya estaba en el programa")),
                     qPrintable(school.messages.shown.last().text));
        }
        QCOMPARE(students(), 1);
        QCOMPARE(school.value("SELECT Marca FROM MARCA_ALUMNO WHERE Alumno=?", {PauCode}).toString(), mark);
        QCOMPARE(school.count("EJER_ALUM", PauCode), results);
        QCOMPARE(school.value("SELECT Nombre FROM ALUMNOS WHERE CODIGO=?", {PauCode}).toString(), name);
        QCOMPARE(school.value("SELECT Clave FROM ALUMNOS WHERE CODIGO=?", {PauCode}).toString(), hash);

        if (fromTheLogin) {
            doExercise(12);
            QVERIFY(Guardar_Disket());
            QCOMPARE(school.count("ALUMNOS", PauCode), 0);
            QCOMPARE(filesOf(sticks), QStringList{QFileInfo(file).fileName()});
            QCOMPARE(school.logInFrom(sticks), PauCode);
            QCOMPARE(school.count("EJER_ALUM", PauCode), results + 1);
        } else {
            school.teacherImports(sticks);
        }
        QCOMPARE(students(), 1);
        QCOMPARE(school.value("SELECT COUNT(*) FROM MARCA_ALUMNO").toInt(), 2);
    }

    // Ana, away on her stick, left a test's result and three days of attendance here. A day on
    // another database of the school gives her a new name and a new password there; her file
    // written there carries the records her mark had gone with there. Back here she is Ana under
    // her own code, with her new name and password, her test and her days hers again: without a
    // school key, with two databases of two keys (the teacher's import, asked), with one key.
    void herNewNameAndPasswordOnAnotherDatabaseKeepHerOneStudent_data()
    {
        QTest::addColumn<QByteArray>("keyHere");
        QTest::addColumn<QByteArray>("keyThere");
        QTest::addColumn<Back>("back");
        const QByteArray none, a = TransferFixture::schoolKey('A'), b = TransferFixture::schoolKey('B');
        QTest::newRow("no school key, her Leer disco") << none << none << Back::LeerDisco;
        QTest::newRow("no school key, the teacher's import") << none << none << Back::TeacherImports;
        QTest::newRow("two school keys, the teacher's import") << a << b << Back::TeacherImports;
        QTest::newRow("one school key, her Leer disco") << a << a << Back::LeerDisco;
    }
    void herNewNameAndPasswordOnAnotherDatabaseKeepHerOneStudent()
    {
        QFETCH(QByteArray, keyHere);
        QFETCH(QByteArray, keyThere);
        QFETCH(Back, back);
        StickSchool school{keyHere};
        const int ana = 5;
        const QString mark = onFile(school.file(school.stick), QStringLiteral("SELECT Marca FROM KX_MARCA")).toString();
        QCOMPARE(school.logIn(), ana);
        DataEntryResult test;
        test.end = QDateTime(QDate(2026, 11, 18), QTime(10, 0));
        test.alumno = ana;
        test.temps = QStringLiteral("00:01:00");
        appendDataEntryResult(school.cliente, QStringLiteral("ALUM_BD"), QStringLiteral("dd/MM/yy h:mm"), test);
        school.exec("INSERT INTO Asistencia (Alumno, fecha) VALUES (?, '16/11/26'), (?, '17/11/26')", {ana, ana});
        QVERIFY(Guardar_Disket());
        QVERIFY(school.nothingOfHersHere());

        AnotherDatabase other(school, keyThere);
        QVERIFY(other.anasDay(school, QStringLiteral("Anna Puig"), QStringLiteral("nova")));
        // Her file of her new name replaces the one she came with, which the other key's
        // database cannot read whole, and leaves.
        const QString hers = QDir(school.stick).filePath(QStringLiteral("KX-ANNA_.MDB"));
        const bool otherKey = keyThere != keyHere;
        QStringList onHerStick{QFileInfo(hers).fileName()};
        if (otherKey)
            onHerStick.prepend(AnasFile);
        QCOMPARE(filesOf(school.stick), onHerStick);

        if (back == Back::LeerDisco) {
            QCOMPARE(school.logInFrom(school.stick), ana);
        } else {
            if (otherKey)
                onModal<TransferFileChoice>([](TransferFileChoice* choice) {
                    for (int i = 0; i < choice->lstAlumnos->count(); ++i)
                        if (choice->lstAlumnos->item(i)->text() == QLatin1String("ANNA PUIG"))
                            choice->lstAlumnos->setCurrentRow(i);
                    QTest::mouseClick(choice->cmdAceptar, Qt::LeftButton);
                });
            // Sealed with another key, she is taken in at the teacher's word.
            school.messages.answers = {vbYes};
            school.teacherImports();
        }
        QCOMPARE(school.value("SELECT COUNT(*) FROM ALUMNOS").toInt(), 1);
        QCOMPARE(school.value("SELECT Nombre FROM ALUMNOS WHERE CODIGO=?", {ana}).toString(), QStringLiteral("Anna Puig"));
        QVERIFY(Passwords::Verify(QStringLiteral("nova"), school.value("SELECT Clave FROM ALUMNOS WHERE CODIGO=?", {ana}).toString()));
        QCOMPARE(school.value("SELECT COUNT(*) FROM MARCA_ALUMNO").toInt(), 1);
        QCOMPARE(school.value("SELECT Alumno FROM MARCA_ALUMNO WHERE Marca=?", {mark}).toInt(), ana);
        QCOMPARE(school.count("EJER_ALUM", ana), 4);
        QCOMPARE(school.count("ALUM_BD", ana), 1);
        QVERIFY(school.count("Asistencia", ana) >= 3);
        if (back == Back::LeerDisco) {
            doExercise(12);
            QVERIFY(Guardar_Disket());
            QCOMPARE(onFile(hers, QStringLiteral("SELECT group_concat(Ejercicio) FROM (SELECT Ejercicio FROM EJER_ALUM "
                                                 "ORDER BY Ejercicio)"))
                         .toString(),
                     QStringLiteral("1,2,3,11,12"));
            QCOMPARE(school.value("SELECT COUNT(*) FROM ALUMNOS").toInt(), 0);
        }
    }

    // Ana's record is here too (the teacher took her stick in) when she sets a new password on
    // another database of the school. Back here, of the two passwords the one set later opens
    // her, whatever road she comes by, and her exit writes it to her stick: hers from there, or
    // the teacher's set here after it. Her old password no longer opens her file.
    void thePasswordSetLaterHolds_data()
    {
        QTest::addColumn<Back>("back");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("resetHereAfter");
        QTest::addColumn<bool>("in");
        QTest::newRow("her Leer disco") << Back::LeerDisco << "" << false << true;
        QTest::newRow("a shared stick, her new password") << Back::SharedStick << "nova" << false << true;
        QTest::newRow("a shared stick, her old password") << Back::SharedStick << "ana" << false << false;
        QTest::newRow("the login list, her password here") << Back::FromTheList << "ana" << false << true;
        QTest::newRow("the teacher's new password here after hers, her Leer disco") << Back::LeerDisco << "" << true << true;
        QTest::newRow("the teacher's new password here after hers, a shared stick") << Back::SharedStick << "profe" << true << true;
    }
    void thePasswordSetLaterHolds()
    {
        QFETCH(Back, back);
        QFETCH(QString, typed);
        QFETCH(bool, resetHereAfter);
        QFETCH(bool, in);
        StickSchool school;
        const int ana = 5;
        school.teacherImports();
        QCOMPARE(school.count("ALUMNOS", ana), 1);
        AnotherDatabase other(school, TransferFixture::schoolKey());
        QVERIFY(other.anasDay(school, QString(), QStringLiteral("nova")));
        QString holds = QStringLiteral("nova");
        if (resetHereAfter) {
            school.exec("UPDATE ALUMNOS SET Clave=?, PasswordSet=? WHERE CODIGO=?",
                        {AdminFixture::hashOf(QStringLiteral("profe")), passwordSetNow(), ana});
            holds = QStringLiteral("profe");
        }
        if (back == Back::SharedStick) {
            school.addStudent(JordiCode, Jordi, QStringLiteral("j"), QVariant());
            StudentTransfer::Export(school.cliente, {JordiCode, Jordi, school.stick, true});
        }
        const QString before = school.value("SELECT Clave FROM ALUMNOS WHERE CODIGO=?", {ana}).toString();

        int cameIn = 0;
        switch (back) {
        case Back::LeerDisco:
            cameIn = school.logInFrom(school.stick);
            break;
        case Back::SharedStick:
            cameIn = loginFromSharedStick(school.display, QStringLiteral("ANA PUIG"), typed) == Usuario::LoggedIn ? nAlumnoActual : 0;
            break;
        case Back::FromTheList:
            cameIn = school.logInFromTheList(ana);
            break;
        case Back::TeacherImports:
            break;
        }
        if (!in) {
            QCOMPARE(cameIn, 0);
            QCOMPARE(school.value("SELECT Clave FROM ALUMNOS WHERE CODIGO=?", {ana}).toString(), before);
            QCOMPARE(school.count("EJER_ALUM", ana), 3);
            return;
        }
        QCOMPARE(cameIn, ana);
        QCOMPARE(school.value("SELECT COUNT(*) FROM ALUMNOS WHERE Nombre=?", {Ana}).toInt(), 1);
        if (back != Back::FromTheList)
            QVERIFY(Passwords::Verify(holds, school.value("SELECT Clave FROM ALUMNOS WHERE CODIGO=?", {ana}).toString()));
        doExercise(12);
        if (back == Back::FromTheList)
            acceptDrive();
        QVERIFY(Guardar_Disket());
        QVERIFY(school.nothingOfHersHere());
        QVERIFY(Passwords::Verify(holds, onFile(school.file(school.stick), QStringLiteral("SELECT Clave FROM ALUMNOS")).toString()));
        QCOMPARE(school.exercisesOn(school.stick), QStringLiteral("1,2,3,11,12"));
    }

    // Ana's exit writes her file, then her rows cannot go: the teacher saved her record while it
    // wrote, or the program's database fails at that moment. She is told the truth: her work is
    // on her stick, in her file, and here too, and her next exit saves it again; no other disk
    // is offered, and nobody says it is on no disk. Her next day takes it all in once.
    void anExitWhoseRowsStayTellsWhereHerWorkIs_data()
    {
        QTest::addColumn<bool>("teacherSaves");
        QTest::newRow("the teacher saves her record meanwhile") << true;
        QTest::newRow("her rows cannot be deleted") << false;
    }
    void anExitWhoseRowsStayTellsWhereHerWorkIs()
    {
        QFETCH(bool, teacherSaves);
        StickSchool school;
        const int ana = school.logIn();
        QVERIFY(ana >= 1);
        doExercise(11);
        bool saved = false;
        if (teacherSaves) {
            TransferVolume::setFaultForTests([&](TransferVolume::Step at, const QString& path) {
                if (at == TransferVolume::Step::Write && path.startsWith(school.stick) && !saved) {
                    saved = true;
                    school.exec("UPDATE ALUMNOS SET Clave=?, PasswordSet=? WHERE CODIGO=?",
                                {AdminFixture::hashOf(QStringLiteral("profe")), passwordSetNow(), ana});
                }
                return 0;
            });
        } else {
            cutRemovals(school, true);
        }
        school.messages.answers = {vbOK, vbNo};
        const bool left = Guardar_Disket();
        TransferVolume::setFaultForTests({});
        if (!teacherSaves)
            cutRemovals(school, false);
        QVERIFY(!left);
        QCOMPARE(school.messages.shown.size(), 2);
        QCOMPARE(school.messages.shown.last().text, MsgText(Msg::TransferSavedRowsStay, QStringLiteral("stick"), AnasFile));
        QCOMPARE(school.exercisesOn(school.stick), QStringLiteral("1,2,3,11"));
        QCOMPARE(school.count("EJER_ALUM", ana), 4);

        school.cliente.MarkStudent(0);
        nAlumnoActual = -1;
        school.messages.shown.clear();
        QCOMPARE(school.logIn(), ana);
        QVERIFY(Guardar_Disket());
        QVERIFY(school.messages.shown.isEmpty());
        QVERIFY(school.nothingOfHersHere());
        QCOMPARE(school.exercisesOn(school.stick), QStringLiteral("1,2,3,11"));
        if (teacherSaves)
            QVERIFY(Passwords::Verify(QStringLiteral("profe"),
                                      onFile(school.file(school.stick), QStringLiteral("SELECT Clave FROM ALUMNOS")).toString()));
    }

    // A school without a transfer key. Jordi, a classmate whose record is here, exports his work
    // from the File menu and copies into his file, with an SQLite editor, Ana's mark alone, or
    // her mark, her name and her registration date; then he logs in from it, or the teacher
    // imports it, while Ana is inside (her record here), away on her stick (her record gone,
    // her mark kept), or here as a restore older than her first exit brought her record back
    // (without her mark, the records it had gone with kept). Wherever she is, the same rule
    // tells whose file it is: with her mark alone it is his own file, which comes in as Jordi and
    // takes nothing of hers (her code, her mark, her attendance, her results); with her name and
    // date too it names her, and is taken as hers.
    void aClassmatesFileWithHerMarkIsTakenAlikeWhereverSheIs_data()
    {
        QTest::addColumn<Copied>("copied");
        QTest::addColumn<SheIs>("sheIs");
        QTest::addColumn<bool>("fromTheLogin");
        const struct
        {
            const char* name;
            SheIs where;
        } places[] = {{"here", SheIs::Here}, {"away", SheIs::Away}, {"restored without her mark", SheIs::RestoredWithoutHerMark}};
        for (const Copied copied : {Copied::HerMark, Copied::HerMarkNameAndDate})
            for (const auto& place : places)
                for (const bool login : {true, false})
                    QTest::addRow("%s, she is %s, %s", copied == Copied::HerMark ? "her mark alone" : "her mark, name and date",
                                  place.name, login ? "his Leer disco" : "the teacher's import")
                        << copied << place.where << login;
    }
    void aClassmatesFileWithHerMarkIsTakenAlikeWhereverSheIs()
    {
        QFETCH(Copied, copied);
        QFETCH(SheIs, sheIs);
        QFETCH(bool, fromTheLogin);
        const bool sheIsHere = sheIs != SheIs::Away;
        StickSchool school{QByteArray()};
        const int ana = 5;
        const QString mark = onFile(school.file(school.stick), QStringLiteral("SELECT Marca FROM KX_MARCA")).toString();
        QVERIFY(StudentMark::IsWellFormed(mark));
        // Her attendance stays here while she is away.
        school.exec("INSERT INTO Asistencia (Alumno, fecha) VALUES (?, '18/11/26')", {ana});
        if (sheIsHere) {
            QCOMPARE(school.logIn(), ana);
            school.cliente.MarkStudent(0);
            nAlumnoActual = -1;
        }
        // As the restore of a backup older than her first exit leaves her: her record as it was
        // then, unmarked, and the records her mark has gone with.
        if (sheIs == SheIs::RestoredWithoutHerMark)
            school.exec("DELETE FROM MARCA_ALUMNO WHERE Alumno=?", {ana});
        const int attendance = school.count("Asistencia", ana);

        school.addStudent(JordiCode, Jordi, QStringLiteral("j"), QVariant());
        school.exec("UPDATE ALUMNOS SET Fecha_Alta='2026-09-21' WHERE CODIGO=?", {JordiCode});
        school.addResults(JordiCode, 2);
        const QString volume = school.mount(QStringLiteral("jordi"));
        const QString jordis = StudentTransfer::Export(school.cliente, {JordiCode, Jordi, volume, false}).path();
        const QString jordisMark = StudentMark::Of(school.cliente, JordiCode);
        QVERIFY(changeFile(jordis, QStringLiteral("UPDATE KX_MARCA SET Marca=?"), {mark}));
        QVERIFY(changeFile(jordis, QStringLiteral("UPDATE EJER_ALUM SET PPM=7, fecha='2026-11-30'")));
        if (copied == Copied::HerMarkNameAndDate)
            QVERIFY(changeFile(jordis, QStringLiteral("UPDATE ALUMNOS SET Nombre=?, Fecha_Alta=?"), {Ana, AnasRegistration}));

        int cameInAs = 0;
        if (fromTheLogin) {
            cameInAs = school.logInFrom(volume);
            school.cliente.MarkStudent(0);
            nAlumnoActual = -1;
        } else {
            school.teacherImports(volume);
            cameInAs = school.value("SELECT Alumno FROM EJER_ALUM WHERE PPM=7").toInt();
        }
        // Her mark stays hers (nobody's, restored without it, until a file of hers comes), his
        // his; Jordi keeps his own record.
        const bool markedYet = sheIs != SheIs::RestoredWithoutHerMark || copied == Copied::HerMarkNameAndDate;
        QCOMPARE(school.value("SELECT Alumno FROM MARCA_ALUMNO WHERE Marca=?", {mark}).toInt(), markedYet ? ana : 0);
        QCOMPARE(StudentMark::Of(school.cliente, JordiCode), jordisMark);
        QCOMPARE(school.value("SELECT Nombre FROM ALUMNOS WHERE CODIGO=?", {JordiCode}).toString(), Jordi);
        if (copied == Copied::HerMarkNameAndDate) {
            QCOMPARE(cameInAs, ana);
            return;
        }
        QCOMPARE(cameInAs, JordiCode);
        QCOMPARE(school.value("SELECT SUM(PPM) FROM EJER_ALUM WHERE Alumno=?", {JordiCode}).toInt(), 2 * 7);
        QCOMPARE(school.value("SELECT COUNT(*) FROM ALUMNOS").toInt(), sheIsHere ? 2 : 1);
        QCOMPARE(school.count("ALUMNOS", ana), sheIsHere ? 1 : 0);
        QCOMPARE(school.count("Asistencia", ana), attendance);
        QCOMPARE(school.value("SELECT COUNT(*) FROM EJER_ALUM WHERE Alumno=?", {ana}).toInt(), sheIsHere ? 3 : 0);
        // Her next "Leer disco": herself, with her own results only, and her mark.
        if (sheIs != SheIs::Here)
            QCOMPARE(school.logIn(), ana);
        QCOMPARE(school.value("SELECT Nombre FROM ALUMNOS WHERE CODIGO=?", {ana}).toString(), Ana);
        QCOMPARE(school.value("SELECT SUM(PPM) FROM EJER_ALUM WHERE Alumno=?", {ana}).toInt(), 3 * 150);
        QCOMPARE(school.value("SELECT Alumno FROM MARCA_ALUMNO WHERE Marca=?", {mark}).toInt(), ana);
    }

    // Her file holds her marks and her password hash: on a shared disk no other account reads
    // it, whether her exit wrote it or an export from the File menu did; she reads it again.
    void herFileIsHersAloneToRead_data()
    {
        QTest::addColumn<bool>("atHerExit");
        QTest::newRow("written at her exit") << true;
        QTest::newRow("exported from the File menu") << false;
    }
    void herFileIsHersAloneToRead()
    {
        QFETCH(bool, atHerExit);
        StickSchool school;
        QString written = school.file(school.stick);
        if (atHerExit) {
            QVERIFY(school.logIn() >= 1);
            doExercise(11);
            QVERIFY(Guardar_Disket());
        } else {
            school.addStudent(PauCode, Pau, QStringLiteral("pau"), QVariant());
            written = StudentTransfer::Export(school.cliente, {PauCode, Pau, school.mount(QStringLiteral("home")), false}).path();
        }
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        const QFileDevice::Permissions mode = QFile::permissions(written);
        QVERIFY2(!(mode & others), qPrintable(QString::number(int(mode), 16)));
        QVERIFY((mode & QFileDevice::ReadOwner) && (mode & QFileDevice::WriteOwner));
        if (atHerExit)
            QVERIFY(school.logIn() >= 1);
        else
            QCOMPARE(StudentTransfer::ImportFile(school.cliente, written, {}).code, PauCode);
    }

    // A key row put into the school's database (any account may write the shared file) is taken
    // by nobody, before any key file on the teacher's workstation or after the school key's:
    // neither workstation's key file gets it, School and Own never answer it, and a changed file
    // sealed with it and no school code is not taken unasked. Her genuine file is still taken
    // as before: verified with the school key, as it is without one.
    void aKeyPutIntoTheDatabaseIsNeverTaken_data()
    {
        QTest::addColumn<bool>("schoolKey");
        QTest::newRow("before the key file") << false;
        QTest::newRow("after the school key's key file") << true;
    }
    void aKeyPutIntoTheDatabaseIsNeverTaken()
    {
        QFETCH(bool, schoolKey);
        const QByteArray key = schoolKey ? TransferFixture::schoolKey() : QByteArray();
        StickSchool school{key};
        const QByteArray planted(32, 'p');
        school.exec("INSERT INTO CLAVE_TRASPASO (Secreto, Centro) VALUES (?, 0), (?, 1)", {planted, planted});
        QCOMPARE(TransferKey::School(school.cliente), key);
        QCOMPARE(TransferKey::Own(school.cliente), QByteArray());
        QCOMPARE(TransferKey::SchoolCode(school.cliente), TransferKey::CheckCode(key));
        QCOMPARE(WorkstationKey::Read().school, key);
        QCOMPARE(WorkstationKey::Read().own, QByteArray());

        school.addStudent(JordiCode, Jordi, QStringLiteral("j"), QVariant());
        school.addResults(JordiCode, 2);
        const QString volume = school.mount(QStringLiteral("jordi"));
        const QString jordis = StudentTransfer::Export(school.cliente, {JordiCode, Jordi, volume, true}).path();
        QVERIFY(changeFile(jordis, QStringLiteral("UPDATE EJER_ALUM SET PPM=400")));
        QVERIFY(sealFile(jordis, planted, QString()));
        bool asked = false;
        QCOMPARE(importRefused(school.cliente, jordis, &asked), std::optional(StudentTransfer::Reason::EarlierVersion));
        QVERIFY(asked);
        QCOMPARE(school.value("SELECT COUNT(*) FROM EJER_ALUM WHERE PPM=400").toInt(), 0);
        QCOMPARE(WorkstationKey::Read().own, QByteArray());

        const StudentTransfer::Import hers = StudentTransfer::ImportFile(school.cliente, school.file(school.stick), {});
        QCOMPARE(hers.code, 5);
        QCOMPARE(hers.verified, schoolKey);
    }

    // A key a student put into the database of a school the previous release set up, before its
    // owner's first open of this release and before the school set its key (no key file's mark,
    // no check code; on a server the workstations' login wrote it, the table not yet guarded).
    // On a server it is nobody's: neither that open, with the start-up's key step, nor a keyless
    // workstation takes it. On a shared file it cannot be told from an earlier version's own
    // secret, and is taken. On both, once the school sets its key it vouches for nothing: a
    // changed file sealed with it and no school code is asked about and refused, while a file
    // the school's key sealed is taken in verified.
    void aKeyPutInBeforeTheUpgradeIsNeverTaken()
    {
        const bool server = !FixtureDatabase::testServer().isEmpty();
        StickSchool school{QByteArray()};
        const QByteArray planted(32, 'p');
        bool byTheWorkstations = false;
        if (server) {
            PreviousServerRelease::make(school.path);
            byTheWorkstations = grantWorkstationsLogin(school.path, true);
        } else {
            school.raw(QStringLiteral("ALTER TABLE CLAVE_TRASPASO DROP COLUMN KeyFile"));
        }
        if (byTheWorkstations)
            WorkstationSession(school.path).value(QStringLiteral("INSERT INTO clave_traspaso (Secreto, Centro) VALUES (?, 0)"),
                                                  {planted});
        else
            school.exec("INSERT INTO CLAVE_TRASPASO (Secreto, Centro) VALUES (?, 0)", {planted});

        // The owner's first open of this release, as the program starts.
        school.cliente.TancarBD();
        school.cliente.ObrirBD(school.path);
        TransferKey::MoveOutOfDatabase(school.cliente);
        const QByteArray taken = server ? QByteArray() : planted;
        QCOMPARE(WorkstationKey::Read().own, taken);
        QCOMPARE(TransferKey::Own(school.cliente), taken);
        if (byTheWorkstations) {
            // A keyless workstation of the school, under the workstations' login.
            QTemporaryDir otherUser;
            SettingsFile::setFolders(school.dir.filePath(QStringLiteral("installed")), otherUser.path());
            const QString owner = Cliente::Servidor();
            Cliente::setServidor(workstationsServer());
            {
                Cliente workstation;
                workstation.ObrirBD(school.path);
                TransferKey::MoveOutOfDatabase(workstation);
                QCOMPARE(TransferKey::Own(workstation), QByteArray());
            }
            Cliente::setServidor(owner);
            QCOMPARE(WorkstationKey::Read().own, QByteArray());
            SettingsFile::setFolders(school.dir.filePath(QStringLiteral("installed")), school.dir.filePath(QStringLiteral("user")));
        }

        // The school sets its key; Jordi's file, changed at home and sealed with that secret.
        TransferKey::Store(school.cliente, TransferFixture::schoolKey());
        school.addStudent(JordiCode, Jordi, QStringLiteral("j"), QVariant());
        school.addResults(JordiCode, 2);
        const QString jordis =
            StudentTransfer::Export(school.cliente, {JordiCode, Jordi, school.mount(QStringLiteral("jordi")), true}).path();
        const QString genuine = school.dir.filePath(QStringLiteral("genuine-") + QFileInfo(jordis).fileName());
        QVERIFY(QFile::copy(jordis, genuine));
        QVERIFY(changeFile(jordis, QStringLiteral("UPDATE EJER_ALUM SET PPM=400")));
        QVERIFY(sealFile(jordis, planted, QString()));
        bool asked = false;
        QCOMPARE(importRefused(school.cliente, jordis, &asked), std::optional(StudentTransfer::Reason::EarlierVersion));
        QVERIFY(asked);
        QCOMPARE(school.value("SELECT COUNT(*) FROM EJER_ALUM WHERE PPM=400").toInt(), 0);

        QVERIFY(QFile::remove(jordis));
        QVERIFY(QFile::rename(genuine, jordis));
        const StudentTransfer::Import his = StudentTransfer::ImportFile(school.cliente, jordis, {});
        QCOMPARE(his.code, JordiCode);
        QVERIFY(his.verified);
    }

    // A database an earlier version left, its keys in it: they move into the key file of the
    // first workstation that uses it, once. A key row put into it afterwards is nobody's, and
    // another workstation's key file stays empty.
    void anEarlierVersionsKeysMoveOnce()
    {
        if (!FixtureDatabase::testServer().isEmpty())
            QSKIP("no version that kept keys in the database made a server schema");
        StickSchool school{QByteArray()};
        school.raw(QStringLiteral("ALTER TABLE CLAVE_TRASPASO DROP COLUMN KeyFile"));
        const QByteArray key = TransferFixture::schoolKey('K');
        const QByteArray own(32, 'o');
        school.exec("INSERT INTO CLAVE_TRASPASO (Secreto, Centro) VALUES (?, 1), (?, 0)", {key, own});
        QCOMPARE(TransferKey::School(school.cliente), key);
        QCOMPARE(WorkstationKey::Read().school, key);
        QCOMPARE(WorkstationKey::Read().own, own);
        QCOMPARE(TransferKey::SchoolCode(school.cliente), TransferKey::CheckCode(key));
        QCOMPARE(school.value("SELECT COUNT(*) FROM CLAVE_TRASPASO WHERE Centro IN (0, 1)").toInt(), 0);

        school.exec("INSERT INTO CLAVE_TRASPASO (Secreto, Centro) VALUES (?, 0), (?, 1)", {QByteArray(32, 'p'), QByteArray(32, 'q')});
        QTemporaryDir otherUser;
        SettingsFile::setFolders(school.dir.filePath(QStringLiteral("installed")), otherUser.path());
        QCOMPARE(TransferKey::School(school.cliente), QByteArray());
        QCOMPARE(TransferKey::Own(school.cliente), QByteArray());
        QCOMPARE(WorkstationKey::Read().school, QByteArray());
        QCOMPARE(WorkstationKey::Read().own, QByteArray());
        QCOMPARE(TransferKey::SchoolCode(school.cliente), TransferKey::CheckCode(key));
    }

    // On a server every workstation's account holds the workstations' login: it writes no key
    // into the database. A row of CLAVE_TRASPASO that is not the school key's check code is
    // refused, inserted or made so by an update of the check code, in a schema this release
    // made and in one an earlier release made (its table without the guard) once its owner has
    // opened it; the table keeps its check code alone.
    void theWorkstationsLoginWritesNoKey_data()
    {
        QTest::addColumn<bool>("earlier");
        QTest::newRow("this release's schema") << false;
        QTest::newRow("an earlier release's schema after its owner's open") << true;
    }
    void theWorkstationsLoginWritesNoKey()
    {
        QFETCH(bool, earlier);
        if (FixtureDatabase::testServer().isEmpty())
            QSKIP("the server's logins");
        TransferFixture school;
        if (earlier)
            makeKeysTableEarlier(school);
        if (!grantWorkstationsLogin(school.path))
            QSKIP("the test server gives no password for a second login");
        if (earlier) {
            Cliente owner;
            owner.ObrirBD(school.path);
        }
        const QString code = TransferKey::CheckCode(TransferFixture::schoolKey());
        QCOMPARE(keyRows(school), QStringLiteral("2 ") + code);

        // A key as a student's database tool writes it: 32 bytes.
        const struct
        {
            const char* name;
            const char* sql;
        } plantings[] = {
            {"a school key inserted", "INSERT INTO clave_traspaso (Secreto, Centro) VALUES (decode(repeat('70', 32), 'hex'), 1)"},
            {"an own secret inserted", "INSERT INTO clave_traspaso (Secreto, Centro) VALUES (decode(repeat('70', 32), 'hex'), 0)"},
            {"a key inserted as a check code", "INSERT INTO clave_traspaso (Secreto, Centro) VALUES (decode(repeat('70', 32), 'hex'), 2)"},
            {"the check code made a school key", "UPDATE clave_traspaso SET Secreto = decode(repeat('70', 32), 'hex'), Centro = 1 "
                                                 "WHERE Centro = 2"},
            {"the check code lengthened into a key", "UPDATE clave_traspaso SET Secreto = decode(repeat('70', 32), 'hex') "
                                                     "WHERE Centro = 2"},
            {"the check code's Centro changed", "UPDATE clave_traspaso SET Centro = 1 WHERE Centro = 2"},
        };
        WorkstationSession workstation(school.path);
        for (const auto& planting : plantings) {
            QVERIFY2(workstation.refusal(QString::fromLatin1(planting.sql)) == int(DatabaseError::ReadOnlyDatabase), planting.name);
            QVERIFY2(keyRows(school) == QStringLiteral("2 ") + code, planting.name);
        }
        QCOMPARE(TransferKey::SchoolCode(school.cliente), code);
    }

    // Beside that guard, the teacher's roads to the table from a workstation, under the
    // workstations' login: the keys an earlier version left (put there by the owner's import of
    // that version's file into a table without the key file's mark) are taken by no workstation
    // (no version that kept keys in the database made a server's data, so a key row there is
    // nobody's) and go when the school key's check code is stored; it is stored and changed, and the day's backup and its restore bring the
    // check code back; the guard made with the schema or added at an earlier release's schema's
    // owner's open. A backup holding a key (an earlier version's, whatever its Centro or with
    // none, or one put into the file) is refused from the workstation before a row is written,
    // told in a sentence; its owner's login restores it.
    void theTeachersKeyRoadsFromAWorkstation_data()
    {
        QTest::addColumn<bool>("earlier");
        QTest::newRow("this release's schema") << false;
        QTest::newRow("an earlier release's schema after its owner's open") << true;
    }
    void theTeachersKeyRoadsFromAWorkstation()
    {
        QFETCH(bool, earlier);
        if (FixtureDatabase::testServer().isEmpty())
            QSKIP("the server's logins");
        TransferFixture school{0, QByteArray()};
        if (earlier)
            makeKeysTableEarlier(school);
        else
            school.raw(QStringLiteral("ALTER TABLE clave_traspaso DROP COLUMN IF EXISTS KeyFile"));
        const QByteArray old = TransferFixture::schoolKey('K');
        const QByteArray own(32, 'o');
        school.exec("INSERT INTO CLAVE_TRASPASO (Secreto, Centro) VALUES (?, 1), (?, 0)", {old, own});
        if (!grantWorkstationsLogin(school.path))
            QSKIP("the test server gives no password for a second login");
        if (earlier) {
            Cliente owner;
            owner.ObrirBD(school.path);
        }
        QVERIFY(FixtureDatabase::queryRow(school.path, QStringLiteral("SELECT relrowsecurity FROM pg_class "
                                                                      "WHERE oid = 'clave_traspaso'::regclass"))
                    .value(0)
                    .toBool());
        school.cliente.TancarBD();
        const QString owner = Cliente::Servidor();
        const auto back = qScopeGuard([&] { Cliente::setServidor(owner); });
        Cliente::setServidor(workstationsServer());
        Cliente workstation;
        workstation.ObrirBD(school.path);

        // A server's key rows are nobody's: they stay where they are until a key is stored.
        TransferKey::MoveOutOfDatabase(workstation);
        QCOMPARE(WorkstationKey::Read().school, QByteArray());
        QCOMPARE(WorkstationKey::Read().own, QByteArray());
        QCOMPARE(keyRows(school), QStringLiteral("0 ") + QString::fromLatin1(own) + QStringLiteral("\n1 ") + QString::fromLatin1(old));

        const QByteArray key = TransferFixture::schoolKey('B');
        TransferKey::Store(workstation, key);
        QCOMPARE(WorkstationKey::Read().school, key);
        QCOMPARE(keyRows(school), QStringLiteral("2 ") + TransferKey::CheckCode(key));

        const QString backup = school.dir.filePath(QStringLiteral("copia.mdb"));
        workstation.CompactarBD(backup);
        TransferKey::Store(workstation, TransferFixture::schoolKey('C'));
        workstation.RestoreDatabase(backup);
        QCOMPARE(keyRows(school), QStringLiteral("2 ") + TransferKey::CheckCode(key));
        QCOMPARE(TransferKey::SchoolCode(workstation), TransferKey::CheckCode(key));

        // A backup holding a key (an earlier version's, or one put into a school's file) is the
        // owner's to restore: the workstation's restore is refused before a row is written, told
        // as such, and the data stays as it was.
        const QByteArray later = TransferFixture::schoolKey('D');
        TransferKey::Store(workstation, later);
        const QString laterRows = QStringLiteral("2 ") + TransferKey::CheckCode(later);
        const struct
        {
            const char* name;
            QStringList changes;
            QVariantList values;
        } plantings[] = {
            {"an earlier version's school key", {QStringLiteral("INSERT INTO CLAVE_TRASPASO (Secreto, Centro) VALUES (?, 1)")}, {old}},
            {"an earlier version's own secret", {QStringLiteral("INSERT INTO CLAVE_TRASPASO (Secreto, Centro) VALUES (?, 0)")}, {own}},
            {"a key beside the check code as one", {QStringLiteral("INSERT INTO CLAVE_TRASPASO (Secreto, Centro) VALUES (?, 2)")}, {old}},
            {"a check code's text with another Centro",
             {QStringLiteral("INSERT INTO CLAVE_TRASPASO (Secreto, Centro) VALUES (?, 1)")},
             {TransferKey::CheckCode(old).toLatin1()}},
            {"an earlier version's table without Centro",
             {QStringLiteral("DROP TABLE CLAVE_TRASPASO"), QStringLiteral("CREATE TABLE CLAVE_TRASPASO (Secreto BLOB NOT NULL)"),
              QStringLiteral("INSERT INTO CLAVE_TRASPASO (Secreto) VALUES (?)")},
             {own}},
        };
        QStringList planted;
        for (const auto& planting : plantings) {
            const QString file = school.dir.filePath(QStringLiteral("copia-%1.mdb").arg(planted.size()));
            QVERIFY2(QFile::copy(backup, file), planting.name);
            for (const QString& change : planting.changes)
                QVERIFY2(changeFile(file, change, change.contains(QLatin1Char('?')) ? planting.values : QVariantList()),
                         planting.name);
            planted << file;
            int refused = 0;
            try {
                workstation.RestoreDatabase(file);
            } catch (const DatabaseError& e) {
                refused = e.Number();
            }
            QVERIFY2(refused == int(DatabaseError::KeysForTheOwner), planting.name);
            QVERIFY2(workstation.IsOpen(), planting.name);
            QVERIFY2(keyRows(school) == laterRows, planting.name);
        }

        // The teacher's restore screen tells it in a sentence.
        {
            cCarpetaCopia = school.dir.filePath(QStringLiteral("CopiaSeg"));
            QDir().mkpath(cCarpetaCopia);
            oCliente = &workstation;
            const auto ours = qScopeGuard([&] { oCliente = &school.cliente; });
            school.messages.answers = {vbYes, vbYes};
            RecuperarCopia screen;
            bool stayed = false;
            whenModalShown([&] {
                screen.txtFichero->setText(planted.first());
                QTest::mouseClick(screen.cmdAceptar, Qt::LeftButton);
                stayed = screen.isVisible();
                if (stayed)
                    screen.close();
            });
            screen.Activar();
            QVERIFY(stayed);
            QVERIFY(!school.messages.shown.isEmpty());
            QCOMPARE(school.messages.shown.last().text,
                     MsgText(Msg::RestoreKeysForTheOwner, QDir::toNativeSeparators(planted.first())));
            QVERIFY(workstation.IsOpen());
            QCOMPARE(keyRows(school), laterRows);
        }

        // Beside it, the owner's login restores such a backup, as before.
        workstation.TancarBD();
        Cliente::setServidor(owner);
        Cliente byOwner;
        byOwner.ObrirBD(school.path);
        byOwner.RestoreDatabase(planted.first());
        QCOMPARE(keyRows(school), QStringLiteral("1 ") + QString::fromLatin1(old) + QStringLiteral("\n2 ")
                                      + TransferKey::CheckCode(key));
    }


    // A stick the class shares: Jordi's file with Ana's mark copied in, sealed with the school
    // key (a student can read it in his own key file), finds her record here; his own password,
    // set later than hers as his file tells, does not open it, and nothing comes in. Her password
    // opens her own record.
    void anotherMarkNeedsHerPassword_data()
    {
        QTest::addColumn<bool>("sheIsHere");
        QTest::newRow("her record here") << true;
    }
    void anotherMarkNeedsHerPassword()
    {
        QFETCH(bool, sheIsHere);
        StickSchool school;
        const QString mark = onFile(school.file(school.stick), QStringLiteral("SELECT Marca FROM KX_MARCA")).toString();
        if (sheIsHere)
            school.teacherImports();
        QCOMPARE(school.count("ALUMNOS", 5), sheIsHere ? 1 : 0);
        school.addStudent(JordiCode, Jordi, QStringLiteral("j"), QVariant());
        school.addResults(JordiCode, 2);
        const QString jordis = StudentTransfer::Export(school.cliente, {JordiCode, Jordi, school.stick, true}).path();
        QVERIFY(changeFile(jordis, QStringLiteral("UPDATE KX_MARCA SET Marca=?"), {mark}));
        QVERIFY(changeFile(jordis, QStringLiteral("UPDATE EJER_ALUM SET PPM=7")));
        // His password set later than hers, his file says: it is still not hers.
        QVERIFY(changeFile(jordis, QStringLiteral("UPDATE ALUMNOS SET PasswordSet='2099-01-01T00:00:00.000Z'")));
        QVERIFY(sealFile(jordis, TransferFixture::schoolKey(), TransferKey::CheckCode(TransferFixture::schoolKey())));
        const QByteArray hersBefore = hashOf(school.file(school.stick));

        QVERIFY(loginFromSharedStick(school.display, Jordi, QStringLiteral("j")) != Usuario::LoggedIn);
        QCOMPARE(school.value("SELECT COUNT(*) FROM EJER_ALUM WHERE PPM=7").toInt(), 0);
        QCOMPARE(school.value("SELECT COUNT(*) FROM ALUMNOS").toInt(), sheIsHere ? 1 : 0);
        QCOMPARE(hashOf(school.file(school.stick)), hersBefore);

        school.messages.shown.clear();
        QCOMPARE(loginFromSharedStick(school.display, Ana, QStringLiteral("ana")), int(Usuario::LoggedIn));
        QCOMPARE(nAlumnoActual, 5);
        QCOMPARE(school.value("SELECT COUNT(*) FROM ALUMNOS").toInt(), 1);
    }

    // The teacher deletes a student who is inside (here, on this same workstation's database from
    // her desk): his next result is not stored under a code no student has, and his exit says
    // nothing of his is left, never that his work stays.
    void aStudentDeletedWhileInsideIsToldTheTruth()
    {
        StickSchool school;
        const int code = school.logIn();
        QVERIFY(code >= 1);
        doExercise(11);
        {
            Transaction deletion(school.cliente);
            school.exec("DELETE FROM ALUMNOS WHERE CODIGO=?", {code});
            StudentRecord::RemoveDependentRows(school.cliente, QString::number(code));
            deletion.Commit();
        }
        QVERIFY_THROWS_EXCEPTION(StudentGone, doExercise(12));
        ExerciseResult result;
        result.fecha = QDate(2026, 11, 21);
        result.Alumno = code;
        result.Curso = 1;
        result.Leccion = 2;
        result.Ejercicio = 13;
        QVERIFY(!saveExerciseResultWithRetry(school.cliente, result, code, QStringLiteral("Velocidad")));
        QVERIFY(school.messages.shown.last().text.endsWith(MsgText(Msg::ResultStudentGone)));
        DataEntryResult test;
        test.alumno = code;
        QVERIFY_THROWS_EXCEPTION(StudentGone, appendDataEntryResult(school.cliente, QStringLiteral("ALUM_BD"),
                                                                    QStringLiteral("dd/MM/yy h:mm"), test));
        QCOMPARE(school.value("SELECT COUNT(*) FROM EJER_ALUM WHERE Alumno=?", {code}).toInt(), 0);
        QCOMPARE(school.value("SELECT COUNT(*) FROM ALUM_BD WHERE Alumno=?", {code}).toInt(), 0);

        school.messages.shown.clear();
        QVERIFY(!Guardar_Disket());
        QCOMPARE(school.messages.shown.size(), 1);
        QCOMPARE(school.messages.shown.first().text, MsgText(Msg::TransferStudentGone));
        QCOMPARE(school.exercisesOn(school.stick), QStringLiteral("1,2,3"));
    }
};

QTEST_MAIN(TestStickRoads)
#include "test_stick_roads.moc"
