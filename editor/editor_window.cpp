// The editor window: opening it on the displayed shot, its layout around the shot,
// measuring the text box's text, finishing and closing.

#include "editor/editor_window.h"

#include "platform/runtime/canvas.h"
#include "platform/runtime/commands.h"
#include "platform/runtime/runtime.h"
#include "platform/services/files.h"
#include "state/shared_state.h"
#include "windows/handlers.h"
#include "windows/window_refs.h"

using namespace props;
using namespace editor_window;
using main_window::截图效果图片框;

namespace {

std::string scratch_file_path() {
    return get_program_directory() + "/temp.jpg";
}

// The screen in the window's own pixels, the unit in which its layout compares sizes.
int screen_width() {
    return to_window_units(EditorWindow, get_screen_width());
}
int screen_height() {
    return to_window_units(EditorWindow, get_screen_height());
}

int canvas_width() {
    return read_control_property(画板_前台, width);
}
int canvas_height() {
    return read_control_property(画板_前台, height);
}

// The hidden canvases take one geometry value of the front canvas.
void follow_front_canvas(Property<int> property) {
    int value = read_control_property(画板_前台, property);
    write_control_property(画板_中转, property, value);
    write_control_property(画板_缓存, property, value);
}

}  // namespace

void on_edit_click() {
    if (!has_shot()) {
        show_message_box("没有截图,不能编辑!", 0);
        return;
    }
    write_control_property(MainWindow, visible, 0);
    load_window(EditorWindow, no_parent, true);
}

void on_editor_window_created() {
    // A drag whose release never arrived must not live on into this window, where the
    // cache holds nothing of its picture.
    editor_dragging = 0;

    ShotBytes shot = read_control_property(截图效果图片框, picture);
    // The picture comes from the shot itself, not from reading the scratch file back:
    // where the file cannot be written (a read-only program directory, a full disk, a
    // link that is not replaced) it holds nothing, or the shot of an earlier opening, and
    // the editor opens all the same.
    static_cast<void>(write_file_bytes(scratch_file_path(), shot));
    write_control_property(画板_前台, background_picture, shot);
    // The picture's size on the screen, where it shows each of its pixels on one of the
    // screen's.
    write_control_property(画板_前台, width,
                           to_window_units(EditorWindow, get_picture_width(shot)));
    write_control_property(画板_前台, height,
                           to_window_units(EditorWindow, get_picture_height(shot)));

    // At most one shrink in each dimension for a picture about as large as the screen.
    if (num::at_least(canvas_width(), screen_width() - 40)) {
        write_control_property(画板_前台, width, num::truncate(canvas_width() * 0.9));
    }
    if (num::at_least(canvas_height(), screen_height() - 90)) {
        write_control_property(画板_前台, height, num::truncate(canvas_height() * 0.9));
    }

    write_control_property(外形框1, width, canvas_width() + 8);
    write_control_property(外形框1, height, canvas_height() + 8);
    if (num::below(canvas_width(), 550)) {
        write_control_property(外形框1, width, 550);
    } else if (num::below(canvas_height(), 296)) {
        write_control_property(外形框1, height, 296);
    }
    int frame_width = read_control_property(外形框1, width);
    int frame_height = read_control_property(外形框1, height);
    write_control_property(画板_前台, left, num::truncate((frame_width - canvas_width()) / 2.0));
    write_control_property(画板_前台, top, num::truncate((frame_height - canvas_height()) / 2.0));

    follow_front_canvas(width);
    follow_front_canvas(height);
    follow_front_canvas(left);
    follow_front_canvas(top);

    write_control_property(EditorWindow, width, frame_width + 28);
    write_control_property(EditorWindow, height, frame_height + 84);
    write_control_property(文字框, width, measure_text_width() + 10);
    write_control_property(EditorWindow, position_mode, 1);
    int window_height = read_control_property(EditorWindow, height);
    write_control_property(EditorWindow, top,
                           num::truncate((screen_height() - 30 - window_height) / 2.0));
    int window_width = read_control_property(EditorWindow, width);
    write_control_property(EditorWindow, left,
                           num::truncate((screen_width() - window_width) / 2.0));
}

int measure_text_width() {
    write_control_property(画板2, font_face_name, read_control_property(文字框, font_face_name));
    write_control_property(画板2, font_size, read_control_property(文字框, font_size));
    write_control_property(画板2, font_bold, read_control_property(文字框, font_bold));
    write_control_property(画板2, font_italic, read_control_property(文字框, font_italic));
    // What the box shows: while an input method composes, the text being composed too.
    write_control_property(标签_测量, caption, read_control_property(文字框, shown_text));
    return canvas_text_width(画板2, read_control_property(标签_测量, caption));
}

void on_finish_button_click() {
    // The edited picture replaces the displayed shot only: the current shot and the
    // clipboard keep the capture.
    ShotBytes edited = canvas_get_picture(画板_前台);
    write_control_property(截图效果图片框, picture, edited);
    write_control_property(MainWindow, visible, 1);
    destroy_window(EditorWindow);
}

void on_editor_window_closing() {
    write_control_property(MainWindow, visible, 1);
}
