// Printing the displayed shot: one page, the picture at the page origin at its pixel size.

#include "platform/runtime/commands.h"
#include "platform/runtime/runtime.h"
#include "platform/services/files.h"
#include "platform/services/output_commands.h"
#include "state/shared_state.h"
#include "windows/handlers.h"
#include "windows/window_refs.h"

using namespace props;
using namespace main_window;

void on_print_click() {
    if (!has_shot()) {
        show_message_box("您还没有截图呢!", 0);
        return;
    }
    // The scratch file gets the shot's BMP bytes, but the picture printed is the shot
    // itself: where the file cannot be written (a read-only program directory, a full
    // disk, a link that is not replaced) it holds nothing, or the shot of an earlier print
    // or editor opening, and the print goes on without a word about it.
    ShotBytes shot = read_control_property(截图效果图片框, picture);
    static_cast<void>(write_file_bytes(get_program_directory() + "/temp.jpg", shot));
    int number = load_picture(shot);
    int width = get_picture_width(shot);
    int height = get_picture_height(shot);
    printer_draw_picture(打印机1, number, 0, 0, width, height, 1);
    ServiceResult printed = printer_job_command(打印机1, true, false, 4, 0);
    release_picture(number);
    if (!printed) {
        show_message_box(printed.error, 0);
    }
}
