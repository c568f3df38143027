#pragma once

#include "db/Presence.h"

#include <QString>

#include <memory>

// Who is inside a language's data on a server (see Presence). Every program that has the data
// open holds a shared advisory lock of the server on the language's key, on a connection of its
// own kept for as long as the mark lives; the server drops it when that connection ends, the
// program killed or its workstation gone. A job that must be alone takes the exclusive lock of
// the same key on that same connection, without waiting: the server grants it while no other
// session holds the key, and a session's own shared lock never stands in its way, so the
// program's mark is never let go meanwhile. Programs starting during the job are refused.
// The connection names the workstation (application_name), so the server's list of sessions,
// and a refusal's description, tell who is inside.
// A session that ends (the server restarted, the session terminated) takes the mark with it:
// retakeBeforeWrite notices that before the next write and makes both again, or refuses the
// write while another program has the data alone; a job that can neither hand its lock back
// nor take the shared mark again leaves that to the next write, never going on unmarked.
namespace ServerPresence {

// The advisory key of a language's schema: the two-number form of the server's advisory
// locks, the program's number and a number of the schema's name (both positive).
struct Key
{
    int program;
    int schema;
};
Key KeyOf(const QString& schema);

// This program's shared mark on `schema` of the server `uri` (the same object for every
// Cliente of the program on that schema; it lasts while any holds it). Throws DatabaseError:
// DatabaseInUse while another program has the data alone; ServerUnreachable or
// ServerLoginRefused when no connection can be made.
std::shared_ptr<Presence> Enter(const QString& uri, const QString& schema);

} // namespace ServerPresence
