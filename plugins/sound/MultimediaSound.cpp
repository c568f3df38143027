// The program's sound over Qt Multimedia: the dictations' recordings and the error sound.
#include "core/SoundEngine.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QDebug>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace {

class MediaRecording final : public SoundEngine::Recording
{
public:
    explicit MediaRecording(QObject* owner) : m_player(new QMediaPlayer(owner)), m_output(new QAudioOutput(owner))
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

    ~MediaRecording() override
    {
        // The owner may keep the player a while longer.
        if (m_player)
            QObject::disconnect(m_player, &QMediaPlayer::errorOccurred, nullptr, nullptr);
    }

    void open(const QString& path) override
    {
        if (!m_player)
            return;
        m_player->stop();
        m_player->setSource(QUrl::fromLocalFile(path));
        m_player->play();
    }

    void stop() override
    {
        if (m_player)
            m_player->stop();
    }

private:
    QPointer<QMediaPlayer> m_player;
    QPointer<QAudioOutput> m_output;
};

class MultimediaSound final : public QObject, public SoundEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SoundEngine_iid)
    Q_INTERFACES(SoundEngine)

public:
    Recording* createRecording(QObject* owner) override { return new MediaRecording(owner); }

    void loadEffect(const QString& path) override
    {
        // One player for the whole program, as the main window's single audio control was.
        if (!m_effect)
            m_effect = new QSoundEffect(QCoreApplication::instance());
        const QUrl source = QUrl::fromLocalFile(path);
        if (m_effect->source() != source)
            m_effect->setSource(source);
    }

    void playEffect() override
    {
        if (!m_effect)
            return;
        m_effect->stop();
        m_effect->play();
    }

    bool hasOutput() const override { return !QMediaDevices::defaultAudioOutput().isNull(); }

private:
    QPointer<QSoundEffect> m_effect;
};

} // namespace

#include "MultimediaSound.moc"
