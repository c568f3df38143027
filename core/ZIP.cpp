/*
 * Packs the .mdb files of a folder into a ZIP archive, reads the head of an archive's one entry,
 * and unpacks an archive into a folder. The libzip calls come from the table behind lib(), and
 * libzip's failures become a ZipError whose class is worked out before the archive holding the
 * error is discarded. Packing first only registers the entries; closing the archive does the
 * reading and writing. Unpacking runs in three passes: names and sizes are checked, the entries
 * are written into a staging folder, and moveIn renames the finished files into the target.
 */
#include "core/ZIP.h"

#include "core/FailureClass.h"
#include "core/FileHelpers.h"
#include "core/ZipLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>


#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

// libzip, loaded at the first archive written or read.
const ZipLibrary& lib()
{
    // Turns the null of ZipLibrary::get() into a ZipError, so the callers use the returned table
    // without a check of their own.
    if (const ZipLibrary* loaded = ZipLibrary::get())
        return *loaded;
    throw ZipError(QStringLiteral("The ZIP library (package libzip4) cannot be loaded."));
}

int lastSeparator(const QString& path)
{
    // lastIndexOf gives -1 when nothing is found, so the larger index is the last separator of
    // either kind, and -1 means there is none: "a/b\c" gives 3.
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

QString libzipError(zip_t* archive)
{
    // The text belongs to the archive, so it is copied into a QString here; call this before the
    // archive is discarded.
    return QString::fromLocal8Bit(lib().strerror(archive));
}

// The class of a libzip failure of `archive`, with the system's cause where it has one.
FailureClass classOf(zip_t* archive, const QString& place)
{
    // The error is part of the archive and goes with it: like libzipError, this must run before
    // discard.
    zip_error_t* error = lib().get_error(archive);
    return ClassOf(Failure::zip(lib().error_code_zip(error), lib().error_code_system(error), place));
}

QString openError(int code)
{
    // For a failed open there is no archive to ask, only a code, so a temporary error object is
    // built from it. Its text is owned by that object and must be copied before error_fini
    // releases it.
    zip_error_t error;
    lib().error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(lib().error_strerror(&error));
    lib().error_fini(&error);
    return text;
}

bool matchesPattern(const QString& name, const QString& suffix)
{
    // The suffix is compared literally, not as a wildcard: "DATA.MDB" matches ".mdb".
    return name.endsWith(suffix, Qt::CaseInsensitive);
}

// Closes a read-only archive on every path out.
struct ArchiveCloser
{
    // Discard, unlike close, never writes to the archive file. unique_ptr calls this only for a
    // non-null pointer, so a failed open does not reach it.
    void operator()(zip_t* archive) const { lib().discard(archive); }
};

// A file of the target that the unpacking would replace must be a plain file open to writing:
// a read-only file is the user's and stays.
void checkReplaceable(const QString& path, const QString& folder)
{
    // exists() follows a symbolic link and is false for one whose target is gone, so isSymLink()
    // is asked as well; otherwise a dangling link would pass as a free name.
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return;
    // The file's own mode bits, not whether this user could write anyway (root can).
    const auto writable = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // One write bit of the three is enough: mode 0644 passes, 0444 is refused. Folders and links
    // are refused whatever their mode.
    if (!info.isFile() || info.isSymLink() || !(QFile::permissions(path) & writable))
        throw ZipError(QStringLiteral("'%1' in '%2' cannot be replaced.")
                           .arg(info.fileName(), QDir::toNativeSeparators(folder)),
                       FailureClass::ReadOnly, path);
}

bool renameFile(const QString& from, const QString& to)
{
    // The C rename replaces an existing target and never falls back to copying, as QFile::rename
    // can; a move across file systems therefore fails instead of leaving a partial copy.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Moves the unpacked files into the target, the files they replace set aside first; if any
// move fails, those done are undone and the set-aside files go back.
void moveIn(const QStringList& names, const QDir& fresh, const QDir& previous, const QDir& target)
{
    // One finished move, kept for the undoing: hadOld tells whether a set-aside file must return
    // or the name was free before.
    struct Moved
    {
        QString name;
        bool hadOld;
    };
    QList<Moved> moved;
    for (const QString& name : names) {
        const bool hadOld = QFileInfo::exists(target.filePath(name));
        // When setting the old file aside fails, it is still in place, and the short circuit below
        // skips the second rename, so this name needs no undoing.
        bool ok = !hadOld || renameFile(target.filePath(name), previous.filePath(name));
        if (ok && !renameFile(fresh.filePath(name), target.filePath(name))) {
            // The old file is already aside but the new one did not arrive. This name is not in
            // `moved` yet, so its old file is put back here and not by the loop below.
            if (hadOld)
                renameFile(previous.filePath(name), target.filePath(name));
            ok = false;
        }
        if (!ok) {
            // Undoes the earlier names, latest first. With a.mdb moved and b.mdb failing, the new
            // a.mdb is removed and the old one, if there was one, comes back from `previous`.
            for (auto it = moved.crbegin(); it != moved.crend(); ++it) {
                QFile::remove(target.filePath(it->name));
                if (it->hadOld)
                    renameFile(previous.filePath(it->name), target.filePath(it->name));
            }
            const int cause = errno;
            throw ZipError(QStringLiteral("'%1' cannot be unpacked into '%2'.")
                               .arg(name, QDir::toNativeSeparators(target.path())),
                           ClassOf(Failure::system(cause, target.filePath(name))), target.filePath(name));
        }
        // Recorded only after both renames succeeded, so the undoing never removes a target file
        // that was not replaced.
        moved.append({name, hadOld});
    }
}

} // namespace

QString ZIP::NomArxiu(const QString& cArxiu)
{
    // Packing and unpacking both derive the archive's path here, so the same argument leads both
    // to the same file.
    return withFileExtension(cArxiu, QStringLiteral("zip"));
}

bool ZIP::EntradaSegura(const QString& entryName)
{
    // Descomprimir passes an empty string for a name libzip cannot give, so such an entry is
    // refused here too.
    if (entryName.isEmpty())
        return false;
    if (entryName.startsWith(QLatin1Char('/')) || entryName.startsWith(QLatin1Char('\\')))
        return false;
    // Catches drive letters such as "C:x", and with them every name whose second character is a
    // colon.
    if (entryName.size() >= 2 && entryName[1] == QLatin1Char(':'))
        return false;
    // Both slashes separate, whatever the platform, so "a\..\b" splits into "a", ".." and "b" and
    // is refused. Only a whole part counts: "a..b" passes.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList parts = entryName.split(separators);
    return !parts.contains(QStringLiteral(".."));
}

QString ZIP::Comprimir(const QString& cArxiu, const std::function<void(double)>& progress,
                       const std::function<bool()>& stop)
{
    const int separator = lastSeparator(cArxiu);
    if (separator < 0)
        throw ZipError(QStringLiteral("'%1' names no folder to pack.").arg(cArxiu), FailureClass::NotFound, cArxiu);
    // For "/x.mdb" the separator is at 0 and the folder comes out empty; the QDir below then takes
    // "/" for it, since an empty path would mean the current folder.
    const QString folder = cArxiu.left(separator);
    const QString archivePath = NomArxiu(cArxiu);

    QDir dir(folder.isEmpty() ? QStringLiteral("/") : folder);
    if (!dir.exists())
        throw ZipError(QStringLiteral("The folder '%1' does not exist.").arg(QDir::toNativeSeparators(folder)),
                       FailureClass::NotFound, folder);
    QStringList files;
    // Subfolders are not entered, hidden files are included, and sorting by name fixes the order
    // of the entries.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString name = info.fileName();
        if (matchesPattern(name, QStringLiteral(".mdb")) && !matchesPattern(name, QStringLiteral(".bak"))
            && !matchesPattern(name, QStringLiteral(".tmp")))
            files << info.absoluteFilePath();
    }

    // libzip writes into a temporary file beside the archive and renames it at close, so an
    // existing archive is only replaced by a complete one.
    int code = 0;
    // ZIP_TRUNCATE makes libzip ignore the contents of an existing archive, but the file itself
    // stays untouched until close.
    zip_t* archive = lib().open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        // Taken before the message is built, because the calls made for it may change errno.
        const int cause = errno;
        throw ZipError(QStringLiteral("The archive '%1' cannot be written: %2")
                           .arg(QDir::toNativeSeparators(archivePath), openError(code)),
                       ClassOf(Failure::zip(code, cause, archivePath)), archivePath);
    }
    for (const QString& file : files) {
        // Start 0 and length -1 mean the whole file. The source only refers to the file, which
        // must therefore stay in place until the archive is closed.
        zip_source_t* source = lib().source_file(archive, QFile::encodeName(file).constData(), 0, -1);
        const zip_int64_t index = source ? lib().file_add(archive, QFileInfo(file).fileName().toUtf8().constData(),
                                                         source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE)
                                         : -1;
        // file_add returns the new entry's index, or -1 on failure; a source that could not be
        // created is given the same -1, so one test covers both.
        if (index < 0
            || lib().set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(NivellCompressio)) < 0) {
            // The message and the class are read first, since discard below frees the error they
            // come from.
            const QString problem = libzipError(archive);
            const FailureClass failureClass = classOf(archive, file);
            // A successful file_add hands the source to the archive, which frees it on discard.
            // Only a source that was not accepted is still ours; freeing it when just the
            // compression setting failed would free it twice.
            if (source && index < 0)
                lib().source_free(source);
            lib().discard(archive);
            throw ZipError(QStringLiteral("'%1' cannot be packed: %2").arg(QDir::toNativeSeparators(file), problem),
                           failureClass, file);
        }
    }
    // Closing an archive without entries would make libzip remove the existing file instead of
    // writing an empty one, so it is discarded.
    if (files.isEmpty()) {
        lib().discard(archive);
        throw ZipError(QStringLiteral("The folder '%1' holds no database file to pack.")
                           .arg(QDir::toNativeSeparators(folder)),
                       FailureClass::NotFound, folder);
    }
    // The entries are read and deflated only at close; the progress comes from there.
    if (progress)
        lib().register_progress_callback_with_state(
            archive, 0.01,
            [](zip_t*, double share, void* state) { (*static_cast<const std::function<void(double)>*>(state))(share); },
            nullptr, const_cast<std::function<void(double)>*>(&progress));
    if (stop)
        lib().register_cancel_callback_with_state(
            archive, [](zip_t*, void* state) { return (*static_cast<const std::function<bool()>*>(state))() ? 1 : 0; },
            nullptr, const_cast<std::function<bool()>*>(&stop));
    // A stop request also arrives here, as a failed close. After a failure libzip keeps the
    // archive open, so it still has to be discarded, once its error has been read.
    if (lib().close(archive) < 0) {
        const QString problem = libzipError(archive);
        const FailureClass failureClass = classOf(archive, archivePath);
        lib().discard(archive);
        throw ZipError(QStringLiteral("The archive '%1' cannot be written: %2")
                           .arg(QDir::toNativeSeparators(archivePath), problem),
                       failureClass, archivePath);
    }
    return archivePath;
}

