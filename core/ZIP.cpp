#include "core/ZIP.h"

#include "core/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <zip.h>

#include <memory>

namespace {

int lastSeparator(const QString& path)
{
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

QString libzipError(zip_t* archive)
{
    return QString::fromLocal8Bit(zip_strerror(archive));
}

QString openError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

bool matchesPattern(const QString& name, const QString& suffix)
{
    return name.endsWith(suffix, Qt::CaseInsensitive);
}

// Closes a read-only archive on every path out.
struct ArchiveCloser
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

} // namespace

QString ZIP::NomArxiu(const QString& cArxiu)
{
    return withFileExtension(cArxiu, QStringLiteral("zip"));
}

bool ZIP::EntradaSegura(const QString& entryName)
{
    if (entryName.isEmpty())
        return false;
    if (entryName.startsWith(QLatin1Char('/')) || entryName.startsWith(QLatin1Char('\\')))
        return false;
    if (entryName.size() >= 2 && entryName[1] == QLatin1Char(':'))
        return false;
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList parts = entryName.split(separators);
    return !parts.contains(QStringLiteral(".."));
}

QString ZIP::Comprimir(const QString& cArxiu)
{
    const int separator = lastSeparator(cArxiu);
    if (separator < 0)
        throw ZipError(QStringLiteral("'%1' names no folder to pack.").arg(cArxiu));
    const QString folder = cArxiu.left(separator);
    const QString archivePath = NomArxiu(cArxiu);

    QDir dir(folder.isEmpty() ? QStringLiteral("/") : folder);
    if (!dir.exists())
        throw ZipError(QStringLiteral("The folder '%1' does not exist.").arg(QDir::toNativeSeparators(folder)));
    QStringList files;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString name = info.fileName();
        if (matchesPattern(name, QStringLiteral(".mdb")) && !matchesPattern(name, QStringLiteral(".bak"))
            && !matchesPattern(name, QStringLiteral(".tmp")))
            files << info.absoluteFilePath();
    }

    // libzip writes into a temporary file beside the archive and renames it at close, so an
    // existing archive is only replaced by a complete one.
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        throw ZipError(QStringLiteral("The archive '%1' cannot be written: %2")
                           .arg(QDir::toNativeSeparators(archivePath), openError(code)));
    for (const QString& file : files) {
        zip_source_t* source = zip_source_file(archive, QFile::encodeName(file).constData(), 0, -1);
        if (!source || zip_file_add(archive, QFileInfo(file).fileName().toUtf8().constData(), source,
                                    ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            const QString problem = libzipError(archive);
            if (source)
                zip_source_free(source);
            zip_discard(archive);
            throw ZipError(QStringLiteral("'%1' cannot be packed: %2").arg(QDir::toNativeSeparators(file), problem));
        }
    }
    if (files.isEmpty()) {
        zip_discard(archive);
        throw ZipError(QStringLiteral("The folder '%1' holds no database file to pack.")
                           .arg(QDir::toNativeSeparators(folder)));
    }
    if (zip_close(archive) < 0) {
        const QString problem = libzipError(archive);
        zip_discard(archive);
        throw ZipError(QStringLiteral("The archive '%1' cannot be written: %2")
                           .arg(QDir::toNativeSeparators(archivePath), problem));
    }
    return archivePath;
}

void ZIP::Descomprimir(const QString& cArxiu, const QString& cDesti)
{
    const QString archivePath = NomArxiu(cArxiu);
    int code = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive)
        throw ZipError(QStringLiteral("The archive '%1' cannot be read: %2")
                           .arg(QDir::toNativeSeparators(archivePath), openError(code)));
    if (!QFileInfo(cDesti).isDir())
        throw ZipError(QStringLiteral("The folder '%1' does not exist.").arg(QDir::toNativeSeparators(cDesti)));

    // Every entry is checked before the first one is written.
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    struct Entry
    {
        zip_uint64_t index;
        QString bareName;
    };
    QList<Entry> entries;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (!EntradaSegura(name))
            throw ZipError(QStringLiteral("The archive '%1' holds an entry outside its folder ('%2') and is refused.")
                               .arg(QDir::toNativeSeparators(archivePath), name));
        if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\')))
            continue; // a folder entry: folders are not restored
        const QString bare = name.mid(lastSeparator(name) + 1);
        if (bare == QStringLiteral("."))
            continue;
        entries.append({zip_uint64_t(i), bare});
    }

    for (const Entry& entry : entries) {
        zip_file_t* file = zip_fopen_index(archive.get(), entry.index, 0);
        if (!file)
            throw ZipError(QStringLiteral("'%1' cannot be read from the archive: %2")
                               .arg(entry.bareName, libzipError(archive.get())));
        QSaveFile target(QDir(cDesti).filePath(entry.bareName));
        bool ok = target.open(QIODevice::WriteOnly);
        char buffer[65536];
        zip_int64_t read = 0;
        while (ok && (read = zip_fread(file, buffer, sizeof buffer)) > 0)
            ok = target.write(buffer, read) == read;
        zip_fclose(file);
        if (!ok || read < 0 || !target.commit())
            throw ZipError(QStringLiteral("'%1' cannot be unpacked into '%2'.")
                               .arg(entry.bareName, QDir::toNativeSeparators(cDesti)));
    }
}
