/*
 * Describes the options window: a fixed 249 by 108 window at (50, 50), shown, whose creation runs
 * on_options_window_created. It holds two check boxes 144 by 24 at left 32, each bound to its own
 * click handler. The description is built on the first call to options_window_description, and
 * that same object is returned afterwards.
 */
#include "windows/options_window.h"

#include "windows/handlers.h"

namespace {

using namespace options_window;

WindowDescription describe() {
    WindowDescription d{.name = OptionsWindow.name,
                        .left = 50,
                        .top = 50,
                        .width = 249,
                        .height = 108,
                        .border = Border::fixed,
                        .title = "选项设置",
                        .shown = true,
                        .events = {{Event::created, on_options_window_created}}};
    d.controls.push_back({.name = 选择框1.control,
                          .kind = ControlKind::check_box,
                          .left = 32,
                          .top = 8,
                          .width = 144,
                          .height = 24,
                          .caption = "截图时隐藏本窗口",
                          .events = {{Event::clicked, on_hide_option_click}}});
    // Stacked 32 below the first: 24 high plus an 8-pixel gap.
    d.controls.push_back({.name = 选择框2.control,
                          .kind = ControlKind::check_box,
                          .left = 32,
                          .top = 40,
                          .width = 144,
                          .height = 24,
                          .caption = "截图完播放声音",
                          .events = {{Event::clicked, on_sound_option_click}}});
    return d;
}

}  // namespace

const WindowDescription* options_window_description() {
    static const WindowDescription description = describe();
    return &description;
}
