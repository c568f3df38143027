// The error sound's own WAVE reader: what it plays, and what it takes for silence.
#include "plugins/sound/WaveFile.h"

#include <QTest>

namespace {

// Writes the lowest bytes of value, least significant first, whatever the byte order of the
// machine: little(22050, 4) is 22 56 00 00 in hex, since 22050 is 0x5622.
QByteArray little(quint32 value, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        out[i] = char((value >> (8 * i)) & 0xFF);
    return out;
}

// Builds one chunk: four characters of id, the size, the body. An odd body gets a padding byte
// that the size does not count, so 3 bytes are declared as 3 and take up 4. A declared size of 0
// or more is written in place of the true one and leaves the padding out, which lets a row lie
// about its length.
QByteArray chunk(const char* id, const QByteArray& body, qint64 declared = -1)
{
    QByteArray out(id, 4);
    out += little(quint32(declared < 0 ? body.size() : declared), 4) + body;
    if (body.size() % 2 && declared < 0)
        out += '\0';
    return out;
}

// The 16 bytes of a plain format chunk. The block is the size of one frame, a sample for each
// channel: 24-bit stereo gives 2 * 24 / 8 = 6 bytes.
QByteArray fmtBody(quint16 format, quint16 channels, quint32 rate, quint16 bits)
{
    const quint16 block = quint16(channels * bits / 8);
    return little(format, 2) + little(channels, 2) + little(rate, 4) + little(rate * block, 4)
        + little(block, 2) + little(bits, 2);
}

// Comes to 40 bytes, the 16 of fmtBody and 24 more. The 22 counts what follows it: 2 for the valid
// bits, 4 for the mask and 16 for the GUID.
QByteArray extensibleBody(quint16 subformat, quint16 channels, quint32 rate, quint16 bits)
{
    // cbSize 22, valid bits, channel mask, then the GUID whose first two bytes name the format.
    return fmtBody(0xFFFE, channels, rate, bits) + little(22, 2) + little(bits, 2) + little(0, 4)
        + little(subformat, 2) + QByteArray(14, '\x01');
}

// The size leaves out the eight bytes of "RIFF" and of the size itself but counts the four of
// "WAVE".
QByteArray riff(const QByteArray& chunks)
{
    return "RIFF" + little(quint32(4 + chunks.size()), 4) + "WAVE" + chunks;
}

} // namespace

class TestWaveFile : public QObject
{
    Q_OBJECT

private slots:
    void reads_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QByteArray>("data");

