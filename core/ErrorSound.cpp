/*
 * Loads the error sound once through the sound plug-in and plays it on demand. Playing prepares
 * the sound itself if no screen did so before, and gives up silently while preparation has not
 * succeeded.
 */
#include "core/ErrorSound.h"

#include "core/Plugins.h"
#include "core/SoundEngine.h"
#include "db/SettingsFile.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

bool g_prepared = false;

} // namespace

SoundEngine* soundEngine()
{
    static bool told = false;
    SoundEngine* engine = Plugins::load<SoundEngine>("sound");
    if (!engine && !told && QCoreApplication::instance()) {
        // Set before the notice, so a call arriving while it is shown does not show it again.
        told = true;
        Plugins::ShowNotInstalled(Plugins::Part::Sound, QString());
    }
    return engine;
}

QString errorSoundPath()
{
    const QString folder = SettingsFile::InstalledFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Audio/Ding.wav");
}

void prepareErrorSound()
{
    const QString path = errorSoundPath();
    // Leaves g_prepared false, so the next error looks for the file again.
    if (!QFileInfo(path).isFile() || !QCoreApplication::instance())
        return;
    if (SoundEngine* engine = soundEngine()) {
        engine->loadEffect(path);
        g_prepared = true;
    }
}

void Sonar_Error()
{
    if (!g_prepared)
        prepareErrorSound();
    if (!g_prepared)
        return;
    if (SoundEngine* engine = Plugins::load<SoundEngine>("sound"))
        engine->playEffect();
}
