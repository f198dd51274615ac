/*
 * Builds the zoom window's description: a borderless dark window filled by a picture box, with two
 * clickable transparent labels at its top right. The label helper gives both labels the same size,
 * top, hand cursor and text colour, so they differ only in name, left edge, caption and events.
 * The description is built on the first call to zoom_window_description and the same pointer is
 * returned afterwards.
 */
#include "windows/zoom_window.h"

#include "windows/handlers.h"

namespace {

using namespace zoom_window;

ControlDescription label(const char* name, int left, const char* caption,
                         std::vector<EventBinding> events) {
    // With top 2 and height 20, each label covers y 2 to 22, so it overlaps the picture box, which
    // starts at y 14.
    return {.name = name,
            .kind = ControlKind::transparent_label,
            .left = left,
            .top = 2,
            .width = 30,
            .height = 20,
            .caption = caption,
            .cursor = Cursor::hand,
            .text_colour = 0x000000FF,
            .events = std::move(events)};
}

WindowDescription describe() {
    WindowDescription d{.name = ZoomWindow.name,
                        .left = 50,
                        .top = 50,
                        .width = 776,
                        .height = 529,
                        .border = Border::none,
                        .background_colour = 0x00313131,
                        .shown = true,
                        .events = {{Event::created, on_zoom_window_created}}};
    // The picture box comes first so that the labels, which reach into its top edge, stay
    // over it.
    d.controls.push_back({.name = 图片框1.control,
                          .kind = ControlKind::picture_box,
                          .left = 0,
                          .top = 14,
                          .width = 776,
                          .height = 500,
                          .background_colour = 0x00313131,
                          .display_mode = 2});
    // The save label spans x 694 to 724 and reacts to button down and movement.
    d.controls.push_back(label(透明标签2.control, 694, "保存",
                               {{Event::left_button_down, on_save_label_mouse_down},
                                {Event::mouse_moved, on_save_label_mouse_move}}));
    // The close label spans x 740 to 770, inside the 776-wide window, and acts on button up rather
    // than down.
    d.controls.push_back(label(透明标签1.control, 740, "关闭",
                               {{Event::left_button_up, on_close_label_mouse_up},
                                {Event::mouse_moved, on_close_label_mouse_move}}));
    return d;
}

}  // namespace

const WindowDescription* zoom_window_description() {
    // Built once and kept until exit, so callers may hold the pointer.
    static const WindowDescription description = describe();
    return &description;
}
