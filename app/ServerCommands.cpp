/*
 * Runs the command-line jobs that load the language databases onto the server named in the
 * settings. RunServerCommand() recognises such a job and lets runJob() write into two strings,
 * which it converts for the terminal afterwards. runJob() checks the arguments, the server address
 * and the files before it calls ServerSetup::Load(), so a refusal at those steps comes before any
 * loading. A DatabaseError thrown by the load becomes a sentence through failureText(). The result
 * is 0 when done, 1 on failure and 2 for wrong arguments.
 */
#include "app/ServerCommands.h"

#include "app/CommandLine.h"
#include "app/ServerFailureText.h"

#include "core/DatabaseErrorMessage.h"
#include "core/FailureClass.h"
#include "db/DatabaseError.h"
#include "db/outside/OutsideFile.h"
#include "db/outside/SchemaCheck.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerSetup.h"
#include "db/SettingsFile.h"
#include "localisation/CIdioma.h"
#include "localisation/OwnMessages.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The error's number and the engine's own words, for whoever supports the school.
QString engineDetail(const DatabaseError& e)
{
    return QStringLiteral("pulsoria: database error %1: %2").arg(e.Number()).arg(e.Description());
}

// A name the file gives (a table's, a column's), quoted, its control characters shown as such
// and never sent to the terminal as they are.
QString oddName(int idioma, QString name)
{
    for (QChar& c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QChar(0xFFFD);
    return MsgTextIn(idioma, Msg::ServerOddName, name);
}

// A file refused for its schema, told in a sentence with the odd name quoted.
QString schemaText(int idioma, const SchemaMismatch& mismatch, const QString& file)
{
    using K = SchemaProblem::Kind;
    // A copy, because the mismatch is const and the names in it are replaced by their quoted form
    // before the sentence is built.
    SchemaProblem problem = mismatch.problem();
    if (!problem.object.isEmpty())
        problem.object = oddName(idioma, problem.object);
    // In these three kinds the detail is a column's name, so it is quoted like the object's.
    if (problem.kind == K::MissingColumn || problem.kind == K::UnknownColumn || problem.kind == K::ChangedColumn)
        problem.detail = oddName(idioma, problem.detail);
    return MsgTextIn(idioma, Msg::ServerNotOurSchema, QDir::toNativeSeparators(file), SchemaProblemText(problem, idioma));
}

// Goes from the most specific reading to the most general: first the error's own type, then the
// server's known failures, then the bare number. The type tests need the error passed by
// reference, since a copy as DatabaseError would lose the derived part.
QString failureText(const DatabaseError& e, int idioma, const QString& server, const QString& file)
{
    if (const auto* mismatch = dynamic_cast<const SchemaMismatch*>(&e))
        return schemaText(idioma, *mismatch, file);
    // No room for the file's private copy: on this computer's disk, not the server's.
    if (const auto* full = dynamic_cast<const OutsideFile::NoRoom*>(&e))
        return FailureSentenceIn(idioma, FailureClass::DiskFull, full->folder());
    // An empty text means that the error is not one of those ServerFailureText() words, and the
    // number decides below.
    if (const QString text = ServerFailureText(e, idioma, server); !text.isEmpty())
        return text;
    switch (e.Number()) {
    case DatabaseError::ReadOnlyDatabase: return MsgTextIn(idioma, Msg::ServerNoRights, server);
    case DatabaseError::ServerNotEmpty: return MsgTextIn(idioma, Msg::ServerNotEmpty, server);
    case DatabaseError::DatabaseInUse: return MsgTextIn(idioma, Msg::ServerWorkstationsInside, server);
    // These five concern the source file rather than the server, so they share one sentence that
    // names the file.
    case DatabaseError::FileNotFound:
    case DatabaseError::InvalidPath:
    case DatabaseError::NotThisProgramsDatabase:
    case DatabaseError::NotClosedProperly:
    case DatabaseError::DatabaseDamaged:
        return MsgTextIn(idioma, Msg::ServerBadFile, QDir::toNativeSeparators(file));
    default: return MsgTextIn(idioma, Msg::ServerFailed, server);
    }
}

} // namespace

// The answer depends on the language set in the CIdioma passed in. A blank name falls back to
// Pulsoria.MDB, so callers get a usable file name in either case.
QString LanguageDatabaseName(CIdioma& idioma)
{
    const QString name = idioma.Traduccio(QStringLiteral("Pulsoria.MDB"), idioma.Nom_MDB());
    return name.trimmed().isEmpty() ? QStringLiteral("Pulsoria.MDB") : name;
}

