/*
 * Locates 设置.ini in the program directory and reads an item from it on every call, so a change
 * made in the options window applies at the next capture without any reload.
 */
#include "state/settings.h"

#include "platform/runtime/commands.h"
#include "platform/services/files.h"

std::string settings_file_path() {
    return get_program_directory() + "/设置.ini";
}

std::string read_hide_while_capturing() {
    return read_ini_item(settings_file_path(), hide_section, hide_key);
}

std::string read_play_capture_sound() {
    return read_ini_item(settings_file_path(), sound_section, sound_key);
}

bool hide_rule_applies() {
    return read_hide_while_capturing() == "真";
}
bool sound_rule_plays() {
    return read_play_capture_sound() != "假";
}
