#include "core/Plugins.h"

#include "localisation/OwnMessages.h"
#include "localisation/MessagePresenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPluginLoader>
#include <QSet>

#include <cstdio>

namespace Plugins {

namespace {

struct Loaded
{
    QMutex lock; // a part may be asked for from a worker thread (an import's)
    QHash<QByteArray, QObject*> instances; // nullptr: looked for and not found
    QSet<QByteArray> hidden;
};

Loaded& loaded()
{
    static Loaded state;
    return state;
}

QString fileName(const char* name)
{
    return QStringLiteral("libpulsoria-%1.so").arg(QLatin1String(name));
}

struct PartRow
{
    Part part;
    const char* name;
    MsgKey<0> text;
};

const PartRow PartRows[] = {
    {Part::Charts, "charts", Msg::PartCharts},
    {Part::Sound, "sound", Msg::PartSound},
    {Part::Update, "ftp", Msg::PartUpdate},
    {Part::PreviousVersion, "jet", Msg::PartPreviousVersion},
    {Part::WordDocument, "odt", Msg::PartWordDocument},
};

} // namespace

QStringList folders()
{
    QStringList found;
    const QString program = QCoreApplication::applicationDirPath();
    if (program.isEmpty())
        return found;
    found << program;
    found << QDir::cleanPath(program + QStringLiteral("/" PULSORIA_PLUGINS_FROM_PROGRAM));
    // A program of the build folder (the program itself, a test or a benchmark a folder or two
    // below it) takes the build folder's plugins/; the build folder is the one CMake configured.
    QDir up(program);
    for (int level = 0; level < 3; ++level) {
        if (QFileInfo(up.filePath(QStringLiteral("CMakeCache.txt"))).isFile()) {
            found << up.filePath(QStringLiteral("plugins"));
            break;
        }
        if (!up.cdUp())
            break;
    }
    found.removeDuplicates();
    return found;
}

QObject* instance(const char* name)
{
    Loaded& state = loaded();
    const QMutexLocker hold(&state.lock);
    const QByteArray key(name);
    if (state.hidden.contains(key))
        return nullptr;
    const auto known = state.instances.constFind(key);
    if (known != state.instances.constEnd())
        return known.value();
    QObject* object = nullptr;
    QStringList problems;
    for (const QString& folder : folders()) {
        const QString path = folder + QLatin1Char('/') + fileName(name);
        if (!QFileInfo(path).isFile())
            continue;
        // Loaded for good: its objects live as long as the program.
        QPluginLoader loader(path);
        object = loader.instance();
        if (object)
            break;
        problems << loader.errorString();
    }
    if (!object)
        std::fprintf(stderr, "Pulsoria: plug-in %s not loaded%s%s\n", qPrintable(fileName(name)),
                     problems.isEmpty() ? " (not installed)" : ": ", qPrintable(problems.join(QStringLiteral("; "))));
    state.instances.insert(key, object);
    return object;
}

QString NotInstalledText(Part part)
{
    for (const PartRow& row : PartRows) {
        if (row.part != part)
            continue;
        const QStringList searched = folders();
        const QString folder = searched.size() > 1 ? searched.at(1) : searched.value(0);
        // Shown in labels and painted on pages as well as in boxes.
        return MsgText(Msg::PluginNotInstalled, MsgText(row.text), fileName(row.name), QDir::toNativeSeparators(folder))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return QString();
}

void ShowNotInstalled(Part part, const QString& title)
{
    MsgBox(NotInstalledText(part), vbExclamation, title);
}

void setHidden(const char* name, bool hidden)
{
    const QMutexLocker hold(&loaded().lock);
    if (hidden)
        loaded().hidden.insert(QByteArray(name));
    else
        loaded().hidden.remove(QByteArray(name));
}

} // namespace Plugins
