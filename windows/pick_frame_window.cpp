/*
 * Describes a borderless window marked overlay and screen_pixels, holding a 144 by 96 canvas and
 * four red labels. Its background is the colour key, so only those controls show. Creation runs
 * on_pick_frame_window_created. The description is built on the first call to
 * pick_frame_window_description and returned from then on.
 */
#include "windows/pick_frame_window.h"

#include "windows/handlers.h"

namespace {

using namespace pick_frame_window;

// Fill colour for every edge label.
constexpr int red = 0x000000FF;

// Each edge is a label filled red; only its name and rectangle vary.
ControlDescription edge(const char* name, int left, int top, int width, int height) {
    return {.name = name,
            .kind = ControlKind::label,
            .left = left,
            .top = top,
            .width = width,
            .height = height,
            .background_colour = red};
}

WindowDescription describe() {
    // The background is the colour key: only the red edges and the snapshot show.
    WindowDescription d{.name = PickFrameWindow.name,
                        .left = 50,
                        .top = 50,
                        .width = 169,
                        .height = 142,
                        .border = Border::none,
                        .background_colour = 0x00FF00FF,
                        .title = "",
                        .shown = true,
                        .overlay = true,
                        .screen_pixels = true,
                        .events = {{Event::created, on_pick_frame_window_created}}};
    d.controls.push_back({.name = 画板1.control,
                          .kind = ControlKind::canvas,
                          .left = 16,
                          .top = 16,
                          .width = 144,
                          .height = 96});
    d.controls.push_back(edge(标签1.control, 8, 8, 96, 32));
    d.controls.push_back(edge(标签2.control, 0, 48, 24, 32));
    d.controls.push_back(edge(标签3.control, 96, 56, 32, 32));
    d.controls.push_back(edge(标签4.control, 16, 112, 96, 8));
    return d;
}

}  // namespace

const WindowDescription* pick_frame_window_description() {
    static const WindowDescription description = describe();
    return &description;
}
