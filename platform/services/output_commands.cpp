/*
 * Holds two tables shared by the commands: loaded pictures by number, and each printer control's
 * pending page. load_picture stores bytes under a new number, printer_draw_picture copies that
 * picture into the control's page, and printer_job_command takes the page out and, when asked,
 * prints it.
 */
#include "platform/services/output_commands.h"

#include <QImage>
#include <map>

#include "platform/runtime/desktop.h"
#include "platform/runtime/runtime.h"

namespace {

std::map<int, ShotBytes> pictures;
// Starts at 1 and only grows, so 0 stays free to mean no picture and numbers are never reused.
int next_picture = 1;

struct Drawing {
    ShotBytes picture;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The page each printer control is drawing, by "window/control".
std::map<std::string, Drawing> pages;

std::string key_of(ControlRef control) {
    return std::string(control.window) + "/" + control.control;
}

}  // namespace

void open_common_dialog(ControlRef dialog) {
    if (read_control_property(dialog, props::dialog_kind) != 1) {
        return;  // the save dialog is the only kind the program uses
    }
    std::string chosen =
        desktop().ask_save_file_name(read_control_property(dialog, props::filter),
                                     read_control_property(dialog, props::file_name));
    write_control_property(dialog, props::file_name, chosen);
}

int load_picture(const ShotBytes& bytes) {
    if (bytes.image().isNull()) {
        return 0;
    }
    int number = next_picture++;
    pictures[number] = bytes;
    return number;
}

void release_picture(int picture) {
    pictures.erase(picture);
}

void printer_draw_picture(ControlRef printer, int picture, int left, int top, int width, int height,
                          int /*mode*/) {
    auto it = pictures.find(picture);
    if (it == pictures.end()) {
        return;
    }
    // A second drawing before the job command replaces the first; the page holds one picture.
    pages[key_of(printer)] = Drawing{it->second, left, top, width, height};
}

ServiceResult printer_job_command(ControlRef printer, bool send, bool, int, int) {
    auto it = pages.find(key_of(printer));
    if (it == pages.end()) {
        return {};
    }
    Drawing page = it->second;
    // Removed before printing, so a failed job still leaves a new, empty page.
    pages.erase(it);
    if (!send) {
        return {};
    }
    return desktop().print_picture(page.picture, page.left, page.top, page.width, page.height);
}
