/*
 * Builds the description of the region window: a borderless overlay that works on screen pixels,
 * holding one visible canvas wired to the left-button down, mouse-move and left-button-up
 * handlers, plus one hidden canvas. The window and control names come from the refs in
 * region_window.h, so the description and the code that looks controls up by name agree. The
 * description is built on the first call to region_window_description and kept for the rest of the
 * run.
 */
#include "windows/region_window.h"

#include "windows/handlers.h"

namespace {

using namespace region_window;

// Designated initializers must follow the declaration order of the fields in C++20, and any field
// not named keeps its default.
WindowDescription describe() {
    // Its created handler spreads it over the whole screen before it is first shown.
    WindowDescription d{.name = RegionWindow.name,
                        .left = 50,
                        .top = 50,
                        .width = 380,
                        .height = 250,
                        .border = Border::none,
                        .title = "捕获指定区域",
                        .shown = true,
                        .overlay = true,
                        .screen_pixels = true,
                        .events = {{Event::created, on_region_window_created}}};
    // Controls are appended after the window fields are set.
    d.controls.push_back({.name = 画板.control,
                          .kind = ControlKind::canvas,
                          .left = 8,
                          .top = 8,
                          .width = 168,
                          .height = 136,
                          .cursor = Cursor::cross,
                          .pen_width = 2,
                          .pen_colour = 0x000000FF,
                          .brush_type = 0,
                          .draw_mode = 5,
                          .events = {{Event::left_button_down, on_region_canvas_mouse_down},
                                     {Event::mouse_moved, on_region_canvas_mouse_move},
                                     {Event::left_button_up, on_region_canvas_mouse_up}}});
    // Receives the cut-out; never shown.
    d.controls.push_back({.name = 后台画板.control,
                          .kind = ControlKind::canvas,
                          .left = 256,
                          .top = 120,
                          .width = 96,
                          .height = 80,
                          .shown = false,
                          .draw_mode = 12});
    return d;
}

}  // namespace

const WindowDescription* region_window_description() {
    // A function-local static is initialized exactly once, even with concurrent first calls, and
    // lives until exit, so the returned pointer never dangles.
    static const WindowDescription description = describe();
    return &description;
}
