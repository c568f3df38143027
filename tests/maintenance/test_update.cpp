// The FTP client and the program update against a loopback FTP server.
#include "LoopbackFtpServer.h"
#include "MaintenanceDatabase.h"

#include "app/MenuActionsScreens.h"
#include "core/FailureClass.h"
#include "support/FewDescriptors.h"
#include "support/ModalWait.h"
#include "support/OrdinaryAccount.h"
#include "core/ZIP.h"
#include "db/SettingsFile.h"
#include "maintenance/Actualizar.h"
#include "maintenance/ftp.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QtTest>

#include <optional>

#include <unistd.h>

namespace {

// The local half of the archive's name: UpdateFixture puts it in cArchivoActualiza, and
// localArchive() joins it to the update folder.
const QString Archive = QStringLiteral("puls60esp.zip");
// The path the loopback server offers the archive under. Its last part has to stay equal to
// Archive, and its folder is the one the expected messages quote as «/version6/pulsoria»; changing
// only one of them makes the update ask for a file that is not served.
const QString RemoteArchive = QStringLiteral("version6/pulsoria/puls60esp.zip");

QString serverScript()
{
    // The script is looked up at run time and the result is empty when it is not found, which is
    // why the tests check running() on the server before anything else.
    return QFINDTESTDATA("ftp_server.py");
}

// The client set to the loopback server and its account.
void pointAt(ftp& client, const LoopbackFtpServer& server)
{
    client.Servidor = QStringLiteral("127.0.0.1");
    client.Port = server.port();
    client.Usuari = QLatin1String(LoopbackFtpServer::User);
    client.Contrasenya = QLatin1String(LoopbackFtpServer::Password);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty file, so callers
    // compare against contents that are not empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A ZIP archive holding one file per name, each with its name as content.
QByteArray zipOf(const QStringList& names)
{
    QTemporaryDir dir;
    for (const QString& name : names) {
        // The QFile is destroyed at the end of each turn, which flushes and closes it before the
        // folder is packed.
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(name.toUtf8());
    }
    // x.mdb is never created here; the archive is found only through the path Comprimir returns.
    // Its bytes are read before `dir` goes out of scope, since that removes the folder and what is
    // in it.
    const QString archive = ZIP().Comprimir(dir.filePath(QStringLiteral("x.mdb")));
    return readAll(archive);
}

// A ZIP archive of a sound entry and a hostile one, written by Python's zipfile.
QByteArray hostileZip(const QString& hostileEntry)
{
    // zipOf() names its entries after files it creates in a folder, so it could not produce an
    // entry such as ../fuera.mdb. Here `hostileEntry` is a whole Python statement put in place of
    // %1, after the sound entry, and the archive's path travels as sys.argv[1]. QProcess::execute
    // waits for Python to end, so the archive is finished when it is read.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.zip"));
    QProcess::execute(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-c"),
                       QStringLiteral("import zipfile,sys\n"
                                      "z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
                                      "z.writestr('bueno.mdb','ok')\n"
                                      "%1\n"
                                      "z.close()")
                           .arg(hostileEntry),
                       path});
    return readAll(path);
}

} // namespace

// The program's update settings pointed at the loopback server, and its folders.
struct UpdateFixture
{
    // Members are built in this order and before the constructor's body, so the server's port is
    // there to be written into the settings. They are destroyed in reverse order after the
    // destructor's body.
    MaintenanceDatabase db;
    QTemporaryDir settings;
    QTemporaryDir folders;
    LoopbackFtpServer server;

