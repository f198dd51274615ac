// The window pick: a red frame follows the window under the pointer and the click takes
// that window's shot. The input device's events drive it, also inside the frame window's
// modal loop and while the main window is hidden.

#include "capture/capture_end.h"
#include "platform/runtime/commands.h"
#include "platform/runtime/runtime.h"
#include "state/settings.h"
#include "state/shared_state.h"
#include "windows/handlers.h"
#include "windows/window_refs.h"

using namespace props;
using namespace pick_frame_window;

namespace {

constexpr int left_button = 256;

// Screen-sized: the normal rectangle is exactly the screen, height asked first.
bool is_screen_sized(double w, double h) {
    return num::equal(h, get_screen_height()) && num::equal(w, get_screen_width());
}

void capture_picked_window() {
    ShotBytes shot =
        take_screen_snapshot(pick_target_window, pick_target_width, pick_target_height);
    // A window that closed before its shot was taken yields nothing: the last capture
    // stays in the preview and on the clipboard rather than being wiped by an empty one,
    // and no sound announces a shot that was not taken.
    if (!shot.empty()) {
        current_shot = shot;
        write_control_property(main_window::截图效果图片框, picture, current_shot);
        copy_shot_to_clipboard(current_shot);
        apply_sound_rule();
    }
    write_control_property(MainWindow, always_on_top, 1);
}

}  // namespace

void on_capture_window_click() {
    pick_armed = 1;
    write_control_property(main_window::编辑框1, content, "");
    write_control_property(MainWindow, always_on_top, 0);
    set_z_order(MainWindow, 2);
    // Unlike the full-screen capture, no pause follows the hiding.
    if (hide_rule_applies()) {
        write_control_property(MainWindow, visible, 0);
    }
    load_window(PickFrameWindow, no_parent, true);
}

void on_pick_frame_window_created() {
    for (ControlRef edge : {标签1, 标签2, 标签3, 标签4}) {
        write_control_property(edge, width, 0);
    }
    write_control_property(画板1, width, 0);
    write_control_property(画板1, height, 0);
    // Every pixel of the key colour is transparent, so only the red edges and the snapshot
    // will show.
    set_window_colour_key(get_window_handle(PickFrameWindow), 0x00FF00FF);
}

void on_input_device_tick() {
    long long previous = pick_target_window;
    pick_target_window = get_window_under_pointer();
    if (pick_target_window == previous) {
        return;
    }
    // A failed query keeps the rectangle of the window before.
    get_window_normal_rect(pick_target_window, &pick_normal_rect);
    const ScreenRect& normal = pick_normal_rect;
    double w = static_cast<double>(normal.right) - normal.left;
    double h = static_cast<double>(normal.bottom) - normal.top;

    // A child window is framed only when it spans the screen's height or width.
    if (get_window_parent(pick_target_window) != 0 && !num::equal(h, get_screen_height()) &&
        !num::equal(w, get_screen_width())) {
        return;
    }
    if (!is_window_loaded(PickFrameWindow)) {
        return;
    }
    if (is_screen_sized(w, h)) {
        write_control_property(PickFrameWindow, height, num::truncate(h));
        write_control_property(PickFrameWindow, width, num::truncate(w));
        write_control_property(PickFrameWindow, left, 0);
        write_control_property(PickFrameWindow, top, 0);
    } else {
        write_control_property(PickFrameWindow, height, num::truncate(h + 8));
        write_control_property(PickFrameWindow, width, num::truncate(w + 8));
        write_control_property(PickFrameWindow, left, num::truncate(normal.left - 4.0));
        write_control_property(PickFrameWindow, top, num::truncate(normal.top - 4.0));
    }
    int frame_width = read_control_property(PickFrameWindow, width);
    int frame_height = read_control_property(PickFrameWindow, height);
    pick_target_width = frame_width - 8;
    pick_target_height = frame_height - 8;

    write_control_property(标签1, width, frame_width);
    write_control_property(标签1, height, 4);
    write_control_property(标签1, left, 0);
    write_control_property(标签1, top, 0);

    write_control_property(标签2, height, frame_height);
    write_control_property(标签2, width, 4);
    write_control_property(标签2, left, 0);
    write_control_property(标签2, top, 0);

    write_control_property(标签3, height, frame_height);
    write_control_property(标签3, width, 4);
    write_control_property(标签3, left, frame_width - read_control_property(标签3, width));
    write_control_property(标签3, top, 0);

    write_control_property(标签4, height, 4);
    write_control_property(标签4, width, frame_width);
    write_control_property(标签4, left, 0);
    write_control_property(标签4, top, frame_height - read_control_property(标签4, height));

    write_control_property(画板1, width, pick_target_width);
    write_control_property(画板1, height, pick_target_height);
    write_control_property(画板1, left, 4);
    write_control_property(画板1, top, 4);
    write_control_property(
        画板1, background_picture,
        take_screen_snapshot(pick_target_window, pick_target_width, pick_target_height));
    write_control_property(画板1, visible, is_screen_sized(w, h) ? 0 : 1);
}

void on_input_device_button(int code, int /*state*/) {
    if (pick_armed != 1 || code != left_button ||
        read_control_property(main_window::编辑框1, content) != "") {
        return;
    }
    // The device reports one click as three events; the third of them acts.
    pick_event_count += 1;
    if (pick_event_count != 3) {
        return;
    }
    pick_event_count = 0;
    pick_target_window = get_window_under_pointer();
    if (pick_target_window != get_window_handle(main_window::按钮_截取窗口)) {
        write_control_property(main_window::编辑框1, content, to_text(pick_target_window));
        // A failed query leaves the rectangle zeroed: the capture runs at 0 x 0.
        ScreenRect r{};
        get_window_rect(pick_target_window, &r);
        pick_target_width = num::truncate(static_cast<double>(r.right) - r.left);
        pick_target_height = num::truncate(static_cast<double>(r.bottom) - r.top);
        capture_picked_window();
        if (is_window_loaded(PickFrameWindow)) {
            destroy_window(PickFrameWindow);
        }
        pick_armed = 0;
    }
    write_control_property(MainWindow, visible, 1);
}
