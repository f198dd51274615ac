#pragma once
#include "platform/runtime/shot_bytes.h"

// Puts the shot on the system clipboard; an empty shot empties it.
void copy_shot_to_clipboard(const ShotBytes& shot);
// Plays the capture sound unless the settings switch it off.
void apply_sound_rule();
