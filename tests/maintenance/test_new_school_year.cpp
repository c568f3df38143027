// The new school year driven as the teacher would: the confirmation, the tables emptied or
// kept, the progress shown, the main window's part, and a database that refuses the reset.
#include "MaintenanceDatabase.h"

#include "app/MenuActionsScreens.h"
#include "app/Principal.h"
#include "db/SettingsFile.h"
#include "maintenance/MaintenanceFailures.h"
#include "maintenance/NuevoCurso.h"
#include "maintenance/SchoolYearReset.h"
#include "core/Backup.h"
#include "core/FileHelpers.h"
#include "core/ZIP.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QProcess>
#include <QtTest>

#include <iostream>
#include <string>

namespace {

const char* const InsideArgument = "--stay-inside";

// The child: another program with the database open until its input ends.
int stayInside(const QString& path)
{
    Cliente cliente;
    cliente.ObrirBD(path);
    std::cout << "inside" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    return 0;
}

const QStringList emptied = {"EDITORTEXTE", "EJER_ALUM", "EJER_LETRAS", "INTRANET"};
const QStringList kept = {"PCONTROL", "ALUM_BD", "ALUM_ALB", "ALUM_PNUMER", "Asistencia",
                          "indletras", "CURSOS", "LECCIONES", "EJERCICIOS", "CLASES", "CONFIG"};

// What one run of the screen showed.
struct Run
{
    QList<int> progress;
    QList<int> userAtRefresh;  // nAlumnoActual each time the main window's part ran
    bool openAfterAceptar = false;
    bool gaugeVisibleAfterAceptar = false;
    int result = -1;
};

// Opens the screen, ticks the box when asked, presses Aceptar and, if the screen is still
// open, Cancelar.
Run runScreen(bool tick, const std::function<void(NuevoCurso&)>& prepare = {})
{
    Run run;
    NuevoCurso screen;
    screen.setRefrescarPrincipal([&run] { run.userAtRefresh << nAlumnoActual; });
    // The reset's steps; the backup before them shows on the same bar with another maximum.
    QObject::connect(screen.Gauge, &QProgressBar::valueChanged, [&run, &screen](int value) {
        if (screen.Gauge->maximum() == SchoolYearReset::Maximum)
            run.progress << value;
    });
    if (prepare)
        prepare(screen);
    whenShown([&] {
        if (tick)
            QTest::mouseClick(screen.chAlumnos, Qt::LeftButton, {}, QPoint(4, screen.chAlumnos->height() / 2));
        QTest::mouseClick(screen.cmdAceptar, Qt::LeftButton);
        run.openAfterAceptar = screen.isVisible();
        run.gaugeVisibleAfterAceptar = screen.Gauge->isVisible();
        if (run.openAfterAceptar)
            QTest::mouseClick(screen.cmdCancelar, Qt::LeftButton);
    });
    screen.Activar();
    run.result = screen.result();
    return run;
}

} // namespace

