#pragma once

#include <QString>

struct stat;

// The folders and files the backup makes for a school whose accounts share its folders: each
// takes the permission bits and the group of the folder it is made in, never its maker's umask
// or main group, so that every account that may write there may write in it as well (as the
// presence file takes the database's). Made by the administrator, it takes that folder's owner
// too. A group or owner the maker may not give is left as the system made it.

// Makes the folder `path` (its parent must exist) like its parent. 0 when made, EEXIST when
// something is there already (left as it is), else the errno.
int MakeFolderLikeItsParent(const QString& path);

// Makes whatever is missing of `path`, each folder like its parent. 0 when `path` is there
// afterwards (as a folder or a link to one), else the errno of the first that could not be made.
int MakeFoldersLikeTheirParents(const QString& path);

// Gives the file open as `fd`, made by this program, the read and write bits and the group of
// the folder `folder`.
void GiveFileModeOf(int fd, const struct stat& folder);
