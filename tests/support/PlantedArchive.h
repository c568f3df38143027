#pragma once

// Archives a test puts where the program looks for its own, made with libzip itself (the test
// links PkgConfig::LIBZIP): one of any entries, a bomb (an entry that grows far past what it
// takes packed), and the first bytes of a database file, for an entry that begins as one.
// Header-only.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <utility>

#include <zip.h>

namespace PlantedArchive {

// Makes the archive `path` holding `entries` (name, bytes), each deflated; false when it cannot.
inline bool make(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& entries)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return false;
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!source || zip_file_add(archive, name.constData(), source, 0) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    // The buffers are read at close.
    return zip_close(archive) == 0;
}

// The first `size` bytes of the file `path` (a database: its header).
inline QByteArray headOf(const QString& path, int size = 4096)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
}

} // namespace PlantedArchive
