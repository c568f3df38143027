#include "app/ServerFailureText.h"

#include "db/DatabaseError.h"
#include "localisation/OwnMessages.h"

QString ServerFailureText(const DatabaseError& error, int idioma, const QString& server)
{
    const QString number = QString::number(error.Number());
    switch (error.Number()) {
    case DatabaseError::ServerUnreachable:
        return MsgTextIn(idioma, Msg::ServerUnreachable, server, number);
    case DatabaseError::ServerLoginRefused:
        return MsgTextIn(idioma, Msg::ServerLoginRefused, server, number);
    case DatabaseError::ServerNotSetUp:
        return MsgTextIn(idioma, Msg::ServerNotSetUp, server, number);
    default:
        return {};
    }
}
