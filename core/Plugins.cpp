#include "core/Plugins.h"

#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPluginLoader>
#include <QSet>

#include <algorithm>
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

bool isInside(const QString& path, const QString& folder)
{
    const QString inner = QDir::cleanPath(path) + QLatin1Char('/');
    return inner.startsWith(QDir::cleanPath(folder) + QLatin1Char('/'));
}

// Spanish, Catalan, English.
struct PartText
{
    Part part;
    const char* name;
    const char* text[3];
};

const PartText PartTexts[] = {
    {Part::Charts, "charts", {"los gráficos", "els gràfics", "the charts"}},
    {Part::Sound, "sound", {"el sonido", "el so", "sound"}},
    {Part::Update, "ftp", {"la actualización del programa", "l'actualització del programa", "the program update"}},
    {Part::PreviousVersion,
     "jet",
     {"la lectura de bases de datos de Access de la versión anterior",
      "la lectura de bases de dades d'Access de la versió anterior",
      "reading the previous version's Access databases"}},
    {Part::WordDocument,
     "odt",
     {"los documentos de procesador de textos (.odt)", "els documents de processador de textos (.odt)",
      "word-processor documents (.odt)"}},
};

const char* const NotInstalled[3] = {
    "Esta parte del programa no está instalada: %1.\n\nVuelva a instalar Pulsoria completo para usarla "
    "(falta el archivo %2 en la carpeta %3).",
    "Aquesta part del programa no està instal·lada: %1.\n\nTorni a instal·lar Pulsoria complet per fer-la "
    "servir (falta l'arxiu %2 a la carpeta %3).",
    "This part of the program is not installed: %1.\n\nInstall the whole of Pulsoria again to use it "
    "(the file %2 is missing from the folder %3).",
};

} // namespace

QStringList folders()
{
    QStringList found;
    const QString program = QCoreApplication::applicationDirPath();
    if (!program.isEmpty()) {
        found << program;
        found << QDir::cleanPath(program + QStringLiteral("/" PULSORIA_PLUGINS_FROM_PROGRAM));
    }
    // Only a program of the build folder (the program, its tests and benchmarks) looks there.
    if (program.isEmpty() || isInside(program, QStringLiteral(PULSORIA_BUILD_DIR)))
        found << QStringLiteral(PULSORIA_PLUGIN_BUILD_DIR);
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
    const int idioma = oIdioma ? std::clamp(oIdioma->Idioma(), 0, 2) : 0;
    for (const PartText& row : PartTexts) {
        if (row.part != part)
            continue;
        const QStringList searched = folders();
        const QString folder = searched.size() > 1 ? searched.at(1) : searched.value(0);
        return QString::fromUtf8(NotInstalled[idioma])
            .arg(QString::fromUtf8(row.text[idioma]), fileName(row.name), QDir::toNativeSeparators(folder));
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
