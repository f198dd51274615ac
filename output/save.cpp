// Saving the displayed shot as a JPEG file of quality 70 under a name the user chooses.

#include "platform/commands.h"
#include "platform/jpeg_writer.h"
#include "platform/output_commands.h"
#include "platform/runtime.h"
#include "windows/handlers.h"
#include "windows/window_refs.h"

using namespace props;
using namespace main_window;

void save_shot() {
    if (read_control_property(截图效果图片框, picture).empty()) {
        show_message_box("您还没有截图呢!", 0);
        return;
    }
    write_control_property(通用对话框1, dialog_kind, 1);
    write_control_property(通用对话框1, filter, "*.jpg|*.jpg|*.bmp|*.bmp");
    open_common_dialog(通用对话框1);
    if (read_control_property(通用对话框1, file_name).empty()) {
        return;
    }
    // Whatever filter or extension was chosen, the file is a JPEG and its name says so.
    if (text_right(read_control_property(通用对话框1, file_name), 4) != ".jpg") {
        write_control_property(通用对话框1, file_name,
                               read_control_property(通用对话框1, file_name) + ".jpg");
    }
    // Encoded in memory and written whole: a failed save leaves any earlier file as it was
    // and never a picture of another format under the ".jpg" name.
    std::string path = read_control_property(通用对话框1, file_name);
    std::string error;
    if (!write_jpeg_file(path, read_control_property(截图效果图片框, picture), 70, &error)) {
        show_message_box("无法保存文件 " + path + "\n" + error, 0);
    }
}
