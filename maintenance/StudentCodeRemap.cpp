/*
 * Groups both lists by normalised name, then looks each current group up among the imported ones
 * and pairs the two codes where both groups hold exactly one.
 */
#include "maintenance/StudentCodeRemap.h"

namespace {

QString key(const QString& name)
{
    return name.trimmed().toCaseFolded();
}

// Name -> the codes that bear it.
QHash<QString, QList<qint64>> byName(const QList<StudentName>& students)
{
    QHash<QString, QList<qint64>> names;
    for (const StudentName& student : students)
        if (const QString k = key(student.name); !k.isEmpty())
            names[k].append(student.code);
    return names;
}

} // namespace

QHash<qint64, qint64> studentCodeRemap(const QList<StudentName>& current, const QList<StudentName>& imported)
{
    const QHash<QString, QList<qint64>> here = byName(current);
    const QHash<QString, QList<qint64>> there = byName(imported);
    QHash<qint64, qint64> remap;
    for (auto it = here.cbegin(); it != here.cend(); ++it) {
        const auto match = there.constFind(it.key());
        // Two current students "Ana" and "ana " share one group of size 2, so neither is mapped to
        // an imported Ana.
        if (it.value().size() == 1 && match != there.cend() && match->size() == 1)
            remap.insert(it.value().first(), match->first());
    }
    return remap;
}
