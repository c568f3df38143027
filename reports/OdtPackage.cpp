/*
 * Turns a document into a single zip archive on disk. A plug-in yields the XML streams, write
 * lines them up as named parts, and pack puts them into a work file that is then renamed over the
 * target. The work file must lie in the target's own folder, because a rename cannot cross file
 * systems. Failures travel back as a false or empty result with a text in the optional error
 * string, and write removes the work file when packing or renaming fails.
 */
#include "reports/OdtPackage.h"

#include "core/Plugins.h"
#include "core/ZipLibrary.h"
#include "reports/OdtWriter.h"
#include "reports/WordDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// One archive entry. The bytes have to stay alive until the archive is closed, as libzip reads
// them only then.
struct Part
{
    const char* name;
    QByteArray bytes;
    bool stored;
};

bool pack(const QString& path, const std::vector<Part>& parts, QString* error)
{
    const ZipLibrary* zip = ZipLibrary::get();
    if (!zip) {
        if (error)
            *error = QStringLiteral("libzip cannot be loaded");
        return false;
    }
    int code = 0;
    // The work file already exists and is empty; ZIP_TRUNCATE starts a fresh archive over it
    // instead of reading it as one.
    zip_t* archive = zip->open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        if (error)
            *error = QStringLiteral("zip_open %1").arg(code);
        return false;
    }
    for (const Part& part : parts) {
        // The last argument 0 leaves the buffer's ownership with the part, so libzip neither
        // copies nor frees it.
        zip_source_t* source = zip->source_buffer(archive, part.bytes.constData(),
                                                 static_cast<zip_uint64_t>(part.bytes.size()), 0);
        const zip_int64_t index =
            source ? zip->file_add(archive, part.name, source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        // A source belongs to the archive only once file_add succeeds, so after a failure it is
        // freed here. The message is read before discard destroys the archive.
        if (index < 0) {
            if (source)
                zip->source_free(source);
            if (error)
                *error = QString::fromUtf8(zip->strerror(archive));
            zip->discard(archive);
            return false;
        }
        zip->set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 part.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // The data is compressed and written at this point. A failed close leaves the archive open,
    // hence the discard.
    if (zip->close(archive) != 0) {
        if (error)
            *error = QString::fromUtf8(zip->strerror(archive));
        zip->discard(archive);
        return false;
    }
    return true;
}

// A new empty file beside `target` that no other program has, made as every output of the
// program is: 0666 less the user's umask (the archive library keeps an existing file's mode,
// and a temporary file's own would be 0600).
QString newWorkFile(const QFileInfo& target, QString* error)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.')
                             + QString::number(QRandomGenerator::global()->generate(), 36);
        // O_EXCL fails with EEXIST when the name is taken, which leads to another random name; a
        // different error, such as a folder without write permission, ends the loop at once.
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            break;
    }
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return QString();
}

} // namespace

namespace OdtPackage {

bool write(const word::Document& document, const QString& path, QString* error)
{
    auto* writer = Plugins::load<OdtWriter>("odt");
    if (!writer) {
        if (error)
            *error = Plugins::NotInstalledText(Plugins::Part::WordDocument);
        return false;
    }
    const OdtWriter::Streams streams = writer->streams(document);
    const std::vector<Part> parts{
        {"mimetype", QByteArrayLiteral("application/vnd.oasis.opendocument.text"), true},
        {"META-INF/manifest.xml", streams.manifest, false},
        {"content.xml", streams.content, false},
        {"styles.xml", streams.styles, false},
        {"meta.xml", streams.meta, false},
    };

    const QFileInfo target(path);
    const QString temporary = newWorkFile(target, error);
    if (temporary.isEmpty())
        return false;
    // POSIX rename replaces an existing target in one step (QFile::rename would refuse it).
    if (!pack(temporary, parts, error)
        || std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target.absoluteFilePath()).constData())
               != 0) {
        // pack sets its own text, so one still empty here points to the rename, whose reason is in
        // errno.
        if (error && error->isEmpty())
            *error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace OdtPackage
