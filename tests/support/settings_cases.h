#pragma once
// The settings file's two items as a capture reads them: the window hides only for
// exactly "真", the sound stays on unless the item is exactly "假".

#include <ostream>

struct SettingsCase {
    const char* hide;   // "" leaves the item out
    const char* sound;  // "" leaves the item out
    bool hides;
    bool plays;
};

inline void PrintTo(const SettingsCase& c, std::ostream* out) {
    *out << "hide \"" << c.hide << "\", sound \"" << c.sound << "\"";
}

inline constexpr SettingsCase settings_cases[] = {
    {"", "", false, true},     {"真", "真", true, true},   {"假", "假", false, false},
    {"1", "0", false, true},   {"yes", "no", false, true}, {"真 ", "假假", true, true},
    {"真真", "", false, true},
};
