#!/usr/bin/env python3
"""Writes the demo's input: a short arpeggio of plucked tones (A minor, then F major) as a 16-bit
stereo WAV at 48 kHz. Standard library only."""
import math
import struct
import sys
import wave

RATE = 48000
NOTES = [57, 60, 64, 69, 64, 60, 53, 57, 60, 65, 60, 57]  # MIDI notes
STEP = 0.25  # seconds per note
TAIL = 1.0


def pluck(t, hz):
    # A few harmonics with a fast attack and an exponential decay.
    envelope = min(1.0, t / 0.005) * math.exp(-3.0 * t)
    return envelope * sum(math.sin(2.0 * math.pi * hz * k * t) / k ** 1.5 for k in range(1, 6))


def main(path):
    length = int((len(NOTES) * STEP + TAIL) * RATE)
    samples = [0.0] * length
    for index, note in enumerate(NOTES):
        hz = 440.0 * 2.0 ** ((note - 69) / 12.0)
        start = int(index * STEP * RATE)
        for i in range(int(1.2 * RATE)):
            if start + i >= length:
                break
            samples[start + i] += 0.2 * pluck(i / RATE, hz)
    frames = bytearray()
    for i, v in enumerate(samples):
        pan = 0.5 + 0.3 * math.sin(2.0 * math.pi * 0.25 * i / RATE)
        left = max(-1.0, min(1.0, v * (1.0 - pan) * 1.6))
        right = max(-1.0, min(1.0, v * pan * 1.6))
        frames += struct.pack('<hh', int(left * 32767), int(right * 32767))
    with wave.open(path, 'wb') as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))


if __name__ == '__main__':
    main(sys.argv[1])
