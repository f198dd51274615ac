// What every capture does at its end: the clipboard copy and the capture sound.

#include "capture/capture_end.h"

#include "platform/runtime/commands.h"
#include "state/settings.h"
#include "state/shared_state.h"

void copy_shot_to_clipboard(const ShotBytes& shot) {
    set_clipboard_picture(shot);
}

void apply_sound_rule() {
    if (sound_rule_plays()) {
        play_sound_bytes(capture_sound);
    }
}
