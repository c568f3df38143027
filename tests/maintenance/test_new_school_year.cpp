// The new school year driven as the teacher would: the confirmation, the tables emptied or
// kept, the progress shown, the main window's part, and a database that refuses the reset.
#include "MaintenanceDatabase.h"

#include "app/MenuActionsScreens.h"
#include "app/Principal.h"
#include "db/SettingsFile.h"
#include "maintenance/MaintenanceFailures.h"
#include "maintenance/NuevoCurso.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

namespace {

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
    QObject::connect(screen.Gauge, &QProgressBar::valueChanged,
                     [&run](int value) { run.progress << value; });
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
        QTest::newRow("students kept") << false << QList<int>{1, 2, 3, 5, 6} << 2 << 1;
        QTest::newRow("students deleted") << true << QList<int>{1, 2, 3, 4, 5, 6} << 0 << -1;
    }
    void resetEmptiesTheStudentsWork()
    {
        QFETCH(bool, tick);
        QFETCH(int, students);
        QFETCH(int, userAfter);
        MaintenanceDatabase db;
        nAlumnoActual = 1;  // a student with the teacher's rights
        const QList<int> keptBefore = db.census(kept);
        db.messages.answers = {vbYes};

        const Run run = runScreen(tick);

        QCOMPARE(db.messages.shown.size(), 1);
        QCOMPARE(db.messages.shown[0].text,
                 QString("Está a punto de borrar toda la información\rreferente a los alumnos.\r\r"
                         "¿ Está seguro de continuar ?"));
        QCOMPARE(db.messages.shown[0].style, 308);
        QCOMPARE(db.messages.shown[0].title, QString("Nuevo curso"));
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
        QTest::newRow("another workstation writing")
            << int(vbYes) << "workstation"
            << "En estos momentos no es posible preparar el nuevo curso porque hay algún usuario";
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

        const Run run = runScreen(true);
        other.reset();

        QVERIFY(run.openAfterAceptar);
        QVERIFY(!run.gaugeVisibleAfterAceptar);
        QVERIFY(run.userAtRefresh.isEmpty());
        QCOMPARE(nAlumnoActual, -1);
        QCOMPARE(db.messages.shown.size(), message.isEmpty() ? 1 : 2);
        if (!message.isEmpty()) {
            QVERIFY2(db.messages.shown[1].text.startsWith(message), qPrintable(db.messages.shown[1].text));
            QCOMPARE(db.messages.shown[1].title, QString("Nuevo curso"));
        }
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
                if (value == 6)
                    other = std::make_unique<OtherWorkstation>(db.path);
            });
        });
        other.reset();

        QCOMPARE(db.messages.shown.size(), 2);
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
        QCOMPARE(MaintenanceFailureText(MaintenanceTask::NewSchoolYear,
                                        DatabaseError(DatabaseError::DiskFull, "database or disk is full"), 2),
                 QString("The new school year could not be prepared. Nothing has been deleted."
                         "\r\rThe disk is full.\rFree some space on the disk and try again. (error 3026)"));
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

        QCOMPARE(db.messages.shown.size(), 1);
        QVERIFY(inboxesShown.isEmpty());
        QCOMPARE(nAlumnoActual, -1);
        QCOMPARE(w.Alumno[2]->text(), QString("PROFESOR"));
        QCOMPARE(w.lstTextos->topLevelItemCount(), 0);
        QVERIFY(w.txtUltimoTexto->toPlainText().isEmpty());
        QCOMPARE(db.rows("ALUMNOS"), 0);
        SettingsFile::setFolders(QString(), QString());
    }
};

QTEST_MAIN(TestNewSchoolYear)
#include "test_new_school_year.moc"
