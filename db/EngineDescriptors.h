#pragma once

// The SQLite engine's own descriptors in this process, counted per file (device and inode, as
// the engine keeps its locks), and descriptors of those files the program opened itself.
//
// Closing any descriptor of a file drops every record lock the process holds on it, the
// engine's included, whichever connection or thread took them. The engine holds such locks only
// through a descriptor of its own on that file, so a descriptor of the program's closes at once
// when the engine has none of that file open, and is otherwise kept open until the engine's last
// one there closes. Nothing here asks the system whose locks are on a file: another process's
// lock can hide this one's from such a question.
namespace EngineDescriptors {

// Starts counting the engine's descriptors; every place that opens an engine connection on a
// file calls it first, so none is opened uncounted. Calls after the first do nothing.
void watch();

// Closes `fd` (a descriptor the program opened itself, of any file) once the engine has no
// descriptor of that file open: at once when it has none now. Where the file cannot be told or
// the engine's descriptors cannot be counted, `fd` stays open until the program ends, which
// drops nothing.
void closeWhenEngineLetsGo(int fd);

} // namespace EngineDescriptors
