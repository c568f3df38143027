#pragma once

#include "db/DatabaseCopy.h"

#include <QList>
#include <QString>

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

// In one transaction for all sources, with no workstation inside them (ServerPresence; another
// one connected: DatabaseInUse): each schema gets its tables from the server's statements
// (ServerSchema) and the file's rows are copied in, each table's rows checked against the file.
// A schema whose tables already hold rows is refused with ServerNotEmpty unless `replace`,
// which replaces their rows as a restore does. Any failure (server unreachable, login refused,
// missing rights, a file that is not a database of this program) throws DatabaseError and
// leaves the server as it was.
QList<Loaded> Load(const QString& uri, const QList<Source>& sources, bool replace);

} // namespace ServerSetup
