#pragma once
// What a window description is made of: plain data that the runtime turns into a window.

#include <variant>
#include <vector>

#include "platform/runtime/properties.h"

enum class ControlKind {
    picture_button,
    button,
    label,
    transparent_label,
    edit_box,
    check_box,
    picture_box,
    canvas,
    shape_box,
    common_dialog,
    printer,
    balloon_tooltip,
    colour_picker,
    font_chooser,
    input_device,
};

enum class Event {
    created,
    close_requested,
    clicked,
    left_button_down,
    left_button_up,
    mouse_moved,
    double_clicked,
    content_changed,
    preedit_changed,  // an edit box's input-method text being composed
    key_down,
    colour_chosen,
    font_chosen,
    input_motion,
    input_button,
};

using PlainHandler = void (*)();
using MouseHandler = void (*)(int x, int y, int key_state);
using CodeHandler = void (*)(int code, int state);
using Handler = std::variant<PlainHandler, MouseHandler, CodeHandler>;

struct EventBinding {
    Event event;
    Handler handler;
};

enum class Border { none, fixed };
enum class Cursor { arrow, hand, cross };

struct ControlDescription {
    const char* name;
    ControlKind kind;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    const char* parent = nullptr;  // a shape box of the same window; null: the client area
    const char* caption = "";
    bool shown = true;
    Cursor cursor = Cursor::arrow;
    int background_colour = default_colour;
    int text_colour = default_colour;
    const char* picture = nullptr;    // resource path of the control's own picture
    const char* font_face = nullptr;  // null: the default face
    int font_size = 0;                // points; 0: the default size
    bool integer_only = false;        // edit box: digits only
    bool native = false;              // a system window of its own
    int display_mode = 1;             // 1: picture at its own size; 2: fitted to the control
    int pen_width = 1;
    int pen_colour = 0;
    int brush_type = 0;
    int draw_mode = 12;
    std::vector<EventBinding> events{};
};

struct WindowDescription {
    const char* name;
    int left = 50;
    int top = 50;
    int width = 0;
    int height = 0;
    Border border = Border::fixed;
    int background_colour = default_colour;
    const char* title = "";
    bool shown = true;
    // Kept above other windows, out of the window manager's hands: an overlay that
    // nothing but its own handlers may close.
    bool overlay = false;
    // Shows the screen pixel for pixel: its geometry, its controls' geometry and the
    // mouse positions its controls report are the screen's device pixels, not Qt's
    // logical ones.
    bool screen_pixels = false;
    std::vector<EventBinding> events{};
    std::vector<ControlDescription> controls{};
};

// A window or one of its controls, addressed by names. The window's description comes
// along, so that a name it does not hold is caught also while the window is not loaded.
struct ControlRef {
    const WindowDescription* (*description)();  // null: a window known by its name alone
    const char* window;
    const char* control;  // "" for the window itself
};

struct WindowRef {
    const WindowDescription* (*description)();
    const char* name;
    constexpr operator ControlRef() const { return {description, name, ""}; }
    constexpr ControlRef control(const char* control_name) const {
        return {description, name, control_name};
    }
};