        const QByteArray four("\x01\x02\x03\x04", 4);
        QTest::newRow("16-bit mono")
            << riff(chunk("fmt ", fmtBody(1, 1, 22050, 16)) + chunk("data", four))
            << int(WaveSound::Samples::Int16) << 1 << 22050 << four;
        // Three bytes are stored with a fourth for padding, which must not come back as a sample.
        QTest::newRow("8-bit, odd data")
            << riff(chunk("fmt ", fmtBody(1, 1, 8000, 8)) + chunk("data", QByteArray("\x80\x81\x82", 3)))
            << int(WaveSound::Samples::UInt8) << 1 << 8000 << QByteArray("\x80\x81\x82", 3);
        QTest::newRow("32-bit float stereo")
            << riff(chunk("fmt ", fmtBody(3, 2, 44100, 32)) + chunk("data", QByteArray(16, '\x07')))
            << int(WaveSound::Samples::Float) << 2 << 44100 << QByteArray(16, '\x07');
        QTest::newRow("extensible 32-bit PCM")
            << riff(chunk("fmt ", extensibleBody(1, 1, 48000, 32)) + chunk("data", four))
            << int(WaveSound::Samples::Int32) << 1 << 48000 << four;
        // A frame takes 6 bytes, so the seventh, 09, is dropped. Each sample then gets a zero as
        // its new lowest byte: 01 02 03 becomes 00 01 02 03. The length 8 is given because the
        // literal contains zero bytes.
        QTest::newRow("24-bit stereo, widened to 32 bits")
            << riff(chunk("fmt ", fmtBody(1, 2, 44100, 24))
                    + chunk("data", QByteArray("\x01\x02\x03\xfd\xfe\xff\x09", 7)))
            << int(WaveSound::Samples::Int32) << 2 << 44100 << QByteArray("\0\x01\x02\x03\0\xfd\xfe\xff", 8);
        // The next chunk starts after the padding byte; a reader that went on after the 3 declared
        // bytes would miss "fmt " by one.
        QTest::newRow("odd chunk before, padded")
            << riff(chunk("LIST", QByteArray("abc", 3)) + chunk("fmt ", fmtBody(1, 1, 8000, 16))
                    + chunk("data", four))
            << int(WaveSound::Samples::Int16) << 1 << 8000 << four;
        // 400 bytes are declared and 6 are there. A frame of 16-bit stereo takes 4, so one whole
        // frame is kept.
        QTest::newRow("data cut short, whole frames only")
            << riff(chunk("fmt ", fmtBody(1, 2, 8000, 16)) + chunk("data", QByteArray(6, '\x05'), 400))
            << int(WaveSound::Samples::Int16) << 2 << 8000 << QByteArray(4, '\x05');
    }

    void reads()
    {
        QFETCH(QByteArray, file);
        const std::optional<WaveSound> sound = parseWave(file);
        QVERIFY(sound);
        QTEST(int(sound->samples), "samples");
        QTEST(sound->channels, "channels");
        QTEST(sound->sampleRate, "rate");
        QTEST(sound->data, "data");
    }

    void silence_data()
    {
        QTest::addColumn<QByteArray>("file");
        // A valid format and valid data, shared by the rows so that nearly all of them differ from
        // a playable file in one point only.
        const QByteArray fmt16 = chunk("fmt ", fmtBody(1, 1, 8000, 16));
        const QByteArray data = chunk("data", QByteArray(4, '\x01'));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not RIFF") << ("RIFX" + riff(fmt16 + data).mid(4));
        QTest::newRow("not WAVE") << riff(fmt16 + data).replace("WAVE", "AVI ");
        QTest::newRow("20-bit") << riff(chunk("fmt ", fmtBody(1, 1, 8000, 20)) + data);
        QTest::newRow("ADPCM") << riff(chunk("fmt ", fmtBody(2, 1, 8000, 16)) + data);
        QTest::newRow("64-bit float") << riff(chunk("fmt ", fmtBody(3, 1, 8000, 64)) + data);
        QTest::newRow("no channels") << riff(chunk("fmt ", fmtBody(1, 0, 8000, 16)) + data);
        QTest::newRow("no rate") << riff(chunk("fmt ", fmtBody(1, 1, 0, 16)) + data);
        QTest::newRow("format chunk too short") << riff(chunk("fmt ", QByteArray(12, '\x01')) + data);
        // The format number says extensible, but the body ends after 16 bytes, before the part
        // that names the real format.
        QTest::newRow("extensible too short") << riff(chunk("fmt ", fmtBody(0xFFFE, 1, 8000, 16)) + data);
        QTest::newRow("data before format") << riff(data + fmt16);
        QTest::newRow("no data") << riff(fmt16);
        // One byte is less than the 2-byte frame of 16-bit mono, so nothing is left to play.
        QTest::newRow("no whole frame") << riff(fmt16 + chunk("data", QByteArray(1, '\x01')));
        // The size lies 16 below 2^32, so adding it to a position in 32 bits would wrap round to
        // an earlier one. The valid chunks behind it must not be reached.
        QTest::newRow("chunk size past the end") << riff(chunk("JUNK", QByteArray(), 0xFFFFFFF0) + fmt16 + data);
    }

    void silence()
    {
        QFETCH(QByteArray, file);
        QVERIFY(!parseWave(file));
    }

    void missingFileIsSilence() { QVERIFY(!readWaveFile(QStringLiteral("/nonexistent/Ding.wav"))); }
};

QTEST_GUILESS_MAIN(TestWaveFile)
#include "test_wave_file.moc"
