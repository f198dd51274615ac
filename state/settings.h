#pragma once
// The capture settings: two items of the settings file next to the program, read afresh
// each time a rule is applied. Captures only read the file; only the options window
// writes it.

#include <string>

inline constexpr const char* hide_section = "截图时隐藏";
inline constexpr const char* hide_key = "是否隐藏本窗口";
inline constexpr const char* sound_section = "截图时声音";
inline constexpr const char* sound_key = "是否播放";

std::string settings_file_path();
std::string read_hide_while_capturing();
std::string read_play_capture_sound();
// Hidden only on exactly "真"; the sound plays unless exactly "假".
bool hide_rule_applies();
bool sound_rule_plays();
