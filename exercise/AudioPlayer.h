#pragma once

#include <QString>

#include <functional>
#include <memory>

class QObject;

// Plays a recording: opening a file starts it at once; stop silences it. A missing sound
// output or a file that cannot be decoded is silence, and the player says so: the screen
// asks for an output before it starts, and hears of a recording that cannot be played.
class AudioPlayer
{
public:
    virtual ~AudioPlayer();
    virtual void open(const QString& path) = 0;
    virtual void stop() = 0;
    // Whether the system has a sound output to play on.
    virtual bool hasOutput() const { return true; }

    // Called when the opened recording cannot be played (the file, or the output lost).
    std::function<void()> onFailure;
};

// The program's player, the sound plug-in's (silent without it); `parent` owns its media
// objects.
std::unique_ptr<AudioPlayer> makeMediaAudioPlayer(QObject* parent);
