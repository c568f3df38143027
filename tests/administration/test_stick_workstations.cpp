// A key-diskette student inside on two workstations of one database at once (he left one logged
// in, the bell rang): both take him in as the one student he is, and whichever leaves first, his
// stick ends with the work of both and the database with nothing of his. An exit killed at any
// moment loses nothing and doubles nothing at the next "Leer disco". The teacher is told before
// deleting a student who is inside elsewhere, and his later results are never stored under a
// code no student has. An exit that cannot tell whether she is inside elsewhere keeps her rows
// and says just that. The other workstation is this test program started again, on the same
// database: the shared file, or in the server pass the server.
#include "StickSchool.h"
#include "administration/Alumnos.h"
#include "administration/GuardarDisket.h"
#include "administration/TransferVolume.h"
#include "core/StudentGone.h"
#include "support/OtherWorkstationProcess.h"
#include "localisation/OwnMessages.h"
#include "widgets/BotonsBD.h"
#include "widgets/Botonera.h"
#include "widgets/CmdSalir.h"

#include <QProcess>
#include <QToolButton>
#include <QThread>
#include <QtTest>

namespace {

constexpr char WorkstationArgument[] = "--other-workstation";
// The school's server for the other workstation (empty: the shared file).
constexpr char ServerVariable[] = "PULSORIA_STICK_SERVER";

// The other workstation: the school's database, its settings and the stick, as this program's;
// it takes its steps as lines on its standard input and says what came of each.
int otherWorkstation(const QString& database, const QString& settings, const QString& stick)
{
    ResetProgramState();
    SettingsFile::setFolders(QDir(settings).filePath(QStringLiteral("installed")), QDir(settings).filePath(QStringLiteral("user")));
    Cliente::setServidor(qEnvironmentVariable(ServerVariable));
    Cliente cliente;
    cliente.Iniciar();
    cliente.ObrirBD(database);
    CIdioma idioma;
    idioma.setIdioma(0);
    oCliente = &cliente;
    oIdioma = &idioma;
    cRutaBD = database;
    RecordingPresenter messages;
    FolderVolumes volumes;
    volumes.folders.append({QString(), stick});
    TransferRetry::setDelays(20, 20);
    QTextStream in(stdin);
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    for (QString line; in.readLineInto(&line);) {
        const QStringList words = line.split(QLatin1Char(' '));
        if (words[0] == QLatin1String("login")) {
            Usuario login;
            login.Entrada_Disc(stick);
            out << "in " << nAlumnoActual << Qt::endl;
        } else if (words[0] == QLatin1String("enter")) {
            nAlumnoActual = words[1].toInt();
            cliente.MarkStudent(nAlumnoActual);
            out << "in " << nAlumnoActual << Qt::endl;
        } else if (words[0] == QLatin1String("exercise")) {
            try {
                doExercise(words[1].toInt());
                out << "done" << Qt::endl;
            } catch (const StudentGone&) {
                out << "gone" << Qt::endl;
            }
        } else if (words[0] == QLatin1String("exit")) {
            // The program's exit: the save, then the program ends.
            const bool saved = Guardar_Disket();
            QStringList said;
            for (const RecordingPresenter::Shown& box : std::as_const(messages.shown))
                said << box.text;
            out << "left " << int(saved) << ' ' << said.join(QLatin1Char('|')).replace(QLatin1Char('\r'), QLatin1Char(' '))
                << Qt::endl;
            return 0;
        } else if (words[0] == QLatin1String("exit-held-at")) {
            // The exit stops at that step, for the test to kill the program there.
            const int held = words[1].toInt();
            TransferVolume::setFaultForTests([held, &out](TransferVolume::Step at, const QString&) {
                if (int(at) == held) {
                    out << "held" << Qt::endl;
                    for (;;)
                        QThread::sleep(1);
                }
                return 0;
            });
            Guardar_Disket();
        }
    }
    return 0;
}

// The other workstation, started and spoken to.
struct OtherWorkstation
{
    QProcess program;

