#include "exercise/AudioPlayer.h"

#include "core/ErrorSound.h"
#include "core/SoundEngine.h"

AudioPlayer::~AudioPlayer() = default;

namespace {

// The sound plug-in's player; without the plug-in, silence.
class EngineAudioPlayer final : public AudioPlayer
{
public:
    explicit EngineAudioPlayer(SoundEngine::Recording* recording) : m_recording(recording) {}

    void open(const QString& path) override
    {
        if (m_recording)
            m_recording->open(path);
    }

    void stop() override
    {
        if (m_recording)
            m_recording->stop();
    }

private:
    std::unique_ptr<SoundEngine::Recording> m_recording;
};

} // namespace

std::unique_ptr<AudioPlayer> makeMediaAudioPlayer(QObject* parent)
{
    SoundEngine* engine = soundEngine();
    return std::make_unique<EngineAudioPlayer>(engine ? engine->createRecording(parent) : nullptr);
}
