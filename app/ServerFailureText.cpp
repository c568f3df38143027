#include "app/ServerFailureText.h"

#include "db/DatabaseError.h"

namespace {

struct Text
{
    int number;
    const char* language[3]; // %1: the server
};

const Text Texts[] = {
    {DatabaseError::ServerUnreachable,
     {"No se puede conectar con el servidor de datos %1.\rCompruebe la red y que el servidor esté en "
      "marcha; si su dirección ha cambiado, corríjala en la configuración (clave SERVIDOR).",
      "No es pot connectar amb el servidor de dades %1.\rComprovi la xarxa i que el servidor estigui en "
      "marxa; si la seva adreça ha canviat, corregiu-la a la configuració (clau SERVIDOR).",
      "The data server %1 cannot be reached.\rCheck the network and that the server is running; if its "
      "address has changed, correct it in the settings (key SERVIDOR)."}},
    {DatabaseError::ServerLoginRefused,
     {"El servidor de datos %1 no acepta la conexión.\rCompruebe el usuario de la dirección (clave "
      "SERVIDOR) y la contraseña del archivo de contraseñas de este puesto (~/.pgpass).",
      "El servidor de dades %1 no accepta la connexió.\rComprovi l'usuari de l'adreça (clau SERVIDOR) "
      "i la contrasenya de l'arxiu de contrasenyes d'aquest lloc (~/.pgpass).",
      "The data server %1 refuses the connection.\rCheck the user in the address (key SERVIDOR) and "
      "the password in this workstation's password file (~/.pgpass)."}},
    {DatabaseError::ServerNotSetUp,
     {"El servidor de datos %1 no tiene los datos de Pulsoria de este idioma.\rPrepárelo con "
      "\"pulsoria --server-setup\" o \"pulsoria --server-import\" y vuelva a iniciar el programa.",
      "El servidor de dades %1 no té les dades de Pulsoria d'aquest idioma.\rPrepari'l amb "
      "\"pulsoria --server-setup\" o \"pulsoria --server-import\" i torni a iniciar el programa.",
      "The data server %1 does not hold Pulsoria's data of this language.\rSet it up with "
      "\"pulsoria --server-setup\" or \"pulsoria --server-import\" and start the program again."}},
};

} // namespace

QString ServerFailureText(const DatabaseError& error, int idioma, const QString& server)
{
    const int l = idioma >= 0 && idioma <= 2 ? idioma : 0;
    for (const Text& text : Texts)
        if (text.number == error.Number())
            return QString::fromUtf8(text.language[l]).arg(server)
                   + QStringLiteral(" (error %1)").arg(error.Number());
    return {};
}
