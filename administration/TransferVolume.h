#pragma once

#include <QString>

#include <functional>

// The file operations a student's transfer file needs on a removable volume, each answering
// with the system's error number (0: done), so that a full, write-protected or removed volume
// can be told apart. No message here.
namespace TransferVolume {

// An empty private file "<folder>/.kx-XXXXXX.tmp" for an export to write, held by this program
// until Release: a lock on it (db/FileLock.h, on a byte nothing else locks) tells every
// workstation's RemoveLeftovers that its export is under way. Its path goes to *path, the
// descriptor that holds it to *held (-1 where the volume refuses locks: nobody's clean-up can
// tell a leftover there, and none is removed).
int CreateTemporary(const QString& folder, QString* path, int* held);
// Lets go a work file CreateTemporary made, once it is renamed into place or removed.
void Release(int held);
// Writes the file's data to the device and drops its cached pages, so the next read of it
// comes from the volume itself.
int SyncFile(const QString& path);
// Writes the folder's entries (a rename, a deletion) to the device.
int SyncFolder(const QString& folder);
// Renames `from` over `to` in one step.
int Rename(const QString& from, const QString& to);
// Deletes a file; a file already gone counts as done.
int Remove(const QString& path);
// Deletes a work file made by CreateTemporary and the engine's journal beside it.
void RemoveWorkFile(const QString& path);
// Deletes the work files exports cut short (a killed program, a removed volume) left in the
// folder: files named as CreateTemporary names them that no export holds, whatever their age or
// any clock, and their journals (a journal alone, too). Another workstation's export under way
// holds its file. A file that stays is logged.
void RemoveLeftovers(const QString& folder);

// The steps a test may make fail.
enum class Step { Write, Sync, Rename, SyncFolder, Remove };
// Tests: asked before each step with the path it works on; a number other than 0 makes the
// step fail with that system error (ENOSPC for a full volume, EIO for a failing one). The
// function may also change the file first. An empty function restores the real behaviour.
void setFaultForTests(std::function<int(Step, const QString& path)> fault);
// The fault a test set for this step, or 0; Write is asked by the writer of the file.
int faultFor(Step step, const QString& path);

} // namespace TransferVolume
