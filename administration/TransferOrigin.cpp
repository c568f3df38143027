/*
 * Remembers, for the whole process, one student code with its transfer file, and finds the mounted
 * volume where a given file now is. Set replaces the remembered pair, Clear drops it, and Of
 * answers only for the same code. VolumeHolding works on the file passed to it, not on the
 * remembered one.
 */
#include "administration/TransferOrigin.h"

#include "administration/Volumes.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace TransferOrigin {

namespace {

struct Known
{
    int code = 0;
    TransferFileHolder::HeldFile file;
};

std::optional<Known>& known()
{
    static std::optional<Known> session;
    return session;
}

} // namespace

std::optional<TransferFileHolder::HeldFile> Of(int code)
{
    if (!known() || known()->code != code || code < 1)
        return std::nullopt;
    return known()->file;
}

void Set(int code, const TransferFileHolder::HeldFile& file)
{
    known() = Known{code, file};
}

void Clear()
{
    known().reset();
}

QString VolumeHolding(const TransferFileHolder::HeldFile& file)
{
    const auto holds = [&](const QString& root) {
        const QString path = QDir(root).filePath(file.name);
        if (root.isEmpty() || !QFileInfo(path).isFile())
            return false;
        const auto holders = TransferFileHolder::Students(path);
        return holders && TransferFileHolder::IsExactly(*holders, file.holder);
    };
    const QList<Volume> volumes = VolumeProvider::current().volumes();
    // The old root is tried first, but only while it is still listed as a volume, so a folder left
    // behind under that path does not count.
    const bool mounted = std::any_of(volumes.cbegin(), volumes.cend(), [&](const Volume& v) { return v.root == file.root; });
    if (mounted && holds(file.root))
        return file.root;
    for (const Volume& volume : volumes)
        if (volume.root != file.root && holds(volume.root))
            return volume.root;
    return QString();
}

} // namespace TransferOrigin