    OtherWorkstation(const StickSchool& school)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(ServerVariable), Cliente::Servidor());
        program.setProcessEnvironment(environment);
        program.start(QCoreApplication::applicationFilePath(),
                      {QLatin1String(WorkstationArgument), school.path, school.dir.path(), school.stick});
        program.waitForStarted();
    }
    ~OtherWorkstation()
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }
    bool ready() { return OtherWorkstationProcess::nextLine(program) == QLatin1String("ready"); }
    QString say(const QString& line)
    {
        program.write((line + QLatin1Char('\n')).toUtf8());
        program.waitForBytesWritten();
        return OtherWorkstationProcess::nextLine(program);
    }
};

} // namespace

class TestStickWorkstations : public QObject
{
    Q_OBJECT

private slots:
    // She logs in from her stick here, then on the other workstation (this one still logged in);
    // she does an exercise on each, leaves one and does another on the workstation still in.
    void oneStudentOnTwoWorkstations_data()
    {
        QTest::addColumn<bool>("thisLeavesFirst");
        QTest::newRow("the other workstation leaves first") << false;
        QTest::newRow("this workstation leaves first") << true;
    }
    void oneStudentOnTwoWorkstations()
    {
        QFETCH(bool, thisLeavesFirst);
        StickSchool school;
        const int code = school.logIn();
        QVERIFY(code >= 1);
        doExercise(11);
        OtherWorkstation other(school);
        QVERIFY(other.ready());
        QCOMPARE(other.say(QStringLiteral("login")), QStringLiteral("in %1").arg(code));
        QCOMPARE(school.students(), 1);
        QCOMPARE(other.say(QStringLiteral("exercise 12")), QStringLiteral("done"));

        const QString savedAlsoHere = MsgText(Msg::TransferSavedAlsoHere).replace(QLatin1Char('\r'), QLatin1Char(' '));
        if (thisLeavesFirst) {
            QVERIFY(Guardar_Disket());
            QCOMPARE(school.messages.shown.size(), 1);
            QCOMPARE(school.messages.shown.first().text, MsgText(Msg::TransferSavedAlsoHere));
            QCOMPARE(school.count("EJER_ALUM", code), 5);
            // The login screen comes back here: she is no longer inside on this workstation.
            school.cliente.MarkStudent(0);
            QCOMPARE(other.say(QStringLiteral("exercise 13")), QStringLiteral("done"));
            QCOMPARE(other.say(QStringLiteral("exit")), QStringLiteral("left 1"));
            QVERIFY(other.program.waitForFinished());
        } else {
            QCOMPARE(other.say(QStringLiteral("exit")), QStringLiteral("left 1 ") + savedAlsoHere);
            QVERIFY(other.program.waitForFinished());
            QCOMPARE(school.count("EJER_ALUM", code), 5);
            doExercise(13);
            QVERIFY(Guardar_Disket());
            QVERIFY(school.messages.shown.isEmpty());
        }
        QCOMPARE(school.exercisesOn(school.stick), QStringLiteral("1,2,3,11,12,13"));
        QCOMPARE(school.lettersOn(school.stick), 6);
        QVERIFY(school.nothingOfHersHere());
    }

    // The other workstation's exit killed at each of its steps on the stick: the next "Leer
    // disco" here finds her once, with every exercise, and her exit here puts them on the stick.
    void anExitKilledAtAnyMomentLosesNothing_data()
    {
        QTest::addColumn<TransferVolume::Step>("at");
        QTest::newRow("before the file is written") << TransferVolume::Step::Write;
        QTest::newRow("before the file is synced") << TransferVolume::Step::Sync;
        QTest::newRow("before it replaces her file") << TransferVolume::Step::Rename;
        QTest::newRow("after it replaced her file") << TransferVolume::Step::SyncFolder;
    }
    void anExitKilledAtAnyMomentLosesNothing()
    {
        QFETCH(TransferVolume::Step, at);
        StickSchool school;
        {
            OtherWorkstation other(school);
            QVERIFY(other.ready());
            QVERIFY(other.say(QStringLiteral("login")).startsWith(QStringLiteral("in ")));
            QCOMPARE(other.say(QStringLiteral("exercise 11")), QStringLiteral("done"));
            QCOMPARE(other.say(QStringLiteral("exit-held-at %1").arg(int(at))), QStringLiteral("held"));
            other.program.kill();
            QVERIFY(other.program.waitForFinished());
        }
        const int code = school.logIn();
        QVERIFY(code >= 1);
        QCOMPARE(school.count("EJER_ALUM", code), 4);
        QVERIFY(Guardar_Disket());
        QCOMPARE(school.exercisesOn(school.stick), QStringLiteral("1,2,3,11"));
        QCOMPARE(school.lettersOn(school.stick), 4);
        QVERIFY(school.nothingOfHersHere());
    }

