#include "maintenance/RecuperarCopia.h"

#include "core/Backup.h"
#include "core/BackupWorkFolder.h"
#include "core/DatabaseErrorMessage.h"
#include "core/FailureClass.h"
#include "core/OffThread.h"
#include "core/ProgramState.h"
#include "core/SpareDescriptors.h"
#include "core/ZIP.h"
#include "db/Cliente.h"
#include "db/FreeSpace.h"
#include "db/outside/OutsideFile.h"
#include "db/outside/SchemaCheck.h"
#include "db/SamePlace.h"
#include "localisation/MessagePresenter.h"
#include "localisation/OwnMessages.h"
#include "maintenance/BackupChoices.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <QMetaObject>
#include <QScopeGuard>

#include <exception>
#include <optional>

namespace {

// Node text and day number (Sunday 1), in the order shown; "Miércoloes" as it has always read.
const struct
{
    const char* text;
    const char* day;
} weekdayNodes[7] = {{"Lunes", "2"},   {"Martes", "3"}, {"Miércoloes", "4"}, {"Jueves", "5"},
                     {"Viernes", "6"}, {"Sábado", "7"}, {"Domingo", "1"}};

const char* const NotAnArchiveText =
    "Para poder restaurar la copia de seguridad, la extensión \rdel archivo debe ser un archivo ZIP o MDB";
const char* const MissingText = "El archivo entrado no es valido o no existe \ren la ruta especificada";
const char* const UsersInsideText =
    "Hay usuarios dentro del sistema\r\rPara poder restaurar la copia de seguridad no puede "
    "\rhaber ningún usuario dentro del sistema";

// The descriptors a restore may hold at once (its thread, the database's and the copy's
// connections and journals, the archive and what it unpacks, the work folder's mark), with room
// to spare.
constexpr int RestoreDescriptors = 48;

// What the teacher is told when restoring `file` failed: that nothing changed, and why.
QString failedAt(const QString& file, FailureClass failureClass, const QString& place)
{
    return MsgText(Msg::RestoreFailed, QDir::toNativeSeparators(file)) + QStringLiteral("\r\r")
           + FailureSentence(failureClass, place);
}

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// A restore step that could not be done, with what to tell the teacher (nothing: the teacher
// chose to stop).
struct RestoreRefused
{
    QString text;
};

// The archive as ZIP opens it, by a name ending in ".zip" (Linux names keep their case): the
// chosen file itself when its name ends so, else a link of that name in the work folder (a copy
// where the folder takes no links, a FAT stick), so that nothing but the database is unpacked
// onto the disk.
QString archiveToUnpack(const QString& file, const QString& work, const QString& shownWork)
{
    if (ZIP::NomArxiu(file) == file)
        return file;
    const QString named = QDir(work).filePath(QStringLiteral("recupera.zip"));
    if (QFile::link(QFileInfo(file).absoluteFilePath(), named))
        return named;
    const qint64 available = FreeBytesAt(work);
    if (available >= 0 && QFileInfo(file).size() > available)
        throw RestoreRefused{failedAt(file, FailureClass::DiskFull, shownWork)};
    if (!QFile::copy(file, named)) {
        // The chosen file was there a moment ago: gone, or the work folder's disk tells why.
        if (!QFileInfo::exists(file))
            throw RestoreRefused{failedAt(file, FailureClass::NotFound, file)};
        const FailureClass atWork = ClassOf(Failure::at(named));
        throw RestoreRefused{atWork == FailureClass::Other ? utf8(MissingText) : failedAt(file, atWork, shownWork)};
    }
    return named;
}

// The language the copy's backup name tells (its own, else the database's in the archive).
QString markByName(const QString& file, const QString& database)
{
    const QString mark = DayBackupLanguageMark(file);
    return mark.isEmpty() ? DayBackupLanguageMark(database) : mark;
}

// The bounds an archive broke are told by their own message; any other failure by its class.
QString zipFailureText(const ZipError& error, const QString& file, const QString& work)
{
    LogFailureDetail(file, error.Description());
    const QString shown = QDir::toNativeSeparators(file);
    switch (error.kind()) {
    case ZipError::Kind::TooLarge: return MsgText(Msg::RestoreTooLarge, shown);
    case ZipError::Kind::NoRoom: return failedAt(file, FailureClass::DiskFull, work);
    case ZipError::Kind::Damaged: return MsgText(Msg::RestoreDamaged, shown);
    case ZipError::Kind::Other: break;
    }
    // The work copy is the program's business: a damaged archive is the file the teacher
    // chose, any other trouble there is the work folder's.
    QString place = error.place();
    // The chosen file may be below the work folder's own folder (the database's, where a
    // read-only backup folder sends the work).
    if (place.isEmpty() || (place != file && place.startsWith(work)))
        place = error.failureClass() == FailureClass::Damaged ? file : work;
    return failedAt(file, error.failureClass(), place);
}

} // namespace

