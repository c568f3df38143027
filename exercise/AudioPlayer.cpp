#include "exercise/AudioPlayer.h"

#include "core/ErrorSound.h"
#include "core/SoundEngine.h"

AudioPlayer::~AudioPlayer() = default;

namespace {

// The sound plug-in's player; without the plug-in, silence.
class EngineAudioPlayer final : public AudioPlayer
{
public:
    EngineAudioPlayer(SoundEngine* engine, SoundEngine::Recording* recording)
        : m_engine(engine), m_recording(recording)
    {
        if (m_recording)
            m_recording->onFailure = [this] {
                if (onFailure)
                    onFailure();
            };
    }

    // Without the plug-in the user has been told it is missing; the run goes on silent.
    bool hasOutput() const override { return !m_engine || m_engine->hasOutput(); }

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
    SoundEngine* m_engine;
    std::unique_ptr<SoundEngine::Recording> m_recording;
};

} // namespace

std::unique_ptr<AudioPlayer> makeMediaAudioPlayer(QObject* parent)
{
    SoundEngine* engine = soundEngine();
    return std::make_unique<EngineAudioPlayer>(engine, engine ? engine->createRecording(parent) : nullptr);
}
