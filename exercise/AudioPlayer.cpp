#include "exercise/AudioPlayer.h"

#include <QAudioOutput>
#include <QDebug>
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
        // The student is never told: the dictation goes on silent. Kept for whoever looks.
        QObject::connect(m_player, &QMediaPlayer::errorOccurred, m_player,
                         [](QMediaPlayer::Error, const QString& message) {
                             qWarning() << "Dictation audio:" << message;
                         });
    }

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