    // Her exit on a workstation that cannot tell now whether she is inside on another one (a
    // server in its first half minute, or one that does not answer in time; played here by a
    // connection to the school's file that keeps no mark of being inside, which cannot tell
    // either): her work is on her stick and stays here as well, and she is told that it could
    // not be told, never that she is inside elsewhere.
    void anExitThatCannotTellSaysSo()
    {
        if (!FixtureDatabase::testServer().isEmpty())
            QSKIP("a connection to the school's file");
        StickSchool school;
        const int code = school.logIn();
        QVERIFY(code >= 1);
        doExercise(11);
        Cliente unmarked;
        unmarked.ObrirBD(school.path, QStringLiteral("ALUMNOS"));
        QVERIFY(!unmarked.StudentInsideElsewhere(code).has_value());
        oCliente = &unmarked;
        const bool saved = Guardar_Disket();
        oCliente = &school.cliente;
        QVERIFY(saved);
        QCOMPARE(school.messages.shown.size(), 1);
        QCOMPARE(school.messages.shown.first().text, MsgText(Msg::TransferSavedCannotTell));
        QCOMPARE(school.exercisesOn(school.stick), QStringLiteral("1,2,3,11"));
        QCOMPARE(school.count("EJER_ALUM", code), 4);
        QCOMPARE(school.students(), 1);
    }

    // The teacher deletes a student inside on another workstation: she is asked first; deleted,
    // his next result there is not stored.
    void deletingAStudentWhoIsInside_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("kept") << int(vbNo);
        QTest::newRow("deleted") << int(vbYes);
    }
    void deletingAStudentWhoIsInside()
    {
        QFETCH(int, answer);
        StickSchool school;
        const int code = school.logIn();
        QVERIFY(code >= 1);
        OtherWorkstation other(school);
        QVERIFY(other.ready());
        QCOMPARE(other.say(QStringLiteral("enter %1").arg(code)), QStringLiteral("in %1").arg(code));
        // The teacher, here.
        school.cliente.MarkStudent(0);
        nAlumnoActual = -1;
        lProfesor = true;
        school.messages.answers = {vbYes, answer};
        Alumnos screen;
        whenShown([&] {
            QTest::mouseClick(screen.Botonera->cmdBotons[Botonera::Fin], Qt::LeftButton);
            QTest::mouseClick(screen.BotonsBD->cmdBotons[BotonsBD::Borrar], Qt::LeftButton);
            QTest::mouseClick(screen.cmdSalir1->cmdSalir, Qt::LeftButton);
        });
        screen.Activar();
        QCOMPARE(school.messages.shown.size(), 2);
        QCOMPARE(school.messages.shown[1].text, MsgText(Msg::StudentInsideDeleteAsk, Ana));
        const bool deleted = answer == vbYes;
        QCOMPARE(school.students(), deleted ? 0 : 1);
        QCOMPARE(other.say(QStringLiteral("exercise 12")), deleted ? QStringLiteral("gone") : QStringLiteral("done"));
        QCOMPARE(school.value("SELECT COUNT(*) FROM EJER_ALUM WHERE Alumno=? AND Ejercicio=12", {code}).toInt(),
                 deleted ? 0 : 1);
    }
};

int main(int argc, char** argv)
{
    if (argc == 5 && qstrcmp(argv[1], WorkstationArgument) == 0) {
        QApplication app(argc, argv);
        return otherWorkstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                QString::fromLocal8Bit(argv[4]));
    }
    QApplication app(argc, argv);
    TestStickWorkstations test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_stick_workstations.moc"
