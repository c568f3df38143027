/*
 * Picks the message for a database error by its number and fills in the details, keeping no state
 * between calls. Startup::openDatabase shows the text in a box, with Retry for three of the
 * numbers. For other errors it rethrows when the text is empty, so an empty result hands the error
 * to the general handling.
 */
#include "app/ServerFailureText.h"

#include "core/DatabaseErrorMessage.h"
#include "db/DatabaseError.h"
#include "db/server/ServerSetup.h"
#include "localisation/OwnMessages.h"

QString ServerFailureText(const DatabaseError& error, int idioma, const QString& server)
{
    const QString number = QString::number(error.Number());
    switch (error.Number()) {
    case DatabaseError::ServerUnreachable:
        return MsgTextIn(idioma, Msg::ServerUnreachable, server, number);
    case DatabaseError::ServerLoginRefused:
        return MsgTextIn(idioma, Msg::ServerLoginRefused, server, number);
    case DatabaseError::ServerFull:
        return MsgTextIn(idioma, Msg::ServerFull, server, number);
    case DatabaseError::ServerDatabaseMissing:
        return MsgTextIn(idioma, Msg::ServerDatabaseMissing, server, number);
    case DatabaseError::ServerAddressRefused:
        return MsgTextIn(idioma, Msg::ServerAddressRefused, server, number);
    case DatabaseError::ServerDirectoryRefused:
        return MsgTextIn(idioma, Msg::ServerDirectoryRefused, server, number);
    case DatabaseError::ServerRefused:
        // ServerWords(error) takes the second place here and pushes the number to the third.
        return MsgTextIn(idioma, Msg::ServerRefused, server, ServerWords(error), number);
    case DatabaseError::ServerNotReady:
        return MsgTextIn(idioma, Msg::ServerNotReady, server, number);
    case DatabaseError::LockHeldOutside:
        return MsgTextIn(idioma, Msg::ServerLockHeldOutside, server, number);
    case DatabaseError::ServerNotSetUp:
        return MsgTextIn(idioma, Msg::ServerNotSetUp, server, number);
    case DatabaseError::ServerAddressPassword:
        return MsgTextIn(idioma, Msg::ServerAddressPassword, server, number);
    case DatabaseError::ServerAddressUnusable:
        return MsgTextIn(idioma, Msg::ServerAddressUnusable, number);
    case DatabaseError::ServerClientMissing:
        // The first place holds the package to install instead of the server; libpq5 is Debian's
        // name for PostgreSQL's client library.
        return MsgTextIn(idioma, Msg::ServerPackageMissing, QStringLiteral("libpq5"), number);
    case DatabaseError::ServerNotOwner:
        // Login, owner and firstSetup are read from the derived type, so a plain DatabaseError
        // with this number falls through to the empty text.
        if (const auto* refusal = dynamic_cast<const ServerSetup::NotOwner*>(&error))
            return refusal->firstSetup ? MsgTextIn(idioma, Msg::ServerCannotCreate, refusal->login, server, refusal->owner)
                                       : MsgTextIn(idioma, Msg::ServerNotOwner, refusal->login, server, refusal->owner);
        return {};
    default:
        return {};
    }
}
