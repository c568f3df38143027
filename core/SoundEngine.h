#pragma once

#include <QString>
#include <QtPlugin>

#include <functional>

class QObject;

// Sound, played by the sound plug-in (Qt Multimedia) so that the program itself does not load
// the sound libraries until a screen that plays sound opens. A missing sound output or a file
// that cannot be decoded is silence; the recording says so through onFailure.
class SoundEngine
{
public:
    // Plays a recording: opening a file starts it at once; stop silences it.
    class Recording
    {
    public:
        virtual ~Recording() = default;
        virtual void open(const QString& path) = 0;
        virtual void stop() = 0;
        // Called when the opened recording cannot be played (the file, or the output lost).
        std::function<void()> onFailure;
    };

    virtual ~SoundEngine() = default;
    // A player whose media objects `owner` owns; the caller owns the player.
    virtual Recording* createRecording(QObject* owner) = 0;
    // The short sound of a wrong key: loaded (decoded) here, played at once by playEffect.
    virtual void loadEffect(const QString& path) = 0;
    virtual void playEffect() = 0;
    // Whether the system has a sound output to play on.
    virtual bool hasOutput() const = 0;
};

#define SoundEngine_iid "org.pulsoria.SoundEngine/1"
Q_DECLARE_INTERFACE(SoundEngine, SoundEngine_iid)
