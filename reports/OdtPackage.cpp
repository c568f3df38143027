#include "reports/OdtPackage.h"

#include "core/Plugins.h"
#include "core/ZipLibrary.h"
#include "reports/OdtWriter.h"
#include "reports/WordDocument.h"


#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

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
    zip_t* archive = zip->open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        if (error)
            *error = QStringLiteral("zip_open %1").arg(code);
        return false;
    }
    for (const Part& part : parts) {
        zip_source_t* source = zip->source_buffer(archive, part.bytes.constData(),
                                                 static_cast<zip_uint64_t>(part.bytes.size()), 0);
        const zip_int64_t index =
            source ? zip->file_add(archive, part.name, source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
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
    if (zip->close(archive) != 0) {
        if (error)
            *error = QString::fromUtf8(zip->strerror(archive));
        zip->discard(archive);
        return false;
    }
    return true;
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
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                             + QStringLiteral(".XXXXXX"));
    if (!temporary.open()) {
        if (error)
            *error = temporary.errorString();
        return false;
    }
    temporary.close();
    if (!pack(temporary.fileName(), parts, error))
        return false;
    // POSIX rename replaces an existing target in one step (QFile::rename would refuse it).
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData())
        != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    temporary.setAutoRemove(false);
    return true;
}

} // namespace OdtPackage
