/*
 * Runs the main window against a fresh fixture database and settings folder for each test. The
 * program's globals are pointed at them in init, and a test then picks the user with setUser
 * before refreshing, clicking or closing. What would leave the window is replaced: ScreenOpener
 * records the screen names, setLogin answers for the login and setUnloadHandler counts the exits.
 * The backup at exit is tested by itself, its progress window being watched by timers that fire
 * while the backup call runs.
 */
#include "app/ExitBackupProgress.h"
#include "core/Backup.h"
#include "core/ZIP.h"
#include "db/Cliente.h"
#include "app/MenuActions.h"
#include "app/Principal.h"
#include "core/ProgramState.h"
#include "db/SettingsFile.h"
#include "support/FixtureDatabase.h"
#include "localisation/CIdioma.h"
#include "localisation/OwnMessages.h"
#include "localisation/RecordingPresenter.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Stands in for the screens: existing is what the program believes it has, and a test adds to it
// before handing the opener over. open returns at once, so a screen never changes any data here.
class RecordingOpener : public ScreenOpener
{
public:
    QStringList existing{"AcercaDe", "Conflictos", "Tutorial", "Configuracion", "Lecciones", "Alumnos"};
    QStringList opened;
    bool exists(const QString& screen) const override { return existing.contains(screen); }
    void open(const ScreenRequest& request) override { opened << request.screen; }
};

} // namespace

// The main window driven as a user would: the refresh for each kind of user, the exit through
// the menu, the shortcut and the close box, and the splitter positions kept in BARRAS.
class TestPrincipalWindow : public QObject
{
    Q_OBJECT

private:
    // One folder, connection and language object serve all the tests; init empties and reopens
    // them instead of making new ones.
    QTemporaryDir dir_;
    Cliente cliente_;
    CIdioma idioma_;
    QString database_;

