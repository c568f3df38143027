#pragma once

#include "administration/TransferFileHolder.h"

#include <optional>

// The transfer file a key-diskette session's student came from (then the one his last save
// wrote), kept while his session lasts: his saves go back to it whatever was changed in his
// record meanwhile (his password, his class, his name), by him or by the teacher.
namespace TransferOrigin {

// The file of the student of that code, when the session is his and came from a volume.
std::optional<TransferFileHolder::HeldFile> Of(int code);
// The session of the student of that code came from, or last saved to, that file.
void Set(int code, const TransferFileHolder::HeldFile& file);
// A new session: no file known.
void Clear();

} // namespace TransferOrigin
