#pragma once

#include <libpq-fe.h>

// The few libpq calls the program makes itself, taken from libpq when a server is first named:
// a program on the shared file never loads libpq and the TLS, Kerberos and LDAP libraries it
// brings. Qt's PostgreSQL driver loads its own copy when it connects.
struct ClientLibrary
{
    decltype(&PQconninfoParse) conninfoParse;
    decltype(&PQconninfoFree) conninfoFree;
    decltype(&PQfreemem) freemem;
    decltype(&PQping) ping;

    // nullptr when libpq is not installed or lacks one of them.
    static const ClientLibrary* get();
};
