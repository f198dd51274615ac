#!/usr/bin/env python3
"""Counts how often a WAV's sound was played whole in a raw recording of a sound
server's output.

Usage: sound_plays.py RECORDING WAV

RECORDING holds raw samples in the WAV's own sample format, recorded from a sink that
plays that format unchanged (so a played sound comes back sample for sample). The
sound is the WAV's samples from its first to its last one that stands more than one
step away from silence: every burst, at its own distance from the others.

Prints three numbers: the whole plays found (non-overlapping), the samples outside
them that stand more than one step away from silence (a cut-short, late or extra sound), and the longest run of
recorded samples that matches the sound from its start (how much of a cut-short sound
arrived).
"""

import struct
import sys


def wav_samples(path):
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a RIFF WAVE file")
    at, bits = 12, None
    while at + 8 <= len(data):
        tag, length = struct.unpack_from("<4sI", data, at)
        body = data[at + 8 : at + 8 + length]
        if tag == b"fmt ":
            channels, bits = struct.unpack_from("<H", body, 2)[0], struct.unpack_from("<H", body, 14)[0]
            if channels != 1 or bits != 8:
                sys.exit(f"{path}: only 8-bit mono is handled here")
        elif tag == b"data" and bits is not None:
            return body
        at += 8 + length + (length & 1)
    sys.exit(f"{path}: no format and data chunk")


SILENCE = 128


def main():
    recording = open(sys.argv[1], "rb").read()
    samples = wav_samples(sys.argv[2])
    loud = [i for i, s in enumerate(samples) if abs(s - SILENCE) > 1]
    sound = samples[loud[0] : loud[-1] + 1]

    whole, covered, at = 0, bytearray(len(recording)), 0
    while (at := recording.find(sound, at)) >= 0:
        whole += 1
        covered[at : at + len(sound)] = b"\1" * len(sound)
        at += len(sound)
    stray = sum(1 for i, s in enumerate(recording) if abs(s - SILENCE) > 1 and not covered[i])

    longest, at, head = 0, 0, sound[:8]
    while (at := recording.find(head, at)) >= 0:
        n = 0
        while n < len(sound) and at + n < len(recording) and recording[at + n] == sound[n]:
            n += 1
        longest = max(longest, n)
        at += 1
    print(whole, stray, longest)


if __name__ == "__main__":
    main()
