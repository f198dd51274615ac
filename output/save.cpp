// Saving the displayed shot as a JPEG file of quality 70 under a name the user chooses.

#include "output/save.h"

#include "platform/runtime/commands.h"
#include "platform/runtime/runtime.h"
#include "platform/services/jpeg_writer.h"
#include "platform/services/output_commands.h"
#include "state/shared_state.h"
#include "windows/handlers.h"
#include "windows/window_refs.h"

using namespace props;
using namespace main_window;

std::string jpeg_file_name(const std::string& chosen) {
    // Whatever filter or extension was chosen, the file is a JPEG and its name says so.
    return text_right(chosen, 4) == ".jpg" ? chosen : chosen + ".jpg";
}

void save_shot() {
    if (!has_shot()) {
        show_message_box("您还没有截图呢!", 0);
        return;
    }
    write_control_property(通用对话框1, dialog_kind, 1);
    write_control_property(通用对话框1, filter, "*.jpg|*.jpg|*.bmp|*.bmp");
    open_common_dialog(通用对话框1);
    if (read_control_property(通用对话框1, file_name).empty()) {
        return;
    }
    write_control_property(通用对话框1, file_name,
                           jpeg_file_name(read_control_property(通用对话框1, file_name)));
    // Encoded in memory and written whole: a failed save leaves any earlier file as it was
    // and never a picture of another format under the ".jpg" name.
    std::string path = read_control_property(通用对话框1, file_name);
    WriteResult saved = write_jpeg_file(path, read_control_property(截图效果图片框, picture), 70);
    if (!saved) {
        show_message_box("无法保存文件 " + path + "\n" + saved.error, 0);
    }
}
