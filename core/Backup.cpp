#include "core/Backup.h"

#include "db/Cliente.h"
#include "db/DatabaseError.h"
#include "core/FileHelpers.h"
#include "core/ProgramState.h"
#include "localisation/MessagePresenter.h"
#include "core/ZIP.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressBar>

namespace {

// The database files of the three languages: a backup must never land on one of them.
const char* const LanguageDatabases[] = {"Pulsoria.MDB", "CATALA.MDB", "ENGLISH.MDB"};

const char* const WeekdayFolders[] = {"Domingo", "Lunes", "Martes", "Miercoles",
                                      "Jueves",  "Viernes", "Sabado"};

void step(QProgressBar* bar, int value)
{
    if (bar)
        bar->setValue(value);
}

QString canonical(const QString& path)
{
    const QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    return resolved.isEmpty() ? info.absoluteFilePath() : resolved;
}

bool samePath(const QString& a, const QString& b)
{
    return canonical(a).compare(canonical(b), Qt::CaseInsensitive) == 0;
}

void stamp(Cliente& cliente, const QDateTime& now)
{
    Recordset config = cliente.ObrirRecordset(QStringLiteral("CONFIG"));
    if (config.RecordCount() > 0) {
        config.Edit();
        config.Fields(QStringLiteral("copia")) =
            now.toString(QStringLiteral("dd/MM/yy")) + QLatin1Char(' ') + now.toString(QStringLiteral("hh:mm"));
        config.Update();
    }
    config.Close();
}

CopiaResultat failed(const QString& file, const QString& reason)
{
    MsgBox(QStringLiteral("No se ha podido realizar la copia de seguridad ") + file + QChar(13) + QChar(13)
               + reason,
           vbCritical, QStringLiteral("Copia de seguridad"));
    return {CopiaResultat::Fallida, file, reason};
}

} // namespace

QString NomCarpetaDia(const QDate& date)
{
    return QString::fromLatin1(WeekdayFolders[date.dayOfWeek() % 7]);
}

QString Nom_Copia_Diaria(bool lComprimir)
{
    return Nom_Copia_Diaria(lComprimir, QDate::currentDate(), cCarpetaCopia);
}

QString Nom_Copia_Diaria(bool lComprimir, const QDate& date, const QString& carpetaCopia)
{
    const QString dayFolder = QDir(carpetaCopia).filePath(NomCarpetaDia(date));
    QDir().mkpath(dayFolder);
    return QDir(dayFolder).filePath(date.toString(QStringLiteral("ddMMyy"))
                                    + (lComprimir ? QStringLiteral(".zip") : QStringLiteral(".mdb")));
}

bool DestiProhibit(const QString& target, const QString& liveDatabase)
{
    const QStringList candidates{target, withFileExtension(target, QStringLiteral("zip"))};
    const QString liveFolder = canonical(QFileInfo(liveDatabase).absolutePath());
    for (const QString& candidate : candidates) {
        if (samePath(candidate, liveDatabase))
            return true;
        if (canonical(QFileInfo(candidate).absolutePath()).compare(liveFolder, Qt::CaseInsensitive) != 0)
            continue;
        for (const char* name : LanguageDatabases)
            if (QFileInfo(candidate).fileName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

CopiaResultat Fer_Copia(const QString& cDestino, bool lComprimir, QProgressBar* oProgreso)
{
    if (!oCliente)
        return failed(cDestino, QStringLiteral("La base de datos no está abierta."));
    return Fer_Copia(*oCliente, cDestino, lComprimir, oProgreso, cCarpetaCopia, QDateTime::currentDateTime());
}

CopiaResultat Fer_Copia(Cliente& cliente, const QString& cDestino, bool lComprimir,
                        QProgressBar* oProgreso, const QString& carpetaCopia, const QDateTime& now)
{
    if (oProgreso) {
        oProgreso->setMaximum(10);
        oProgreso->setVisible(true);
    }
    QString file;
    try {
        file = cDestino.isEmpty() ? Nom_Copia_Diaria(false, now.date(), carpetaCopia) : cDestino;
    } catch (const std::exception& e) {
        return failed(cDestino, QString::fromLocal8Bit(e.what()));
    }
    const QString archive = withFileExtension(file, QStringLiteral("zip"));
    const bool exists = QFileInfo::exists(lComprimir ? archive : file);
    if (cDestino.isEmpty() && exists)
        return {CopiaResultat::JaFeta, lComprimir ? archive : file, QString()};

    if (DestiProhibit(file, cliente.Path()))
        return failed(file, QStringLiteral("El destino es la base de datos en uso; elija otro fichero."));
    if (!cliente.IsOpen())
        return failed(file, QStringLiteral("La base de datos no está abierta."));

    try {
        if (lComprimir) {
            step(oProgreso, 1);
            Esborrar_Fitxer(file);
            step(oProgreso, 2);
            step(oProgreso, 3);
            // A compacted snapshot of the open database, written beside the target and renamed.
            cliente.CompactarBD(file);
            step(oProgreso, 4);
            step(oProgreso, 5);
            step(oProgreso, 6);
            ZIP zip;
            zip.Comprimir(file);
            step(oProgreso, 7);
            Esborrar_Fitxer(file);
            step(oProgreso, 10);
        } else {
            cliente.CompactarBD(file);
        }
        stamp(cliente, now);
    } catch (const DatabaseError& e) {
        return failed(file, e.Description());
    } catch (const ZipError& e) {
        return failed(file, e.Description());
    } catch (const FileDeleteError& e) {
        return failed(file, QStringLiteral("No se puede borrar ") + QDir::toNativeSeparators(e.path()));
    } catch (const std::exception& e) {
        return failed(file, QString::fromLocal8Bit(e.what()));
    }
    return {CopiaResultat::Feta, lComprimir ? archive : file, QString()};
}
