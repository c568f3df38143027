#pragma once

#include <QString>

namespace Statements {

// While one lives on this thread for a connection (the open of a database, whose steps each ask
// whether a table is there), the connection's tables (Statements::tables) are asked of the engine
// once and kept, until a definition (CREATE, ALTER, DROP) runs on the connection through run or
// execute, or the connection is made again. Afterwards every call asks again: other connections
// may change them.
class TablesKept
{
public:
    explicit TablesKept(const QString& connectionName);
    ~TablesKept();
    TablesKept(const TablesKept&) = delete;
    TablesKept& operator=(const TablesKept&) = delete;

private:
    QString connectionName_;
};

} // namespace Statements
