// The editor's tools: choosing one with its label, and what the front canvas's mouse
// events do with it. A shape is previewed over the picture as it was at the press: each
// frame is composed on the hidden relay canvas from the hidden cache and then copied
// whole onto the front canvas, so the front canvas receives one write per frame.

#include "editor/arrow_head.h"
#include "platform/runtime/canvas.h"
#include "platform/runtime/commands.h"
#include "platform/runtime/runtime.h"
#include "state/shared_state.h"
#include "windows/handlers.h"
#include "windows/window_refs.h"

using namespace props;
using namespace editor_window;

namespace {

// The unchosen labels get silver and the chosen label gets yellow.
constexpr int silver = 0x00C0C0C0;
constexpr int yellow = 0x0000FFFF;

// editor_tool holds one of these strings, and every handler tells the tools apart by comparing
// against them.
const char* const text_tool = "文字";
const char* const ellipse_tool = "圆框";
const char* const rectangle_tool = "方框";
const char* const arrow_tool = "箭头";

// The text tool is not a shape tool. A press with it places the text box and starts no drag.
bool is_shape_tool(const std::string& tool) {
    return tool == ellipse_tool || tool == rectangle_tool || tool == arrow_tool;
}

// Labels are matched by control name. So every label but the chosen one turns silver, and the
// chosen one is written once, last.
void mark_chosen_label(ControlRef chosen) {
    for (ControlRef label : {标签1, 标签2, 标签4, 标签3}) {
        if (std::string_view(label.control) != chosen.control) {
            write_control_property(label, background_colour, silver);
        }
    }
    write_control_property(chosen, background_colour, yellow);
}

// Text typed into the box and not yet written is dropped.
void choose_shape_tool(const char* tool, ControlRef label) {
    editor_tool = tool;
    mark_chosen_label(label);
    write_control_property(文字框, visible, 0);
    write_control_property(文字框, content, "");
}

}  // namespace

// The box is styled now but stays hidden until the front canvas is pressed. Text left in it from
// before is kept.
void on_text_tool_mouse_down(int, int, int) {
    editor_tool = text_tool;
    write_control_property(文字框, font_size, to_integer(read_control_property(编辑框2, content)));
    write_control_property(文字框, font_face_name,
                           read_control_property(高级字体选择框1, chosen_font_name));
    write_control_property(文字框, text_colour, read_control_property(颜色选择钮1, chosen_colour));
    mark_chosen_label(标签1);
}

void on_ellipse_tool_mouse_down(int, int, int) {
    choose_shape_tool(ellipse_tool, 标签2);
}

void on_rectangle_tool_mouse_down(int, int, int) {
    choose_shape_tool(rectangle_tool, 标签4);
}

void on_arrow_tool_mouse_down(int, int, int) {
    choose_shape_tool(arrow_tool, 标签3);
}

void on_front_canvas_mouse_down(int x, int y, int) {
    if (editor_tool == text_tool) {
        // The box is placed in window coordinates: frame offset + canvas offset + the press point.
        // on_text_box_key_down subtracts the same two offsets.
        write_control_property(文字框, visible, 1);
        write_control_property(
            文字框, left,
            read_control_property(外形框1, left) + read_control_property(画板_前台, left) + x);
        write_control_property(
            文字框, top,
            read_control_property(外形框1, top) + read_control_property(画板_前台, top) + y);
        set_focus(文字框);
    } else if (is_shape_tool(editor_tool)) {
        // The anchor is one corner of the shape. Each move draws from it to the pointer.
        editor_anchor_x = x;
        editor_anchor_y = y;
        editor_dragging = 1;
        // The cache keeps the picture as it was at the press. Every frame starts from it, so
        // earlier preview frames never pile up.
        canvas_copy(画板_前台, 画板_缓存);
    }
}

void on_front_canvas_mouse_move(int x, int y, int) {
    // editor_dragging is 1 only between a shape tool's press and its release. Moves at any other
    // time draw nothing.
    if (editor_dragging != 1) {
        return;
    }
    // Pen width and colour are read on every move, so changing them mid-drag shows on the next
    // frame.
    write_control_property(画板_中转, pen_width,
                           to_integer(read_control_property(编辑框1, content)));
    write_control_property(画板_中转, pen_colour,
                           read_control_property(颜色选择钮1, chosen_colour));
    canvas_copy(画板_缓存, 画板_中转);
    if (editor_tool == arrow_tool) {
        // A brush type of 0 leaves the shape unfilled, so ellipses and rectangles are outlines.
        write_control_property(画板_中转, brush_type, 0);
        canvas_draw_line(画板_中转, editor_anchor_x, editor_anchor_y, x, y);
    } else if (editor_tool == ellipse_tool) {
        write_control_property(画板_中转, brush_type, 0);
        canvas_draw_ellipse(画板_中转, editor_anchor_x, editor_anchor_y, x, y);
    } else if (editor_tool == rectangle_tool) {
        write_control_property(画板_中转, brush_type, 0);
        canvas_draw_rectangle(画板_中转, editor_anchor_x, editor_anchor_y, x, y);
    }
    if (editor_tool == arrow_tool) {
        // The head gets the anchor and the drag vector. For example, anchor (10,10) and pointer
        // (40,30) give (30,20).
        draw_arrow_head(画板_中转, editor_anchor_x, editor_anchor_y, x - editor_anchor_x,
                        y - editor_anchor_y);
    }
    // The front canvas receives the finished frame as one whole copy.
    canvas_copy(画板_中转, 画板_前台);
}

void on_front_canvas_mouse_up(int, int, int) {
    if (is_shape_tool(editor_tool)) {
        // Nothing is drawn on release. The frame from the last move stays on the front canvas as
        // the result.
        editor_dragging = 0;
    }
}

void on_line_width_changed() {
    // Widths below 1 are reset to "1".
    if (to_integer(read_control_property(编辑框1, content)) < 1) {
        write_control_property(编辑框1, content, "1");
    }
}
