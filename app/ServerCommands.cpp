#include "app/ServerCommands.h"

#include "app/ServerFailureText.h"

#include "db/DatabaseError.h"
#include "db/ServerConnection.h"
#include "db/ServerSetup.h"
#include "db/SettingsFile.h"
#include "localisation/CIdioma.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Texts of the commands in Spanish, Catalan and English; %1, %2 as noted.
struct Text
{
    const char* language[3];
    QString in(int idioma) const { return QString::fromUtf8(language[idioma >= 0 && idioma <= 2 ? idioma : 0]); }
};

const Text Usage{{"Uso: pulsoria --server-setup [--replace] | pulsoria --server-import ARCHIVO [--replace]",
                  "Ús: pulsoria --server-setup [--replace] | pulsoria --server-import ARXIU [--replace]",
                  "Usage: pulsoria --server-setup [--replace] | pulsoria --server-import FILE [--replace]"}};
const Text NoServer{{"Pulsoria.INI no indica ningún servidor: escriba su dirección en la clave SERVIDOR de "
                     "[PROPIEDADES], por ejemplo postgresql://pulsoria@servidor-aula/pulsoria.",
                     "Pulsoria.INI no indica cap servidor: escrigui'n l'adreça a la clau SERVIDOR de "
                     "[PROPIEDADES], per exemple postgresql://pulsoria@servidor-aula/pulsoria.",
                     "Pulsoria.INI names no server: write its address in the key SERVIDOR of "
                     "[PROPIEDADES], for example postgresql://pulsoria@classroom-server/pulsoria."}};
// %1 the address's problem
const Text BadServer{{"La dirección del servidor (SERVIDOR) no sirve: %1",
                      "L'adreça del servidor (SERVIDOR) no serveix: %1",
                      "The server address (SERVIDOR) cannot be used: %1"}};
// %1 file name, %2 the names allowed
const Text NotALanguageFile{{"«%1» no es el nombre de una base de datos de Pulsoria (%2).",
                             "«%1» no és el nom d'una base de dades de Pulsoria (%2).",
                             "'%1' is not the name of a Pulsoria database (%2)."}};
// %1 folder
const Text NoShippedData{{"No se encuentran las bases de datos que acompañan al programa en %1.",
                          "No es troben les bases de dades que acompanyen el programa a %1.",
                          "The databases shipped with the program are not in %1."}};
// %1 server, %2 schema, %3 file
const Text Loaded{{"Servidor %1, esquema %2, desde %3:", "Servidor %1, esquema %2, des de %3:",
                   "Server %1, schema %2, from %3:"}};
// %1 table, %2 rows
const Text TableLine{{"  %1: %2 filas", "  %1: %2 files", "  %1: %2 rows"}};
// %1 tables, %2 rows
const Text Done{{"Hecho: %1 tablas y %2 filas copiadas y comprobadas.",
                 "Fet: %1 taules i %2 files copiades i comprovades.",
                 "Done: %1 tables and %2 rows copied and checked."}};
const Text NothingChanged{{"No se ha cambiado nada en el servidor.", "No s'ha canviat res al servidor.",
                           "Nothing was changed on the server."}};
// %1 server
const Text NoRights{{"El usuario no tiene permiso para crear o escribir los datos en el servidor %1. "
                     "Pida al administrador del servidor el permiso CREATE en la base de datos.",
                     "L'usuari no té permís per crear o escriure les dades al servidor %1. "
                     "Demani a l'administrador del servidor el permís CREATE a la base de dades.",
                     "The user may not create or write the data on the server %1. "
                     "Ask the server's administrator for the CREATE right on the database."}};
const Text NotEmpty{{"El servidor %1 ya tiene datos de Pulsoria. Para sustituirlos, repita la orden con --replace.",
                     "El servidor %1 ja té dades de Pulsoria. Per substituir-les, repeteixi l'ordre amb --replace.",
                     "The server %1 already holds Pulsoria data. To replace them, repeat the command with --replace."}};
// %1 file
const Text BadFile{{"«%1» no es una base de datos de Pulsoria de esta versión, o está dañada.",
                    "«%1» no és una base de dades de Pulsoria d'aquesta versió, o està malmesa.",
                    "'%1' is not a Pulsoria database of this version, or it is damaged."}};
const Text Failed{{"El servidor %1 no ha podido completar la operación.",
                   "El servidor %1 no ha pogut completar l'operació.",
                   "The server %1 could not complete the operation."}};

int currentLanguage()
{
    bool ok = false;
    const int idioma = SettingsFile::ReadProperty(QStringLiteral("IDIOMA")).trimmed().toInt(&ok);
    return ok ? idioma : 0;
}

