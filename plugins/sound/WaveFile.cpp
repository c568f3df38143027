#include "plugins/sound/WaveFile.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

constexpr quint16 FormatPcm = 1;
constexpr quint16 FormatFloat = 3;
constexpr quint16 FormatExtensible = 0xFFFE;

std::optional<WaveSound::Samples> samplesOf(quint16 format, quint16 bits)
{
    if (format == FormatPcm) {
        switch (bits) {
        case 8: return WaveSound::Samples::UInt8;
        case 16: return WaveSound::Samples::Int16;
        case 32: return WaveSound::Samples::Int32;
        default: return std::nullopt;
        }
    }
    if (format == FormatFloat && bits == 32)
        return WaveSound::Samples::Float;
    return std::nullopt;
}

} // namespace

std::optional<WaveSound> parseWave(const QByteArray& bytes)
{
    const qsizetype size = bytes.size();
    const char* raw = bytes.constData();
    if (size < 12 || std::memcmp(raw, "RIFF", 4) != 0 || std::memcmp(raw + 8, "WAVE", 4) != 0)
        return std::nullopt;

    std::optional<WaveSound::Samples> samples;
    int channels = 0;
    int sampleRate = 0;
    int frameBytes = 0;
    qsizetype at = 12;
    while (at + 8 <= size) {
        const char* id = raw + at;
        const qsizetype declared = qFromLittleEndian<quint32>(raw + at + 4);
        const qsizetype body = at + 8;
        const qsizetype present = std::min<qsizetype>(declared, size - body);
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (present < 16)
                return std::nullopt;
            quint16 format = qFromLittleEndian<quint16>(raw + body);
            channels = qFromLittleEndian<quint16>(raw + body + 2);
            sampleRate = int(qFromLittleEndian<quint32>(raw + body + 4));
            const quint16 bits = qFromLittleEndian<quint16>(raw + body + 14);
            // The extensible form names the real format in the first two bytes of its GUID.
            if (format == FormatExtensible) {
                if (present < 26)
                    return std::nullopt;
                format = qFromLittleEndian<quint16>(raw + body + 24);
            }
            samples = samplesOf(format, bits);
            if (!samples || channels <= 0 || sampleRate <= 0)
                return std::nullopt;
            frameBytes = channels * bits / 8;
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (!samples)
                return std::nullopt;
            const qsizetype whole = present - present % frameBytes;
            if (whole <= 0)
                return std::nullopt;
            WaveSound sound;
            sound.samples = *samples;
            sound.channels = channels;
            sound.sampleRate = sampleRate;
            sound.data = bytes.mid(body, whole);
            return sound;
        }
        // Chunks are padded to an even length.
        at = body + declared + (declared & 1);
    }
    return std::nullopt;
}

std::optional<WaveSound> readWaveFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseWave(file.readAll());
}