namespace {

int runJob(const QStringList& arguments, const QString& shippedFolder, QTextStream& out, QTextStream& err)
{
    const bool setup = arguments.contains(QStringLiteral("--server-setup"));
    const bool import = arguments.contains(QStringLiteral("--server-import"));
    const int idioma = SettingsLanguage();
    QStringList rest = arguments;
    rest.removeAll(QStringLiteral("--server-setup"));
    rest.removeAll(QStringLiteral("--server-import"));
    const bool replace = rest.removeAll(QStringLiteral("--replace")) > 0;
    // Exactly one job must be asked for: setup takes no further argument, import takes one file.
    // "--server-setup --replace" passes, since the options were removed from rest above;
    // "--server-setup a.mdb" does not. An argument starting with "--" is not taken for a file
    // name, so a mistyped option ends here too.
    if ((setup == import) || (setup && !rest.isEmpty()) || (import && rest.size() != 1)
        || (import && rest.first().startsWith(QLatin1String("--")))) {
        err << CommandLineUsage(idioma);
        return 2;
    }

    const QString uri = SettingsFile::ReadProperty(QStringLiteral("SERVIDOR")).trimmed();
    if (uri.isEmpty()) {
        err << MsgTextIn(idioma, Msg::ServerNoServer) << Qt::endl;
        return 1;
    }
    // Serves to check the address and to give the name shown in messages; the load itself is
    // handed the uri.
    const ServerConnection server(uri);
    if (!server.IsValid()) {
        const DatabaseError problem = server.AddressError();
        err << ServerFailureText(problem, idioma, server.DisplayName()) << Qt::endl
            << engineDetail(problem) << Qt::endl;
        return 1;
    }

    // Every language's file name, and the schema each fills.
    CIdioma names;
    QStringList fileNames;
    // Leaves three names in fileNames, in the order of the language indexes 0 to 2. Setup loads
    // them all, import accepts a file bearing one of them.
    for (int language = 0; language < 3; ++language) {
        names.setIdioma(language);
        fileNames << LanguageDatabaseName(names);
    }
    QList<ServerSetup::Source> sources;
    if (setup) {
        for (const QString& name : std::as_const(fileNames)) {
            const QString file = QDir(shippedFolder).filePath(name);
            // The empty folder is tested separately because QDir takes an empty path as the
            // current directory, where a file of that name might happen to lie. One missing file
            // ends the setup before any of the three is loaded.
            if (shippedFolder.isEmpty() || !QFileInfo::exists(file)) {
                err << MsgTextIn(idioma, Msg::ServerNoShippedData, QDir::toNativeSeparators(shippedFolder)) << Qt::endl;
                return 1;
            }
            sources.append({file, ServerConnection::SchemaFor(name)});
        }
    } else {
        const QString file = rest.first();
        const QString name = QFileInfo(file).fileName();
        // The file may lie in any folder, as its name alone is compared, without regard to case:
        // if Pulsoria.MDB is in the list, "copies/PULSORIA.mdb" matches. The name matters because
        // the schema to fill is derived from it.
        const bool known = std::any_of(fileNames.cbegin(), fileNames.cend(), [&](const QString& n) {
            return n.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!known) {
            err << MsgTextIn(idioma, Msg::ServerNotALanguageFile, name, fileNames.join(QStringLiteral(", "))) << Qt::endl;
            return 1;
        }
        sources.append({file, ServerConnection::SchemaFor(name)});
    }

    // The schemas the job brought to this release's guards, said whatever follows.
    QStringList updated;
    // Captures updated by reference, so it reports what the list holds when called, not its empty
    // state here. Both the success and the failure path call it.
    const auto sayUpdated = [&] {
        if (!updated.isEmpty())
            out << MsgTextIn(idioma, Msg::ServerSchemasUpdated, updated.join(QStringLiteral(", "))) << Qt::endl;
    };
    try {
        // The list of updated schemas goes out through a pointer rather than the result, so what
        // was entered in it is still there when the load throws.
        const QList<ServerSetup::Loaded> loaded = ServerSetup::Load(uri, sources, replace, &updated);
        sayUpdated();
        qint64 tables = 0, rows = 0;
        for (int i = 0; i < loaded.size(); ++i) {
            // Pairs result i with source i, which relies on the load returning its results in the
            // order of the sources.
            out << MsgTextIn(idioma, Msg::ServerLoaded, server.DisplayName(), loaded[i].schema,
                             QDir::toNativeSeparators(sources[i].file))
                << Qt::endl;
            for (const auto& table : loaded[i].tables) {
                out << MsgCountIn(idioma, Msg::ServerTableLine, table.rows, table.table) << Qt::endl;
                ++tables;
                // Totals over all schemas for the closing line: two tables of 12 and 30 rows give
                // 2 tables and 42 rows.
                rows += table.rows;
            }
        }
        out << MsgTextIn(idioma, Msg::ServerDone, QString::number(tables), QString::number(rows)) << Qt::endl;
        return 0;
    } catch (const DatabaseError& e) {
        // An import has one source, so the message can name that file. Setup has three, and the
        // folder stands for them.
        const QString file = sources.size() == 1 ? sources.first().file : shippedFolder;
        sayUpdated();
        // The second sentence depends on updated: with an empty list nothing changed on the
        // server, otherwise the schemas named above were updated and just the rows stayed as they
        // were.
        err << failureText(e, idioma, server.DisplayName(), file) << Qt::endl
            << MsgTextIn(idioma, updated.isEmpty() ? Msg::ServerNothingChanged : Msg::ServerRowsUnchanged)
            << QStringLiteral(" (error %1)").arg(e.Number()) << Qt::endl;
        // A schema refused is told whole above; its raw item would give the file's odd names
        // to the terminal as they are.
        if (!dynamic_cast<const SchemaMismatch*>(&e))
            err << engineDetail(e) << Qt::endl;
        return 1;
    }
}

} // namespace

std::optional<int> RunServerCommand(const QStringList& arguments, const QString& shippedFolder,
                                    QTextStream& out, QTextStream& err)
{
    // Without a "--server-" argument the empty optional tells the caller that no job was asked
    // for. The test is on the prefix, so an unknown "--server-x" still counts as a job and gets
    // the usage text and code 2.
    if (std::none_of(arguments.cbegin(), arguments.cend(),
                     [](const QString& argument) { return argument.startsWith(QLatin1String("--server-")); }))
        return std::nullopt;
    // The messages' line breaks are carriage returns; a terminal gets newlines.
    QString said, failed;
    // The job writes to strings so that its whole text can be converted at once. The terminal
    // therefore shows nothing until the job ends, and then the normal output before the errors.
    QTextStream job(&said), jobErr(&failed);
    const int code = runJob(arguments, shippedFolder, job, jobErr);
    job.flush();
    jobErr.flush();
    out << ConsoleText(said);
    out.flush();
    err << ConsoleText(failed);
    err.flush();
    return code;
}
