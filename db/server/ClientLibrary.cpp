/*
 * Looks up libpq's functions by exported name at run time and stores each in a ClientLibrary field
 * whose type comes from libpq-fe.h. get() hands that table out, or nullptr, and the pq() helper
 * dereferences it unchecked, so pq() may be used only where a session or an earlier non-null get()
 * has shown the library to be there.
 */
#include "db/server/ClientLibrary.h"

#include "db/LibraryCalls.h"

const ClientLibrary* ClientLibrary::get()
{
    return LibraryCalls::load<ClientLibrary>(
        QStringLiteral("pq"), 5, [](ClientLibrary& calls, LibraryCalls& resolve) {
        // The name is only a string to the compiler, so pairing it with the wrong field would
        // surface as a call through a mismatched signature. A field added to the struct needs its
        // own entry in this list.
        resolve(calls.conninfoParse, "PQconninfoParse");
        resolve(calls.conninfoFree, "PQconninfoFree");
        resolve(calls.freemem, "PQfreemem");
        resolve(calls.ping, "PQping");
        resolve(calls.status, "PQstatus");
        resolve(calls.socket, "PQsocket");
        resolve(calls.errorMessage, "PQerrorMessage");
        resolve(calls.finish, "PQfinish");
        resolve(calls.exec, "PQexec");
        resolve(calls.resultStatus, "PQresultStatus");
        resolve(calls.ntuples, "PQntuples");
        resolve(calls.getvalue, "PQgetvalue");
        resolve(calls.clear, "PQclear");
        resolve(calls.connectStart, "PQconnectStart");
        resolve(calls.connectPoll, "PQconnectPoll");
        resolve(calls.sendQuery, "PQsendQuery");
        resolve(calls.sendQueryParams, "PQsendQueryParams");
        resolve(calls.isBusy, "PQisBusy");
        resolve(calls.getResult, "PQgetResult");
        resolve(calls.setErrorVerbosity, "PQsetErrorVerbosity");
        // The row buffer it hands out is libpq's allocation and goes back through freemem, as
        // BulkCopyOut does before asking for the next row.
        resolve(calls.getCopyData, "PQgetCopyData");
        resolve(calls.consumeInput, "PQconsumeInput");
        resolve(calls.setNoticeReceiver, "PQsetNoticeReceiver");
        resolve(calls.resultErrorField, "PQresultErrorField");
        resolve(calls.transactionStatus, "PQtransactionStatus");
        resolve(calls.backendPID, "PQbackendPID");
        resolve(calls.getCancel, "PQgetCancel");
        resolve(calls.cancel, "PQcancel");
        resolve(calls.freeCancel, "PQfreeCancel");
        resolve(calls.sendPrepare, "PQsendPrepare");
        resolve(calls.sendQueryPrepared, "PQsendQueryPrepared");
        resolve(calls.nfields, "PQnfields");
        resolve(calls.fname, "PQfname");
        resolve(calls.ftype, "PQftype");
        resolve(calls.getisnull, "PQgetisnull");
        resolve(calls.getlength, "PQgetlength");
        resolve(calls.cmdStatus, "PQcmdStatus");
        resolve(calls.cmdTuples, "PQcmdTuples");
        resolve(calls.resultErrorMessage, "PQresultErrorMessage");
        resolve(calls.unescapeBytea, "PQunescapeBytea");
    });
}
