#!/usr/bin/env python3
"""Writes capture_sound.wav next to this script: the soft shutter played when a
picture is taken.

The sound is two short bursts -- a quick click as the shutter opens, then a
softer, longer rustle as it closes -- kept at a low level so it never startles.
It is 8-bit mono PCM at 22050 Hz because that is tiny and every audio backend
plays it. Noise comes from a fixed-seed LCG, so the file is byte-for-byte the
same on every run and the checked-in copy can be regenerated at will.
"""

import math
import os
import struct

RATE = 22050
TOTAL = 3375           # ~153 ms
SILENCE = 128
MAX_STEP = 36          # loudest allowed distance from silence


class Lcg:
    """Minimal linear congruential generator (glibc constants); we want
    repeatable noise, not good noise."""

    def __init__(self, seed):
        self.state = seed & 0x7FFFFFFF

    def uniform(self):
        self.state = (1103515245 * self.state + 12345) & 0x7FFFFFFF
        return self.state / 0x3FFFFFFF - 1.0   # -1 .. +1


def burst(samples, start, end, peak, decay_ms, tone_hz, tone_mix, smooth, rng,
          attack, release):
    """Add one decaying burst of filtered noise plus a faint tone into
    samples[start:end], scaled so its loudest sample is exactly 'peak'. The
    attack and release ramps keep the edges from clicking on their own; the
    exponential decay is what makes it read as a mechanical snap rather than a
    hiss."""
    length = end - start
    lowpass = 0.0
    shape = []
    for i in range(length):
        t = i / RATE
        env = math.exp(-t * 1000.0 / decay_ms)
        if i < attack:
            env *= math.sin(0.5 * math.pi * (i + 1) / attack)
        if i >= length - release:
            env *= math.sin(0.5 * math.pi * (length - i) / (release + 1))
        # One-pole low-pass: smaller 'smooth' = duller, softer noise.
        lowpass += smooth * (rng.uniform() - lowpass)
        tone = math.sin(2.0 * math.pi * tone_hz * t)
        shape.append(env * ((1.0 - tone_mix) * lowpass + tone_mix * tone))
    gain = peak / max(abs(v) for v in shape)
    for i, v in enumerate(shape):
        samples[start + i] += gain * v


def render():
    samples = [0.0] * TOTAL
    rng = Lcg(0x5EED)
    # Opening click: bright and quick.
    burst(samples, 154, 486, peak=34.0, decay_ms=7.5, tone_hz=2600.0,
          tone_mix=0.35, smooth=0.7, rng=rng, attack=8, release=24)
    # Closing rustle: duller, quieter, lingers a little.
    burst(samples, 1257, 2912, peak=24.0, decay_ms=40.0, tone_hz=1150.0,
          tone_mix=0.25, smooth=0.35, rng=rng, attack=30, release=60)
    out = bytearray(TOTAL)
    for i, v in enumerate(samples):
        step = max(-MAX_STEP, min(MAX_STEP, int(round(v))))
        out[i] = SILENCE + step
    return bytes(out)


def wav_bytes(pcm):
    fmt = struct.pack("<4sIHHIIHH", b"fmt ", 16, 1, 1, RATE, RATE, 1, 8)
    data = struct.pack("<4sI", b"data", len(pcm)) + pcm
    body = b"WAVE" + fmt + data
    return struct.pack("<4sI", b"RIFF", len(body)) + body


def main():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                        "capture_sound.wav")
    with open(path, "wb") as f:
        f.write(wav_bytes(render()))


if __name__ == "__main__":
    main()