class TestNewSchoolYear : public QObject
{
    Q_OBJECT

private slots:
    void resetEmptiesTheStudentsWork_data()
    {
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QList<int>>("progress");
        QTest::addColumn<int>("students");
        QTest::addColumn<int>("userAfter");
        QTest::addColumn<bool>("oneStudent");
        QTest::addColumn<QString>("studentsSaid");
        QTest::newRow("students kept") << false << QList<int>{1, 2, 3, 5, 6} << 2 << 1 << false
                                       << "Los alumnos se conservan, cada uno en su curso, lección y ejercicio.";
        QTest::newRow("students deleted") << true << QList<int>{1, 2, 3, 4, 5, 6} << 0 << -1 << false
                                          << "También se han borrado 2 alumnos.";
        QTest::newRow("the one student deleted") << true << QList<int>{1, 2, 3, 4, 5, 6} << 0 << -1 << true
                                                 << "También se ha borrado 1 alumno.";
    }
    void resetEmptiesTheStudentsWork()
    {
        QFETCH(bool, tick);
        QFETCH(int, students);
        QFETCH(int, userAfter);
        QFETCH(bool, oneStudent);
        QFETCH(QString, studentsSaid);
        MaintenanceDatabase db;
        if (oneStudent)
            db.cliente.Execute(QStringLiteral("DELETE FROM ALUMNOS WHERE CODIGO <> 1"));
        nAlumnoActual = 1;  // a student with the teacher's rights
        const QList<int> keptBefore = db.census(kept);
        db.messages.answers = {vbYes};

        const int results = db.rows("EJER_ALUM"), letters = db.rows("EJER_LETRAS"),
                  texts = db.rows("EDITORTEXTE"), messages = db.rows("INTRANET");

        const Run run = runScreen(tick);

        QCOMPARE(db.messages.shown.size(), 2);
        QCOMPARE(db.messages.shown[0].text,
                 QString("Está a punto de borrar toda la información\rreferente a los alumnos.\r\r"
                         "¿ Está seguro de continuar ?"));
        QCOMPARE(db.messages.shown[0].style, 308);
        QCOMPARE(db.messages.shown[0].title, QString("Nuevo curso"));
        // The end: what was emptied and kept, and where the backup made first is.
        const QString archive = withFileExtension(Nom_Copia_Diaria(false), "zip");
        const QString summary = db.messages.shown[1].text;
        // Each count in its own number: the fixture holds one letter error, editor text and message.
        QCOMPARE((QList<int>{results, letters, texts, messages}), (QList<int>{2, 1, 1, 1}));
        QVERIFY2(summary.startsWith(QString("El nuevo curso está preparado.\r\rSe han borrado 2 resultados de "
                                            "ejercicios, 1 error por letra, 1 texto del editor y 1 mensaje. ")
                                    + studentsSaid),
                 qPrintable(summary));
        QVERIFY(summary.endsWith("La copia de seguridad de los datos anteriores está en:\r"
                                 + QDir::toNativeSeparators(archive)));
        QCOMPARE(db.messages.shown[1].style, vbOKOnly + vbInformation);
        QTemporaryDir unpacked;
        ZIP().Descomprimir(archive, unpacked.path(), BackupZipLimits);
        const QString copy = unpacked.filePath(QFileInfo(withFileExtension(archive, "mdb")).fileName());
        QCOMPARE(FixtureDatabase::queryRow(copy, "SELECT COUNT(*) FROM EJER_ALUM").value(0).toInt(), results);
        QVERIFY(results > 0);
        QTEST(run.progress, "progress");
        QVERIFY(!run.openAfterAceptar);
        QCOMPARE(run.result, int(QDialog::Accepted));
        QCOMPARE(run.userAtRefresh, QList<int>{userAfter});  // once, after the user is settled
        QCOMPARE(nAlumnoActual, userAfter);

        QVERIFY(db.cliente.IsOpen());
        for (const QString& table : emptied)
            QVERIFY2(db.rows(table) == 0, qPrintable(table));
        QCOMPARE(db.rows("ALUMNOS"), students);
        QCOMPARE(db.census(kept), keptBefore);
        if (students > 0) {
            Recordset rs = db.cliente.ObrirRecordset(
                "SELECT CODIGO, Curso, Leccion, Ejercicio FROM ALUMNOS ORDER BY CODIGO");
            QCOMPARE(rs.Fields("Leccion").toInt(), 1);
            rs.MoveNext();
            QCOMPARE(rs.Fields("Curso").toInt(), 1);
            QCOMPARE(rs.Fields("Leccion").toInt(), 2);
            QCOMPARE(rs.Fields("Ejercicio").toInt(), 1);
        }
    }

