#pragma once

#include <QtGlobal>

// Whether the update archive is fetched: when no archive waits in the update folder, or when a
// stamp was recorded (not 0) and the server's copy carries another one. A recorded 0 (or none)
// with an archive present means the present archive is unpacked as it is.
inline bool CalBajarArchivo(bool localArchiveExists, quint32 storedStamp, quint32 serverStamp)
{
    return !localArchiveExists || (storedStamp != 0 && storedStamp != serverStamp);
}
