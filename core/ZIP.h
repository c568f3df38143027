#pragma once

#include "core/FailureClass.h"

#include <QString>

#include <functional>
#include <stdexcept>

// A ZIP archive that could not be written, read or unpacked. The archive and the target folder
// are left as they were (entries already checked are never half written). The user is told
// the class and the place; the description (with libzip's own words) is for standard error.
class ZipError : public std::runtime_error
{
public:
    explicit ZipError(const QString& message, FailureClass failureClass = FailureClass::Other,
                      const QString& place = QString())
        : std::runtime_error(message.toStdString()), message_(message), class_(failureClass), place_(place)
    {
    }
    QString Description() const { return message_; }
    FailureClass failureClass() const { return class_; }
    // The file or folder the failure concerns.
    QString place() const { return place_; }

private:
    QString message_;
    FailureClass class_;
    QString place_;
};

// Packs the database files of one folder into a ZIP archive and unpacks an archive into a
// folder. Entries hold bare file names: no folders are stored or created.
// Both operations keep no state between calls and throw ZipError on any failure.
class ZIP
{
public:
    // The archive named after a path: its file name's extension replaced by "zip" ("x.mdb" and
    // "x.ZIP" give "x.zip"; a name without "." gets ".zip"; folders keep their points).
    static QString NomArxiu(const QString& cArxiu);

    // Packs every "*.mdb" file (case ignored) of the folder of `cArxiu` into the archive named
    // after `cArxiu`, leaving out "*.bak" and "*.tmp"; an archive of that name is replaced.
    // `cArxiu` must contain a separator ("/" or "\"). Returns the archive's path.
    // `progres`, when given, is called with the share written so far (0 to 1) while packing.
    QString Comprimir(const QString& cArxiu, const std::function<void(double)>& progres = {});

    // The deflate level of every entry: a database packs to nearly the same size at a low level
    // as at the library's default (level 9 in effect), in a fraction of the time.
    static constexpr int NivellCompressio = 1;

    // Unpacks the archive named after `cArxiu` into the folder `cDesti`, each entry under its
    // bare name, replacing files of the same name, all or nothing: every entry is written
    // first and the files are replaced only once all are. An archive holding an entry with ".."
    // or an absolute path is refused whole before anything is written; so is one that would
    // replace a read-only file or a folder.
    void Descomprimir(const QString& cArxiu, const QString& cDesti);

    // Whether an entry name is safe to unpack: not empty, not absolute ("/x", "\x", "C:x"),
    // and without a ".." part.
    static bool EntradaSegura(const QString& entryName);
};
