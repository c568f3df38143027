// Start-up paths, with message boxes answered by a recording presenter and the file dialog of
// the database-location mode driven as a user would.
#include "db/Cliente.h"
#include "core/ProgramState.h"
#include "db/SettingsFile.h"
#include "app/Splash.h"
#include "app/Startup.h"
#include "support/FixtureDatabase.h"
#include "support/ReadOnlyFolder.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

const QString CR(QChar(13));

// Answers the next file dialog: picks `path`, or cancels when it is empty.
void answerFileDialog(const QString& path)
{
    QTimer::singleShot(0, [path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            answerFileDialog(path); // not open yet: try again on the next turn of the loop
            return;
        }
        QCOMPARE(dialog->objectName(), QStringLiteral("Dialeg"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Buscar archivo PULSORIA.MDB"));
        if (path.isEmpty()) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        }
    });
}

// Answers the server-address dialog of the location mode: types `address`, or cancels when it
// is null; then answers the next dialogs with `then`, in order.
void answerServerDialog(const QString& address, const QStringList& then = {})
{
    QTimer::singleShot(0, [address, then] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            answerServerDialog(address, then);
            return;
        }
        QCOMPARE(dialog->objectName(), QStringLiteral("DialegServidor"));
        if (address.isNull()) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            auto* edit = dialog->findChild<QLineEdit*>();
            QVERIFY(edit);
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, address);
            QTest::keyClick(edit, Qt::Key_Return);
        }
        if (!then.isEmpty())
            answerServerDialog(then.first(), then.mid(1));
    });
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> root_;
    QString installed_, user_, userData_, shipped_, school_;
    std::unique_ptr<RecordingPresenter> presenter_;
    std::unique_ptr<Startup> startup_;

    QString dir(const QString& name)
    {
        const QString path = root_->filePath(name);
        QDir().mkpath(path);
        return path;
    }

    // A school folder with the three language databases, told apart by their centre names.
    void makeSchool(const QString& folder)
    {
        const QList<QPair<QString, QString>> databases{
            {"Pulsoria.MDB", "Academia Sol"}, {"CATALA.MDB", "Acadèmia Sol"}, {"ENGLISH.MDB", "Sun Academy"}};
        for (const auto& [file, centre] : databases) {
            const QString path = FixtureDatabase::createFixtureDatabase(folder + QLatin1Char('/') + file);
            FixtureDatabase::queryRow(path, QStringLiteral("UPDATE CONFIG SET Nombre=?"), {centre});
        }
    }

    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    void writeSetting(const QString& key, const QString& value)
    {
        QVERIFY(SettingsFile::WriteUser(QStringLiteral("PROPIEDADES"), key, value));
    }

    Startup& startup()
    {
        startup_ = std::make_unique<Startup>();
        startup_->setShippedFolder(shipped_);
        startup_->setUserDataFolder(userData_);
        startup_->setSplashMilliseconds(0);
        return *startup_;
    }

    QString splashText() const
    {
        return titulo::instance() ? titulo::instance()->lbAcademia->text() : QStringLiteral("<no splash>");
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto& shown : presenter_->shown)
            texts << shown.text;
        return texts;
    }

