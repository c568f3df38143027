#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A short sound read whole from a RIFF WAVE file: its samples interleaved, as stored or (24-bit
// ones) widened to 32 bits, and what the sound output needs to know to play them.
struct WaveSound
{
    enum class Samples { UInt8, Int16, Int32, Float };
    Samples samples = Samples::Int16;
    int sampleRate = 0;
    int channels = 0;
    QByteArray data;
};

// Integer PCM of 8 (unsigned), 16, 24 or 32 bits, or 32-bit floating point, in a plain or an extensible format
// chunk. Anything else, a damaged file, or a file with no samples, is no sound. A data chunk cut
// short is played as far as it goes, to its last whole frame.
std::optional<WaveSound> parseWave(const QByteArray& bytes);
std::optional<WaveSound> readWaveFile(const QString& path);
