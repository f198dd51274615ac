#pragma once
// The samples of a PCM WAV file and their format, as the sound server takes them.

#include <pulse/sample.h>

#include <string>

#include "platform/runtime/shot_bytes.h"

struct WavSound {
    pa_sample_spec spec{};
    std::string samples;
};

// False when the bytes are no PCM WAV file of 8, 16 or 32 bits per sample that the
// sound server can play.
bool read_wav_sound(const ShotBytes& wav, WavSound* sound);
