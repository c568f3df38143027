#pragma once

#include <QString>

#include <functional>

// The file operations a student's transfer file needs on a removable volume, each answering
// with the system's error number (0: done), so that a full, write-protected or removed volume
// can be told apart. No message here.
namespace TransferVolume {

// An empty private file "<folder>/.kx-XXXXXX.tmp"; its path goes to *path.
int CreateTemporary(const QString& folder, QString* path);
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
// Deletes the work files an export cut short (a killed program, a removed volume) left in the
// folder: the names CreateTemporary makes, and their journals, untouched for `minutes` or more
// (a younger one may be another program's export under way). A file that stays is logged.
void RemoveLeftovers(const QString& folder, int minutes);

// The steps a test may make fail.
enum class Step { Write, Sync, Rename, SyncFolder, Remove };
// Tests: asked before each step with the path it works on; a number other than 0 makes the
// step fail with that system error (ENOSPC for a full volume, EIO for a failing one). The
// function may also change the file first. An empty function restores the real behaviour.
void setFaultForTests(std::function<int(Step, const QString& path)> fault);
// The fault a test set for this step, or 0; Write is asked by the writer of the file.
int faultFor(Step step, const QString& path);

} // namespace TransferVolume
