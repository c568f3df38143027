#include "app/Startup.h"

#include "app/MissingDriver.h"

#include "core/DatabaseErrorMessage.h"
#include "core/FolderRules.h"
#include "core/LanguageLocale.h"

#include "administration/Configuracion.h"
#include "administration/TransferKey.h"
#include "app/Principal.h"
#include "app/ServerCommands.h"
#include "app/ServerFailureText.h"
#include "app/Splash.h"
#include "core/ProgramState.h"
#include "core/TimeHelpers.h"
#include "db/Cliente.h"
#include "db/ProgramFolder.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerEngine.h"
#include "db/SettingsFile.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "localisation/OwnMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QTranslator>
#include <QStandardPaths>
#include <QTimer>

#include <filesystem>

namespace {

// The standard buttons and dialogs of the toolkit speak the program's language, and write its
// numbers and dates (a print preview's zoom), whatever the machine's locale.
void installToolkitTranslation(int idioma)
{
    QLocale::setDefault(languageLocale(idioma));
    static QTranslator translator;
    static const char* const locales[] = {"es", "ca", "en"};
    QCoreApplication::removeTranslator(&translator);
    const char* locale = idioma >= 0 && idioma <= 2 ? locales[idioma] : locales[0];
    if (translator.load(QStringLiteral("qtbase_") + QLatin1String(locale),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
}

const QChar CR(13);
const QString Properties = QLatin1String(SettingsFile::Properties);

// While the owner's first open after an upgrade brings the server's data up to date (minutes on
// a slow disk), a window says so; it repaints while the program waits on the server.
void showDataUpdate(bool updating)
{
    static QPointer<QProgressDialog> shown;
    delete shown;
    if (!updating)
        return;
    auto* dialog = new QProgressDialog;
    dialog->setObjectName(QStringLiteral("ServerDataUpdating"));
    auto* text = new QLabel(MsgText(Msg::ServerDataUpdating).replace(CR, QLatin1Char('\n')), dialog);
    text->setWordWrap(true);
    dialog->setLabel(text);
    dialog->setRange(0, 0);
    dialog->setWindowTitle(QStringLiteral("Pulsoria Pro"));
    dialog->setCancelButton(nullptr);
    dialog->setMinimumDuration(0);
    dialog->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    shown = dialog;
}

// Once it has, the owner is told which languages' data it brought to this release's guards.
void showDataUpdated(const QStringList& schemas)
{
    MsgBox(MsgText(Msg::ServerSchemasUpdated, schemas.join(QStringLiteral(", "))), vbInformation,
           QStringLiteral("Pulsoria Pro"));
}

// Copies a file so that the target appears whole or not at all.
bool copyWhole(const QString& from, const QString& to)
{
    const QString temporary = to + QStringLiteral(".copying");
    QFile::remove(temporary);
    if (!QFile::copy(from, temporary))
        return false;
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(temporary).toStdString(),
                            QFile::encodeName(to).toStdString(), error);
    if (error)
        QFile::remove(temporary);
    return !error;
}

// Copies every file of a folder that the target folder does not have yet.
void copyMissingFiles(const QString& from, const QString& to, const QStringList& patterns)
{
    const QDir source(from);
    if (!source.exists())
        return;
    QDir().mkpath(to);
    const auto names = source.entryList(patterns, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : names) {
        const QString target = to + QLatin1Char('/') + name;
        if (!QFileInfo::exists(target))
            copyWhole(source.filePath(name), target);
    }
}

int valueOf(const QString& text)
{
    return qRound(leadingNumber(text));
}

} // namespace

Startup::Startup(QObject* parent) : QObject(parent) {}

Startup::~Startup()
{
    delete principal_.data();
    titulo::Unload();
    rsEjercicios = Recordset();
    rsLecciones = Recordset();
    if (oCliente == cliente_.get())
        oCliente = nullptr;
    if (oIdioma == idioma_.get())
        oIdioma = nullptr;
}

QString Startup::shippedFolder() const
{
    return !shippedFolder_.isEmpty() ? shippedFolder_ : ProgramFolder::Current();
}

QString Startup::userDataFolder() const
{
    if (!userDataFolder_.isEmpty())
        return userDataFolder_;
    return FolderRules::DefaultDataFolder();
}

QString Startup::FolderOf(const QString& path)
{
    return FolderRules::FolderOf(path);
}

QString Startup::ProgramFolder(const QString& backupFolder)
{
    return FolderRules::ProgramFolder(backupFolder);
}

QString Startup::UpdateFolder(const QString& backupFolder)
{
    return FolderRules::UpdateFolder(backupFolder);
}

void Startup::OsFlags(const OsVersion& os, int win2000, bool& lWin2000, int& nWinXP)
{
    lWin2000 = os.platformId == 2 && os.major == 5;
    if (lWin2000)
        nWinXP = os.minor;
    switch (win2000) {
    case 1: lWin2000 = true; nWinXP = 0; return;
    case 2: lWin2000 = true; nWinXP = 1; return;
    case 3: lWin2000 = false; nWinXP = 0; return;
    default: break;
    }
    if (win2000 > 3 || !lWin2000)
        return;
    nWinXP = os.minor;
    QString servicePack = os.servicePack;
    servicePack.remove(QChar(0));
    if (nWinXP == 0 && servicePack.trimmed().toUpper() == QLatin1String("SERVICE PACK 3"))
        nWinXP = 1;
}

QString Startup::CentreLabel(const QString& name, const QString& address, const QString& town,
                             const QString& province)
{
    QString label = name + QChar(10) + address + QChar(10) + town;
    if (!province.trimmed().isEmpty())
        label += QStringLiteral(" ") + QStringLiteral(" (") + province.trimmed() + QStringLiteral(")");
    return label;
}

bool Startup::Main()
{
    ResetProgramState();
    cliente_ = std::make_unique<Cliente>();
    cliente_->Iniciar(0);
    // A workstation whose settings name a server works on it (client/server mode) and never
    // on a file instead.
    Cliente::setServidor(SettingsFile::ReadProperty(QStringLiteral("SERVIDOR")));
    oCliente = cliente_.get();
    try {
        idioma_ = std::make_unique<CIdioma>();
        oIdioma = idioma_.get();
        oIdioma->setIdioma(valueOf(SettingsFile::ReadProperty(QStringLiteral("IDIOMA"))));
        installToolkitTranslation(oIdioma->Idioma());
        if (!driverAvailable_()) {
            LogMissingDriver();
            reportError(0, MissingDriverText(oIdioma->Idioma()));
            exitCode_ = 1;
            return false;
        }

        prepareUserData();
        cRutaBD = databasePath();
        if (cRutaBD.isEmpty())
            return false;

        const QString folder = FolderOf(cRutaBD);
        cCarpetaCopia = folder + QStringLiteral("/CopiaSeg");
        cCarpetaActualiza = UpdateFolder(cCarpetaCopia);

        setVersionCaption();
        cCarpetaEdicion = QStringLiteral("/pulsoria");
        cArchivoActualiza = QStringLiteral("puls60esp.zip");

        OsFlags(OsVersion{}, valueOf(SettingsFile::ReadProperty(QStringLiteral("WIN2000"))), lWin2000,
                nWinXP);

        // Only the folder of RUTA counts: the database is the language's own file in it.
        cRutaBD = folder + QLatin1Char('/') + LanguageDatabaseName(*oIdioma);
        // The language's own file: its names sort in its alphabet.
        oCliente->setNameLocale(languageLocale(oIdioma->Idioma()));
        Cliente::setUpdateNotice(showDataUpdate);
        ServerEngine::setUpdateReport(showDataUpdated);
        if (!openDatabase())
            return false;
        // A key an earlier version kept in the shared database leaves it at once.
        TransferKey::MoveOutOfDatabase(*oCliente);

        QString name, address, town, province;
        readConfig(name, address, town, province);

        auto* splash = new titulo;
        splash->lbAcademia->setText(CentreLabel(name, address, town, province));
        splash->lbAcademia->setVisible(true);
        splash->show();
        // The main window follows once the splash has been seen; the event loop keeps running.
        QTimer::singleShot(splashMilliseconds_, this, &Startup::afterSplash);
    } catch (...) {
        return handle(std::current_exception());
    }
    return true;
}

void Startup::setVersionCaption()
{
    cTituloVersion = oIdioma->Traduccio(QStringLiteral("Versión"), oIdioma->Version()) + QLatin1Char(' ')
                     + cVersion + (oCliente->ClientServidor() ? QStringLiteral(" C/S") : QString());
}

bool Startup::openDatabase()
{
    for (;;) {
        try {
            oCliente->ObrirBD(cRutaBD);
            return true;
        } catch (const DatabaseError& e) {
            const QString servidor = Cliente::Servidor();
            // Another workstation's maintenance job (a restore, a new school year, ...) has the
            // database alone: the user waits for its end and enters then, or leaves.
            if (e.Number() == DatabaseError::DatabaseInUse) {
                const QString database = servidor.isEmpty() ? QDir::toNativeSeparators(cRutaBD)
                                                            : ServerConnection(servidor).DisplayName();
                if (MsgBox(MsgText(Msg::JobWaitAtStart, database),
                           vbRetryCancel + vbExclamation, QStringLiteral("Pulsoria Pro"))
                    != vbRetry)
                    return false;
                continue;
            }
            // A server starting up or shutting down answers in a moment, and one with no
            // connection left lets one in as another workstation leaves: the user tries again. So
            // does one whose key a session outside the program holds, once its owner ended it.
            if ((e.Number() == DatabaseError::ServerNotReady || e.Number() == DatabaseError::ServerFull
                 || e.Number() == DatabaseError::LockHeldOutside)
                && !servidor.isEmpty()) {
                LogDatabaseError(e);
                if (MsgBox(ServerFailureText(e, oIdioma->Idioma(), ServerConnection(servidor).DisplayName()),
                           vbRetryCancel + vbExclamation, QStringLiteral("Pulsoria Pro"))
                    != vbRetry)
                    return false;
                continue;
            }
            const QString text = servidor.isEmpty()
                                     ? QString()
                                     : ServerFailureText(e, oIdioma->Idioma(), ServerConnection(servidor).DisplayName());
            if (text.isEmpty())
                throw;
            LogDatabaseError(e);
            MsgBox(text, vbCritical, QStringLiteral("Pulsoria Pro ") + cTituloVersion);
            // The teacher may correct the address, or what the box told (the password file, the
            // server's access rules) and accept it as it is: either is tried again, and a refusal
            // that stands is told again. Only a cancel leaves.
            Configuracion config;
            config.Inicial = true;
            config.Servidor = servidor;
            config.Activar();
            config.Inicial = false;
            if (!config.DialegServidor || config.DialegServidor->result() != QDialog::Accepted) {
                exitCode_ = 1;
                return false;
            }
            if (config.Servidor == servidor)
                continue;
            // A password typed into the address is never written to the settings file: the
            // next try says so and asks again.
            if (ServerConnection(config.Servidor).AddressError().Number() != DatabaseError::ServerAddressPassword)
                SettingsFile::WriteUser(Properties, QStringLiteral("SERVIDOR"), config.Servidor);
            Cliente::setServidor(config.Servidor);
            setVersionCaption();
        }
    }
}

void Startup::prepareUserData()
{
    // A first start, or settings that name no database (an empty or garbled file): the user's
    // copy and the installation's give no RUTA, so the default data folder serves.
    if (!SettingsFile::ReadProperty(QStringLiteral("RUTA")).trimmed().isEmpty())
        return;
    const QString from = shippedFolder();
    if (from.isEmpty())
        return;
    // The data folder is laid out as a school installation: the databases in CURSOS, with the
    // backups below them, and the dictation audio and the updates beside that folder, where the
    // folder rules of the settings look for them.
    const QString root = userDataFolder();
    const QString to = root + QStringLiteral("/CURSOS");
    copyMissingFiles(from, to, {QStringLiteral("*.MDB"), QStringLiteral("*.mdb")});
    copyMissingFiles(from + QStringLiteral("/AUDIO"), root + QStringLiteral("/AUDIO"), {QStringLiteral("*")});
    if (QFileInfo::exists(to + QStringLiteral("/Pulsoria.MDB")))
        SettingsFile::WriteUser(Properties, QStringLiteral("RUTA"), to + QStringLiteral("/Pulsoria.MDB"));
}

QString Startup::databasePath()
{
    QString path = SettingsFile::ReadProperty(QStringLiteral("RUTA"));
    if (!path.trimmed().isEmpty())
        return path;

    Configuracion config;
    config.Inicial = true;
    config.Activar();
    path = config.Path;
    config.Inicial = false;
    if (!path.isEmpty()) {
        SettingsFile::WriteUser(Properties, QStringLiteral("RUTA"), path);
    } else {
        oIdioma->MessageBox(QStringLiteral("No se ha entrado el camino ") + CR
                                + QStringLiteral("para acceder al archivo PULSORIA.MDB") + CR + CR
                                + QStringLiteral("El programa ha sido cancelado"),
                            48, cTituloPrograma, 88, cTituloPrograma);
    }
    return path;
}

void Startup::readConfig(QString& name, QString& address, QString& town, QString& province)
{
    Recordset config = oCliente->ObrirRecordset(QStringLiteral("SELECT * FROM CONFIG"));
    if (config.RecordCount() >= 1) {
        // A missing value leaves the keyboard as it is, like a first run.
        const QVariant keyboard = config.Fields("Teclado").Value();
        if (!keyboard.isNull())
            oIdioma->setTECLADO(keyboard.toInt());
        cRutaAudio = config.Fields("PATH_AUDIO").toString();
        name = config.Fields("Nombre").toString();
        address = config.Fields("Direccion").toString().trimmed();
        town = config.Fields("Poblacion").toString().trimmed();
        province = config.Fields("Provincia").toString().trimmed();
    }
    config.Close();
}

void Startup::afterSplash()
{
    try {
        rsEjercicios = oCliente->ObrirRecordset(QStringLiteral("Ejercicios"));
        rsLecciones = oCliente->ObrirRecordset(QStringLiteral("Lecciones"));
        principal_ = new Principal;
        principal_->Form_Load(); // shows the window itself before handing over to the login
    } catch (...) {
        delete principal_.data();
        titulo::Unload();
        handle(std::current_exception());
        emit failed();
        return;
    }
    emit mainWindowShown(principal_);
}

bool Startup::handle(const std::exception_ptr& error)
{
    exitCode_ = 1;
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseError& e) {
        if (e.Number() == DatabaseError::InvalidPath && oIdioma) {
            const QString folder = FolderOf(cRutaBD);
            oIdioma->MessageBox(
                QStringLiteral("No se puede iniciar el programa PULSORIA.EXE ") + CR
                    + QStringLiteral("No se tiene acceso a la ruta ") + folder + CR + CR
                    + QStringLiteral("Este error ocurre cuando se está utilizando el programa") + CR
                    + QStringLiteral("en red y no se tiene acceso a ") + folder + QStringLiteral(" porque") + CR
                    + QStringLiteral("la carpeta ") + folder + QStringLiteral(" no está compartida para ") + CR
                    + QStringLiteral("lectura y escritura. ") + CR + CR
                    + QStringLiteral("Pulsoria PRO recomienda compartir la carpeta ") + CR + folder
                    + QStringLiteral(" y volver a ejecutar el programa"),
                16, QStringLiteral("Pulsoria Pro ") + cTituloVersion, 87, folder);
        } else {
            reportError(0, DatabaseErrorText(e));
        }
    } catch (const std::exception& e) {
        reportError(0, CaughtErrorText(e));
    }
    return false;
}

void Startup::reportError(int number, const QString& description)
{
    const QString text = number != 0 ? QStringLiteral("Error %1:").arg(number) + CR + description
                                     : description;
    MsgBox(text, vbCritical, QStringLiteral("Pulsoria Pro"));
}
