/*
 * Turns the bytes of a RIFF WAVE file into samples ready for the sound output. readWaveFile loads
 * the file and leaves the work to parseWave, which walks the chunks in file order: the format
 * chunk fixes the sample type and frame size, and the data chunk then ends the walk with a sound.
 * Samples pass through as stored, except 24-bit ones, which are widened. Failures of every kind
 * come back as an empty optional, with no reason given.
 */
#include "plugins/sound/WaveFile.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

constexpr quint16 FormatPcm = 1;
constexpr quint16 FormatFloat = 3;
constexpr quint16 FormatExtensible = 0xFFFE;

// How the samples are stored: the output's sample type and the bytes of one sample in the file.
struct Stored
{
    WaveSound::Samples samples;
    int bytes;
};

std::optional<Stored> storedOf(quint16 format, quint16 bits)
{
    if (format == FormatPcm) {
        switch (bits) {
        case 8: return Stored{WaveSound::Samples::UInt8, 1};
        case 16: return Stored{WaveSound::Samples::Int16, 2};
        // The one case where the stored size differs from the output's: three bytes in the file,
        // four once widened. parseWave recognises it by this 3.
        case 24: return Stored{WaveSound::Samples::Int32, 3};
        case 32: return Stored{WaveSound::Samples::Int32, 4};
        default: return std::nullopt;
        }
    }
    if (format == FormatFloat && bits == 32)
        return Stored{WaveSound::Samples::Float, 4};
    return std::nullopt;
}

// The output takes no 24-bit samples: each becomes the top three bytes of a 32-bit one, which
// keeps its level.
QByteArray widened24(const char* from, qsizetype length)
{
    // The length must be a multiple of 3, as whole frames of 24-bit samples are; the buffer is
    // uninitialised and the loop has to fill it.
    QByteArray out(length / 3 * 4, Qt::Uninitialized);
    char* to = out.data();
    for (qsizetype i = 0; i + 3 <= length; i += 3, to += 4) {
        // Little-endian, so the new zero byte comes first: 01 02 03 becomes 00 01 02 03, the old
        // value times 256.
        to[0] = 0;
        to[1] = from[i];
        to[2] = from[i + 1];
        to[3] = from[i + 2];
    }
    return out;
}

} // namespace

std::optional<WaveSound> parseWave(const QByteArray& bytes)
{
    const qsizetype size = bytes.size();
    const char* raw = bytes.constData();
    if (size < 12 || std::memcmp(raw, "RIFF", 4) != 0 || std::memcmp(raw + 8, "WAVE", 4) != 0)
        return std::nullopt;

    std::optional<Stored> stored;
    int channels = 0;
    int sampleRate = 0;
    int frameBytes = 0;
    qsizetype at = 12;
    while (at + 8 <= size) {
        const char* id = raw + at;
        const qsizetype declared = qFromLittleEndian<quint32>(raw + at + 4);
        const qsizetype body = at + 8;
        // The declared size may run past the end of the file, so reads are limited to what is
        // there.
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
                // The real format code sits at offset 24 and takes two bytes, hence at least 26.
                if (present < 26)
                    return std::nullopt;
                format = qFromLittleEndian<quint16>(raw + body + 24);
            }
            stored = storedOf(format, bits);
            // Rejecting zero channels also keeps frameBytes above zero for the remainder taken in
            // the data chunk.
            if (!stored || channels <= 0 || sampleRate <= 0)
                return std::nullopt;
            frameBytes = channels * stored->bytes;
        } else if (std::memcmp(id, "data", 4) == 0) {
            // Without a format chunk before it, the data has no known frame size.
            if (!stored)
                return std::nullopt;
            // For 16-bit stereo a frame is 4 bytes, so 1003 bytes present give 1000.
            const qsizetype whole = present - present % frameBytes;
            if (whole <= 0)
                return std::nullopt;
            WaveSound sound;
            sound.samples = stored->samples;
            sound.channels = channels;
            sound.sampleRate = sampleRate;
            sound.data = stored->bytes == 3 ? widened24(raw + body, whole) : bytes.mid(body, whole);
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
