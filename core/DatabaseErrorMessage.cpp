/*
 * Turns failures into sentences for the user and sends the technical detail to standard error. An
 * error number is looked up in the Causes table, whose message key is then put into the wanted
 * language; a server refusal goes round the table and quotes the server. The overload without a
 * language logs first and then translates, and CaughtErrorText and ShowDatabaseError both go
 * through it, so their callers need not log again. Schema problems take a path of their own, from
 * kind to sentence, and are not logged.
 */
#include "core/DatabaseErrorMessage.h"

#include "db/DatabaseError.h"
#include "db/outside/SchemaCheck.h"
#include "localisation/MessagePresenter.h"
#include "localisation/OwnMessages.h"

#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>
#include <initializer_list>

namespace {

// One row of the table below: several numbers may share a text when the user's remedy is the same.
// A new error number without a row still gets the general text.
struct Cause
{
    std::initializer_list<int> numbers; // the error numbers this row explains; empty: any other
    MsgKey<1> text;                      // what happened, what to do; {1} the error number
};

// The causes a user can act on, then the row for everything else.
const Cause Causes[] = {
    {{DatabaseError::NotThisProgramsDatabase, DatabaseError::DatabaseDamaged}, Msg::DatabaseDamaged},
    {{DatabaseError::InvalidPath, DatabaseError::FileNotFound}, Msg::DatabaseNotFound},
    {{DatabaseError::ReadOnlyDatabase}, Msg::DatabaseReadOnly},
    {{DatabaseError::NotClosedProperly}, Msg::DatabaseNotClosedProperly},
    {{DatabaseError::DiskFull}, Msg::DatabaseDiskFull},
    {{DatabaseError::DiskIoError}, Msg::DatabaseIoError},
    {{DatabaseError::OutOfResources}, Msg::DatabaseOutOfResources},
    {{DatabaseError::DatabaseInUse, DatabaseError::RecordLocked}, Msg::DatabaseInUse},
    {{DatabaseError::LockHeldOutside}, Msg::DatabaseLockHeldOutside},
    {{DatabaseError::LockFileUnusable}, Msg::DatabaseLockFileUnusable},
    {{DatabaseError::ServerUnreachable}, Msg::DatabaseServerUnreachable},
    {{DatabaseError::ServerLoginRefused}, Msg::DatabaseServerLoginRefused},
    {{DatabaseError::ServerAddressRefused}, Msg::DatabaseServerAddressRefused},
    {{DatabaseError::ServerDirectoryRefused}, Msg::DatabaseServerDirectoryRefused},
    {{DatabaseError::ServerDatabaseMissing}, Msg::DatabaseServerDatabaseMissing},
    {{DatabaseError::ConnectionLost}, Msg::DatabaseConnectionLost},
    {{DatabaseError::ServerNotReady}, Msg::DatabaseServerNotReady},
    {{DatabaseError::ServerFull}, Msg::DatabaseServerFull},
    {{DatabaseError::ServerBusy}, Msg::DatabaseServerBusy},
    {{DatabaseError::ServerStarting}, Msg::DatabaseServerStarting},
    {{DatabaseError::ServerKeysMissing}, Msg::DatabaseServerKeysMissing},
    {{DatabaseError::ServerUpdateHeld}, Msg::DatabaseServerUpdateHeld},
    {{DatabaseError::CounterAtEnd}, Msg::DatabaseCounterAtEnd},
    {{DatabaseError::DuplicateKey}, Msg::DatabaseDuplicateKey},
    {{}, Msg::DatabaseOther},
};

// The first row listing the number wins, so a number belongs in one row only. The row with no
// numbers can't match in the loop and is reached only by the final return, which takes the last
// element: that row must stay at the end of Causes.
const Cause& causeOf(int number)
{
    for (const Cause& cause : Causes)
        for (int n : cause.numbers)
            if (n == number)
                return cause;
    return Causes[std::size(Causes) - 1];
}

} // namespace

// Writes nothing to the log, so a caller choosing the language itself calls LogDatabaseError where
// the detail is wanted.
QString DatabaseErrorText(const DatabaseError& error, int idioma)
{
    // A refusal the program does not know is told in the server's own words.
    if (error.Number() == DatabaseError::ServerRefused)
        return MsgTextIn(idioma, Msg::DatabaseServerRefused, ServerWords(error), QString::number(error.Number()));
    return MsgTextIn(idioma, causeOf(error.Number()).text, QString::number(error.Number()));
}