RecuperarCopia::RecuperarCopia(QWidget* parent)
    : BackupScreen(QStringLiteral("RecuperarCopia"), QStringLiteral("Recuperar copia de seguridad"), parent)
{
    oTree = new QTreeWidget(this);
    oTree->setObjectName(QStringLiteral("oTree"));
    oTree->setHeaderHidden(true);
    oTree->setRootIsDecorated(false);
    buildFileControls(QStyle::SP_DialogOpenButton);
    oGauge->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wrappedLabel(
        "Este proceso se encargará de recuperar una copia de seguridad. En caso que después de haber "
        "realizado la copia de seguridad se hayan modificado datos, estos al recuperar una copia de "
        "seguridad se perderán.",
        this));
    layout->addWidget(wrappedLabel("La última copia de seguridad se realizó:", this));
    layout->addWidget(txtCopia);
    layout->addWidget(wrappedLabel("Carpeta donde PULSORIA PRO realiza copias de seguridad", this));
    layout->addWidget(oTree, 1);
    layout->addWidget(wrappedLabel("Por favor entre la ruta del archivo a recuperar:", this));
    layout->addLayout(fileRow());
    lblDamaged = new QLabel(this);
    lblDamaged->setObjectName(QStringLiteral("lblDamaged"));
    lblDamaged->setWordWrap(true);
    lblDamaged->setVisible(false);
    layout->addWidget(lblDamaged);
    layout->addWidget(wrappedLabel(
        "Recuerde que si recupera la copia de seguridad los datos actuales del sistema se perderán.", this));
    layout->addWidget(oGauge);
    layout->addLayout(buttonRow());
    resize(540, 560);

    connect(oTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { chooseDay(node); });
    connect(oTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node) { chooseDay(node); });
    connect(cmdFile, &QToolButton::clicked, this, &RecuperarCopia::chooseFile);
    connect(cmdAceptar, &QPushButton::clicked, this, &RecuperarCopia::restore);
}

void RecuperarCopia::Activar()
{
    const QString copia = lastBackupStamp();
    const int day = BackupChoices::backupDay(copia);
    txtCopia->setText(BackupChoices::backupText(txtCopia->text(), copia));
    m_choosing = true;
    const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
    for (const auto& node : weekdayNodes) {
        auto* item = new QTreeWidgetItem(oTree, {utf8(node.text)});
        item->setIcon(0, folder);
        item->setData(0, Qt::UserRole, QString::fromLatin1(node.day));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, QString::number(day) == QLatin1String(node.day) ? Qt::Checked : Qt::Unchecked);
    }
    m_choosing = false;
    if (day > 0)
        offerDay(day);
    else
        txtFichero->setText(QString());
    exec();
}

// A click or a tick: this weekday alone is ticked, and its backup offered.
void RecuperarCopia::chooseDay(QTreeWidgetItem* node)
{
    if (m_choosing || !node)
        return;
    m_choosing = true;
    for (int i = 0; i < oTree->topLevelItemCount(); ++i)
        oTree->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    node->setCheckState(0, Qt::Checked);
    m_choosing = false;
    offerDay(node->data(0, Qt::UserRole).toString().toInt());
}