private slots:
    void init()
    {
        root_ = std::make_unique<QTemporaryDir>();
        installed_ = dir(QStringLiteral("share"));
        user_ = dir(QStringLiteral("config"));
        userData_ = root_->filePath(QStringLiteral("data"));
        shipped_ = dir(QStringLiteral("shipped-none")); // no first-start copy unless a test fills it
        school_ = dir(QStringLiteral("school"));
        makeSchool(school_);
        SettingsFile::setFolders(installed_, user_);
        presenter_ = std::make_unique<RecordingPresenter>();
        ResetProgramState();
    }

    void cleanup()
    {
        startup_.reset();
        presenter_.reset();
        SettingsFile::setFolders(QString(), QString());
        ResetProgramState();
        root_.reset();
    }

    void languageChoosesTheDatabaseOfTheFolder_data()
    {
        QTest::addColumn<QString>("idioma");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("centre");
        QTest::newRow("missing") << "" << "Pulsoria.MDB" << "Academia Sol";
        QTest::newRow("not a number") << "catalan" << "Pulsoria.MDB" << "Academia Sol";
        QTest::newRow("Catalan") << "1" << "CATALA.MDB" << "Acadèmia Sol";
        QTest::newRow("English") << "2" << "ENGLISH.MDB" << "Sun Academy";
    }
    void languageChoosesTheDatabaseOfTheFolder()
    {
        QFETCH(QString, idioma);
        QFETCH(QString, file);
        QFETCH(QString, centre);
        // RUTA names some other file: only its folder counts.
        writeSetting(QStringLiteral("RUTA"), school_ + QStringLiteral("/notes.txt"));
        if (!idioma.isEmpty())
            writeSetting(QStringLiteral("IDIOMA"), idioma);
        QVERIFY(startup().Main());
        QCOMPARE(cRutaBD, school_ + QLatin1Char('/') + file);
        QCOMPARE(oCliente->Path(), QFileInfo(cRutaBD).absoluteFilePath());
        QCOMPARE(splashText(), centre + "\nCalle Mayor 1\nLleida  (Lleida)");
        const QString subtitle = oIdioma->Idioma() == 0 ? QStringLiteral("para Windows")
                                                        : oIdioma->frmTitulo()->ParaWindows();
        QCOMPARE(titulo::instance()->Label2->text(), subtitle);
        QCOMPARE(titulo::instance()->Label8->text(), subtitle);
        QVERIFY(presenter_->shown.isEmpty());
    }

    void programWideState()
    {
        writeSetting(QStringLiteral("RUTA"), school_ + QStringLiteral("/Pulsoria.MDB"));
        QVERIFY(startup().Main());
        QCOMPARE(nAlumnoActual, -1);
        QVERIFY(!lProfesor);
        QCOMPARE(cVersion, QStringLiteral("6.0"));
        QCOMPARE(cTituloPrograma, QStringLiteral("Pulsoria Pro 6.0 para Windows 6.0"));
        QCOMPARE(cTituloVersion, QStringLiteral("Versión 6.0"));
        QCOMPARE(cCarpetaCopia, school_ + QStringLiteral("/CopiaSeg"));
        QCOMPARE(cCarpetaActualiza, school_ + QStringLiteral("/CopiaSeg/Actualiza"));
        QCOMPARE(cArchivoActualiza, QStringLiteral("puls60esp.zip"));
        QVERIFY(cCarpetaEdicion.startsWith(QLatin1Char('/')));
        QCOMPARE(cRutaAudio, QStringLiteral("/srv/audio/"));
        QVERIFY(lWin2000);
        QCOMPARE(nWinXP, 0);
        QCOMPARE(oIdioma->TECLADO(), 3);
        QVERIFY(titulo::instance() && titulo::instance()->isVisible());

        QSignalSpy shown(&*startup_, &Startup::mainWindowShown);
        QVERIFY(shown.wait());
        QVERIFY(startup_->mainWindow() && startup_->mainWindow()->isVisible());
        QCOMPARE(titulo::instance(), nullptr); // the main window's load took the splash away
        QCOMPARE(rsEjercicios.RecordCount(), 4);
        QCOMPARE(rsLecciones.RecordCount(), 3);
    }

    void missingRutaLocatesTheDatabase()
    {
        answerFileDialog(school_ + QStringLiteral("/Pulsoria.MDB"));
        QVERIFY(startup().Main());
        QCOMPARE(presenter_->shown.size(), 1);
        QCOMPARE(presenter_->shown[0].text, "El archivo PULSORIA.MDB no se ha encontrado " + CR
                                                + "Por favor introduzca el directorio donde se encuentra");
        QCOMPARE(presenter_->shown[0].style, 48);
        QCOMPARE(presenter_->shown[0].title, cTituloPrograma);
        QCOMPARE(Llegir_INI(SettingsFile::UserPath(), QStringLiteral("PROPIEDADES"), QStringLiteral("RUTA")),
                 school_ + QStringLiteral("/Pulsoria.MDB"));
        QCOMPARE(cRutaBD, school_ + QStringLiteral("/Pulsoria.MDB"));
    }

    // A server that does not answer: its name and what to do, the address offered for
    // correction, and never the school's file instead.
    void unreachableServerIsReportedNotReplaced()
    {
        writeSetting(QStringLiteral("RUTA"), school_ + QStringLiteral("/Pulsoria.MDB"));
        writeSetting(QStringLiteral("SERVIDOR"), QStringLiteral("postgresql://pulsoria@127.0.0.1:1/pulsoria"));
        answerServerDialog(QString());
        QVERIFY(!startup().Main());
        QCOMPARE(startup_->exitCode(), 1);
        QCOMPARE(presenter_->shown.size(), 1);
        QVERIFY2(presenter_->shown[0].text.startsWith(
                     "No se puede conectar con el servidor de datos 127.0.0.1:1/pulsoria." + CR),
                 qPrintable(presenter_->shown[0].text));
        QVERIFY(presenter_->shown[0].text.contains(QStringLiteral("SERVIDOR")));
        QCOMPARE(presenter_->shown[0].title, QStringLiteral("Pulsoria Pro Versión 6.0 C/S"));
        QVERIFY(!oCliente->IsOpen());
        QCOMPARE(titulo::instance(), nullptr);

        // The teacher clears the address: the school's file, chosen, not fallen back to.
        presenter_->shown.clear();
        answerServerDialog(QStringLiteral(""));
        QVERIFY(startup().Main());
        QCOMPARE(presenter_->shown.size(), 1);
        QVERIFY(!oCliente->ClientServidor());
        QCOMPARE(cTituloVersion, QStringLiteral("Versión 6.0"));
        QCOMPARE(Llegir_INI(SettingsFile::UserPath(), "PROPIEDADES", "SERVIDOR"), QString());
    }

    // An address with a password in it and one that cannot be read each have their own
    // sentence in the program's language, never the advice to restore a backup, and the
    // address is offered for correction.
    void serverAddressFaultsAreSaid_data()
    {
        QTest::addColumn<QString>("idioma");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("said");
        const QString password = QStringLiteral("postgresql://pulsoria:secreta@aula-server:5433/pulsoria");
        const QString malformed = QStringLiteral("aula-server");
        QTest::newRow("password, Spanish") << "0" << password
            << "La dirección del servidor de datos aula-server:5433/pulsoria (la línea SERVIDOR del archivo Pulsoria.INI) lleva una contraseña";
        QTest::newRow("password, Catalan") << "1" << password
            << "L'adreça del servidor de dades aula-server:5433/pulsoria (la línia SERVIDOR de l'arxiu Pulsoria.INI) porta una contrasenya";
        QTest::newRow("password, English") << "2" << password
            << "The address of the data server aula-server:5433/pulsoria (the SERVIDOR line of the Pulsoria.INI file) holds a password";
        QTest::newRow("malformed, Spanish") << "0" << malformed
            << "La dirección del servidor de datos (la línea SERVIDOR del archivo Pulsoria.INI) no es válida." + CR
                   + "Escríbala como postgresql://usuario@servidor/base_de_datos, sin contraseña. (error 3904)";
        QTest::newRow("malformed, Catalan") << "1" << malformed
            << "L'adreça del servidor de dades (la línia SERVIDOR de l'arxiu Pulsoria.INI) no és vàlida." + CR;
        QTest::newRow("malformed, English") << "2" << malformed
            << "The address of the data server (the SERVIDOR line of the Pulsoria.INI file) is not valid." + CR;
    }
    void serverAddressFaultsAreSaid()
    {
        QFETCH(QString, idioma);
        QFETCH(QString, address);
        QFETCH(QString, said);
        writeSetting(QStringLiteral("RUTA"), school_ + QStringLiteral("/Pulsoria.MDB"));
        writeSetting(QStringLiteral("IDIOMA"), idioma);
        writeSetting(QStringLiteral("SERVIDOR"), address);
        answerServerDialog(QString());
        QVERIFY(!startup().Main());
        QCOMPARE(startup_->exitCode(), 1);
        QCOMPARE(presenter_->shown.size(), 1);
        const QString text = presenter_->shown[0].text;
        QVERIFY2(text.startsWith(said), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("(error 390")));
        QVERIFY(!text.contains(QStringLiteral("secreta")));
        QVERIFY(!oCliente->IsOpen());
    }

    // A password typed into the offered address is said at once and never reaches the
    // settings file, which keeps the address it had.
    void typedPasswordIsNeverSaved()
    {
        const QString unreachable = QStringLiteral("postgresql://pulsoria@127.0.0.1:1/pulsoria");
        writeSetting(QStringLiteral("RUTA"), school_ + QStringLiteral("/Pulsoria.MDB"));
        writeSetting(QStringLiteral("SERVIDOR"), unreachable);
        answerServerDialog(QStringLiteral("postgresql://pulsoria:secreta@127.0.0.1:1/pulsoria"), {QString()});
        QVERIFY(!startup().Main());
        QCOMPARE(startup_->exitCode(), 1);
        QCOMPARE(presenter_->shown.size(), 2);
        QVERIFY(presenter_->shown[0].text.startsWith(QStringLiteral("No se puede conectar con el servidor de datos")));
        QVERIFY2(presenter_->shown[1].text.startsWith(QStringLiteral(
                     "La dirección del servidor de datos 127.0.0.1:1/pulsoria (la línea SERVIDOR del archivo Pulsoria.INI) lleva una contraseña")),
                 qPrintable(presenter_->shown[1].text));
        QCOMPARE(Llegir_INI(SettingsFile::UserPath(), "PROPIEDADES", "SERVIDOR"), unreachable);
        QVERIFY(!readAll(SettingsFile::UserPath()).contains("secreta"));
    }

    void cancelledLocationEndsQuietly_data()
    {
        QTest::addColumn<QString>("chosen"); // "" cancels the dialog
        QTest::addColumn<int>("boxes");
        QTest::newRow("cancelled") << "" << 2;
        QTest::newRow("not an MDB file") << "notes.txt" << 3;
    }
    void cancelledLocationEndsQuietly()
    {
        QFETCH(QString, chosen);
        QFETCH(int, boxes);
        QString path;
        if (!chosen.isEmpty()) {
            path = school_ + QLatin1Char('/') + chosen;
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        answerFileDialog(path);
        QVERIFY(!startup().Main());
        QCOMPARE(startup_->exitCode(), 0);
        QCOMPARE(presenter_->shown.size(), boxes);
        if (boxes == 3) {
            QCOMPARE(presenter_->shown[1].text, "El archivo " + path + " no tiene la extension .MDB");
            QCOMPARE(presenter_->shown[1].title, cTituloPrograma);
        }
        const auto& last = presenter_->shown.last();
        QCOMPARE(last.text, "No se ha entrado el camino " + CR + "para acceder al archivo PULSORIA.MDB" + CR + CR
                                + "El programa ha sido cancelado");
        QCOMPARE(last.style, 48);
        QCOMPARE(last.title, cTituloPrograma);
        QCOMPARE(titulo::instance(), nullptr);
        QVERIFY(!QFileInfo::exists(SettingsFile::UserPath())
                || Llegir_INI(SettingsFile::UserPath(), "PROPIEDADES", "RUTA").isEmpty());
    }

    void emptyConfig()
    {
        FixtureDatabase::queryRow(school_ + QStringLiteral("/Pulsoria.MDB"), QStringLiteral("DELETE FROM CONFIG"));
        writeSetting(QStringLiteral("RUTA"), school_ + QStringLiteral("/Pulsoria.MDB"));
        QVERIFY(startup().Main());
        QCOMPARE(splashText(), QStringLiteral("\n\n"));
        QCOMPARE(cRutaAudio, QString());
        QCOMPARE(oIdioma->TECLADO(), 0);
    }

    void nullConfigColumnsReadAsEmpty()
    {
        FixtureDatabase::queryRow(school_ + QStringLiteral("/Pulsoria.MDB"),
                                  QStringLiteral("UPDATE CONFIG SET Teclado=NULL, Nombre=NULL, Direccion=NULL, "
                                                 "Poblacion=NULL, Provincia=NULL, PATH_AUDIO=NULL"));
        writeSetting(QStringLiteral("RUTA"), school_ + QStringLiteral("/Pulsoria.MDB"));
        QVERIFY(startup().Main());
        QCOMPARE(splashText(), QStringLiteral("\n\n"));
        QCOMPARE(cRutaAudio, QString());
        QVERIFY(presenter_->shown.isEmpty());
    }

    void unreachableFolderShowsMessage87()
    {
        const QString folder = root_->filePath(QStringLiteral("unshared"));
        writeSetting(QStringLiteral("RUTA"), folder + QStringLiteral("/Pulsoria.MDB"));
        QVERIFY(!startup().Main());
        QCOMPARE(startup_->exitCode(), 1);
        QCOMPARE(presenter_->shown.size(), 1);
        const auto& box = presenter_->shown[0];
        QVERIFY(box.text.startsWith("No se puede iniciar el programa PULSORIA.EXE " + CR
                                    + "No se tiene acceso a la ruta " + folder + CR));
        QVERIFY(box.text.endsWith(CR + folder + " y volver a ejecutar el programa"));
        QCOMPARE(box.style, 16);
        QCOMPARE(box.title, QStringLiteral("Pulsoria Pro Versión 6.0"));
        QCOMPARE(titulo::instance(), nullptr);
    }

    void foreignFileIsReported()
    {
        const QString folder = dir(QStringLiteral("foreign"));
        QFile f(folder + QStringLiteral("/Pulsoria.MDB"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Standard Jet DB");
        f.close();
        writeSetting(QStringLiteral("RUTA"), folder + QStringLiteral("/Pulsoria.MDB"));
        QVERIFY(!startup().Main());
        QCOMPARE(startup_->exitCode(), 1);
        QCOMPARE(presenter_->shown.size(), 1);
        // What happened and what to do, in the user's language; the engine's words stay out.
        QVERIFY(presenter_->shown[0].text.startsWith(
            QStringLiteral("El archivo de datos está dañado o no es una base de datos de Pulsoria.")));
        QVERIFY(presenter_->shown[0].text.contains(QStringLiteral("Recupere una copia de seguridad")));
        QVERIFY(!oCliente->IsOpen());
    }

    void readOnlySchoolFolderIsToldPlainly()
    {
        const QString folder = dir(QStringLiteral("readonly"));
        makeSchool(folder);
        writeSetting(QStringLiteral("IDIOMA"), QStringLiteral("2"));
        writeSetting(QStringLiteral("RUTA"), folder + QStringLiteral("/ENGLISH.MDB"));
        bool effective = false, started = false;
        {
            ReadOnlyFolder readOnly(folder);
            effective = readOnly.effective();
            started = effective && startup().Main();
        }
        if (!effective)
            QSKIP("this system lets the test write into a read-only folder");
        QVERIFY(!started);
        QCOMPARE(presenter_->shown.size(), 1);
        const QString text = presenter_->shown[0].text;
        QVERIFY2(text.contains(QStringLiteral("read-only")), qPrintable(text));
        QVERIFY(!oCliente->IsOpen());
    }

    void firstStartPreparesTheUserData()
    {
        shipped_ = dir(QStringLiteral("shipped"));
        makeSchool(shipped_);
        QVERIFY(QDir().mkpath(shipped_ + QStringLiteral("/AUDIO")));
        QFile sound(shipped_ + QStringLiteral("/AUDIO/es-dictado-01-01.mp3"));
        QVERIFY(sound.open(QIODevice::WriteOnly));
        sound.close();
        // A database the user already has is never replaced.
        FixtureDatabase::createFixtureDatabase(userData_ + QStringLiteral("/CURSOS/CATALA.MDB"));

        QVERIFY(startup().Main());
        QCOMPARE(cRutaBD, userData_ + QStringLiteral("/CURSOS/Pulsoria.MDB"));
        QCOMPARE(Llegir_INI(SettingsFile::UserPath(), "PROPIEDADES", "RUTA"), userData_ + "/CURSOS/Pulsoria.MDB");
        QVERIFY(QFileInfo::exists(userData_ + QStringLiteral("/CURSOS/ENGLISH.MDB")));
        QVERIFY(QFileInfo::exists(userData_ + QStringLiteral("/AUDIO/es-dictado-01-01.mp3")));
        // The folder rules find the audio, the backups and the updates where they were put.
        QCOMPARE(cCarpetaCopia, userData_ + QStringLiteral("/CURSOS/CopiaSeg"));
        QCOMPARE(cCarpetaActualiza, userData_ + QStringLiteral("/Actualiza"));
        QCOMPARE(FixtureDatabase::queryRow(userData_ + "/CURSOS/CATALA.MDB", "SELECT Nombre FROM CONFIG").value(0).toString(),
                 QStringLiteral("Academia Sol "));
        QVERIFY(presenter_->shown.isEmpty());
    }

    // Without the SQLite driver nothing can be opened: the user is told which package is
    // missing, in their language, before any file is touched.
    void missingDriverIsToldBeforeAnyFileIsTouched_data()
    {
        QTest::addColumn<QString>("idioma");
        QTest::addColumn<QString>("said");
        QTest::newRow("Spanish") << "0" << "falta un componente del programa";
        QTest::newRow("Catalan") << "1" << "falta un component del programa";
        QTest::newRow("English") << "2" << "a component of the program is missing";
    }
    void missingDriverIsToldBeforeAnyFileIsTouched()
    {
        QFETCH(QString, idioma);
        QFETCH(QString, said);
        shipped_ = dir(QStringLiteral("shipped"));
        makeSchool(shipped_); // a first start would copy these
        writeSetting(QStringLiteral("IDIOMA"), idioma);
        const QByteArray settingsBefore = readAll(SettingsFile::UserPath());

        startup().setDriverCheck([] { return false; });
        QVERIFY(!startup_->Main());
        QCOMPARE(startup_->exitCode(), 1);
        QCOMPARE(presenter_->shown.size(), 1);
        const QString text = presenter_->shown[0].text;
        QVERIFY2(text.contains(said) && text.contains(QStringLiteral("libqt6sql6-sqlite")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("dañad")) && !text.contains(QStringLiteral("QSQLITE")), qPrintable(text));
        QVERIFY(!oCliente->IsOpen());
        QVERIFY(cRutaBD.isEmpty());
        QVERIFY(!QFileInfo::exists(userData_));
        QCOMPARE(readAll(SettingsFile::UserPath()), settingsBefore);
        QCOMPARE(titulo::instance(), nullptr);
    }

    void settingsWithoutRutaFallBackToTheDefaultFolder_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("garbage") << QByteArray("\x01\xff\xfe garbage\n==\n[[[\n");
        QTest::newRow("no RUTA line") << QByteArray("[PROPIEDADES]\nIDIOMA=0\n");
        QTest::newRow("RUTA commented out") << QByteArray("[PROPIEDADES]\n;RUTA=/nowhere/Pulsoria.MDB\n");
        QTest::newRow("RUTA empty") << QByteArray("[PROPIEDADES]\nRUTA = \n");
    }
    void settingsWithoutRutaFallBackToTheDefaultFolder()
    {
        QFETCH(QByteArray, content);
        shipped_ = dir(QStringLiteral("shipped"));
        makeSchool(shipped_);
        QFile settings(SettingsFile::UserPath());
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(content);
        settings.close();
        QVERIFY(startup().Main());
        QCOMPARE(cRutaBD, userData_ + QStringLiteral("/CURSOS/Pulsoria.MDB"));
        QCOMPARE(Llegir_INI(SettingsFile::UserPath(), "PROPIEDADES", "RUTA"), userData_ + "/CURSOS/Pulsoria.MDB");
        QVERIFY(presenter_->shown.isEmpty());
    }

    void rutaWithBlanksIsRead()
    {
        QFile settings(SettingsFile::UserPath());
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("; school settings\r\n[PROPIEDADES]\r\n; RUTA = /old/Pulsoria.MDB\r\nRUTA = "
                       + school_.toUtf8() + "/Pulsoria.MDB\r\nIDIOMA = 1\r\n");
        settings.close();
        QVERIFY(startup().Main());
        QCOMPARE(cRutaBD, school_ + QStringLiteral("/CATALA.MDB"));
        QVERIFY(presenter_->shown.isEmpty());
    }

    void installedRutaIsRespected()
    {
        shipped_ = dir(QStringLiteral("shipped"));
        makeSchool(shipped_);
        QVERIFY(SettingsFile::WriteProfileString(SettingsFile::InstalledPath(), "PROPIEDADES", "RUTA",
                                                 school_ + QStringLiteral("/Pulsoria.MDB")));
        QVERIFY(startup().Main());
        QCOMPARE(cRutaBD, school_ + QStringLiteral("/Pulsoria.MDB"));
        QVERIFY(!QFileInfo::exists(userData_));
    }

    void folderRules_data()
    {
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("update");
        QTest::newRow("plain") << "/srv/aula/Pulsoria.MDB" << "/srv/aula" << "/srv/aula/CopiaSeg/Actualiza";
        QTest::newRow("folder named CURSOS") << "/srv/Cursos/x.mdb" << "/srv/Cursos" << "/srv/Actualiza";
        QTest::newRow("CURSOS in upper case") << "/home/ana/CURSOS/x.mdb" << "/home/ana/CURSOS" << "/home/ana/Actualiza";
        QTest::newRow("backslashes") << "\\\\server\\cursos\\Pulsoria.MDB" << "//server/cursos" << "//server/Actualiza";
        QTest::newRow("CURSOS not last") << "/cursos/aula/x.mdb" << "/cursos/aula" << "/cursos/aula/CopiaSeg/Actualiza";
    }
    void folderRules()
    {
        QFETCH(QString, ruta);
        QFETCH(QString, folder);
        QFETCH(QString, update);
        QCOMPARE(Startup::FolderOf(ruta), folder);
        QCOMPARE(Startup::UpdateFolder(Startup::FolderOf(ruta) + QStringLiteral("/CopiaSeg")), update);
    }

    void osFlags_data()
    {
        QTest::addColumn<int>("platformId");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<QString>("servicePack");
        QTest::addColumn<int>("win2000");
        QTest::addColumn<bool>("lWin2000");
        QTest::addColumn<int>("nWinXP");
        QTest::newRow("this platform") << 2 << 5 << 0 << "" << 0 << true << 0;
        QTest::newRow("Windows 2000 service pack 3") << 2 << 5 << 0 << QString(" service pack 3" + QString(QChar(0))) << 0 << true << 1;
        QTest::newRow("Windows XP") << 2 << 5 << 1 << "" << 0 << true << 1;
        QTest::newRow("Windows 98") << 1 << 4 << 10 << "" << 0 << false << 0;
        QTest::newRow("WIN2000=2 on Windows 98") << 1 << 4 << 10 << "" << 2 << true << 1;
        QTest::newRow("WIN2000=1") << 2 << 5 << 1 << "" << 1 << true << 0;
        QTest::newRow("WIN2000=3") << 2 << 5 << 0 << "" << 3 << false << 0;
        QTest::newRow("WIN2000=7 keeps the detection") << 2 << 5 << 1 << "" << 7 << true << 1;
    }
    void osFlags()
    {
        QFETCH(int, platformId);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(QString, servicePack);
        QFETCH(int, win2000);
        QFETCH(bool, lWin2000);
        QFETCH(int, nWinXP);
        bool flag = false;
        int xp = 0;
        Startup::OsFlags({platformId, major, minor, servicePack}, win2000, flag, xp);
        QCOMPARE(flag, lWin2000);
        QCOMPARE(xp, nWinXP);
    }

    void win2000SettingIsRead()
    {
        writeSetting(QStringLiteral("RUTA"), school_ + QStringLiteral("/Pulsoria.MDB"));
        writeSetting(QStringLiteral("WIN2000"), QStringLiteral("3"));
        QVERIFY(startup().Main());
        QVERIFY(!lWin2000);
        QCOMPARE(nWinXP, 0);
    }

    void centreLabel_data()
    {
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("label");
        QTest::newRow("province") << "Lleida" << "N\nA\nT  (Lleida)";
        QTest::newRow("blanks only") << "   " << "N\nA\nT";
        QTest::newRow("blanks around") << " Lleida " << "N\nA\nT  (Lleida)";
    }
    void centreLabel()
    {
        QFETCH(QString, province);
        QFETCH(QString, label);
        QCOMPARE(Startup::CentreLabel("N", "A", "T", province), label);
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
