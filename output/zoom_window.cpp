// The zoom window: the displayed shot in a large borderless window, with "保存" and "关闭"
// labels that turn green while the pointer is well inside them.

#include "platform/runtime/commands.h"
#include "platform/runtime/runtime.h"
#include "state/shared_state.h"
#include "windows/handlers.h"
#include "windows/window_refs.h"

using namespace props;
using namespace zoom_window;

namespace {

constexpr int red = 0x000000FF;
constexpr int green = 0x0000FF00;

// At most one zoom window; the main window stops covering it and stays that way.
void open_zoom_window() {
    if (is_window_loaded(ZoomWindow)) {
        return;
    }
    write_control_property(MainWindow, always_on_top, 0);
    load_window(ZoomWindow, no_parent, true);
}

// Green only well inside the label: a band of 5 pixels on the left and top and 4 on the
// right and bottom stays red. The colour is written only when it changes.
void show_hover_colour(ControlRef label, int x, int y) {
    bool inside = x > 4 && num::below(x, read_control_property(label, width) - 4) && y > 4 &&
                  num::below(y, read_control_property(label, height) - 4);
    int wanted = inside ? green : red;
    if (read_control_property(label, text_colour) != wanted) {
        write_control_property(label, text_colour, wanted);
    }
}

}  // namespace

void on_zoom_click() {
    if (!has_shot()) {
        show_message_box("没有截图!", 0);
        return;
    }
    open_zoom_window();
}

void on_shot_picture_double_click(int, int, int) {
    if (!has_shot()) {
        return;
    }
    open_zoom_window();
}

void on_zoom_window_created() {
    write_control_property(图片框1, picture,
                           read_control_property(main_window::截图效果图片框, picture));
}

void on_close_label_mouse_up(int, int, int) {
    destroy_window(ZoomWindow);
}

void on_save_label_mouse_down(int, int, int) {
    save_shot();
    destroy_window(ZoomWindow);
}

void on_close_label_mouse_move(int x, int y, int) {
    show_hover_colour(透明标签1, x, y);
}

void on_save_label_mouse_move(int x, int y, int) {
    show_hover_colour(透明标签2, x, y);
}