    // Sets only the globals. The menus and labels follow at the next Refrescar_usuari.
    void setUser(int code, bool rights)
    {
        nAlumnoActual = code;
        lProfesor = rights;
    }

private slots:
    void init()
    {
        // The globals are cleared first, then the folder is emptied, so that no backup, setting or
        // database of the test before is found. mkpath makes the temporary folder again together
        // with config, and the database is opened before the globals point at it.
        ResetProgramState();
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.filePath("config"));
        SettingsFile::setFolders(dir_.filePath("installed"), dir_.filePath("config"));
        database_ = FixtureDatabase::createFixtureDatabase(dir_.filePath("Pulsoria.MDB"));
        cliente_.ObrirBD(database_);
        oCliente = &cliente_;
        idioma_.setIdioma(0);
        oIdioma = &idioma_;
        cVersion = QStringLiteral("6.0");
        cRutaBD = database_;
        cCarpetaCopia = dir_.filePath("CopiaSeg");
    }
    // Runs after a failed test as well, so the database file is closed before the next init
    // removes the folder.
    void cleanup()
    {
        cliente_.TancarBD();
        ResetProgramState();
        SettingsFile::setFolders(QString(), QString());
    }

    void teacherSeesOnlyHisMenusAndTheExitButton()
    {
        Principal w;
        RecordingOpener opener;
        // Given before the refresh, because whether a screen exists takes part in deciding which
        // items are enabled.
        w.setScreenOpener(&opener);
        setUser(0, false);
        w.Refrescar_usuari();
        QVERIFY(!w.mnuOpcion.value(30)->isVisible());
        QVERIFY(!w.mnuOpcion.value(60)->isVisible());
        QVERIFY(w.mnuSegui.value(100)->isVisible());
        QCOMPARE(w.mnuArchivos.value(10)->text(), QStringLiteral("Alumnos ..."));
        QCOMPARE(w.Alumno[2]->text(), QStringLiteral("PROFESOR"));
        QCOMPARE(w.Academia[0]->text(), QStringLiteral("ACADEMIA SOL "));
        QVERIFY(!w.lstCursos->isEnabled());
        // Only the button whose data is "Salir" may be on, the same rule as the "Salir" rows of
        // the visibility matrix.
        for (QAction* button : w.Toolbar1->actions())
            if (!button->isSeparator())
                QCOMPARE(button->isEnabled(), button->data().toString() == QLatin1String("Salir"));
        // A screen this build does not have stays disabled even where the matrix allows it.
        QVERIFY(!w.mnuArchivos.value(5)->isEnabled());
        QVERIFY(w.mnuHerram.value(10)->isEnabled());
    }

    // A label normally asks for the width of its whole text, and 10000 letters would force the
    // window far past any screen. The width is taken once the window is exposed and must be the
    // same after the long texts are in.
    void longNamesDoNotWidenTheWindow()
    {
        const QString name(10000, QLatin1Char('N'));
        Principal w;
        RecordingOpener opener;
        w.setScreenOpener(&opener);
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const int width = w.width();
        setUser(1, false);
        w.Refrescar_usuari();
        w.showSession(QLatin1Char(' ') + name, name, QString()); // as the login labels the window
        QTest::qWait(50); // the layouts settle
        QCOMPARE(w.width(), width);
        // The hint is checked too: an unchanged width alone would not show that the window can
        // still be made small enough for a 1024 pixel screen.
        QVERIFY(w.minimumSizeHint().width() < 1024);
        QVERIFY(w.Alumno[2]->text().contains(name)); // the whole name is kept, only its display is cut
    }

    // One window goes from teacher to student to student with rights, so each refresh must also
    // undo what the one before it set. Item mnuSegui 100, for instance, goes from shown to hidden
    // to shown.
    void studentAfterTheTeacher()
    {
        Principal w;
        RecordingOpener opener;
        w.setScreenOpener(&opener);
        setUser(0, false);
        w.Refrescar_usuari();
        setUser(1, false);
        w.Refrescar_usuari();
        QVERIFY(w.mnuOpcion.value(30)->isVisible());
        QVERIFY(!w.mnuSegui.value(100)->isVisible());
        QCOMPARE(w.mnuArchivos.value(10)->text(), QStringLiteral("Ficha del alumno ..."));
        QVERIFY(!w.mnuHerram.value(10)->isEnabled());
        QVERIFY(w.mnuHerram.value(40)->isEnabled());
        QCOMPARE(w.Label1[0]->text(), QStringLiteral("CURSOS REALIZADOS"));
        QVERIFY(w.Toolbar1->actions().first()->isEnabled());
        // Running a teacher's item by index is refused all the same.
        w.mnuHerram_Click(10);
        // The call goes round the disabled menu action, so the refusal has to come from the click
        // handler itself.
        QVERIFY(opener.opened.isEmpty());
        setUser(1, true);
        w.Refrescar_usuari();
        QVERIFY(w.mnuHerram.value(10)->isEnabled());
        QVERIFY(w.mnuSegui.value(100)->isVisible());
    }

    void mailIconAfterRefresh_data()
    {
        QTest::addColumn<int>("disket");
        QTest::addColumn<int>("messages");
        QTest::addColumn<bool>("shown");
        QTest::newRow("messages waiting") << 0 << 1 << true;
        QTest::newRow("no message") << 0 << 0 << false;
        QTest::newRow("key-diskette mode") << 1 << 1 << false;
    }
    void mailIconAfterRefresh()
    {
        QFETCH(int, disket);
        QFETCH(int, messages);
        QFETCH(bool, shown);
        // CONFIG is changed before the window exists. Messaging is on in all the rows, which
        // leaves DISKET and the number of messages to decide.
        cliente_.Execute("UPDATE CONFIG SET DISKET=?, MENSAJERIA=1, MENSA_ALPRO=1", {disket});
        for (int i = 0; i < messages; ++i)
            cliente_.Execute("INSERT INTO INTRANET (EMISOR, RECEPTOR, FECHA, TEXTO, LEIDO) VALUES (-1, 1, '2026-12-01', 'x', 1)");
        Principal w;
        RecordingOpener opener;
        opener.existing << "ObtMensa";
        w.setScreenOpener(&opener);
        setUser(1, false);
        w.Refrescar_usuari();
        // The window is never shown, so isVisible would be false in each case; isVisibleTo tells
        // whether the icon would appear if the window did.
        QCOMPARE(w.Image1[1]->isVisibleTo(&w), shown);
        QVERIFY(!w.Image1[2]->isVisibleTo(&w));
        QCOMPARE(opener.opened, QStringList{"ObtMensa"}); // the refresh's own automatic look
        QTest::mouseDClick(w.Image1[1], Qt::LeftButton);
        // The second entry comes from the double click, and it is expected in all three rows, also
        // where the icon is hidden.
        QCOMPARE(opener.opened, (QStringList{"ObtMensa", "ObtMensa"}));
    }

    // trigger does nothing on a disabled action, so this checks both that the items are on for a
    // student and that each leads to its own screen.
    void menuItemsOpenTheirScreens()
    {
        Principal w;
        RecordingOpener opener;
        w.setScreenOpener(&opener);
        setUser(1, false);
        w.Refrescar_usuari();
        w.mnuAprendizaje.value(20)->trigger();
        w.mnuAyuda.value(70)->trigger();
        QCOMPARE(opener.opened, (QStringList{"Lecciones", "AcercaDe"}));
    }

    void exitThroughShortcutRunsOnceWithBackup()
    {
        Principal w;
        RecordingOpener opener;
        w.setScreenOpener(&opener);
        int unloads = 0;
        w.setUnloadHandler([&] { ++unloads; });
        setUser(0, false);
        w.Refrescar_usuari();
        w.show();
        // Keys reach a shortcut only in a window that is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::keyClick(&w, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(unloads, 1);
        QVERIFY(lSalidaHecha);
        QVERIFY(!cliente_.IsOpen());
        QVERIFY(QDir(cCarpetaCopia).exists());
        // lSalidaHecha is already set, so the close event must not start the sequence again: the
        // counter stays at 1.
        w.close(); // the close event after the exit changes nothing
        QCOMPARE(unloads, 1);
    }

    // The backup of the day at exit says, in the user's language, what the wait is for.
    void exitBackupWindowSaysWhatItDoes_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::newRow("Spanish") << 0 << "Copia de seguridad" << "Se está haciendo la copia de seguridad de hoy.";
        QTest::newRow("Catalan") << 1 << "Còpia de seguretat" << "S'està fent la còpia de seguretat d'avui.";
        QTest::newRow("English") << 2 << "Backup" << "Today's backup is being made.";
    }
    void exitBackupWindowSaysWhatItDoes()
    {
        QFETCH(int, language);
        idioma_.setIdioma(language);
        QString shownTitle;
        QString shownLabel;
        // Queued before the backup starts and run by the event handling inside it, since the call
        // below does not return until the backup is over. The texts are copied out because the
        // window is gone by then.
        QTimer::singleShot(0, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QProgressDialog*>(widget);
                    dialog && dialog->objectName() == QLatin1String("ExitBackupProgress") && dialog->isVisible()) {
                    shownTitle = dialog->windowTitle();
                    shownLabel = dialog->labelText();
                }
        });
        BackupOfDayWithProgress(nullptr);
        QVERIFY(QFileInfo::exists(Nom_Copia_Diaria(true)));
        QTEST(shownTitle, "title");
        QFETCH(QString, label);
        // Only the beginning is compared, as the label may go on after this sentence.
        QVERIFY2(shownLabel.startsWith(label), qPrintable(shownLabel));
    }

    // On a shared file the backup of the day at exit cannot be left, whoever leaves: its window
    // has no Cancel, and neither Escape nor its close box stops it or hides it. (On a server the
    // teacher's exit may leave it: the backup's own tests stop it.)
    void exitBackupOnAFileCannotBeLeft()
    {
        // Both flags start false, so the test fails if the window is never found, and does not
        // pass with nothing checked.
        bool tried = false;
        bool stayed = false;
        QTimer::singleShot(0, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QProgressDialog*>(widget);
                    dialog && dialog->objectName() == QLatin1String("ExitBackupProgress") && dialog->isVisible()) {
                    // Having no push button at all is how the missing Cancel is seen.
                    tried = dialog->findChildren<QPushButton*>().isEmpty();
                    QTest::keyClick(dialog, Qt::Key_Escape);
                    dialog->close();
                    // Still visible and not cancelled after both attempts; the finished archive
                    // and the open database are checked once the call returns.
                    stayed = dialog->isVisible() && !dialog->wasCanceled();
                }
        });
        setUser(1, false);
        BackupOfDayWithProgress(nullptr);
        QVERIFY(tried);
        QVERIFY(stayed);
        QVERIFY(QFileInfo::exists(Nom_Copia_Diaria(true)));
        QVERIFY(cliente_.IsOpen());
    }

    // An exit that finds the day's backup made (its archive one the school's data records) shows
    // no window and leaves the archive as it is; a zip put under its name holding a file of the
    // database's name is no backup: the window shows and the backup is made in its place.
    // Before, that zip counted as the day's backup.
    void exitFindsTheDaysBackupMade_data()
    {
        QTest::addColumn<QString>("there");
        QTest::addColumn<bool>("shown");
        QTest::newRow("the school's own archive") << "own" << false;
        QTest::newRow("a small zip under its name") << "small zip" << true;
    }
    void exitFindsTheDaysBackupMade()
    {
        QFETCH(QString, there);
        QFETCH(bool, shown);
        // The name is fetched once and used for both cases, so the small zip lands exactly where
        // the backup will look.
        const QString archive = Nom_Copia_Diaria(true);
        if (there == QLatin1String("own")) {
            // The first run makes the archive and its record; the run being tested comes later and
            // should find both.
            BackupOfDayWithProgress(nullptr);
        } else {
            // Packed by the program's own packer from a folder of its own: one entry, "junk".
            const QString elsewhere = dir_.filePath(QStringLiteral("otro"));
            QVERIFY(QDir().mkpath(elsewhere));
            const QString junk = QDir(elsewhere).filePath(QFileInfo(archive).completeBaseName() + QStringLiteral(".mdb"));
            QFile file(junk);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("junk") == 4);
            file.close();
            // QFile::copy neither creates folders nor overwrites, so the backup folder must be
            // there already and hold no archive of this name.
            QVERIFY(QFile::copy(ZIP().Comprimir(junk), archive));
        }
        // All the recorded archive names joined into one value. Comparing it before and after
        // shows whether a record was added, without knowing the names.
        const QByteArray before = FixtureDatabase::queryRow(database_, QStringLiteral("SELECT group_concat(Archive) FROM DAY_BACKUPS"))
                                      .value(0).toByteArray();
        const QDateTime placed = QFileInfo(archive).lastModified();
        bool seen = false;
        QTimer watch;
        // A repeating timer, not a single shot: in one case the window must never appear, so it
        // has to be looked for during the whole call.
        connect(&watch, &QTimer::timeout, &watch, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QProgressDialog*>(widget);
                    dialog && dialog->objectName() == QLatin1String("ExitBackupProgress") && dialog->isVisible())
                    seen = true;
        });
        watch.start(1);
        BackupOfDayWithProgress(nullptr);
        watch.stop();
        QCOMPARE(seen, shown);
        // Holds in both cases: either the old archive still counts, or the new one has taken the
        // place of the zip.
        QVERIFY(DayBackupMade(cliente_, cCarpetaCopia, QDateTime::currentDateTime()));
        const QByteArray after = FixtureDatabase::queryRow(database_, QStringLiteral("SELECT group_concat(Archive) FROM DAY_BACKUPS"))
                                     .value(0).toByteArray();
        // With the school's own archive the records must be equal, with the small zip they must
        // differ.
        QCOMPARE(after == before, !shown);
        // An unchanged time shows that the archive was not written a second time with the same
        // content.
        if (!shown)
            QCOMPARE(QFileInfo(archive).lastModified(), placed);
    }

    void closeBoxRunsTheExitItem()
    {
        Principal w;
        int unloads = 0;
        w.setUnloadHandler([&] { ++unloads; });
        setUser(0, false);
        w.show();
        // close returns true only if the close event was accepted, so the window goes and the exit
        // runs once.
        QVERIFY(w.close());
        QCOMPARE(unloads, 1);
    }

    void leavingFromTheLoginMakesNoBackup()
    {
        Principal w;
        RecordingOpener opener;
        opener.existing << "Usuario";
        w.setScreenOpener(&opener);
        int unloads = 0;
        w.setUnloadHandler([&] { ++unloads; });
        // A login that returns false means the user left it, which leads to the automatic exit:
        // unload, but no backup.
        w.setLogin([] { return false; });
        w.mnuHerram_Click(40);
        QCOMPARE(unloads, 1);
        // init emptied the folder, so a backup folder found here could only come from this exit.
        QVERIFY(!QDir(cCarpetaCopia).exists());
        // The splitter positions were written before the login.
        QVERIFY(!SettingsFile::ReadUser("BARRAS", "VERTICAL_X").isEmpty());
    }

    void firstRun_data()
    {
        QTest::addColumn<bool>("students");
        QTest::addColumn<int>("logins");
        QTest::newRow("no students: the teacher without login") << false << 0;
        QTest::newRow("students: the login") << true << 1;
    }
    void firstRun()
    {
        QFETCH(bool, students);
        QFETCH(int, logins);
        // An empty CONFIG is what marks a first run. The opener only records the settings screen,
        // so the table stays empty and the hand-over goes on as if the settings had been accepted.
        cliente_.Execute(QStringLiteral("DELETE FROM CONFIG"));
        if (!students) {
            cliente_.Execute(QStringLiteral("DELETE FROM EJER_ALUM"));
            cliente_.Execute(QStringLiteral("DELETE FROM ALUMNOS"));
        }
        Principal w;
        RecordingOpener opener;
        w.setScreenOpener(&opener);
        int shown = 0;
        // Does what the login would do, setting the user's code, and counts how often it is asked.
        w.setLogin([&] {
            ++shown;
            nAlumnoActual = 1;
            return true;
        });
        // The spy must listen before the load starts. wait counts only a signal that arrives while
        // it waits, so the load has to finish from the event loop, after Form_Load has returned.
        QSignalSpy finished(&w, &Principal::loadFinished);
        w.Form_Load();
        QVERIFY(finished.wait());
        QCOMPARE(shown, logins);
        QCOMPARE(opener.opened.value(0), QStringLiteral("Configuracion"));
        // Code 0 with no students, set without a login; code 1 from the login above. Item
        // mnuOpcion 30 then shows which of the two the menus were refreshed for.
        QCOMPARE(nAlumnoActual, students ? 1 : 0);
        QCOMPARE(w.mnuOpcion.value(30)->isVisible(), students);
    }

    void splitterPositionsComeBack()
    {
        // Written before the window is made, so the values are there whenever it reads them.
        SettingsFile::WriteUser("BARRAS", "Vertical_X", "300");
        SettingsFile::WriteUser("BARRAS", "Vertical_Y", "600");
        Principal w;
        RecordingOpener opener;
        opener.existing << "Usuario";
        w.setScreenOpener(&opener);
        w.setLogin([] {
            nAlumnoActual = 0;
            return true;
        });
        // Gives the splitter room for a first pane of 300; a splitter fits its sizes to the space
        // it has.
        w.resize(1000, 700);
        QSignalSpy finished(&w, &Principal::loadFinished);
        w.Form_Load();
        QVERIFY(finished.wait());
        // Checked twice: the value the window keeps from the settings, and the size the splitter
        // really took.
        QCOMPARE(w.nBarraVX, 300.0f);
        QCOMPARE(w.picBarra->sizes().value(0), 300);
        // The 6.0 in the title is the cVersion set in init.
        QCOMPARE(w.windowTitle(), QStringLiteral("Pulsoria Pro 6.0 para Windows"));
        // Normal run: the login was shown and the teacher refreshed.
        QCOMPARE(w.Alumno[2]->text(), QStringLiteral("PROFESOR"));
    }
};

QTEST_MAIN(TestPrincipalWindow)
#include "test_principal_window.moc"
