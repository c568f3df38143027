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

// The mounted volume (its root) that holds that file, still his (TransferFileHolder::IsExactly:
// his mark where the file carries one): the volume it was read from, else any volume mounted
// meanwhile (his stick mounted again under another folder). Empty when none does: his stick is
// not there, or another stick stands where it was.
QString VolumeHolding(const TransferFileHolder::HeldFile& file);

} // namespace TransferOrigin
