// The options window: two check boxes that show and switch the capture settings.

#include "platform/runtime/commands.h"
#include "platform/runtime/runtime.h"
#include "platform/services/files.h"
#include "state/settings.h"
#include "windows/handlers.h"
#include "windows/window_refs.h"

using namespace props;
using namespace options_window;

namespace {

void show_item(ControlRef box, const std::string& value) {
    write_control_property(box, checked, value == "假" ? 0 : 1);
}

void write_item(ControlRef box, const char* section, const char* key) {
    std::string path = settings_file_path();
    int ticked = read_control_property(box, checked);
    // A write that fails leaves the box as clicked and the file as it was, without a word;
    // the next opening of the window shows what the file holds.
    static_cast<void>(write_ini_item(path, section, key, ticked != 0 ? "真" : "假"));
}

}  // namespace

void on_settings_click() {
    load_window(OptionsWindow, MainWindow, true);
}

void on_options_window_created() {
    show_item(选择框1, read_hide_while_capturing());
    show_item(选择框2, read_play_capture_sound());
}

void on_hide_option_click() {
    write_item(选择框1, hide_section, hide_key);
}

void on_sound_option_click() {
    write_item(选择框2, sound_section, sound_key);
}