QString DatabaseErrorText(const DatabaseError& error)
{
    // Logged before the text is made, because the sentence returned usually carries just the
    // number and not the engine's description.
    LogDatabaseError(error);
    return DatabaseErrorText(error, runningLanguage());
}

QString ServerWords(const DatabaseError& error)
{
    // libpq's verbose form of the server's error: "FATAL:  55000: database ... connections";
    // the last one told is the connection's last attempt.
    static const QRegularExpression said(QStringLiteral(":  [0-9A-Z]{5}: ([^\\n]*)"));
    QString last;
    // Each match overwrites the one before, leaving the last. From "FATAL:  55000: not now" the
    // capture is "not now": the pattern wants two spaces, a five-character code, a colon and a
    // space, and stops at the line's end.
    for (QRegularExpressionMatchIterator it = said.globalMatch(error.Description()); it.hasNext();)
        last = it.next().captured(1).trimmed();
    // Without a match, as when no server answered with a code, the description's first line stands
    // in; an empty description gives an empty text.
    return last.isEmpty() ? error.Description().section(QLatin1Char('\n'), 0, 0).trimmed() : last;
}

QString CaughtErrorText(const std::exception& error)
{
    if (const auto* databaseError = dynamic_cast<const DatabaseError*>(&error))
        return DatabaseErrorText(*databaseError);
    // Wrapped as EngineError, which has no row in Causes, so the user reads the general text while
    // what() reaches standard error as the description.
    return DatabaseErrorText(DatabaseError(DatabaseError::EngineError, QString::fromLocal8Bit(error.what())));
}

QString SchemaProblemText(const SchemaProblem& problem, int idioma)
{
    using K = SchemaProblem::Kind;
    // There is no default label, so a compiler that checks switches over enums can point out a
    // kind added without a sentence. OtherObject, and a value outside the list, leave the switch
    // for the general sentence after it.
    switch (problem.kind) {
    case K::MissingTable: return MsgTextIn(idioma, Msg::SchemaMissingTable, problem.object);
    case K::NotATable: return MsgTextIn(idioma, Msg::SchemaNotATable, problem.object);
    case K::MissingColumn: return MsgTextIn(idioma, Msg::SchemaMissingColumn, problem.object, problem.detail);
    case K::UnknownColumn: return MsgTextIn(idioma, Msg::SchemaUnknownColumn, problem.object, problem.detail);
    case K::View: return MsgTextIn(idioma, Msg::SchemaView, problem.object);
    case K::Trigger: return MsgTextIn(idioma, Msg::SchemaTrigger, problem.object);
    case K::ChangedColumn: return MsgTextIn(idioma, Msg::SchemaChangedColumn, problem.object, problem.detail);
    case K::ChangedTable: return MsgTextIn(idioma, Msg::SchemaChangedTable, problem.object);
    case K::ChangedIndex: return MsgTextIn(idioma, Msg::SchemaChangedIndex, problem.object);
    case K::CounterAtEnd: return MsgTextIn(idioma, Msg::SchemaCounterAtEnd, problem.object, problem.detail);
    case K::TextEncoding: return MsgTextIn(idioma, Msg::SchemaTextEncoding, problem.detail);
    case K::TooManyObjects: return MsgTextIn(idioma, Msg::SchemaTooManyObjects, problem.detail);
    case K::OtherObject: break;
    }
    return MsgTextIn(idioma, Msg::SchemaOtherObject, problem.object);
}

QString SchemaProblemText(const SchemaProblem& problem)
{
    return SchemaProblemText(problem, runningLanguage());
}

void LogDatabaseError(const DatabaseError& error)
{
    // Qt::endl also flushes, so the line is out even if the program ends abruptly soon after.
    QTextStream(stderr) << "pulsoria: database error " << error.Number() << ": " << error.Description() << Qt::endl;
}

void ShowDatabaseError(const DatabaseError& error, const QString& title, const QString& heading)
{
    // Fetching the text also logs the error, so the detail is written before the box opens and
    // waits for the user.
    const QString text = DatabaseErrorText(error);
    // Two carriage returns leave a blank line between heading and text; without a heading they are
    // left out, so the box doesn't start with empty lines.
    MsgBox(heading.isEmpty() ? text : heading + QChar(13) + QChar(13) + text, vbCritical, title);
}