// The weekday's newest backup that is the school's own, and the newer archive passed over named
// as damaged or not the school's.
void RecuperarCopia::offerDay(int day)
{
    const BackupChoices::WeekdayOffer offer = BackupChoices::weekdayOffer(
        day, cCarpetaCopia, cRutaBD, oCliente ? RecordedDayArchives(*oCliente) : QList<DayArchivePrint>(),
        QDate::currentDate());
    txtFichero->setText(offer.file);
    lblDamaged->setText(offer.passedOver.isEmpty()
                            ? QString()
                            : MsgText(Msg::RestoreOfferDamaged, QDir::toNativeSeparators(offer.passedOver)));
    lblDamaged->setVisible(!offer.passedOver.isEmpty());
}

void RecuperarCopia::chooseFile()
{
    // Archives and uncompressed copies alike, whatever the case of their extensions.
    askForFile(QFileDialog::AcceptOpen, QFileDialog::ExistingFile,
               QStringLiteral("Recuperar archivo de copia de seguridad"),
               {QStringLiteral("*.zip *.ZIP *.mdb *.MDB"), QStringLiteral("*.zip *.ZIP"),
                QStringLiteral("*.mdb *.MDB")});
}

bool RecuperarCopia::confirmed()
{
    const int ask = vbYesNo + vbQuestion + vbDefaultButton2;
    const QString file = txtFichero->text().trimmed();
    if (MsgBox(utf8("¿ Está seguro de recuperar la copia de seguridad \r") + file + QStringLiteral(" ?"), ask,
               windowTitle())
        != vbYes)
        return false;
    return MsgBox(utf8("Recuerde que para recuperar una copia de seguridad \r"
                       "no puede haber ningún usuario dentro del programa, \r"
                       "de lo contrario no se podrá recuperar dicha copia.\r\r"
                       "¿ Desea continuar con el proceso de recuperación de la copia ?"),
                  ask, windowTitle())
           == vbYes;
}

// From the job's thread: the gauge moves on the window's.
void RecuperarCopia::step(int value)
{
    QMetaObject::invokeMethod(oGauge, [this, value] { oGauge->setValue(value); }, Qt::QueuedConnection);
}

