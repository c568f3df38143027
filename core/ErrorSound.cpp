#include "core/ErrorSound.h"

#include "db/SettingsFile.h"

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
    const QString folder = SettingsFile::InstalledFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Audio/Ding.wav");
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