std::optional<ZIP::SoleEntry> ZIP::SoleEntryOf(int fd, const QString& entryName, const ZipLimits& limits,
                                               int headBytes)
{
    // lib() is not used at once because it would throw with `fd` still open; the descriptor is
    // closed first, and lib() is then called for its exception.
    const ZipLibrary* loaded = ZipLibrary::get();
    if (!loaded) {
        ::close(fd);
        lib();
    }
    const ZipLibrary& calls = *loaded;
    int code = 0;
    // Consistency checked as the unpacking checks it: one name twice, entries that overlap.
    std::unique_ptr<zip_t, ArchiveCloser> archive(calls.fdopen(fd, ZIP_CHECKCONS, &code));
    // Only a successful fdopen takes over the descriptor. After a failure it is still ours to
    // close, while on the later returns discarding the archive closes it.
    if (!archive) {
        ::close(fd);
        return std::nullopt;
    }
    // A folder entry counts as well, so an archive with a folder and one file in it is turned
    // down.
    if (calls.get_num_entries(archive.get(), 0) != 1)
        return std::nullopt;
    const char* raw = calls.get_name(archive.get(), 0, ZIP_FL_ENC_GUESS);
    if (!raw || QString::fromUtf8(raw).compare(entryName, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    zip_stat_t stat;
    calls.stat_init(&stat);
    // libzip marks in `valid` which fields it filled in; all three must be there before their
    // values are used.
    const zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC;
    // The growth is tested by multiplying, so a packed size of 0 needs no special case: with it
    // only an unpacked size of 0 passes. All this comes from the directory, before anything is
    // inflated.
    if (calls.stat_index(archive.get(), 0, 0, &stat) != 0 || (stat.valid & needed) != needed
        || stat.size > zip_uint64_t(limits.total) || stat.size > zip_uint64_t(limits.ratio) * stat.comp_size)
        return std::nullopt;
    SoleEntry entry{qint64(stat.size), qint64(stat.comp_size), quint32(stat.crc), QByteArray()};
    zip_file_t* file = calls.fopen_index(archive.get(), 0, 0);
    if (!file)
        return std::nullopt;
    entry.head.resize(headBytes);
    zip_int64_t got = 0;
    // One fread may give fewer bytes than asked for, so reading goes on until the head is full or
    // the entry ends. With 16 bytes asked of a 10-byte entry, `got` stays at 10 and the head is
    // cut to that.
    while (got < headBytes) {
        const zip_int64_t read = calls.fread(file, entry.head.data() + got, zip_uint64_t(headBytes - got));
        if (read <= 0)
            break;
        got += read;
    }
    calls.fclose(file);
    entry.head.truncate(int(got));
    return entry;
}

void ZIP::Descomprimir(const QString& cArxiu, const QString& cDesti, const ZipLimits& limits)
{
    const QString archivePath = NomArxiu(cArxiu);
    int code = 0;
    // Cleared so that a failure without a system cause does not report an errno left over from an
    // earlier call.
    errno = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        lib().open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) {
        // Checking the archive's consistency, libzip finds one name twice in its directory.
        if (code == ZIP_ER_EXISTS)
            throw ZipError(QStringLiteral("The archive '%1' holds two entries of one name.")
                               .arg(QDir::toNativeSeparators(archivePath)),
                           FailureClass::Damaged, archivePath, ZipError::Kind::Damaged);
        const int cause = errno;
        throw ZipError(QStringLiteral("The archive '%1' cannot be read: %2")
                           .arg(QDir::toNativeSeparators(archivePath), openError(code)),
                       ClassOf(Failure::zip(code, cause, archivePath)), archivePath);
    }
    if (!QFileInfo(cDesti).isDir())
        throw ZipError(QStringLiteral("The folder '%1' does not exist.").arg(QDir::toNativeSeparators(cDesti)),
                       FailureClass::NotFound, cDesti);

    // Every entry is checked before the first one is written.
    const zip_int64_t count = lib().get_num_entries(archive.get(), 0);
    struct Entry
    {
        // The position in the archive, which differs from the one in `entries` once a folder entry
        // is skipped: after "d/", the file "d/a.mdb" is first in the list but has index 1.
        zip_uint64_t index;
        QString bareName;
        zip_uint64_t declared; // unpacked size, as the headers say
    };
    QList<Entry> entries;
    zip_uint64_t declaredTotal = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = lib().get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        // Runs before the folder entries are skipped, so a folder named "../x/" also causes the
        // whole archive to be refused.
        if (!EntradaSegura(name))
            throw ZipError(QStringLiteral("The archive '%1' holds an entry outside its folder ('%2') and is refused.")
                               .arg(QDir::toNativeSeparators(archivePath), name),
                           FailureClass::Damaged, archivePath);
        if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\')))
            continue; // a folder entry: folders are not restored
        // Without a separator, -1 + 1 takes the whole name; "data/x.mdb" gives "x.mdb".
        const QString bare = name.mid(lastSeparator(name) + 1);
        if (bare == QStringLiteral("."))
            continue;
        // Two entries that would unpack to one file: neither is taken for the other.
        if (std::any_of(entries.cbegin(), entries.cend(), [&](const Entry& e) { return e.bareName == bare; }))
            throw ZipError(QStringLiteral("The archive '%1' holds two entries named '%2'.")
                               .arg(QDir::toNativeSeparators(archivePath), bare),
                           FailureClass::Damaged, archivePath, ZipError::Kind::Damaged);
        zip_stat_t stat;
        lib().stat_init(&stat);
        // Unknown sizes are refused, because the bounds below and the check while writing rest on
        // them.
        if (lib().stat_index(archive.get(), zip_uint64_t(i), 0, &stat) != 0
            || !(stat.valid & ZIP_STAT_SIZE) || !(stat.valid & ZIP_STAT_COMP_SIZE))
            throw ZipError(QStringLiteral("The sizes of '%1' in '%2' cannot be read.")
                               .arg(bare, QDir::toNativeSeparators(archivePath)),
                           FailureClass::Damaged, archivePath, ZipError::Kind::Damaged);
        // Refused for the size it would unpack to, as the total below: nothing says it is
        // damaged.
        if (stat.size > zip_uint64_t(limits.ratio) * stat.comp_size)
            throw ZipError(QStringLiteral("'%1' in '%2' would grow from %3 to %4 bytes.")
                               .arg(bare, QDir::toNativeSeparators(archivePath))
                               .arg(stat.comp_size)
                               .arg(stat.size),
                           FailureClass::Other, archivePath, ZipError::Kind::TooLarge);
        // Sizes are only added up here; the total is compared after the loop, once all entries are
        // known.
        declaredTotal += stat.size;
        entries.append({zip_uint64_t(i), bare, stat.size});
    }
    if (declaredTotal > zip_uint64_t(limits.total))
        throw ZipError(QStringLiteral("'%1' holds %2 bytes; at most %3 are unpacked.")
                           .arg(QDir::toNativeSeparators(archivePath))
                           .arg(declaredTotal)
                           .arg(limits.total),
                       FailureClass::Other, archivePath, ZipError::Kind::TooLarge);
    // A negative figure skips the check, and a full disk then shows as a write error in the
    // staging folder. With the default reserve of 64 MiB, a 100 MiB archive needs 164 MiB free.
    const qint64 available = FreeBytesAt(cDesti);
    if (available >= 0 && qint64(declaredTotal) + limits.reserve > available)
        throw ZipError(QStringLiteral("'%1' needs %2 bytes and a reserve of %3 in '%4'; %5 are free.")
                           .arg(QDir::toNativeSeparators(archivePath))
                           .arg(declaredTotal)
                           .arg(limits.reserve)
                           .arg(QDir::toNativeSeparators(cDesti))
                           .arg(available),
                       FailureClass::DiskFull, cDesti, ZipError::Kind::NoRoom);

    // A later entry may fail: everything is written into a temporary folder first and moved
    // in only when complete. The folder sits inside the target, on the same file system, so
    // the moves are renames.
    QTemporaryDir staging(QDir(cDesti).filePath(QStringLiteral(".pulsoria-unzip-XXXXXX")));
    if (!staging.isValid())
        throw ZipError(QStringLiteral("The folder '%1' cannot be written.").arg(QDir::toNativeSeparators(cDesti)),
                       ClassOf(Failure::at(cDesti)), cDesti);
    // Two subfolders, because the unpacked file and the one it replaces have the same name.
    QDir(staging.path()).mkdir(QStringLiteral("new"));
    QDir(staging.path()).mkdir(QStringLiteral("old"));
    const QDir fresh(staging.filePath(QStringLiteral("new")));
    const QDir previous(staging.filePath(QStringLiteral("old")));

    QStringList names;
    for (const Entry& entry : entries) {
        // Checked while nothing in the target has been moved, so a refusal at the last entry still
        // leaves all its files as they were.
        checkReplaceable(QDir(cDesti).filePath(entry.bareName), cDesti);
        zip_file_t* file = lib().fopen_index(archive.get(), entry.index, 0);
        if (!file)
            throw ZipError(QStringLiteral("'%1' cannot be read from the archive: %2")
                               .arg(entry.bareName, libzipError(archive.get())),
                           classOf(archive.get(), archivePath), archivePath);
        QFile target(fresh.filePath(entry.bareName));
        bool ok = target.open(QIODevice::WriteOnly | QIODevice::Truncate);
        char buffer[65536];
        zip_int64_t read = 0;
        zip_uint64_t written = 0;
        bool overflowing = false;
        // fread gives 0 at the end of the entry and -1 on a failure, such as a wrong checksum;
        // both end the loop and are told apart below.
        while (ok && (read = lib().fread(file, buffer, sizeof buffer)) > 0) {
            // More than the header declared: stopped before it is written.
            overflowing = written + zip_uint64_t(read) > entry.declared;
            if (overflowing)
                break;
            ok = target.write(buffer, read) == read;
            written += zip_uint64_t(read);
        }
        lib().fclose(file);
        if (overflowing) {
            target.close();
            throw ZipError(QStringLiteral("'%1' in '%2' holds more than the %3 bytes its header declares.")
                               .arg(entry.bareName, QDir::toNativeSeparators(archivePath))
                               .arg(entry.declared),
                           FailureClass::Damaged, archivePath, ZipError::Kind::Damaged);
        }
        // QFile buffers its writes, so a full disk may show only at the flush. The error is taken
        // before close, which can reset it.
        ok = ok && target.flush();
        const QFileDevice::FileError writeError = target.error();
        target.close();
        // The length counts only if the writing went well; otherwise a full disk would be reported
        // as a damaged archive. An entry that ends before its declared size is damaged too.
        if (read < 0 || (ok && written != entry.declared))
            throw ZipError(QStringLiteral("'%1' in '%2' is damaged.")
                               .arg(entry.bareName, QDir::toNativeSeparators(archivePath)),
                           FailureClass::Damaged, archivePath, ZipError::Kind::Damaged);
        if (!ok)
            throw ZipError(QStringLiteral("'%1' cannot be unpacked into '%2'.")
                               .arg(entry.bareName, QDir::toNativeSeparators(cDesti)),
                           ClassOf(Failure::file(writeError, cDesti)), cDesti);
        // Only completely written files get into this list, which moveIn works through.
        names.append(entry.bareName);
    }
    // Reached only when all entries are complete; the target's files change from here on.
    moveIn(names, fresh, previous, QDir(cDesti));
}