// While the job runs, nothing of the screen answers and it stays open.
void RecuperarCopia::setBusy(bool busy)
{
    m_busy = busy;
    for (QWidget* control : {static_cast<QWidget*>(oTree), static_cast<QWidget*>(txtFichero),
                             static_cast<QWidget*>(cmdFile), static_cast<QWidget*>(cmdAceptar),
                             static_cast<QWidget*>(cmdCancelar)})
        control->setEnabled(!busy);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void RecuperarCopia::reject()
{
    if (!m_busy)
        BackupScreen::reject();
}

void RecuperarCopia::closeEvent(QCloseEvent* event)
{
    if (m_busy)
        event->ignore();
    else
        BackupScreen::closeEvent(event);
}

void RecuperarCopia::fail(const QString& text, const QString& title)
{
    MsgBox(text, vbCritical, title);
    oGauge->setVisible(false);
}

// The job, on its own thread and `cliente`: nothing of the window is touched but through step
// and the one question, asked on the window's thread.
void RecuperarCopia::restoreWith(Cliente& cliente, const QString& file, const QString& type, const QString& liveMark,
                                 QString& copyMark, QString& shownWork)
{
    // From here to the end nobody else is inside: a workstation saving meanwhile would lose its
    // results to the copy, or write them into it.
    const ExclusiveUse alone = cliente.TakeExclusiveUse();
    // A folder of the restore's own: whatever else is in the work folder, the chosen backup
    // among it, stays as it is. The backup is only read: a backup folder that cannot be written
    // sends the work to the database's folder.
    const std::unique_ptr<BackupWorkFolder> own = BackupWorkFolder::forRestore(cCarpetaCopia);
    shownWork = own->root();
    if (!own->isValid()) {
        LogFailureDetail(QStringLiteral("restore %1").arg(QDir::toNativeSeparators(file)), own->failure());
        throw RestoreRefused{failedAt(file, own->failureClass(), own->failedAt())};
    }
    const QString work = own->path();
    step(2);
    // A database is read where it is, through the gate below; an archive is unpacked into the
    // work folder, and the database it holds moves into the gate's private folder there.
    QString database = file;
    QString inArchive;
    std::optional<OutsideFile::CheckedCopy> checked;
    try {
        if (type == QStringLiteral("ZIP")) {
            ZIP().Descomprimir(archiveToUnpack(file, work, shownWork), work, archiveLimits);
            step(4);
            const BackupChoices::DatabaseChoice choice = BackupChoices::databaseInArchive(work, file);
            if (choice.file.isEmpty())
                throw RestoreRefused{choice.refusal};
            database = choice.file;
            inArchive = database;
        }
        step(5);
        // The gate's private copy, with the journal beside the file, checked whole before a page
        // of it is used; the chosen file itself is only read. The copy is made in the work
        // folder: a full disk there is that folder's.
        checked.emplace(database, SchemaCheck::program(),
                        OutsideFile::Rules{true, OutsideFile::MaxDatabaseBytes, work, !inArchive.isEmpty()});
    } catch (const OutsideFile::NoRoom& full) {
        LogDatabaseError(full);
        throw RestoreRefused{failedAt(file, FailureClass::DiskFull, shownWork)};
    } catch (const RestoreRefused&) {
        throw;
    } catch (...) {
        // A backup that went while it was read (a stick pulled after the questions) is told as
        // gone, whatever reading it then met.
        if (!QFileInfo::exists(file))
            throw RestoreRefused{failedAt(file, FailureClass::NotFound, file)};
        throw;
    }
    const OutsideFile::CheckedCopy& copy = *checked;
    step(8);
    // A copy that carries no mark goes by its backup name; when neither tells, the teacher
    // decides, No being the default.
    QString byName = markByName(file, inArchive);
    copyMark = copy.languageMark();
    if (copyMark.isEmpty())
        copyMark = byName;
    if (copyMark.isEmpty() && !liveMark.isEmpty()) {
        const QString question = MsgText(Msg::RestoreUnmarkedQuestion, QDir::toNativeSeparators(file), liveMark);
        int answer = vbNo;
        QMetaObject::invokeMethod(
            this, [&] { answer = MsgBox(question, vbYesNo + vbQuestion + vbDefaultButton2, windowTitle()); },
            Qt::BlockingQueuedConnection);
        if (answer != vbYes)
            throw RestoreRefused{};
        byName = liveMark;
    }
    step(9);
    cliente.RestoreDatabase(copy, byName, diskReserve);
    step(10);
}

// The database stays open throughout: the chosen copy is written into it by the engine, and a
// failure leaves it as it was.
void RecuperarCopia::restore()
{
    if (m_busy)
        return;
    const QString file = txtFichero->text().trimmed();
    const QString type = BackupChoices::restoreFileType(file);
    if (type != QStringLiteral("ZIP") && type != QStringLiteral("MDB")) {
        MsgBox(utf8(NotAnArchiveText), vbCritical, windowTitle());
        return;
    }
    if (!QFileInfo(file).isFile()) {
        MsgBox(utf8(MissingText), vbCritical, windowTitle());
        return;
    }
    if (samePlace(file, cRutaBD)) {
        MsgBox(MsgText(Msg::RestoreTargetIsLive), vbCritical, windowTitle());
        return;
    }
    if (!confirmed())
        return;

    // Where the restore's work is told to fail: the work folder below the backup folder, or
    // where the job made its folder instead.
    QString work = BackupWorkFolder::rootIn(cCarpetaCopia);
    // Out of descriptors every step fails by another name (a disk full, the database), and the
    // job's thread cannot start.
    if (DescriptorsShort(RestoreDescriptors) != 0) {
        fail(failedAt(file, FailureClass::OutOfResources, file), windowTitle());
        return;
    }
    oGauge->setValue(0);
    oGauge->setVisible(true);
    QString copyMark;
    try {
        // The job runs on a thread of its own with a Cliente of its own, the window alive
        // meanwhile (repainting, its gauge moving) and closed to anything else; what it throws is
        // told here.
        const QString database = oCliente->Path();
        const QString liveMark = oCliente->DatabaseLanguageMark();
        const int busyTimeout = oCliente->BusyTimeout();
        const QLocale nameLocale = oCliente->nameLocale();
        {
            setBusy(true);
            const auto idle = qScopeGuard([this] { setBusy(false); });
            RunOffThread([&] {
                Cliente own;
                own.setBusyTimeout(busyTimeout);
                own.setNameLocale(nameLocale);
                own.ObrirBD(database);
                restoreWith(own, file, type, liveMark, copyMark, work);
            });
        }
        // The job gathered the planner's statistics on its own connection.
        oCliente->ReloadStatistics();
        accept();
    } catch (const RestoreRefused& refused) {
        if (refused.text.isEmpty())
            oGauge->setVisible(false);
        else
            fail(refused.text, windowTitle());
    } catch (const OutsideFile::FileTooLarge& large) {
        LogDatabaseError(large);
        fail(MsgText(Msg::RestoreTooLarge, QDir::toNativeSeparators(file)), windowTitle());
    } catch (const SchemaMismatch& mismatch) {
        LogDatabaseError(mismatch);
        fail(MsgText(Msg::RestoreNotWholeCopy, QDir::toNativeSeparators(file), SchemaProblemText(mismatch.problem())),
             windowTitle());
    } catch (const DatabaseError& error) {
        LogDatabaseError(error);
        switch (error.Number()) {
        case DatabaseError::DatabaseInUse: fail(utf8(UsersInsideText), windowTitle()); break;
        // Nobody else inside, but the server has just started: the others are coming back.
        case DatabaseError::ServerStarting: fail(DatabaseErrorText(error, runningLanguage()), windowTitle()); break;
        case DatabaseError::LockFileUnusable:
            fail(MsgText(Msg::PresenceLockFileUnusable, QDir::toNativeSeparators(QFileInfo(cRutaBD).absoluteFilePath())),
                 windowTitle());
            break;
        case DatabaseError::DatabaseDamaged:
            fail(MsgText(Msg::RestoreDamaged, QDir::toNativeSeparators(file)), windowTitle());
            break;
        case DatabaseError::NotClosedProperly:
            fail(MsgText(Msg::RestoreFailed, QDir::toNativeSeparators(file)) + QStringLiteral("\r\r")
                     + MsgText(Msg::OutsideNotClosedProperly, QDir::toNativeSeparators(file)),
                 windowTitle());
            break;
        case DatabaseError::OtherLanguageCopy:
            fail(MsgText(Msg::RestoreOtherLanguage, QDir::toNativeSeparators(file), copyMark,
                         QFileInfo(cRutaBD).fileName()),
                 windowTitle());
            break;
        case DatabaseError::DiskFull:
            fail(failedAt(file, FailureClass::DiskFull, cRutaBD), windowTitle());
            break;
        // A backup holding transfer keys, from a login the server takes none from.
        case DatabaseError::KeysForTheOwner:
            fail(MsgText(Msg::RestoreKeysForTheOwner, QDir::toNativeSeparators(file)), windowTitle());
            break;
        default: {
            // The number, then what failed: the copy itself when it is damaged, this computer
            // when it had no descriptor or memory left (the copy named, nothing wrong with it),
            // else the program's database it is written into; on a server, what the server did
            // (no file of this workstation takes part).
            const bool server = oCliente->ClientServidor();
            const FailureClass failureClass = ClassOf(Failure::database(error, server ? QString() : cRutaBD));
            const bool aboutCopy = failureClass == FailureClass::Damaged || failureClass == FailureClass::OutOfResources;
            const QString what = server && !aboutCopy ? MsgText(Msg::RestoreFailed, QDir::toNativeSeparators(file))
                                                            + QStringLiteral("\r\r") + DatabaseErrorText(error)
                                                      : failedAt(file, failureClass, aboutCopy ? file : cRutaBD);
            fail(NumberedText(error.Number(), what), cTituloPrograma);
            break;
        }
        }
    } catch (const ZipError& error) {
        fail(zipFailureText(error, file, work), windowTitle());
    } catch (const std::exception& error) {
        LogFailureDetail(file, QString::fromLocal8Bit(error.what()));
        fail(MsgText(Msg::RestoreFailed, QDir::toNativeSeparators(file)) + QStringLiteral("\r\r")
                 + MsgText(Msg::InternalFailure),
             cTituloPrograma);
    }
}
