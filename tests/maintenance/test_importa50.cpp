// The import screen of the previous version's database, driven as a teacher would: the checks
// before the import, the file choosers, an import that closes the screen, one that fails.
#include "MaintenanceDatabase.h"
#include "PreviousVersionSource.h"

#include "app/MenuActionsScreens.h"
#include "maintenance/Importa50.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// Chooses `file` in the screen's file dialog once it is up.
void chooseInDialog(Importa50& screen, const QString& file, QString* title = nullptr)
{
    // Call this before the click that opens the dialog: the zero timer waits for the event loop
    // the dialog runs. file is copied because this function has returned by then, while the string
    // behind title must outlive the dialog. With the screen as context the timer is dropped if the
    // screen goes first.
    QTimer::singleShot(0, &screen, [&screen, file, title] {
        if (title)
            *title = screen.Dialeg->windowTitle();
        screen.Dialeg->selectFile(file);
        // QFileDialog declares accept as protected, whereas QDialog has it public. The cast gives
        // access, and the virtual call still runs the file dialog's own version.
        static_cast<QDialog*>(screen.Dialeg)->accept();
    });
}

} // namespace

// Works on a fresh fixture database in each test. The message boxes are recorded in db.messages,
// so a test can check their text, title and style without anyone answering them.
class TestImporta50 : public QObject
{
    Q_OBJECT

private slots:
    void isRegisteredAndStartsOnTheDatabaseInUse()
    {
        MaintenanceDatabase db;
        QVERIFY(ProgramScreens(nullptr, {}).exists(QStringLiteral("Importa50")));
        Importa50 screen;
        QString shown;
        bool gaugeHidden = false;
        whenShown([&] {
            shown = screen.txtPuls60->text();
            // Read while the screen is up: a child of a hidden window counts as not visible, so
            // after closing the check would pass whatever the gauge did.
            gaugeHidden = !screen.oGauge->isVisible();
            QTest::mouseClick(screen.cmdCancelar, Qt::LeftButton);
        });
        screen.Activar(true);
        QCOMPARE(shown, db.path);
        QVERIFY(gaugeHidden);
        QCOMPARE(screen.windowTitle(), QString::fromUtf8("Importación de datos de Pulsoria Pro 5.0"));
        QCOMPARE(screen.cmdImportar->text(), QStringLiteral("Import&ar"));
        // The maximum is the value the gauge has to reach when an import succeeds, as the import
        // test below checks.
        QCOMPARE(screen.oGauge->maximum(), 13);
    }

