#include "core/ErrorSound.h"

#include "core/SettingsFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace {

// One player for the whole program, as the main window's single audio control was.
QSoundEffect* player()
{
    static QPointer<QSoundEffect> effect;
    if (!effect)
        effect = new QSoundEffect(QCoreApplication::instance());
    return effect;
}

} // namespace

QString errorSoundPath()
{
    // Installed beside the program's own settings file; a program run from its build tree
    // finds the sound the build made.
    const QString installed =
        QFileInfo(SettingsFile::InstalledPath()).absolutePath() + QStringLiteral("/Audio/Ding.wav");
    const QString built = QStringLiteral(PULSORIA_DATA_DIR "/Audio/Ding.wav");
    return QFileInfo::exists(installed) || !QFileInfo::exists(built) ? installed : built;
}

void Sonar_Error()
{
    const QString path = errorSoundPath();
    if (!QFileInfo(path).isFile() || !QCoreApplication::instance())
        return;
    QSoundEffect* effect = player();
    effect->stop();
    const QUrl source = QUrl::fromLocalFile(path);
    if (effect->source() != source)
        effect->setSource(source);
    effect->play();
}
