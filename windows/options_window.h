#pragma once
// The options window and its controls, by name: each name is written here once, and
// the description in options_window.cpp takes it from here.

#include "platform/runtime/descriptions.h"

const WindowDescription* options_window_description();
inline constexpr WindowRef OptionsWindow{&options_window_description, "OptionsWindow"};

namespace options_window {
inline constexpr ControlRef 选择框1 = OptionsWindow.control("选择框1");
inline constexpr ControlRef 选择框2 = OptionsWindow.control("选择框2");
}  // namespace options_window
