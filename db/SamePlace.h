#pragma once

#include <QString>

// Whether two paths name one place on the disks: the one answer the program gives.
//
// A path that exists is known by the file or folder it leads to, by device and inode through
// symbolic links and "..": a hard link, a symbolic link and a name in other letter case on a
// volume that ignores case (a FAT stick) all name the file itself.
//
// A path that does not exist yet is known by its nearest folder that exists (device and inode)
// and the names still to be made below it, compared letter for letter: a file not made yet,
// named once through its folder and once through a link to that folder, is one place. Two such
// names that differ only in letter case are two places (whether a volume ignores case shows
// only once a file is there). A path that exists and one that does not are never one place; a
// link that leads nowhere counts as the name of the link. An empty path names no place.
// Relative paths start at the current folder.
bool samePlace(const QString& a, const QString& b);
