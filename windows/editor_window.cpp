/*
 * Builds the editor window's description once. It is a fixed 577 by 401 window, shown at creation,
 * with create and close-request handlers. Along the top runs a row of tool labels, caption labels,
 * entry boxes, a colour picker, a font chooser and a finish button. Below it sits the frame 外形框1,
 * which holds the drawing canvas and two hidden canvases, plus a hidden text box and two hidden
 * helpers. Each control's events go to a handler declared in handlers.h.
 */
#include "windows/editor_window.h"

#include "windows/handlers.h"

namespace {

using namespace editor_window;

constexpr int silver = 0x00C0C0C0;
constexpr int blue = 0x00FF0000;
constexpr int black = 0x00000000;
constexpr int white = 0x00FFFFFF;
// The tool captions are CJK symbols: a face that has them at a size that fills the
// 32-pixel labels (about 21 pixels high; the arrow, 16).
constexpr const char* tool_face = "Noto Sans CJK SC";
constexpr int tool_size = 16;
constexpr int arrow_size = 12;

// Builds one tool label of the top row: 32 square at top 5, with a hand cursor and a blue caption
// on silver in tool_face. A left-button press runs its handler. Only the name, left edge, caption,
// size and handler vary.
ControlDescription tool_label(const char* name, int left, const char* caption, int size,
                              MouseHandler handler) {
    return {.name = name,
            .kind = ControlKind::label,
            .left = left,
            .top = 5,
            .width = 32,
            .height = 32,
            .caption = caption,
            .cursor = Cursor::hand,
            .background_colour = silver,
            .text_colour = blue,
            .font_face = tool_face,
            .font_size = size,
            .events = {{Event::left_button_down, handler}}};
}

// Builds a plain black caption, 24 high at top 10, standing before the box it names.
ControlDescription caption_label(const char* name, int left, int width, const char* caption) {
    return {.name = name,
            .kind = ControlKind::label,
            .left = left,
            .top = 10,
            .width = width,
            .height = 24,
            .caption = caption,
            .text_colour = black};
}

// Builds a canvas 72 by 128 inside 外形框1 at top 32, not shown. Two are built this way and differ
// only in name and left edge.
ControlDescription hidden_canvas(const char* name, int left) {
    return {.name = name,
            .kind = ControlKind::canvas,
            .left = left,
            .top = 32,
            .width = 72,
            .height = 128,
            .parent = 外形框1.control,
            .shown = false};
}

// Controls are pushed in the order below. Designated initializers must follow ControlDescription's
// member order, so any new field has to be written in that order too.
WindowDescription describe() {
    WindowDescription d{.name = EditorWindow.name,
                        .left = 50,
                        .top = 50,
                        .width = 577,
                        .height = 401,
                        .border = Border::fixed,
                        .title = "编辑截图",
                        .shown = true,
                        .events = {{Event::created, on_editor_window_created},
                                   {Event::close_requested, on_editor_window_closing}}};
    // The tools sit 40 apart from left 8, each 32 wide with an 8-pixel gap. 标签4 is pushed before
    // 标签3 because it sits to its left.
    d.controls.push_back(tool_label(标签1.control, 8, "字", tool_size, on_text_tool_mouse_down));
    d.controls.push_back(tool_label(标签2.control, 48, "○", tool_size, on_ellipse_tool_mouse_down));
    d.controls.push_back(
        tool_label(标签4.control, 88, "□", tool_size, on_rectangle_tool_mouse_down));
    d.controls.push_back(tool_label(标签3.control, 128, "→", arrow_size, on_arrow_tool_mouse_down));
    d.controls.push_back(caption_label(标签5.control, 205, 24, "线粗"));
    // Line width starts at 3 and takes whole numbers only. The font size box further on starts at
    // 16 without that limit.
    d.controls.push_back({.name = 编辑框1.control,
                          .kind = ControlKind::edit_box,
                          .left = 237,
                          .top = 10,
                          .width = 24,
                          .height = 24,
                          .caption = "3",
                          .integer_only = true,
                          .events = {{Event::content_changed, on_line_width_changed}}});
    d.controls.push_back(caption_label(标签6.control, 269, 24, "颜色"));
    d.controls.push_back({.name = 颜色选择钮1.control,
                          .kind = ControlKind::colour_picker,
                          .left = 301,
                          .top = 10,
                          .width = 24,
                          .height = 24,
                          .events = {{Event::colour_chosen, on_colour_chosen}}});
    d.controls.push_back(caption_label(标签7.control, 333, 32, "字号"));
    d.controls.push_back({.name = 编辑框2.control,
                          .kind = ControlKind::edit_box,
                          .left = 365,
                          .top = 10,
                          .width = 32,
                          .height = 24,
                          .caption = "16",
                          .events = {{Event::content_changed, on_font_size_changed}}});
    d.controls.push_back(caption_label(标签8.control, 405, 24, "字体"));
    d.controls.push_back({.name = 高级字体选择框1.control,
                          .kind = ControlKind::font_chooser,
                          .left = 437,
                          .top = 10,
                          .width = 56,
                          .height = 24,
                          .events = {{Event::font_chosen, on_font_chosen}}});
    d.controls.push_back({.name = 超级按钮3.control,
                          .kind = ControlKind::picture_button,
                          .left = 528,
                          .top = 5,
                          .width = 32,
                          .height = 32,
                          .picture = ":/icons/finish.svg",
                          .events = {{Event::clicked, on_finish_button_click}}});
    // The frame that the canvases name as .parent; its top of 44 lies just below the tool row,
    // which ends at 37.
    d.controls.push_back({.name = 外形框1.control,
                          .kind = ControlKind::shape_box,
                          .left = 9,
                          .top = 44,
                          .width = 552,
                          .height = 320});
    // The visible canvas, inside 外形框1. Left-button press, move and release each go to their own
    // handler.
    d.controls.push_back({.name = 画板_前台.control,
                          .kind = ControlKind::canvas,
                          .left = 136,
                          .top = 40,
                          .width = 278,
                          .height = 232,
                          .parent = 外形框1.control,
                          .background_colour = silver,
                          .text_colour = black,
                          .display_mode = 2,
                          .events = {{Event::left_button_down, on_front_canvas_mouse_down},
                                     {Event::mouse_moved, on_front_canvas_mouse_move},
                                     {Event::left_button_up, on_front_canvas_mouse_up}}});
    d.controls.push_back(hidden_canvas(画板_中转.control, 32));
    d.controls.push_back(hidden_canvas(画板_缓存.control, 440));
    // Hidden text box. Preedit changes go to the same handler as committed changes, so that
    // handler also sees text still being composed.
    d.controls.push_back({.name = 文字框.control,
                          .kind = ControlKind::edit_box,
                          .left = 240,
                          .top = 120,
                          .width = 24,
                          .height = 24,
                          .shown = false,
                          .background_colour = white,
                          .text_colour = black,
                          .events = {{Event::key_down, on_text_box_key_down},
                                     {Event::content_changed, on_text_box_changed},
                                     {Event::preedit_changed, on_text_box_changed}}});
    // Two hidden controls with no events, placed at left 560.
    d.controls.push_back({.name = 标签_测量.control,
                          .kind = ControlKind::label,
                          .left = 560,
                          .top = 72,
                          .width = 32,
                          .height = 24,
                          .shown = false});
    d.controls.push_back({.name = 画板2.control,
                          .kind = ControlKind::canvas,
                          .left = 560,
                          .top = 104,
                          .width = 24,
                          .height = 24,
                          .shown = false});
    return d;
}

}  // namespace

// Built on the first call and kept for the program's life. Every call returns the same address,
// and C++ runs the first-call initialization only once, even across threads.
const WindowDescription* editor_window_description() {
    static const WindowDescription description = describe();
    return &description;
}
