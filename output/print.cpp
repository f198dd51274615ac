// Printing the displayed shot: one page, the picture at the page origin at its pixel size.

#include "platform/commands.h"
#include "platform/output_commands.h"
#include "platform/runtime.h"
#include "windows/handlers.h"
#include "windows/window_refs.h"

using namespace props;
using namespace main_window;

void on_print_click() {
    if (read_control_property(截图效果图片框, picture).empty()) {
        show_message_box("您还没有截图呢!", 0);
        return;
    }
    // The picture reaches the printer through the scratch file, which holds the shot's BMP
    // bytes in spite of its name.
    std::string scratch = get_program_directory() + "/temp.jpg";
    if (!write_file_bytes(scratch, read_control_property(截图效果图片框, picture))) {
        // Printing on would print whatever an earlier shot left in the file.
        show_message_box("无法写入临时文件 " + scratch + ",没有打印。", 0);
        return;
    }
    int number = load_picture_file(scratch);
    int width = get_image_file_width(scratch);
    int height = get_image_file_height(scratch);
    printer_draw_picture(打印机1, number, 0, 0, width, height, 1);
    printer_job_command(打印机1, true, false, 4, 0);
    release_picture(number);
}
