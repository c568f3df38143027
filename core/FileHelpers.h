#pragma once

#include <QString>

#include <stdexcept>

// A file that exists but cannot be deleted (read-only folder, in use).
class FileDeleteError : public std::runtime_error
{
public:
    explicit FileDeleteError(const QString& path);
    QString path() const { return path_; }

private:
    QString path_;
};

// Deletes exactly the named file. Returns false (and does nothing) when there is no such
// file; throws FileDeleteError when it exists and cannot be deleted. Wildcards in the name are
// ordinary characters here.
bool Esborrar_Fitxer(const QString& path);

// Deletes the files of one folder whose names match a wildcard pattern ("*.tmp"), compared
// without regard to case; hidden files and sub-folders are left alone. Returns whether any
// file matched; throws FileDeleteError at the first file that cannot be deleted.
bool deleteFilesMatching(const QString& folder, const QString& pattern);

// The path with the extension of its file name replaced: the name up to its last point, then
// `extension` ("a/x.mdb" gives "a/x.zip"); a name without a point gets one. Points in folder
// names are never taken for the extension.
QString withFileExtension(const QString& path, const QString& extension);
