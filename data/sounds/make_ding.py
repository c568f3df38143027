#!/usr/bin/env python3
"""Writes the short error sound (a soft two-tone ding) as a 16-bit mono WAV file."""
import math
import struct
import sys
import wave

RATE = 22050
SECONDS = 0.22
TONES = ((1318.5, 0.55), (1975.5, 0.25))  # E6 with a quieter B6 overtone


def samples():
    count = int(RATE * SECONDS)
    for i in range(count):
        t = i / RATE
        envelope = math.exp(-t * 18.0) * min(1.0, i / 60.0)
        value = sum(level * math.sin(2 * math.pi * freq * t) for freq, level in TONES)
        yield int(max(-1.0, min(1.0, value * envelope)) * 32000)


def main(path):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", s) for s in samples()))


if __name__ == "__main__":
    main(sys.argv[1])
