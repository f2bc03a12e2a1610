#!/usr/bin/env python3
"""Writes resources/quorvane.wav, the default reminder sound: a soft
two-note chime (A5, then E5), 16-bit mono PCM at 22050 Hz.

Run it from the repository root; the output is the same on every run."""
import math
import struct
import sys
import wave

RATE = 22050
LENGTH = 1.6  # seconds

# (start in seconds, fundamental in Hz, loudness)
NOTES = [(0.0, 880.0, 1.0), (0.32, 659.25, 0.9)]
# Partials of a small bell: (multiple of the fundamental, loudness, decay per second)
PARTIALS = [(1.0, 1.0, 3.2), (2.0, 0.35, 5.0), (3.01, 0.12, 8.0), (4.2, 0.05, 12.0)]
ATTACK = 0.006  # seconds


def sample(t):
    value = 0.0
    for start, frequency, loudness in NOTES:
        local = t - start
        if local < 0:
            continue
        envelope = min(1.0, local / ATTACK)
        for multiple, level, decay in PARTIALS:
            value += (loudness * level * envelope * math.exp(-decay * local) *
                      math.sin(2 * math.pi * frequency * multiple * local))
    return value


def main(path):
    count = int(RATE * LENGTH)
    raw = [sample(i / RATE) for i in range(count)]
    # A short fade at the end so that the sound stops without a click.
    fade = int(RATE * 0.05)
    for i in range(fade):
        raw[count - fade + i] *= 1.0 - i / fade
    peak = max(abs(v) for v in raw) or 1.0
    scale = 0.7 * 32767 / peak  # about -3 dB below full scale
    frames = b"".join(struct.pack("<h", int(round(v * scale))) for v in raw)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/quorvane.wav")
