#pragma once

#include <QString>

#include <optional>

struct stat;

// The folders and files the backup makes for a school whose accounts share its folders: each
// takes the permission bits and the group of the folder it is made in, never its maker's umask
// or main group, so that every account that may write there may write in it as well (as the
// presence file takes the database's). Made by the administrator, it takes that folder's owner
// too. A group or owner the maker may not give is left as the system made it.

// Makes the folder `path` (its parent must exist) like its parent: made under another name,
// given the parent's mode, group (and owner), then put in place, so that it never stands there
// otherwise. 0 when made, EEXIST when something is there already (left as it is), else the errno.
int MakeFolderLikeItsParent(const QString& path);

// Gives the folder open as `fd` the mode and group (and owner) of the folder `parent`, as far
// as its maker may.
void GiveFolderModeOf(int fd, const struct stat& parent);

// Puts right the folder `path` when it is this account's and its mode or group is not its
// parent's (a folder made before it was given them, by a program killed meanwhile or an older
// release). Another account's folder, or a link, is left as it is.
void CorrectFolderLikeItsParent(const QString& path);

// The link at `path` when it is one that neither the super-user nor the owner of the folder
// `trusted` made (for the backup folder's links, the database's folder, which the school's
// administrator or the teacher owns, never the student whose first exit made the backup folder):
// such a link is not followed where the program makes or removes anything (somebody else's link
// could lead its files into another's folder).
std::optional<QString> ForeignLinkAt(const QString& path, const QString& trusted);

// What stands at `path` when it is another account's and keeps this account from working
// there: a link ForeignLinkAt refuses, or another account's file, or folder this account may not
// make anything in. Nothing when the name is free, when it is this account's own, a link that is
// followed, or a folder this account may write in.
std::optional<QString> ForeignThingAt(const QString& path, const QString& trusted);

// Opens the folder `path` for a job to hold from its check to its last step, so that whatever is
// put at its name meanwhile is never reached: a link is followed only when ForeignLinkAt lets it
// (read once, the link itself held while it is). -1 with errno set when it cannot be (ELOOP:
// another account's link).
int OpenFolderHeld(const QString& path, const QString& trusted);

// Makes whatever is missing of `path`, each folder like its parent. 0 when `path` is there
// afterwards (as a folder or a link to one), else the errno of the first that could not be made.
int MakeFoldersLikeTheirParents(const QString& path);

// Gives the file open as `fd`, made by this program, the group of the folder `folder` and its
// read bits; only its owner may write it.
void GiveFileModeOf(int fd, const struct stat& folder);