QString failureText(const DatabaseError& e, int idioma, const QString& server, const QString& file)
{
    switch (e.Number()) {
    case DatabaseError::ServerUnreachable:
    case DatabaseError::ServerLoginRefused: return ServerFailureText(e, idioma, server);
    case DatabaseError::ReadOnlyDatabase: return NoRights.in(idioma).arg(server);
    case DatabaseError::ServerNotEmpty: return NotEmpty.in(idioma).arg(server);
    case DatabaseError::FileNotFound:
    case DatabaseError::InvalidPath:
    case DatabaseError::NotThisProgramsDatabase:
    case DatabaseError::NotClosedProperly:
    case DatabaseError::DatabaseDamaged:
        return BadFile.in(idioma).arg(QDir::toNativeSeparators(file));
    default: return Failed.in(idioma).arg(server);
    }
}

} // namespace

QString LanguageDatabaseName(CIdioma& idioma)
{
    const QString name = idioma.Traduccio(QStringLiteral("Pulsoria.MDB"), idioma.Nom_MDB());
    return name.trimmed().isEmpty() ? QStringLiteral("Pulsoria.MDB") : name;
}

std::optional<int> RunServerCommand(const QStringList& arguments, const QString& shippedFolder,
                                    QTextStream& out, QTextStream& err)
{
    const bool setup = arguments.contains(QStringLiteral("--server-setup"));
    const bool import = arguments.contains(QStringLiteral("--server-import"));
    if (!setup && !import)
        return std::nullopt;
    const int idioma = currentLanguage();
    QStringList rest = arguments;
    rest.removeAll(QStringLiteral("--server-setup"));
    rest.removeAll(QStringLiteral("--server-import"));
    const bool replace = rest.removeAll(QStringLiteral("--replace")) > 0;
    if ((setup && import) || (setup && !rest.isEmpty()) || (import && rest.size() != 1)) {
        err << Usage.in(idioma) << Qt::endl;
        return 2;
    }

    const QString uri = SettingsFile::ReadProperty(QStringLiteral("SERVIDOR")).trimmed();
    if (uri.isEmpty()) {
        err << NoServer.in(idioma) << Qt::endl;
        return 1;
    }
    const ServerConnection server(uri);
    if (!server.IsValid()) {
        err << BadServer.in(idioma).arg(server.Problem()) << Qt::endl;
        return 1;
    }

    // Every language's file name, and the schema each fills.
    CIdioma names;
    QStringList fileNames;
    for (int language = 0; language < 3; ++language) {
        names.setIdioma(language);
        fileNames << LanguageDatabaseName(names);
    }
    QList<ServerSetup::Source> sources;
    if (setup) {
        for (const QString& name : std::as_const(fileNames)) {
            const QString file = QDir(shippedFolder).filePath(name);
            if (shippedFolder.isEmpty() || !QFileInfo::exists(file)) {
                err << NoShippedData.in(idioma).arg(QDir::toNativeSeparators(shippedFolder)) << Qt::endl;
                return 1;
            }
            sources.append({file, ServerConnection::SchemaFor(name)});
        }
    } else {
        const QString file = rest.first();
        const QString name = QFileInfo(file).fileName();
        const bool known = std::any_of(fileNames.cbegin(), fileNames.cend(), [&](const QString& n) {
            return n.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!known) {
            err << NotALanguageFile.in(idioma).arg(name, fileNames.join(QStringLiteral(", "))) << Qt::endl;
            return 1;
        }
        sources.append({file, ServerConnection::SchemaFor(name)});
    }

    try {
        const QList<ServerSetup::Loaded> loaded = ServerSetup::Load(uri, sources, replace);
        qint64 tables = 0, rows = 0;
        for (int i = 0; i < loaded.size(); ++i) {
            out << Loaded.in(idioma).arg(server.DisplayName(), loaded[i].schema,
                                         QDir::toNativeSeparators(sources[i].file))
                << Qt::endl;
            for (const auto& table : loaded[i].tables) {
                out << TableLine.in(idioma).arg(table.table).arg(table.rows) << Qt::endl;
                ++tables;
                rows += table.rows;
            }
        }
        out << Done.in(idioma).arg(tables).arg(rows) << Qt::endl;
        return 0;
    } catch (const DatabaseError& e) {
        const QString file = sources.size() == 1 ? sources.first().file : shippedFolder;
        err << failureText(e, idioma, server.DisplayName(), file) << Qt::endl
            << NothingChanged.in(idioma) << QStringLiteral(" (error %1)").arg(e.Number()) << Qt::endl
            << QStringLiteral("pulsoria: database error %1: %2").arg(e.Number()).arg(e.Description())
            << Qt::endl;
        return 1;
    }
}
