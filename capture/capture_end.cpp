// What every capture does at its end: the clipboard copy and the capture sound.

#include "capture/capture_end.h"

#include "platform/runtime/commands.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/winapi.h"
#include "state/settings.h"
#include "state/shared_state.h"
#include "windows/window_refs.h"

void copy_shot_to_clipboard(const ShotBytes& shot) {
    int picture = create_picture_object(shot);
    long long bitmap = read_object_number(picture, "Handle");
    long long owner = get_window_handle(MainWindow);
    OpenClipboard(owner);
    EmptyClipboard();
    SetClipboardData(CF_BITMAP, bitmap);
    CloseClipboard();
    release_object(picture);
}

void apply_sound_rule() {
    if (sound_rule_plays()) {
        play_sound_bytes(capture_sound);
    }
}
