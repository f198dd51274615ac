#pragma once
// The region window and its controls, by name: each name is written here once, and
// the description in region_window.cpp takes it from here.

#include "platform/runtime/descriptions.h"

const WindowDescription* region_window_description();
inline constexpr WindowRef RegionWindow{&region_window_description, "RegionWindow"};

namespace region_window {
inline constexpr ControlRef 画板 = RegionWindow.control("画板");
inline constexpr ControlRef 后台画板 = RegionWindow.control("后台画板");
}  // namespace region_window
