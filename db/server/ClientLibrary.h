#pragma once

#include <libpq-fe.h>

// The few libpq calls the program makes itself, taken from libpq when a server is first named:
// a program on the shared file never loads libpq and the TLS, Kerberos and LDAP libraries it
// brings. The program's connections to the server are sessions of these calls too (ServerDriver).
struct ClientLibrary
{
    decltype(&PQconninfoParse) conninfoParse;
    decltype(&PQconninfoFree) conninfoFree;
    decltype(&PQfreemem) freemem;
    decltype(&PQping) ping;
    // The presence mark's own session on the server.
    decltype(&PQstatus) status;
    decltype(&PQsocket) socket;
    decltype(&PQerrorMessage) errorMessage;
    decltype(&PQfinish) finish;
    decltype(&PQexec) exec;
    decltype(&PQresultStatus) resultStatus;
    decltype(&PQntuples) ntuples;
    decltype(&PQgetvalue) getvalue;
    decltype(&PQclear) clear;
    // A connection made within one bound however many addresses the host has, and questions
    // waited for in steps (the mark's look at a session that may have gone silent).
    decltype(&PQconnectStart) connectStart;
    decltype(&PQconnectPoll) connectPoll;
    decltype(&PQsendQuery) sendQuery;
    decltype(&PQsendQueryParams) sendQueryParams;
    decltype(&PQisBusy) isBusy;
    decltype(&PQgetResult) getResult;
    // A refusal's own code (SQLSTATE) in the message of a connection that failed.
    decltype(&PQsetErrorVerbosity) setErrorVerbosity;
    // The rows of a backup, as the server's bulk copy gives them.
    decltype(&PQgetCopyData) getCopyData;
    // Whether an idle session of a connection has been ended by the server.
    decltype(&PQconsumeInput) consumeInput;
    // What the server sends unasked on an idle session of the mark's (the end of it, told as an
    // error), taken by the mark rather than printed by libpq.
    decltype(&PQsetNoticeReceiver) setNoticeReceiver;
    decltype(&PQresultErrorField) resultErrorField;
    decltype(&PQtransactionStatus) transactionStatus;
    // A statement given up on is stopped on the server; long work asks whether the server still
    // works on it (by the session's server process).
    decltype(&PQbackendPID) backendPID;
    decltype(&PQgetCancel) getCancel;
    decltype(&PQcancel) cancel;
    decltype(&PQfreeCancel) freeCancel;
    // The statements of a connection (ServerDriver, ServerResult): values bound, statements run
    // again kept prepared on the session, rows read as they arrive.
    decltype(&PQsendPrepare) sendPrepare;
    decltype(&PQsendQueryPrepared) sendQueryPrepared;
    decltype(&PQnfields) nfields;
    decltype(&PQfname) fname;
    decltype(&PQftype) ftype;
    decltype(&PQgetisnull) getisnull;
    decltype(&PQgetlength) getlength;
    decltype(&PQcmdStatus) cmdStatus;
    decltype(&PQcmdTuples) cmdTuples;
    decltype(&PQresultErrorMessage) resultErrorMessage;
    decltype(&PQunescapeBytea) unescapeBytea;

    // nullptr when libpq is not installed or lacks one of them.
    static const ClientLibrary* get();
};

// libpq's calls, where a session of libpq's own already shows the library is there.
inline const ClientLibrary& pq()
{
    return *ClientLibrary::get();
}
