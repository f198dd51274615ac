// The text tool's floating box: it keeps the tool bar's colour, face and size, widens
// with its text, and on Enter writes the text onto the front canvas where it was placed.

#include "editor/editor_window.h"
#include "platform/runtime/canvas.h"
#include "platform/runtime/commands.h"
#include "platform/runtime/runtime.h"
#include "windows/handlers.h"
#include "windows/window_refs.h"

using namespace props;
using namespace editor_window;

namespace {
// Enter is the only key code that commits the text. Every other key returns here and leaves the
// box's content to the box itself.
constexpr int enter_key = 13;
}

void on_text_box_key_down(int key_code, int) {
    if (key_code != enter_key) {
        return;
    }
    // Size and face are read again from the tool bar, and the colour from the box. So the written
    // text uses the same settings as the box that showed it.
    write_control_property(画板_前台, font_size,
                           to_integer(read_control_property(编辑框2, content)));
    write_control_property(画板_前台, font_face_name,
                           read_control_property(高级字体选择框1, chosen_font_name));
    write_control_property(画板_前台, text_colour, read_control_property(文字框, text_colour));
    // The box was placed in window coordinates, as frame left + canvas left + click x. Subtracting
    // both offsets gives back the canvas point: frame 10, canvas 5, box left 55 → x = 40.
    int x = read_control_property(文字框, left) - read_control_property(外形框1, left) -
            read_control_property(画板_前台, left);
    int y = read_control_property(文字框, top) - read_control_property(外形框1, top) -
            read_control_property(画板_前台, top);
    canvas_write_text_at(画板_前台, x, y, read_control_property(文字框, content));
    // Emptying, narrowing to 32 and hiding resets the box for the next click on the canvas.
    write_control_property(文字框, content, "");
    write_control_property(文字框, width, 32);
    write_control_property(文字框, visible, 0);
}

void on_text_box_changed() {
    // The box is 20 pixels wider than its measured text.
    write_control_property(文字框, width, measure_text_width() + 20);
}

void on_colour_chosen() {
    write_control_property(文字框, text_colour, read_control_property(颜色选择钮1, chosen_colour));
}

void on_font_chosen() {
    write_control_property(文字框, font_face_name,
                           read_control_property(高级字体选择框1, chosen_font_name));
}

void on_font_size_changed() {
    write_control_property(文字框, font_size, to_integer(read_control_property(编辑框2, content)));
}
