#pragma once
#include "platform/shot_bytes.h"

// Plays a PCM WAV held in memory once, while the caller goes on. Without a sound device
// nothing is played and nothing is shown.
void play_wav_async(const ShotBytes& wav);
// Wakes the sound system up ahead of the first sound.
void prepare_sound_output();
