/*
 * Builds the main window's description once: a fixed 537 by 472 window at (50, 50), described as
 * not shown. It holds a backdrop label, a row of picture buttons along the top, a column of three
 * on the right, and the preview picture box. Last come helper controls that have only a name and
 * kind. Each button's click goes to a no-argument handler from handlers.h, and the preview's
 * double click goes to on_shot_picture_double_click.
 */
#include "windows/main_window.h"

#include "windows/handlers.h"

namespace {

using namespace main_window;

// Every main-window button is 48 high with a hand cursor, an icon path and a caption. Only the
// position, width and events vary.
ControlDescription picture_button(const char* name, int left, int top, int width,
                                  const char* caption, const char* picture,
                                  std::vector<EventBinding> events) {
    return {.name = name,
            .kind = ControlKind::picture_button,
            .left = left,
            .top = top,
            .width = width,
            .height = 48,
            .caption = caption,
            .cursor = Cursor::hand,
            .picture = picture,
            .events = std::move(events)};
}

// Wraps a no-argument handler as the control's only binding, a click.
std::vector<EventBinding> on_click(PlainHandler handler) {
    return {{Event::clicked, handler}};
}

WindowDescription describe() {
    WindowDescription d{.name = MainWindow.name,
                        .left = 50,
                        .top = 50,
                        .width = 537,
                        .height = 472,
                        .border = Border::fixed,
                        .background_colour = 0x00FFFF00,
                        .title = "澄湖截图工具2.0",
                        .shown = false,
                        .events = {{Event::created, on_main_window_created},
                                   {Event::close_requested, on_main_window_closing}}};
    // The backdrop comes first so that every other control lies over it.
    d.controls.push_back({.name = 标签2.control,
                          .kind = ControlKind::label,
                          .left = -27,
                          .top = -1,
                          .width = 603,
                          .height = 448,
                          .background_colour = 0x00FF8080});
    // The top row starts at left 9 with 44 between buttons (32 wide plus 12) up to 273. The print
    // button sits at 322.
    d.controls.push_back(picture_button(按钮_截取窗口.control, 9, 16, 32, "窗口",
                                        ":/icons/capture_window.svg",
                                        on_click(on_capture_window_click)));
    // back() is the control just pushed, so only the window-capture button is marked native.
    d.controls.back().native = true;
    d.controls.push_back(picture_button(按钮_截取全屏.control, 53, 16, 32, "全屏",
                                        ":/icons/capture_screen.svg",
                                        on_click(on_capture_full_screen_click)));
    d.controls.push_back(picture_button(按钮_截取区域.control, 97, 16, 32, "区域",
                                        ":/icons/capture_region.svg",
                                        on_click(on_capture_region_click)));
    d.controls.push_back(picture_button(按钮_放大.control, 141, 16, 32, "放大", ":/icons/zoom.svg",
                                        on_click(on_zoom_click)));
    d.controls.push_back(picture_button(按钮_编辑.control, 185, 16, 32, "编辑", ":/icons/edit.svg",
                                        on_click(on_edit_click)));
    d.controls.push_back(picture_button(按钮_清除.control, 229, 16, 32, "清除", ":/icons/clear.svg",
                                        on_click(on_clear_click)));
    d.controls.push_back(picture_button(按钮_保存.control, 273, 16, 32, "保存", ":/icons/save.svg",
                                        on_click(save_shot)));
    d.controls.push_back(picture_button(按钮_打印.control, 322, 16, 32, "打印", ":/icons/print.svg",
                                        on_click(on_print_click)));
    // The right column: 52 wide at left 471, at tops 72, 252 and 343.
    d.controls.push_back(picture_button(按钮_设置.control, 471, 72, 52, "设置",
                                        ":/icons/settings.svg", on_click(on_settings_click)));
    d.controls.push_back(picture_button(按钮_关于.control, 471, 252, 52, "关于",
                                        ":/icons/about.svg", on_click(on_about_click)));
    d.controls.push_back(picture_button(按钮_退出.control, 471, 343, 52, "退出", ":/icons/exit.svg",
                                        on_click(on_exit_click)));
    // The preview of the current shot, below the button row. Its double click is the second way
    // into the zoom window, beside the 按钮_放大 click.
    d.controls.push_back({.name = 截图效果图片框.control,
                          .kind = ControlKind::picture_box,
                          .left = 8,
                          .top = 72,
                          .width = 456,
                          .height = 320,
                          .background_colour = 0x00000000,
                          .display_mode = 2,
                          .events = {{Event::double_clicked, on_shot_picture_double_click}}});
    // Lies outside the client area: a store for the window pick, never seen.
    d.controls.push_back({.name = 编辑框1.control,
                          .kind = ControlKind::edit_box,
                          .left = 556,
                          .top = 8,
                          .width = 80,
                          .height = 24});
    // These controls give no position or size, so those fields keep ControlDescription's defaults.
    d.controls.push_back({.name = 输入设备1.control,
                          .kind = ControlKind::input_device,
                          .events = {{Event::input_motion, on_input_device_tick},
                                     {Event::input_button, on_input_device_button}}});
    d.controls.push_back({.name = 气球提示框1.control, .kind = ControlKind::balloon_tooltip});
    d.controls.push_back({.name = 通用对话框1.control, .kind = ControlKind::common_dialog});
    d.controls.push_back({.name = 打印机1.control, .kind = ControlKind::printer});
    return d;
}

}  // namespace

const WindowDescription* main_window_description() {
    static const WindowDescription description = describe();
    return &description;
}