    // "db", "source" and "nowhere" stand for paths that exist only once the test runs; the test
    // replaces them. Anything else, such as the blanks, is typed as it is.
    void refusesWhatIsMissing_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Blanks alone count as no file. Each row spoils one of the two boxes and expects the
        // focus on that box, ready for correction.
        QTest::newRow("no source") << "  " << "db" << "No se ha entrado el archivo a importar de Pulsoria Pro 5.0"
                                   << "txtPuls50";
        QTest::newRow("no target") << "source" << " " << "No se ha entrado el archivo a importar de Pulsoria Pro 6.0"
                                   << "txtPuls60";
        QTest::newRow("source not found") << "nowhere" << "db"
                                          << QString::fromUtf8("El archivo entrado de Pulsoria Pro 5.0 no es válido "
                                                               "\r\n\r\nPor favor valide el archivo")
                                          << "txtPuls50";
        QTest::newRow("target not found") << "source" << "nowhere"
                                          << QString::fromUtf8("El archivo entrado de Pulsoria Pro 6.0 no es válido "
                                                               "\r\n\r\nPor favor valide el archivo")
                                          << "txtPuls60";
    }

    void refusesWhatIsMissing()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        MaintenanceDatabase db;
        // A real source file is created for every row, so that the value under test is the only
        // reason to refuse.
        const QString file = PreviousVersionSource::create(db.dir.filePath(QStringLiteral("P50.MDB")));
        const auto path = [&](const QString& which) {
            return which == "db" ? db.path : which == "source" ? file : which == "nowhere" ? db.dir.filePath("no.mdb") : which;
        };
        // Counted before the click to show afterwards that a refused import wrote nothing to the
        // pupils' table.
        const QString before = FixtureDatabase::queryRow(db.path, QStringLiteral("SELECT COUNT(*) FROM ALUMNOS")).value(0).toString();
        Importa50 screen;
        screen.show();
        // Keyboard focus is only given within the active window, and the test later asks which
        // widget has it.
        QApplication::setActiveWindow(&screen);
        screen.txtPuls50->setText(path(source));
        screen.txtPuls60->setText(path(target));
        QTest::mouseClick(screen.cmdImportar, Qt::LeftButton);
        QCOMPARE(db.messages.shown.size(), 1);
        QCOMPARE(db.messages.shown[0].text, message);
        QCOMPARE(db.messages.shown[0].style, vbCritical);
        QCOMPARE(db.messages.shown[0].title, screen.windowTitle());
        // With no focus at all the comparison uses an empty name, so the test fails with a
        // readable difference and does not follow a null pointer.
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
        QVERIFY(!screen.Importing());
        QCOMPARE(FixtureDatabase::queryRow(db.path, QStringLiteral("SELECT COUNT(*) FROM ALUMNOS")).value(0).toString(), before);
    }

    void fileChoosers_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("message");
        // "antes" in the box column means that the box keeps its earlier content; in the other
        // rows it must hold the full path of the chosen file.
        QTest::newRow("mdb") << 0 << "PULSORIA.MDB" << "PULSORIA.MDB" << "";
        QTest::newRow("lower-case mdb") << 0 << "vieja.mdb" << "vieja.mdb" << "";
        QTest::newRow("not mdb") << 0 << "datos.txt" << "antes" << "El archivo %1 no tiene la extension .MDB";
        QTest::newRow("not mdb, English") << 2 << "datos.txt" << "antes" << "The file %1 does not have the .MDB extension";
    }

    void fileChoosers()
    {
        QFETCH(int, language);
        QFETCH(QString, chosen);
        QFETCH(QString, box);
        QFETCH(QString, message);
        MaintenanceDatabase db(language);
        const QString file = db.dir.filePath(chosen);
        // Creates an empty file for the dialog to select. The temporary QFile closes it at the end
        // of the statement. Its content plays no part, as only the extension is judged.
        QFile(file).open(QIODevice::WriteOnly);
        // Runs both choosers through the same checks, each with a new screen and an empty message
        // list, so the second pass cannot inherit a message from the first.
        for (const bool source : {true, false}) {
            db.messages.shown.clear();
            Importa50 screen;
            screen.show();
            QApplication::setActiveWindow(&screen);
            QLineEdit* target = source ? screen.txtPuls50 : screen.txtPuls60;
            target->setText(QStringLiteral("antes"));
            // Moves the focus away from the box first. Finding it on the box afterwards is then
            // the chooser's doing, also when the file was refused.
            screen.cmdImportar->setFocus();
            QString title;
            chooseInDialog(screen, file, &title);
            QTest::mouseClick(source ? screen.cmdFile50 : screen.cmdFile60, Qt::LeftButton);
            QCOMPARE(title, QString::fromUtf8(source ? "Buscar archivo PULSORIA.MDB (versión 5.0)"
                                                     : "Buscar archivo PULSORIA.MDB (versión 6.0)"));
            QCOMPARE(screen.Dialeg->nameFilters(), QStringList{QStringLiteral("Acces (*.mdb)")});
            QCOMPARE(target->text(), box == "antes" ? box : file);
            QCOMPARE(screen.focusWidget(), target);
            if (message.isEmpty()) {
                QVERIFY(db.messages.shown.isEmpty());
            } else {
                QCOMPARE(db.messages.shown.size(), 1);
                QCOMPARE(db.messages.shown[0].text, message.arg(file));
                // The style can combine several flags, so only the bits of vbExclamation are
                // compared.
                QCOMPARE(db.messages.shown[0].style & vbExclamation, vbExclamation);
            }
        }
    }

    void importClosesTheScreenSilently()
    {
        MaintenanceDatabase db;
        cRutaBD = db.path;
        const QString file = PreviousVersionSource::create(db.dir.filePath(QStringLiteral("P50.MDB")));
        Importa50 screen;
        screen.busyTimeoutMs = 50;
        // Both spies are connected before the click, so that neither signal can be missed however
        // quickly the import ends.
        QSignalSpy finished(&screen, &Importa50::Finished);
        QSignalSpy closed(&screen, &QDialog::accepted);
        screen.show();
        // The blanks around the path must be ignored, or the file would not be found.
        screen.txtPuls50->setText(QStringLiteral("  ") + file + QStringLiteral(" "));
        screen.txtPuls60->setText(db.path);
        QTest::mouseClick(screen.cmdImportar, Qt::LeftButton);
        // While it runs the screen shows its progress and cannot be closed.
        QVERIFY(screen.Importing());
        QVERIFY(screen.oGauge->isVisible());
        QVERIFY(!screen.cmdCancelar->isEnabled());
        // The click has returned with the import still running. Closing through reject, as the
        // Escape key does, has to be ignored until it ends, not just the disabled button.
        screen.reject();
        QVERIFY(screen.isVisible());
        // wait runs the event loop, which lets the import report back, and gives up after 60,000
        // ms, one minute.
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(closed.size(), 1);
        QVERIFY(db.messages.shown.isEmpty());
        QCOMPARE(screen.oGauge->value(), 13);
        // Five pupils after the import, against the two that the fixture still has after the
        // failed import in the next test.
        QCOMPARE(FixtureDatabase::queryRow(db.path, QStringLiteral("SELECT COUNT(*) FROM ALUMNOS")).value(0).toInt(), 5);
        // The database in use keeps working on its own connection.
        QCOMPARE(db.rows(QStringLiteral("CURSOS")), 4);
    }

    void aFailedImportSaysWhatFailedAndStays()
    {
        MaintenanceDatabase db;
        // The extra argument yields a source on which the import fails at Intranet, and the
        // message has to name it.
        const QString file = PreviousVersionSource::create(db.dir.filePath(QStringLiteral("P50.MDB")), {"Intranet"});
        Importa50 screen;
        QSignalSpy finished(&screen, &Importa50::Finished);
        screen.show();
        screen.txtPuls50->setText(file);
        screen.txtPuls60->setText(db.path);
        QTest::mouseClick(screen.cmdImportar, Qt::LeftButton);
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(db.messages.shown.size(), 1);
        QVERIFY(db.messages.shown[0].text.contains(QStringLiteral("Intranet")));
        QVERIFY(db.messages.shown[0].text.contains(QStringLiteral("no se han modificado")));
        QVERIFY(screen.isVisible());
        // After a failure the screen is ready for another try: it stays open, the button works
        // again and the gauge is hidden.
        QVERIFY(screen.cmdImportar->isEnabled());
        QVERIFY(!screen.oGauge->isVisible());
        // Two pupils is the count without an import, so the failure has left none of the source's
        // pupils behind.
        QCOMPARE(db.rows(QStringLiteral("ALUMNOS")), 2);
    }
};

QTEST_MAIN(TestImporta50)
#include "test_importa50.moc"