    // `configured` false writes none of the FTP lines, another `password` makes the server refuse
    // the account, and `slow` is handed to the server for tests that act in the middle of a
    // transfer.
    UpdateFixture(bool configured = true, const QString& password = QLatin1String(LoopbackFtpServer::Password),
                  bool slow = false)
        : server(serverScript(), slow)
    {
        // This has to come before the WriteUser calls, so that they write below this fixture's
        // temporary folder.
        SettingsFile::setFolders(settings.filePath(QStringLiteral("installed")), settings.filePath(QStringLiteral("user")));
        if (configured) {
            SettingsFile::WriteUser(QStringLiteral("PROPIEDADES"), QStringLiteral("FTP_SERVIDOR"), QStringLiteral("127.0.0.1"));
            SettingsFile::WriteUser(QStringLiteral("PROPIEDADES"), QStringLiteral("FTP_PORT"), QString::number(server.port()));
            SettingsFile::WriteUser(QStringLiteral("PROPIEDADES"), QStringLiteral("FTP_USUARI"), QLatin1String(LoopbackFtpServer::User));
            SettingsFile::WriteUser(QStringLiteral("PROPIEDADES"), QStringLiteral("FTP_CONTRASENYA"), password);
        }
        // Leaves exactly one row with EXE at NULL, whatever the database held, so a value found
        // there later was written by the test or by the update.
        db.cliente.Execute(QStringLiteral("DELETE FROM PULSORIA"));
        db.cliente.Execute(QStringLiteral("INSERT INTO PULSORIA (WEB, ftp, EXE) VALUES (NULL, NULL, NULL)"));
        // These are globals the update reads, set again by each fixture because the temporary
        // folder changes. The ACTUALIZA folder itself is not created here; a test that wants an
        // archive already in it makes the folder first.
        cCarpetaActualiza = folders.filePath(QStringLiteral("ACTUALIZA"));
        cCarpetaEdicion = QStringLiteral("/pulsoria");
        cArchivoActualiza = Archive;
        cTituloVersion = QStringLiteral("Versión 6.0");
    }
    // Runs while the temporary folders still exist, so the settings are moved off them before they
    // are deleted.
    ~UpdateFixture() { SettingsFile::setFolders(QString(), QString()); }

    QString localArchive() const { return cCarpetaActualiza + QLatin1Char('/') + Archive; }
    QString local(const QString& name) const { return cCarpetaActualiza + QLatin1Char('/') + name; }

    QVariant exe()
    {
        // The constructor leaves a single row in PULSORIA, so the first field of the first record
        // is the one value there is; NULL comes back as a null QVariant.
        return db.cliente.ObrirRecordset(QStringLiteral("SELECT EXE FROM PULSORIA")).Fields(0).Value();
    }

    // Opens the screen, presses Actualizar and reports whether the screen closed after it; with
    // `descriptorsLeft` 0 or more, the program has only that many descriptors to open meanwhile.
    bool update(int descriptorsLeft = -1)
    {
        // The steps are registered with whenShown() first, because Activar() does not return until
        // the screen is closed; they run while it waits. `closed` is therefore set by the time
        // Activar() returns.
        Actualizar screen;
        bool closed = false;
        whenShown([&] {
            {
                // The limit lives only in this inner block: it starts just before the click and
                // ends right after it, so closing the screen and the test's own checks have their
                // descriptors again. With -1 the optional stays empty and nothing is limited.
                std::optional<FewDescriptors> few;
                if (descriptorsLeft >= 0)
                    few.emplace(descriptorsLeft);
                QTest::mouseClick(screen.cmdActualizar, Qt::LeftButton);
            }
            // Read straight after the click, so it tells whether the update itself closed the
            // screen. If it did not, reject() closes it here; otherwise Activar() would go on
            // waiting.
            closed = !screen.isVisible();
            if (!closed)
                screen.reject();
        });
        screen.Activar(true);
        return closed;
    }

    // The texts in the order they were shown. Most tests first check that there is exactly one, so
    // a cause told twice, or a second box after the first, fails as well.
    QStringList boxes() const
    {
        QStringList texts;
        for (const auto& shown : db.messages.shown)
            texts << shown.text;
        return texts;
    }
};

// Qt Test runs each private slot as a test of its own, once per row when a slot with the same name
// plus _data exists. Each test that needs a server builds its own server or UpdateFixture, so
// connection counts, boxes and the EXE value start fresh.
class TestUpdate : public QObject
{
    Q_OBJECT

private slots:
    void screenIsRegistered()
    {
        ProgramScreens screens(nullptr, {});
        QVERIFY(screens.exists(QStringLiteral("Actualizar")));
    }

