#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;

// The removable volumes a student's data can travel on: mounted file systems under /media,
// /run/media and /mnt. Screens ask the installed provider; tests install folders instead.
struct Volume
{
    QString label;  // the file system's label, may be empty
    QString root;   // the mount root: the volume's identity
    // What a drive list shows: the label, else the mount root.
    QString text() const { return label.isEmpty() ? root : label; }
};

class VolumeProvider
{
public:
    virtual ~VolumeProvider();
    // The mounted removable volumes, in a stable order (the first is the key diskette's default).
    virtual QList<Volume> volumes() const = 0;

    // The installed provider; the mounted volumes of this machine when none is installed.
    static VolumeProvider& current();
    // Not owned; nullptr restores the machine's own.
    static void install(VolumeProvider* provider);
};

// The machine's mounted volumes under the removable-media folders.
class MountedVolumes final : public VolumeProvider
{
public:
    QList<Volume> volumes() const override;
    // Whether a mount root lies under one of the removable-media folders.
    static bool isRemovableRoot(const QString& root);
};

// Test double: plain folders standing for volumes, installed while it lives. A folder that no
// longer exists is a volume taken out (it is not listed).
class FolderVolumes final : public VolumeProvider
{
public:
    FolderVolumes() { install(this); }
    ~FolderVolumes() override { install(nullptr); }
    FolderVolumes(const FolderVolumes&) = delete;
    FolderVolumes& operator=(const FolderVolumes&) = delete;

    QList<Volume> volumes() const override;
    QList<Volume> folders;
};

namespace VolumeList {

// Fills a drive list: one entry per volume, its text shown, its mount root as item data.
void fill(QComboBox* list);
// Selects the entry of that mount root; false when it is not listed.
bool select(QComboBox* list, const QString& root);
// The mount root of the selected entry (empty when none).
QString selectedRoot(const QComboBox* list);

} // namespace VolumeList
