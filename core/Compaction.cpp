/*
 * Compacts the database while the program holds it alone, and turns the outcome into what the user
 * sees. After success and after a DatabaseError alike, reopen runs before a box appears or the
 * error goes on to the caller.
 */
#include "core/Compaction.h"

#include "db/Cliente.h"
#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "localisation/MsgBoxCodes.h"
#include "localisation/OwnMessages.h"

namespace {

const QString cr(QChar(13));

QString databaseInUseText()
{
    return QStringLiteral("Se ha intentado optimizar los ficheros del programa Pulsoria Pro") + cr + cr
           + QStringLiteral("En estos momentos no es posible debido que hay algún usuario en ") + cr
           + QStringLiteral("el programa. Recuerde que antes de utilizar esta opción no puede") + cr
           + QStringLiteral("haber nadie dentro del Pulsoria Pro.");
}

constexpr int databaseInUseMessage = 85;

void reopen(Cliente& cliente, const QString& databasePath)
{
    if (!cliente.IsOpen())
        cliente.ObrirBD(databasePath);
}

} // namespace

void Compactar_BD(Cliente& cliente, const QString& databasePath, CIdioma& idioma, bool avisServidor)
{
    bool compacted = true;
    try {
        // The compaction needs an open database; this opens it if the caller comes with a closed
        // one.
        reopen(cliente, databasePath);
        // Nobody else inside while the file is rewritten.
        const ExclusiveUse alone = cliente.TakeExclusiveUse();
        // False is no failure: it only leads to the server notice at the end, if avisServidor
        // allows it.
        compacted = cliente.CompactarBD(databasePath);
    } catch (const DatabaseError& error) {
        reopen(cliente, databasePath);
        // Only DatabaseInUse ends in a message here; the bare throw passes the same error on,
        // after the reopening.
        if (error.Number() != DatabaseError::DatabaseInUse)
            throw;
        idioma.MessageBox(databaseInUseText(), vbOKOnly + vbCritical,
                          QStringLiteral("Optimización de los ficheros"), databaseInUseMessage);
        return;
    }
    reopen(cliente, databasePath);
    if (!compacted && avisServidor)
        MsgBox(MsgText(Msg::CompactionByServer), vbInformation, cTituloVersion);
}

void Compactar_BD(bool avisServidor)
{
    Compactar_BD(*oCliente, cRutaBD, *oIdioma, avisServidor);
}