    // Answering No, a database held by another workstation, and a step that fails half-way:
    // nothing changed, the screen stays open and can be used again.
    void refusedResetChangesNothing_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("message");
        QTest::newRow("answer No") << int(vbNo) << "" << "";
        QTest::newRow("another workstation writing: no backup")
            << int(vbYes) << "workstation" << "No se ha podido realizar la copia de seguridad";
        QTest::newRow("another program inside")
            << int(vbYes) << "program"
            << "En estos momentos no es posible preparar el nuevo curso porque hay algún usuario";
        QTest::newRow("the lock file cannot be made")
            << int(vbYes) << "lock file"
            << "No se ha podido preparar el nuevo curso. No se ha borrado nada.\r\rNo se puede saber quién está "
               "dentro del programa";
        QTest::newRow("the messages cannot be deleted")
            << int(vbYes) << "trigger" << "No se ha podido preparar el nuevo curso. No se ha borrado nada.";
    }
    void refusedResetChangesNothing()
    {
        QFETCH(int, answer);
        QFETCH(QString, obstacle);
        QFETCH(QString, message);
        MaintenanceDatabase db;
        if (obstacle == "trigger")
            db.alterSchema("CREATE TRIGGER refuse BEFORE DELETE ON INTRANET "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        const QList<int> before = db.census(everyTable);
        db.messages.answers = {answer};
        std::unique_ptr<OtherWorkstation> other;
        if (obstacle == "workstation")
            other = std::make_unique<OtherWorkstation>(db.path);
        QProcess program;
        if (obstacle == "program") {
            program.start(QCoreApplication::applicationFilePath(), {QLatin1String(InsideArgument), db.path});
            QVERIFY(program.waitForReadyRead(30000));
        }
        if (obstacle == "lock file") {
            // The previous release's lock file cannot be made (a folder in its place): the
            // database opens, but no job runs.
            db.cliente.TancarBD();
            QVERIFY(QFile::remove(FilePresence::LockFile(db.path)));
            QVERIFY(QDir().mkdir(FilePresence::LockFile(db.path)));
            db.cliente.ObrirBD(db.path);
        }

        const Run run = runScreen(true);
        other.reset();
        program.closeWriteChannel();
        program.waitForFinished();

        QVERIFY(run.openAfterAceptar);
        QVERIFY(!run.gaugeVisibleAfterAceptar);
        QVERIFY(run.userAtRefresh.isEmpty());
        QCOMPARE(nAlumnoActual, -1);
        // A backup that fails says so itself, then the screen says that nothing was deleted.
        const bool noBackup = obstacle == "workstation";
        QCOMPARE(db.messages.shown.size(), message.isEmpty() ? 1 : noBackup ? 3 : 2);
        if (!message.isEmpty()) {
            QVERIFY2(db.messages.shown[1].text.startsWith(message), qPrintable(db.messages.shown[1].text));
            QCOMPARE(db.messages.shown.last().title, QString("Nuevo curso"));
        }
        if (noBackup)
            QVERIFY(db.messages.shown[2].text.startsWith("No se ha podido hacer la copia de seguridad de los datos "
                                                         "actuales, y sin ella no se prepara el nuevo curso. No se "
                                                         "ha borrado nada."));
        // Only the failure of the reset itself comes after a backup was made.
        QCOMPARE(QFileInfo::exists(withFileExtension(Nom_Copia_Diaria(false), "zip")), obstacle == "trigger");
        QVERIFY(db.cliente.IsOpen());
        QCOMPARE(db.census(everyTable), before);
    }

    // Another workstation comes in between the reset and the compaction: message 85, the
    // reset stands, the database stays open and the main window is refreshed.
    void busyCompactionKeepsTheReset()
    {
        MaintenanceDatabase db;
        db.messages.answers = {vbYes};
        std::unique_ptr<OtherWorkstation> other;
        const Run run = runScreen(false, [&](NuevoCurso& screen) {
            QObject::connect(screen.Gauge, &QProgressBar::valueChanged, [&](int value) {
                if (value == SchoolYearReset::CompactionProgress && screen.Gauge->maximum() == SchoolYearReset::Maximum)
                    other = std::make_unique<OtherWorkstation>(db.path);
            });
        });
        other.reset();

        QCOMPARE(db.messages.shown.size(), 3);
        QVERIFY(db.messages.shown[2].text.startsWith("El nuevo curso está preparado."));
        QCOMPARE(db.messages.shown[1].title, QString("Optimización de los ficheros"));
        QVERIFY(db.messages.shown[1].text.startsWith("Se ha intentado optimizar"));
        QVERIFY(!run.openAfterAceptar);
        QCOMPARE(run.userAtRefresh.size(), 1);
        QVERIFY(db.cliente.IsOpen());
        QCOMPARE(db.rows("EJER_ALUM"), 0);
        QCOMPARE(db.rows("ALUMNOS"), 2);
    }

    void catalanCaptionsAndMessages()
    {
        MaintenanceDatabase db(1);
        NuevoCurso screen;
        QCOMPARE(screen.windowTitle(), QString("Nou curs"));
        QCOMPARE(screen.chAlumnos->text(), QString("Borrar tots els alumnes"));
        QCOMPARE(screen.cmdAceptar->text(), db.idioma.Aceptar());
        QCOMPARE(screen.cmdAceptar->toolTip(), QString("Empezar proceso de borrado"));
        QVERIFY(screen.Gauge->isHidden());
        QVERIFY(MaintenanceFailureText(MaintenanceTask::NewSchoolYear,
                                       DatabaseError(DatabaseError::DatabaseInUse, "busy"), 1)
                    .startsWith("En aquests moments no és possible preparar el nou curs"));
        // The cause in the user's words, never the engine's.
        QCOMPARE(MaintenanceFailureText(MaintenanceTask::NewSchoolYear,
                                        DatabaseError(DatabaseError::DiskFull, "SQLITE_FULL: database or disk is full"), 2),
                 QString("The new school year could not be prepared. Nothing has been deleted."
                         "\r\rThe disk is full.\rFree some space on the disk and try again. (error 3026)"));
        // A server that has just started is said as such, never as somebody inside.
        const QString starting = MaintenanceFailureText(
            MaintenanceTask::NewSchoolYear, DatabaseError(DatabaseError::ServerStarting, "started 3 s ago"), 2);
        QVERIFY2(starting.startsWith("The new school year could not be prepared.")
                     && starting.contains("The data server has just started"),
                 qPrintable(starting));
    }

    // From the Tools menu of the main window, with a student of the teacher's rights logged
    // in: after the reset that deleted the students the window is the teacher's, its done
    // texts empty, and no other box appears.
    void fromTheMainWindow()
    {
        MaintenanceDatabase db;
        QTemporaryDir config;
        SettingsFile::setFolders(config.filePath("installed"), config.filePath("user"));
        cVersion = QStringLiteral("6.0");
        cCarpetaCopia = config.filePath("CopiaSeg");
        QVERIFY(ProgramScreens(nullptr, {}).exists("NuevoCurso"));
        // A message waits for the teacher: had the reset kept it, the refresh for the teacher
        // would open the received messages.
        db.cliente.Execute("UPDATE INTRANET SET Receptor=-1");
        QStringList inboxesShown;
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (auto* inbox = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                inbox && inbox->objectName() == "ObtMensa") {
                inboxesShown << inbox->objectName();
                inbox->reject();
            }
        });
        guard.start(20);
        Principal w;
        nAlumnoActual = 1;
        lProfesor = true;
        w.Refrescar_usuari();
        QVERIFY(w.mnuHerram.value(15)->isEnabled());
        QVERIFY(w.lstTextos->topLevelItemCount() > 0);
        w.txtUltimoTexto->setPlainText("asdf");

        db.messages.answers = {vbYes};
        whenShown([] {
            auto* screen = qobject_cast<NuevoCurso*>(QApplication::activeModalWidget());
            QVERIFY(screen);
            screen->chAlumnos->setChecked(true);
            QTest::mouseClick(screen->cmdAceptar, Qt::LeftButton);
        });
        w.mnuHerram_Click(15);

        QCOMPARE(db.messages.shown.size(), 2);
        QVERIFY(inboxesShown.isEmpty());
        QCOMPARE(nAlumnoActual, -1);
        QCOMPARE(w.Alumno[2]->text(), QString("PROFESOR"));
        QCOMPARE(w.lstTextos->topLevelItemCount(), 0);
        QVERIFY(w.txtUltimoTexto->toPlainText().isEmpty());
        QCOMPARE(db.rows("ALUMNOS"), 0);
        SettingsFile::setFolders(QString(), QString());
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], InsideArgument) == 0) {
        QCoreApplication app(argc, argv);
        return stayInside(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    TestNewSchoolYear test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_new_school_year.moc"