    void stampIsTheHighHalfOfTheFileTime()
    {
        // 2026-11-02 10:00:00 UTC.
        const qint64 t = QDateTime(QDate(2026, 11, 2), QTime(10, 0), Qt::UTC).toSecsSinceEpoch();
        // Unix seconds are moved to the 1601 epoch, turned into 100-nanosecond units, and the low
        // 32 bits dropped. One step of the stamp is thus 2^32 units, about 429.5 seconds, and two
        // dates closer than that can share a stamp.
        QCOMPARE(ftp::Estampa(t), quint32(((quint64(t) + 11644473600ULL) * 10000000ULL) >> 32));
        // Worked for zero: 11644473600 * 10000000 is 116444736000000000, and shifted right by 32
        // bits that is 27111902, or 0x019DB1DE.
        QCOMPARE(ftp::Estampa(0), quint32(0x019DB1DE));
    }

    void clientReadsFolderSizeAndStampWithOneContact()
    {
        LoopbackFtpServer server(serverScript());
        QVERIFY(server.running());
        const QDateTime modified(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
        server.serve(QStringLiteral("dir/Datos.BIN"), QByteArray(12345, 'x'), modified);

        ftp client;
        pointAt(client, server);
        QVERIFY(client.Conectar());
        QCOMPARE(client.Carpeta_Actual(), QStringLiteral("/"));
        client.setCarpeta_Actual(QStringLiteral("/dir"));

        // Taken after Conectar() and the folder change, so that only the contacts made by the
        // questions below are counted.
        const int before = server.connections();
        QCOMPARE(client.Data_Arxiu(QStringLiteral("Datos.BIN")), ftp::Estampa(modified.toSecsSinceEpoch()));
        // Asked with another case in the first letter, so the name has to match regardless of
        // case. It must also be answered from what the date question brought, as the count below
        // allows one contact for both.
        QCOMPARE(client.Tamany_Arxiu(QStringLiteral("datos.BIN")), quint32(12345));
        QCOMPARE(server.connections(), before + 1);

        // Absolute paths reach the same file.
        QCOMPARE(client.Tamany_Arxiu(QStringLiteral("/dir/Datos.BIN")), quint32(12345));
        // The absolute path costs one more contact, even though the file is the one already asked
        // about.
        QCOMPARE(server.connections(), before + 2);
    }

    // A transfer's thread that cannot start (no descriptor left) is a failed transfer, told as
    // this computer out of resources; the program goes on.
    void noDescriptorLeftFailsTheTransfer()
    {
        LoopbackFtpServer server(serverScript());
        QVERIFY(server.running());
        ftp client;
        pointAt(client, server);
        // Starts as true so that the false checked below can only come from Conectar().
        bool connected = true;
        {
            FewDescriptors few(0);
            // The result is kept and checked outside the block, once the descriptors are back. The
            // same client then has to connect, which shows that the failed start left it usable.
            connected = client.Conectar();
        }
        QVERIFY(!connected);
        QCOMPARE(ClassOf(Failure::curl(client.UltimCodi())), FailureClass::OutOfResources);
        QVERIFY(client.Conectar());
    }

    void downloadIsExact()
    {
        LoopbackFtpServer server(serverScript());
        QVERIFY(server.running());
        // 307217 random bytes: the length is no multiple of 1024, so a short last block is
        // covered, and the random values include line ends and zeros that a text-mode transfer or
        // a string copy would spoil.
        QByteArray bytes(300 * 1024 + 17, Qt::Uninitialized);
        for (char& c : bytes)
            c = char(QRandomGenerator::global()->bounded(256));
        server.serve(QStringLiteral("a.bin"), bytes);

        ftp client;
        QProgressBar bar;
        pointAt(client, server);
        client.Barra = &bar;
        QVERIFY(client.Conectar());
        QTemporaryDir dir;
        // Neither new nor folder exists yet, so GetFile has to create the path before writing.
        const QString target = dir.filePath(QStringLiteral("new/folder/a.bin"));
        QVERIFY(client.GetFile(QStringLiteral("a.bin"), target, client.Tamany_Arxiu(QStringLiteral("a.bin"))));
        QCOMPARE(readAll(target), bytes);
        // Lets progress updates still waiting in the event queue reach the bar before it is read.
        // The bar's maximum is expected in bytes, 307217 here.
        QCoreApplication::processEvents();
        QCOMPARE(bar.maximum(), int(bytes.size()));
    }

    void missingFileGivesZeroAndTouchesNothing()
    {
        LoopbackFtpServer server(serverScript());
        QVERIFY(server.running());
        ftp client;
        pointAt(client, server);
        QVERIFY(client.Conectar());
        // Zero is the answer for a file the server does not have, both as date and as size; there
        // is no separate error value in these calls.
        QCOMPARE(client.Data_Arxiu(QStringLiteral("nada.zip")), quint32(0));
        QCOMPARE(client.Tamany_Arxiu(QStringLiteral("nada.zip")), quint32(0));

        QTemporaryDir dir;
        QVERIFY(!client.GetFile(QStringLiteral("nada.zip"), dir.filePath(QStringLiteral("nada.zip")), 0));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("nada.zip"))));

        // An earlier local file stays as it was.
        const QString earlier = dir.filePath(QStringLiteral("antes.zip"));
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("antes");
        file.close();
        // A download that fails must not have opened the target for writing beforehand, as that
        // would have emptied the file already there.
        QVERIFY(!client.GetFile(QStringLiteral("nada.zip"), earlier, 0));
        QCOMPARE(readAll(earlier), QByteArray("antes"));
    }

    void wrongPasswordIsSaid()
    {
        UpdateFixture fx(true, QStringLiteral("otra"));
        QVERIFY(fx.server.running());
        // The archive is on the server, so the password is the only reason left for the update to
        // fail.
        fx.server.serve(RemoteArchive, zipOf({QStringLiteral("nuevo.mdb")}));
        QVERIFY(fx.update());
        QCOMPARE(fx.boxes().size(), 1);
        // Told as a refused account, not as a server that cannot be reached.
        QVERIFY(fx.boxes().first().contains(QStringLiteral("no ha aceptado el usuario o la clave")));
        QVERIFY(fx.boxes().first().contains(QStringLiteral("FTP_CONTRASENYA")));
        // The box names the settings line that holds the password, but must not show the password
        // itself.
        QVERIFY(!fx.boxes().first().contains(QStringLiteral("otra")));
        QVERIFY(!QFile::exists(fx.localArchive()));
        QVERIFY(fx.exe().isNull());
    }

    // The database's PULSORIA row may come from anywhere (an imported database): its host never
    // gets the account. Without a server in the settings the update says where to write one.
    void databaseHostIsNeverContacted_data()
    {
        QTest::addColumn<bool>("settingsServer");
        QTest::newRow("no server in the settings") << false;
        QTest::newRow("the settings' server") << true;
    }
    void databaseHostIsNeverContacted()
    {
        QFETCH(bool, settingsServer);
        UpdateFixture fx;
        QVERIFY(fx.server.running());
        fx.server.serve(RemoteArchive, zipOf({QStringLiteral("nuevo.mdb")}));
        QTcpServer elsewhere;
        if (!elsewhere.listen(QHostAddress(QStringLiteral("127.0.0.2")), fx.server.port()))
            QSKIP("no second loopback address here");
        fx.db.cliente.Execute(QStringLiteral("UPDATE PULSORIA SET ftp=?"), {QStringLiteral("127.0.0.2")});
        if (!settingsServer)
            SettingsFile::WriteUser(QStringLiteral("PROPIEDADES"), QStringLiteral("FTP_SERVIDOR"), QString());
        const int before = fx.server.connections();
        fx.update();
        // A connection made during the update would already be waiting in the listener's queue, so
        // the 100 ms are only a margin.
        QVERIFY(!elsewhere.waitForNewConnection(100));
        QCOMPARE(fx.boxes().size(), 1);
        if (settingsServer) {
            QVERIFY(fx.boxes().first().startsWith(QStringLiteral("Para que el sistema acabe de actualizar")));
            QVERIFY(QFile::exists(fx.local(QStringLiteral("nuevo.mdb"))));
        } else {
            // The database's host is mentioned in the box although it is not contacted, next to
            // the line and the file where a server has to be written.
            QVERIFY(fx.boxes().first().contains(QStringLiteral("«127.0.0.2»")));
            QVERIFY(fx.boxes().first().contains(QStringLiteral("FTP_SERVIDOR")));
            QVERIFY(fx.boxes().first().contains(QStringLiteral("«Pulsoria.INI»")));
            QCOMPARE(fx.server.connections(), before);
        }
    }

    // Every cause of an update that did not happen is told as itself: this computer out of
    // descriptors at any count (never a server that is not set, nor no internet), a settings
    // file that cannot be read (never one that sets nothing), the server's missing folder and
    // missing file by their names, and a refused account.
    void eachCauseIsToldAsItself_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<int>("descriptorsLeft");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("mayGoThrough");
        const QString resources = QStringLiteral("Este ordenador se ha quedado sin recursos");
        // Up to 3 the program's own checks refuse (the settings' read, the thread's start with the
        // painting threads); past that these and the transfers' sockets, as many as libcurl
        // takes, may or may not be had.
        for (int left = 0; left <= 8; ++left)
            QTest::addRow("%d descriptors left", left) << "descriptors" << left << resources << (left > 3);
        // %settings% is replaced in the test itself, since the path is known only once the fixture
        // has made its temporary folder.
        QTest::newRow("settings file is a folder")
            << "settings folder" << -1
            << "No se ha podido leer el archivo de configuración «%settings%», donde están el servidor de "
               "actualizaciones y su cuenta; no se ha contactado con ningún servidor.\r\n\r\n«%settings%» es una "
               "carpeta, y ahí hace falta un archivo."
            << false;
        QTest::newRow("settings file not to be read")
            << "settings unreadable" << -1 << "Su usuario del sistema no tiene permiso para leer ese archivo" << false;
        QTest::newRow("no update folder on the server")
            << "no folder" << -1
            << "El servidor de actualizaciones «127.0.0.1» no tiene la carpeta «/version6/pulsoria»" << false;
        QTest::newRow("no update file on the server")
            << "no file" << -1
            << "El servidor de actualizaciones «127.0.0.1» no tiene el archivo de actualización "
               "«/version6/pulsoria/puls60esp.zip»"
            << false;
        QTest::newRow("refused account")
            << "refused account" << -1 << "«127.0.0.1» no ha aceptado el usuario o la clave" << false;
    }
    void eachCauseIsToldAsItself()
    {
        QFETCH(QString, cause);
        QFETCH(int, descriptorsLeft);
        QFETCH(QString, told);
        QFETCH(bool, mayGoThrough);
        UpdateFixture fx(true, cause == "refused account" ? QStringLiteral("otra")
                                                         : QLatin1String(LoopbackFtpServer::Password));
        QVERIFY(fx.server.running());
        // What is served decides the cause: the right archive for the rows where something else
        // fails, another archive in the same folder so that only the file is missing, and nothing
        // at all for "no folder", so that the folder is missing too.
        if (cause == "descriptors" || cause == "refused account")
            fx.server.serve(RemoteArchive, zipOf({QStringLiteral("nuevo.mdb")}));
        else if (cause == "no file")
            fx.server.serve(QStringLiteral("version6/pulsoria/puls59esp.zip"), zipOf({QStringLiteral("viejo.mdb")}));
        const QString settings = SettingsFile::UserPath();
        // The super-user, who reads every file, updates as an ordinary account that owns the
        // settings file and its folders.
        OrdinaryAccount account;
        // Done after the fixture has written its settings: the file is removed and a folder takes
        // its path, so the path exists but cannot be read as a file.
        if (cause == "settings folder") {
            QVERIFY(QFile::remove(settings));
            QVERIFY(QDir().mkpath(settings));
        } else if (cause == "settings unreadable") {
            // The order matters: ownership is handed over first, then the read permission is taken
            // away, and the account is entered last, once nothing is left to prepare.
            QVERIFY(account.own(fx.settings.path()) && account.own(QFileInfo(settings).absolutePath())
                    && account.own(settings));
            QVERIFY(QFile::setPermissions(settings, QFileDevice::WriteOwner));
            QVERIFY(account.enter());
        }
        told.replace(QStringLiteral("%settings%"), QDir::toNativeSeparators(settings));
        const int before = fx.server.connections();

        fx.update(descriptorsLeft);
        // Back to the test's own account before the checks, which look at files and the database.
        account.leave();
        QCOMPARE(fx.boxes().size(), 1);
        const QString box = fx.boxes().first();
        // With a few descriptors the update may succeed. Then the unpacked file must be there, and
        // the test ends, because the checks below describe an update that failed.
        if (mayGoThrough && box.startsWith(QStringLiteral("Para que el sistema acabe de actualizar"))) {
            QVERIFY(QFile::exists(fx.local(QStringLiteral("nuevo.mdb"))));
            return;
        }
        QVERIFY2(box.contains(told), qPrintable(box));
        // Trying again cannot help while a folder stands in the file's place, so the box must not
        // suggest it.
        if (cause == "settings folder")
            QVERIFY2(!box.contains(QStringLiteral("intentarlo")), qPrintable(box));
        QVERIFY2(!box.contains(QStringLiteral("no está configurado")), qPrintable(box));
        QVERIFY2(!box.contains(QStringLiteral("no está conectado a internet")), qPrintable(box));
        QVERIFY(!QFile::exists(fx.localArchive()));
        QVERIFY(fx.exe().isNull());
        // Unreadable settings have to be noticed before any contact: the count must not move in
        // the two rows whose cause starts with "settings".
        if (cause.startsWith(QStringLiteral("settings")))
            QCOMPARE(fx.server.connections(), before);
        // Once the descriptors are back, the same update goes through.
        if (cause == "descriptors") {
            // The earlier box is dropped and the same fixture updates again without a limit, so a
            // failure for lack of descriptors must leave nothing behind that blocks the next
            // attempt.
            fx.db.messages.shown.clear();
            QVERIFY(fx.update());
            QVERIFY(QFile::exists(fx.local(QStringLiteral("nuevo.mdb"))));
        }
    }

    void notConfiguredContactsNobody()
    {
        UpdateFixture fx(false);
        QVERIFY(fx.server.running());
        // False means the screen stayed open. The count of 0 below covers the server's whole life,
        // as this fixture makes no contact of its own.
        QVERIFY(!fx.update());
        QCOMPARE(fx.boxes().size(), 1);
        QVERIFY(fx.boxes().first().contains(QStringLiteral("servidor de actualizaciones no está configurado")));
        QCOMPARE(fx.server.connections(), 0);
    }

    // A server that does not answer is the school's server named by its settings lines, never
    // "no internet" on a computer that is on the network: a loopback port nobody listens on (a
    // server that has gone), a name no computer has, and beside them a server that answers
    // without the file. The screen stays open and nothing is fetched.
    void silentServerIsNamed_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("serverGone");
        QTest::addColumn<QString>("told");
        QTest::newRow("loopback port closed") << "127.0.0.1" << true
                                              << "El servidor de actualizaciones «127.0.0.1» (puerto %port%) no responde";
        QTest::newRow("name that does not resolve")
            << "actualizaciones.invalid" << false
            << "No se encuentra ningún ordenador con el nombre «actualizaciones.invalid», que la línea FTP_SERVIDOR";
        QTest::newRow("server without the file")
            << "127.0.0.1" << false
            << "El servidor de actualizaciones «127.0.0.1» no tiene el archivo de actualización";
    }
    void silentServerIsNamed()
    {
        QFETCH(QString, host);
        QFETCH(bool, serverGone);
        QFETCH(QString, told);
        UpdateFixture fx;
        QVERIFY(fx.server.running());
        quint16 port = fx.server.port();
        if (serverGone) {
            // A second server is started only to learn a port that was free a moment ago; it ends
            // with this block, and nobody listens there afterwards. The fixture's own server keeps
            // running on a different port.
            LoopbackFtpServer gone(serverScript());
            port = gone.port();
        } else {
            fx.server.serve(QStringLiteral("version6/pulsoria/puls59esp.zip"), zipOf({QStringLiteral("viejo.mdb")}));
        }
        QVERIFY(port != 0);
        // Names under .invalid are reserved and never resolve. On a computer without a network the
        // lookup says nothing about the name, so there the expected text is the one about
        // internet.
        if (host != QStringLiteral("127.0.0.1") && !ftp::ComputerHasNetwork())
            told = QStringLiteral("El sistema no está conectado a internet.");
        // Overwrites the host and port the fixture's constructor wrote, which is why it comes
        // after it.
        SettingsFile::WriteUser(QStringLiteral("PROPIEDADES"), QStringLiteral("FTP_SERVIDOR"), host);
        SettingsFile::WriteUser(QStringLiteral("PROPIEDADES"), QStringLiteral("FTP_PORT"), QString::number(port));
        told.replace(QStringLiteral("%port%"), QString::number(port));
        // A server that answered without the file closes the screen after its box, as before.
        QCOMPARE(fx.update(), !serverGone && host == QStringLiteral("127.0.0.1"));
        QCOMPARE(fx.boxes().size(), 1);
        const QString box = fx.boxes().first();
        QVERIFY2(box.startsWith(told), qPrintable(box));
        // The text for a computer without a network contains the word itself, so the check applies
        // only to the other rows.
        if (!told.startsWith(QStringLiteral("El sistema")))
            QVERIFY2(!box.contains(QStringLiteral("internet")), qPrintable(box));
        if (serverGone)
            QVERIFY2(box.contains(QStringLiteral("FTP_SERVIDOR y FTP_PORT del archivo «Pulsoria.INI» (%1)")
                                      .arg(QDir::toNativeSeparators(SettingsFile::UserPath()))),
                     qPrintable(box));
        QVERIFY(!QFile::exists(fx.localArchive()));
        QVERIFY(fx.exe().isNull());
    }

    void downloadDecision_data()
    {
        QTest::addColumn<bool>("archivePresent");
        QTest::addColumn<QVariant>("exe");
        QTest::addColumn<bool>("downloaded");
        const QVariant null;
        const QVariant zero(0);
        // Stands for the stamp of the served file, which is worked out only in the test; the
        // string is swapped for the number there.
        const QVariant same(QStringLiteral("same"));
        // Differs from the real stamp, which is over 31 million for a date in 2026.
        const QVariant other(12345);
        QTest::newRow("absent, Null") << false << null << true;
        QTest::newRow("absent, 0") << false << zero << true;
        QTest::newRow("absent, equal") << false << same << true;
        QTest::newRow("absent, other") << false << other << true;
        // With an archive already in the folder, only a stored stamp that is neither NULL nor 0
        // and differs from the server's leads to a download. Without one, the stored value does
        // not matter.
        QTest::newRow("present, Null") << true << null << false;
        QTest::newRow("present, 0") << true << zero << false;
        QTest::newRow("present, equal") << true << same << false;
        QTest::newRow("present, other") << true << other << true;
    }

    void downloadDecision()
    {
        QFETCH(bool, archivePresent);
        QFETCH(QVariant, exe);
        QFETCH(bool, downloaded);

        UpdateFixture fx;
        QVERIFY(fx.server.running());
        // A fixed date lets the test work out the same stamp that the update should read from the
        // server.
        const QDateTime modified(QDate(2026, 10, 1), QTime(8, 0), Qt::UTC);
        const quint32 stamp = ftp::Estampa(modified.toSecsSinceEpoch());
        fx.server.serve(RemoteArchive, zipOf({QStringLiteral("nuevo.mdb")}), modified);
        const QVariant stored = exe == QVariant(QStringLiteral("same")) ? QVariant(qint64(stamp)) : exe;
        fx.db.cliente.Execute(QStringLiteral("UPDATE PULSORIA SET EXE=?"), {stored});
        if (archivePresent) {
            QDir().mkpath(cCarpetaActualiza);
            QFile file(fx.localArchive());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The local archive holds viejo.mdb and the served one nuevo.mdb, so the file found
            // unpacked afterwards tells which archive was used.
            file.write(zipOf({QStringLiteral("viejo.mdb")}));
        }

        QVERIFY(fx.update());
        QCOMPARE(QFile::exists(fx.local(QStringLiteral("nuevo.mdb"))), downloaded);
        QCOMPARE(QFile::exists(fx.local(QStringLiteral("viejo.mdb"))), !downloaded);
        // The archive is deleted after unpacking in either case, downloaded or not.
        QVERIFY(!QFile::exists(fx.localArchive()));
        // The stamp is stored only when something was downloaded; an update from the local archive
        // leaves EXE as it was, so NULL stays NULL and 0 stays 0.
        QCOMPARE(fx.exe(), downloaded ? QVariant(qint64(stamp)) : stored);
        QCOMPARE(fx.boxes().size(), 1);
        QVERIFY(fx.boxes().first().startsWith(QStringLiteral("Para que el sistema acabe de actualizar")));
    }

    void updatingAgainFetchesTheArchiveAgain()
    {
        UpdateFixture fx;
        QVERIFY(fx.server.running());
        fx.server.serve(RemoteArchive, zipOf({QStringLiteral("nuevo.mdb")}));
        QVERIFY(fx.update());
        // Removed so that finding it again proves the second update unpacked it. The first one
        // deleted its archive and stored the stamp, so this is the "absent, equal" case of
        // downloadDecision, where the archive is fetched even though the stamps match.
        QFile::remove(fx.local(QStringLiteral("nuevo.mdb")));
        const int before = fx.server.connections();
        QVERIFY(fx.update());
        QVERIFY(fx.server.connections() > before);
        QVERIFY(QFile::exists(fx.local(QStringLiteral("nuevo.mdb"))));
        QCOMPARE(fx.boxes().size(), 2);
    }

    void closingWhileDownloadingLeavesNoArchive()
    {
        UpdateFixture fx(true, QLatin1String(LoopbackFtpServer::Password), true);
        QVERIFY(fx.server.running());
        // Two megabytes from the slow server, so that the transfer is still running when the timer
        // below fires. The bytes are no ZIP archive, which does not matter because they are never
        // meant to be unpacked.
        fx.server.serve(RemoteArchive, QByteArray(2 * 1024 * 1024, 'z'));
        Actualizar screen;
        bool closed = false;
        whenShown([&] {
            // Set before the click, because the click does not return until the update ends; the
            // timer fires from the events handled during the download.
            QTimer::singleShot(800, &screen, [&] {
                // A failed QVERIFY leaves only this lambda, not the test function, and the screen
                // would stay open with Activar() still waiting; this object is here for that case.
                const ModalsEndedOnFailure ending;
                // Both buttons are disabled during the transfer, so closing the window is the way
                // out tried here.
                QVERIFY(!screen.cmdActualizar->isEnabled());
                QVERIFY(!screen.cmdCancelar->isEnabled());
                screen.close();
            });
            QTest::mouseClick(screen.cmdActualizar, Qt::LeftButton);
            closed = !screen.isVisible();
            if (!closed)
                screen.reject();
        });
        screen.Activar(true);
        QVERIFY(closed);
        QVERIFY(!QFile::exists(fx.localArchive()));
        QVERIFY(fx.exe().isNull());
        // Closing the screen is the user's own choice and not a failure, so nothing is told.
        QVERIFY(fx.boxes().isEmpty());
    }

    // An archive that would write outside its folder, or grow far past its packed size (a
    // few kilobytes that unpack to megabytes): refused whole, deleted, the file named.
    void hostileArchiveIsRefusedAndDeleted_data()
    {
        QTest::addColumn<QString>("hostileEntry");
        QTest::newRow("climbs out") << "z.writestr('../fuera.mdb','x')";
        // 4194304 zero bytes deflate to a few kilobytes, roughly 1000 to 1, which is far past the
        // limit in the row's name.
        QTest::newRow("over 100:1") << "z.writestr('fuera.mdb',bytes(4*1024*1024))";
    }
    void hostileArchiveIsRefusedAndDeleted()
    {
        QFETCH(QString, hostileEntry);
        UpdateFixture fx;
        QVERIFY(fx.server.running());
        fx.server.serve(RemoteArchive, hostileZip(hostileEntry));
        QVERIFY(fx.update());
        QVERIFY(!QFile::exists(fx.localArchive()));
        // The sound entry comes first in the archive, so this fails if entries are written out as
        // they are read instead of the whole archive being checked beforehand.
        QVERIFY(!QFile::exists(fx.local(QStringLiteral("bueno.mdb"))));
        QVERIFY(!QFile::exists(fx.local(QStringLiteral("fuera.mdb"))));
        // This is where ../fuera.mdb would land: one level above ACTUALIZA, in the fixture's own
        // folder.
        QVERIFY(!QFile::exists(fx.folders.filePath(QStringLiteral("fuera.mdb"))));
        QCOMPARE(fx.boxes().size(), 1);
        QVERIFY2(fx.boxes().first().contains(QStringLiteral("«%1» no es válido")
                                                 .arg(QDir::toNativeSeparators(fx.localArchive()))),
                 qPrintable(fx.boxes().first()));
        QVERIFY(!fx.boxes().first().contains(QStringLiteral("fuera.mdb")));
    }
};

// Makes the application object with widget support that the screen, the progress bar and the mouse
// clicks need. The .moc file has to be included after it because the class with Q_OBJECT is
// declared in this source file and not in a header.
QTEST_MAIN(TestUpdate)
#include "test_update.moc"
