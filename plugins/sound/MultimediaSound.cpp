// The program's sound over Qt Multimedia: the dictations' recordings and the error sound.
#include "core/SoundEngine.h"
#include "plugins/sound/WaveFile.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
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

    // The error sound is decoded here and played straight to the output. Qt's sound effect
    // would load it on a thread of a cache that lives until the process's exit handlers, and a
    // load still running then crashes the program on its way out.
    void loadEffect(const QString& path) override
    {
        if (path == m_effectPath)
            return;
        m_effectPath = path;
        m_effect = readWaveFile(path);
        delete m_sink;
    }

    void playEffect() override
    {
        if (!m_effect)
            return;
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return;
        if (!m_sink || m_sinkDevice != device) {
            delete m_sink;
            const QAudioFormat format = formatOf(*m_effect);
            if (!device.isFormatSupported(format))
                return;
            // One output for the whole program, as the main window's single audio control was.
            m_sink = new QAudioSink(device, format, QCoreApplication::instance());
            m_sinkDevice = device;
        }
        if (!m_buffer)
            m_buffer = new QBuffer(QCoreApplication::instance());
        m_sink->stop();
        m_buffer->close();
        m_buffer->setData(m_effect->data);
        if (m_buffer->open(QIODevice::ReadOnly))
            m_sink->start(m_buffer);
    }

    bool hasOutput() const override { return !QMediaDevices::defaultAudioOutput().isNull(); }

private:
    static QAudioFormat formatOf(const WaveSound& sound)
    {
        QAudioFormat format;
        format.setSampleRate(sound.sampleRate);
        format.setChannelCount(sound.channels);
        switch (sound.samples) {
        case WaveSound::Samples::UInt8: format.setSampleFormat(QAudioFormat::UInt8); break;
        case WaveSound::Samples::Int16: format.setSampleFormat(QAudioFormat::Int16); break;
        case WaveSound::Samples::Int32: format.setSampleFormat(QAudioFormat::Int32); break;
        case WaveSound::Samples::Float: format.setSampleFormat(QAudioFormat::Float); break;
        }
        return format;
    }

    QString m_effectPath;
    std::optional<WaveSound> m_effect;
    QPointer<QAudioSink> m_sink;
    QAudioDevice m_sinkDevice;
    QPointer<QBuffer> m_buffer;
};

} // namespace

#include "MultimediaSound.moc"
