/*
 * Finds the volumes a student's data can travel on and offers them in drive lists. The list
 * functions ask whichever provider is current at that moment, so installing another one changes
 * what the lists show without touching their callers. The mount root travels as item data and is
 * how an entry is found again.
 */
#include "administration/Volumes.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace {

VolumeProvider* installed = nullptr;

} // namespace

VolumeProvider::~VolumeProvider() = default;

VolumeProvider& VolumeProvider::current()
{
    // Built at the first call and kept until the program ends, even when another provider is
    // installed.
    static MountedVolumes machine;
    return installed ? *installed : machine;
}

void VolumeProvider::install(VolumeProvider* provider)
{
    installed = provider;
}

bool MountedVolumes::isRemovableRoot(const QString& root)
{
    // cleanPath drops a trailing slash, so "/mnt/usb/" matches but "/mnt/" becomes "/mnt" and does
    // not: a volume must lie below one of the folders.
    const QString path = QDir::cleanPath(root);
    for (const char* folder : {"/media/", "/run/media/", "/mnt/"})
        if (path.startsWith(QLatin1String(folder)))
            return true;
    return false;
}

QList<Volume> MountedVolumes::volumes() const
{
    QList<Volume> list;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes())
        if (storage.isValid() && storage.isReady() && isRemovableRoot(storage.rootPath()))
            list.append({storage.name(), storage.rootPath()});
    // Sorting by root keeps the order independent of how the system reports its mounts.
    std::sort(list.begin(), list.end(), [](const Volume& a, const Volume& b) { return a.root < b.root; });
    return list;
}

QList<Volume> FolderVolumes::volumes() const
{
    QList<Volume> list;
    for (const Volume& volume : folders)
        if (QFileInfo(volume.root).isDir())
            list.append(volume);
    return list;
}

namespace VolumeList {

void fill(QComboBox* list)
{
    list->clear();
    for (const Volume& volume : VolumeProvider::current().volumes())
        list->addItem(volume.text(), volume.root);
}

bool select(QComboBox* list, const QString& root)
{
    const int index = list->findData(root);
    if (index < 0)
        return false;
    list->setCurrentIndex(index);
    return true;
}

QString selectedRoot(const QComboBox* list)
{
    return list->currentIndex() < 0 ? QString() : list->currentData().toString();
}

} // namespace VolumeList
