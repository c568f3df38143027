#pragma once

#include "core/FailureClass.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <stdexcept>

// A ZIP archive that could not be written, read or unpacked. The archive and the target folder
// are left as they were (entries already checked are never half written). The user is told
// the class and the place; the description (with libzip's own words) is for standard error.
class ZipError : public std::runtime_error
{
public:
    // What a caller may tell the user apart from the failure's class: the archive's bounds.
    enum class Kind {
        Other,
        TooLarge, // the entries hold more than an archive of its kind may
        NoRoom,   // the target's disk would keep less than the reserve free
        Damaged,  // an entry grows past the bound or holds more than its header says, or two
                  // entries would unpack to one name
    };

    explicit ZipError(const QString& message, FailureClass failureClass = FailureClass::Other,
                      const QString& place = QString(), Kind kind = Kind::Other)
        : std::runtime_error(message.toStdString()), message_(message), class_(failureClass), place_(place),
          kind_(kind)
    {
    }
    QString Description() const { return message_; }
    FailureClass failureClass() const { return class_; }
    // The file or folder the failure concerns.
    QString place() const { return place_; }
    Kind kind() const { return kind_; }

private:
    QString message_;
    FailureClass class_;
    QString place_;
    Kind kind_;
};

// Bounds on what unpacking an archive may write, so that no archive fills the disk other
// workstations save on. Checked against the entries' declared sizes before anything is
// written; an entry that writes more than its header declared is stopped there.
struct ZipLimits
{
    qint64 total;                          // the most all entries together may hold
    int ratio = 100;                       // the most an entry may grow (unpacked : packed)
    qint64 reserve = 64LL * 1024 * 1024;   // free space the target's disk keeps afterwards
};
inline constexpr ZipLimits BackupZipLimits{2LL * 1024 * 1024 * 1024};
inline constexpr ZipLimits UpdateZipLimits{512LL * 1024 * 1024};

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
    // `progress`, when given, is called with the share written so far (0 to 1) while packing;
    // `stop`, when given, is asked as often whether to stop: stopped, nothing is left of the
    // archive (an existing one stays as it was) and ZipError is thrown.
    QString Comprimir(const QString& cArxiu, const std::function<void(double)>& progress = {},
                      const std::function<bool()>& stop = {});

    // The deflate level of every entry: a database packs to nearly the same size at a low level
    // as at the library's default (level 9 in effect), in a fraction of the time.
    static constexpr int NivellCompressio = 1;

    // Unpacks the archive named after `cArxiu` into the folder `cDesti`, each entry under its
    // bare name, replacing files of the same name, all or nothing: every entry is written
    // first and the files are replaced only once all are. An archive holding an entry with ".."
    // or an absolute path is refused whole before anything is written; so is one with two
    // entries of one bare name (damaged: neither is taken for the other), one that would
    // replace a read-only file or a folder, and one beyond `limits` (an update archive's
    // unless told). A refusal leaves nothing behind in `cDesti`.
    void Descomprimir(const QString& cArxiu, const QString& cDesti,
                      const ZipLimits& limits = UpdateZipLimits);

    // What an archive's central directory says of its one entry, and that entry's first bytes.
    struct SoleEntry
    {
        qint64 size = 0;    // unpacked
        qint64 packed = 0;
        quint32 crc = 0;
        QByteArray head;
    };

    // Reads of the archive open as `fd` its central directory and the first `headBytes` bytes of
    // its one entry, which must be named `entryName` (case ignored) and stay within `limits` as
    // the unpacking bounds them (its size, and its growth from packed to unpacked); nothing else
    // is inflated, so a large archive costs a few reads and one that would grow past the bounds
    // none. std::nullopt for any other archive, or one that cannot be read. Takes `fd` (closes
    // it). Throws ZipError only when libzip cannot be loaded.
    static std::optional<SoleEntry> SoleEntryOf(int fd, const QString& entryName, const ZipLimits& limits,
                                                int headBytes);

    // Whether an entry name is safe to unpack: not empty, not absolute ("/x", "\x", "C:x"),
    // and without a ".." part.
    static bool EntradaSegura(const QString& entryName);
};
