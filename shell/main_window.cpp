// The main window's own handlers: start-up, closing, exit, clear and the about box.

#include "platform/runtime/commands.h"
#include "platform/runtime/runtime.h"
#include "state/shared_state.h"
#include "windows/handlers.h"
#include "windows/window_refs.h"

using namespace props;
using namespace main_window;

namespace {

// Attaches every button's tip to the one balloon control 气球提示框1; the table is static, so it is
// built once for all calls.
void set_button_tooltips() {
    struct Tip {
        ControlRef button;
        const char* text;
    };
    static const Tip tips[] = {
        {按钮_退出, "退出程序"},
        {按钮_打印, "打印截图"},
        {按钮_放大, "放大显示截图"},
        {按钮_清除, "清除截图"},
        {按钮_保存, "保存截图为图片文件"},
        {按钮_设置, "设置选项"},
        {按钮_编辑, "给截图添加图示或文字"},
        {按钮_截取窗口, "截取选择的窗口图片"},
        {按钮_截取全屏, "截取电脑全屏图片"},
        {按钮_截取区域, "截取拖动选择区域图片"},
        {按钮_关于, "查看软件信息"},
    };
    for (const Tip& tip : tips) {
        attach_balloon_tooltip(气球提示框1, tip.button, tip.text, -1);
    }
}

}  // namespace

void on_main_window_created() {
    // A second copy of the program ends before its window is ever seen.
    std::string own_name = replace_text(get_program_file_name(), "exe", "EXE");
    // The running program is itself in the list, so the count reaches 2 only when another process
    // has the same file name.
    int matches = 0;
    for (const ProcessRecord& process : list_processes()) {
        if (process.file_name == own_name) {
            ++matches;
            if (matches == 2) {
                end_process(0);
            }
        }
    }
    write_control_property(MainWindow, title, "览影截图工具V5.0");
    // The input device is set up with an interval of 50 and then switched off, so it delivers
    // nothing from here on.
    init_input_device(输入设备1, true, false, false);
    set_input_device_interval(输入设备1, 50);
    enable_input_device(输入设备1, 0);
    write_control_property(MainWindow, visible, 1);
    set_button_tooltips();
    // Shrinks the shown window by 40, so a height of 480 becomes 440.
    write_control_property(MainWindow, height, read_control_property(MainWindow, height) - 40);
}

void on_main_window_closing() {
    end_process(0);
}

void on_exit_click() {
    end_process(0);
}

// Leaves current_shot alone, so the clipboard source survives while has_shot() turns false with
// the emptied preview.
void on_clear_click() {
    pick_armed = 0;
    write_control_property(编辑框1, content, "");
    write_control_property(截图效果图片框, picture, ShotBytes{});
}

void on_about_click() {
    // Twenty spaces on each side widen the about box around the title.
    const std::string spaces(20, ' ');
    show_message_box(spaces + "览影截图工具V5.0" + spaces, 0, "关于本软件");
}
