#pragma once

#include "db/DatabaseError.h"
#include "db/server/DatabaseCopy.h"

#include <QList>
#include <QString>
#include <QStringList>

// Filling the server named by SERVIDOR from database files of this program: the shipped
// databases of every language when a school sets its server up, or a school's own file when it
// moves to the server.
namespace ServerSetup {

// A database file of this program and the server schema it fills (ServerConnection::SchemaFor).
struct Source
{
    QString file;
    QString schema;
};

struct Loaded
{
    QString schema;
    QList<DatabaseCopy::TableRows> tables;
};

// The login may not set up or replace the data: a schema (or a table in it) that is there
// belongs to another role, or a schema still to make cannot be made because the login may not
// create schemas in the database. `owner` is the role that may (the schema's or table's owner,
// or for a first setup the database's owner), `login` the one refused.
class NotOwner : public DatabaseError
{
public:
    NotOwner(const QString& login, const QString& owner, bool firstSetup);
    QString login;
    QString owner;
    bool firstSetup;
};

// Only the owner of the data sets it up or replaces it: before anything is touched, the login
// must hold the rights of the owner of every source's schema and of every table and sequence
// in it, and for a schema not yet there the right to create schemas in the database; else
// NotOwner (number ServerNotOwner). Superusers hold every role's rights.
// In one transaction for all sources, with no workstation inside them (ServerPresence; another
// one connected: DatabaseInUse): each schema gets its tables from the server's statements
// (ServerSchema) and the file's rows are copied in, each table's rows checked against the file.
// A schema whose tables already hold rows is refused with ServerNotEmpty unless `replace`,
// which replaces their rows as a restore does. Any failure (server unreachable, login refused,
// missing rights, a file that is not a database of this program) throws DatabaseError and
// leaves the server's rows as they were. Before any row, every schema of the database that the
// login owns and that holds the program's tables (every language's, a source or not) is brought
// to this release's functions, rights and guards in a transaction of its own
// (ServerEngine::updateEverySchema), which stays whatever follows; `updated` gets the schemas it
// changed. On a server that started less than
// ServerPresence::ComebackSeconds ago, the rest of that time is waited for first (the programs
// inside before take their marks again). Every answer of the server is waited for at most
// ServerConnection::SetupAnswerBoundMs.
QList<Loaded> Load(const QString& uri, const QList<Source>& sources, bool replace, QStringList* updated = nullptr);

} // namespace ServerSetup
