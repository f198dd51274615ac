// The full-screen capture.

#include "capture/capture_end.h"
#include "platform/runtime/commands.h"
#include "platform/runtime/runtime.h"
#include "state/settings.h"
#include "state/shared_state.h"
#include "windows/handlers.h"
#include "windows/window_refs.h"

using namespace props;
using namespace main_window;

void on_capture_full_screen_click() {
    // The pause after hiding gives the main window time to leave the screen before the snapshot,
    // and the window is shown again at the end either way.
    if (hide_rule_applies()) {
        write_control_property(MainWindow, visible, 0);
        wait_milliseconds(100);
    }
    current_shot = take_screen_snapshot();
    write_control_property(截图效果图片框, picture, current_shot);
    copy_shot_to_clipboard(current_shot);
    apply_sound_rule();
    write_control_property(MainWindow, visible, 1);
}
