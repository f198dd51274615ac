// The region capture: a rectangle dragged over a frozen picture of the whole screen.

#include <algorithm>

#include "capture/capture_end.h"
#include "platform/runtime/canvas.h"
#include "platform/runtime/commands.h"
#include "platform/runtime/runtime.h"
#include "state/settings.h"
#include "state/shared_state.h"
#include "windows/handlers.h"
#include "windows/window_refs.h"

using namespace props;
using namespace main_window;
using namespace region_window;

namespace {

// The overlay covers the screen that the frozen picture shows, yet the held button takes
// the pointer past its edges (onto another monitor, where there is one): the selection's
// corner stays on the frozen picture, so the shot holds nothing it does not show.
struct Point {
    int x;
    int y;
};

Point on_frozen_picture(int x, int y) {
    return {std::clamp(x, 0, read_control_property(画板, props::width)),
            std::clamp(y, 0, read_control_property(画板, props::height))};
}

}  // namespace

void on_capture_region_click() {
    if (hide_rule_applies()) {
        write_control_property(MainWindow, visible, 0);
    }
    // The overlay's own created handler waits, freezes the screen and sets itself up.
    load_window(RegionWindow, MainWindow, false);
}

void on_region_window_created() {
    wait_milliseconds(200);
    move_control(RegionWindow, 0, 0, get_screen_width(), get_screen_height());
    move_control(画板, 0, 0, read_control_property(RegionWindow, width),
                 read_control_property(RegionWindow, height));
    // Taken before the overlay is first shown, so it never holds the overlay itself.
    ShotBytes snapshot = take_screen_snapshot();
    write_control_property(画板, background_picture, snapshot);
    snapshot = {};
    set_focus(画板);
}

void on_region_canvas_mouse_down(int x, int y, int) {
    region_anchor_x = x;
    region_anchor_y = y;
    region_dragging = 1;
}

void on_region_canvas_mouse_move(int x, int y, int) {
    if (region_dragging == 0) {
        return;
    }
    Point corner = on_frozen_picture(x, y);
    canvas_clear(画板);
    canvas_draw_rectangle(画板, region_anchor_x, region_anchor_y, corner.x, corner.y);
}

void on_region_canvas_mouse_up(int x, int y, int) {
    region_dragging = 0;
    Point corner = on_frozen_picture(x, y);
    int left = std::min(region_anchor_x, corner.x);
    int top = std::min(region_anchor_y, corner.y);
    int width = num::truncate(absolute_value(corner.x - region_anchor_x));
    int height = num::truncate(absolute_value(corner.y - region_anchor_y));

    apply_sound_rule();
    write_control_property(后台画板, props::width, width);
    write_control_property(后台画板, props::height, height);
    // The rubber band goes first, so the cut-out holds the frozen picture alone.
    canvas_clear(画板);
    canvas_copy(画板, left, top, width, height, 后台画板, 0, 0);
    ShotBytes shot = canvas_get_picture(后台画板);
    write_control_property(截图效果图片框, picture, shot);
    copy_shot_to_clipboard(shot);

    write_control_property(RegionWindow, visible, 0);
    destroy_window(RegionWindow);
    write_control_property(MainWindow, visible, 1);
    write_control_property(MainWindow, always_on_top, 1);
}
