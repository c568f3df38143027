#include "db/SamePlace.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <optional>

#include <sys/stat.h>

namespace {

struct Place
{
    dev_t device = 0;
    ino_t inode = 0;
    QStringList toMake; // the names below the nearest existing folder, outermost first
};

// Nothing is made below the existing part, so no link can hide there: its ".." are read by
// the letter.
QStringList cleaned(const QStringList& names)
{
    QStringList kept;
    for (const QString& name : names) {
        if (name.isEmpty() || name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..") && !kept.isEmpty())
            kept.removeLast();
        else
            kept << name;
    }
    return kept;
}

std::optional<Place> placeOf(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    // Not cleaned by the letter: the kernel reads "link/.." as the parent of the link's target.
    QString existing = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    QStringList toMake;
    struct stat info {};
    while (::stat(QFile::encodeName(existing).constData(), &info) != 0) {
        const qsizetype cut = existing.lastIndexOf(QLatin1Char('/'));
        if (cut < 0 || existing == QLatin1String("/"))
            return std::nullopt;
        toMake.prepend(existing.mid(cut + 1));
        existing.truncate(cut == 0 ? 1 : cut);
    }
    return Place{info.st_dev, info.st_ino, cleaned(toMake)};
}

} // namespace

bool samePlace(const QString& a, const QString& b)
{
    const std::optional<Place> first = placeOf(a);
    const std::optional<Place> second = placeOf(b);
    return first && second && first->device == second->device && first->inode == second->inode
           && first->toMake == second->toMake;
}
