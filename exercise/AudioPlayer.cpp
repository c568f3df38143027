#include "exercise/AudioPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QDebug>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

AudioPlayer::~AudioPlayer() = default;

namespace {

class MediaAudioPlayer final : public AudioPlayer
{
public:
    explicit MediaAudioPlayer(QObject* parent)
        : m_player(new QMediaPlayer(parent)), m_output(new QAudioOutput(parent))
    {
        m_player->setAudioOutput(m_output);
        // The screen tells the student; the library's words are for whoever supports the school.
        QObject::connect(m_player, &QMediaPlayer::errorOccurred, m_player,
                         [this](QMediaPlayer::Error, const QString& message) {
                             qWarning() << "Dictation audio:" << message;
                             if (onFailure)
                                 onFailure();
                         });
    }

    bool hasOutput() const override { return !QMediaDevices::defaultAudioOutput().isNull(); }

    void open(const QString& path) override
    {
        m_player->stop();
        m_player->setSource(QUrl::fromLocalFile(path));
        m_player->play();
    }

    void stop() override { m_player->stop(); }

private:
    QMediaPlayer* m_player;
    QAudioOutput* m_output;
};

} // namespace

std::unique_ptr<AudioPlayer> makeMediaAudioPlayer(QObject* parent)
{
    return std::make_unique<MediaAudioPlayer>(parent);
}
