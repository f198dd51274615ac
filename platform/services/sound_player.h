#pragma once
// Sound: a WAV held in memory played on the sound server.

#include "platform/runtime/shot_bytes.h"

// Plays a PCM WAV held in memory once, whole, while the caller goes on. Nothing here
// waits for the sound server: a missing server, or one that does not answer within a
// short time, costs that sound and nothing else, and the next sound tries again.
void play_wav_async(const ShotBytes& wav);
// Connects to the sound server ahead of the first sound.
void prepare_sound_output();
