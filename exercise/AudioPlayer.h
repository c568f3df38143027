#pragma once

#include <QString>

#include <memory>

class QObject;

// Plays a recording: opening a file starts it at once; stop silences it. A missing sound
// device or a file that cannot be decoded is silence, never an error.
class AudioPlayer
{
public:
    virtual ~AudioPlayer();
    virtual void open(const QString& path) = 0;
    virtual void stop() = 0;
};

// The program's player, the sound plug-in's (silent without it); `parent` owns its media
// objects.
std::unique_ptr<AudioPlayer> makeMediaAudioPlayer(QObject* parent);
